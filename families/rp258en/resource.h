// Ids of RP258EN's resources and commands.
#pragma once

// Menus: no phone (the start value), the full menu, the model not
// recognised, without the tunings (self tests failed), the RPA-2/RPB-2
// menu without the product profile (6 with the self tests passed, 7
// without; the two are the same).
#define IDR_MENU_NO_PHONE 2
#define IDR_MENU_FULL 3
#define IDR_MENU_UNKNOWN 4
#define IDR_MENU_NO_TUNING 5
#define IDR_MENU_TYPE6 6
#define IDR_MENU_TYPE6_FAILED 7

// Commands of the library's window (the menus' other commands are the main program's).
#define ID_INIT_NORMAL_MODE 57376
#define ID_INIT_LOCAL_MODE 57377
#define ID_INITIALISE 32853
#define ID_PHONE_INFORMATION 32799
#define ID_QUICK_INFO 32848
#define ID_AFC 32828
#define ID_RSSI_AGC 32829
#define ID_TX_POWER 32830
#define ID_TX_IQ 32832
#define ID_BATTERY_AD 32833
#define ID_CHARGER_AD 32834
#define ID_SELF_TESTS 32835
#define ID_QUICK_TESTING 32845
#define ID_ADC_READINGS 32817
#define ID_AUDIO 32818
#define ID_DISPLAY 32819
#define ID_CALL_SIMULATION 32837
#define ID_NOISE_SENSITIVITY 32838
#define ID_STARTUP_SELF_TESTS 32839
#define ID_PRODUCT_PROFILE 32844
#define ID_USER_SETTINGS 32840
#define ID_UI_DEFAULTS 32841
#define ID_DEFAULT_VALUES 32849
#define ID_SHORT_CODE_MEMORY 32821

// Strings of this library.
#define IDS_NORMAL_MODE_FAILED 13001
#define IDS_LOCAL_MODE_FAILED 10002
#define IDS_FACTORY_DEFAULTS_CAPTION 13096
#define IDS_CONFIRM_UI_DEFAULTS 13099
#define IDS_CONFIRM_FACTORY 13100
#define IDS_CONNECT_BATTERY 12502
#define IDS_SET_MODE_FAILED 13014
#define IDS_DSP_NOT_MEASURED 13275
#define IDS_NO_GENERATOR 13276
#define IDS_SET_GENERATOR 13277
#define IDS_CONNECT_CHARGER 13298
