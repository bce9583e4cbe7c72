// Ids of the Quick Info (132) and Quick Testing (110) templates (rf_templates.rc).
#pragma once

#define IDD_QUICK_TESTING 110
#define IDD_QUICK_INFO 132
#define IDC_QI_LIST 1083

// RX is above TX in number, and Continuous above Burst, so a call that takes a first and a last
// id, such as CheckRadioButton, needs TX or Burst as the first.
#define IDC_QT_RX 1087
#define IDC_QT_TX 1086
#define IDC_QT_CONTINUOUS 1089
#define IDC_QT_BURST 1088
#define IDC_QT_DATA_TYPE 1022
#define IDC_QT_POWER_LEVEL 1020
#define IDC_QT_AFC 1026
#define IDC_QT_AGC 1025
#define IDC_QT_CHANNEL 1079
#define IDC_QT_CONT_CHANNEL 1048
#define IDC_QT_MON_CHANNEL 1024
#define IDC_QT_CHANNEL_FREQ 1059
#define IDC_QT_CONT_FREQ 1058
#define IDC_QT_MON_FREQ 1060
#define IDC_QT_APPLY 1009
#define IDC_QT_SET_DEFAULTS 1001
#define IDC_QT_GET_DEFAULTS 1002
#define IDC_QT_HELP 57669
