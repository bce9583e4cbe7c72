// Ids of the TX I/Q tuning (119) and RSSI calibration (120) templates and
// their texts (tuning.rc), and the controls the TX power tuning (118), the
// AFC and A/D texts and the KP270 RSSI calibration (401) share with them.
#pragma once

#define IDD_TX_IQ 119
#define IDC_IQ_I 1040
#define IDC_IQ_Q 1041
#define IDC_IQ_AMPLITUDE 1042
#define IDC_IQ_PHASE 1043
#define IDC_IQ_I_TEXT 1044
#define IDC_IQ_Q_TEXT 1045
#define IDC_IQ_AMPLITUDE_TEXT 1046
#define IDC_IQ_PHASE_TEXT 1047

#define IDD_RSSI 120
#define IDC_RSSI_HEADER 1034
#define IDC_RSSI_LIST 1058
#define IDC_RSSI_REPEAT 1010
#define IDC_KP270_RSSI_OFFSET 1035

#define IDD_TX_POWER 118
#define IDC_TX_POWER_LIST 1058
#define IDC_AFC_TEXT 1009
#define IDC_AD_TEXT 1012
#define IDD_KP270_RSSI 401

#define IDS_RSSI_LOW_FAILED 13259
#define IDS_RSSI_HIGH_FAILED 13260
#define IDS_RSSI_LOW_GENERATOR 13261
#define IDS_RSSI_HIGH_GENERATOR 13262
#define IDS_RSSI_CHANNEL_RANGE 13263
#define IDS_RSSI_LOW_GENERATOR_NEW 13264
#define IDS_RSSI_HIGH_GENERATOR_NEW 13265
