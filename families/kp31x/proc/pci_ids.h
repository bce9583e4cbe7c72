// PCI identifiers: the 16-bit numbers by which the control classes name what
// a procedure acts on.
#pragma once

#include <plat/types.h>

#include <kp31x/pci_status.h>

// Operation modes
inline constexpr WORD PCI_CONTINUOUS_RX = 1400;
inline constexpr WORD PCI_CONTINUOUS_TX = 1401;
inline constexpr WORD PCI_PULSED_RX = 1402;
inline constexpr WORD PCI_PULSED_TX = 1403;
// Lies just past the range 1400 to 1403 that pci_channel_set accepts, so it is refused there. Keep
// those four consecutive, as the check compares only the ends.
inline constexpr WORD PCI_PULSED_ALL = 1404;

// Transmit modes and data types
inline constexpr WORD PCI_TX_OFF = 0;
// A request value, not an operation mode: pci_power_level_set and pci_data_flow_set turn 1500 into
// PCI_CONTINUOUS_TX and 1501 into PCI_PULSED_TX before storing it.
inline constexpr WORD PCI_TX_CONTINUOUS = 1500;
inline constexpr WORD PCI_TX_BURST = 1501;
inline constexpr WORD PCI_DATA_TYPE_0 = 1600;
inline constexpr WORD PCI_DATA_TYPE_1 = 1601;
inline constexpr WORD PCI_DATA_TYPE_2 = 1602;
// Refused by pci_data_flow_set, which stores only 1600 to 1602 as the data type.
inline constexpr WORD PCI_DATA_ALTERNATE = 1603;
inline constexpr WORD PCI_DATA_LOOP = 1604;

// Bands
inline constexpr WORD PCI_BAND_GSM900 = 2000;
inline constexpr WORD PCI_BAND_GSM1800 = 2001;
inline constexpr WORD PCI_BAND_GSM1900 = 2002;

// Audio and tones
inline constexpr WORD PCI_TONE = 1203;
// Compared exactly by pci_tone_set, so another non-zero value such as 2 is an error, not on.
inline constexpr WORD PCI_ON = 1;
inline constexpr WORD PCI_OFF = 0;

// Product information and limits
inline constexpr WORD PCI_PROD_CODE = 4900;
inline constexpr WORD PCI_PROD_ORDER_NUMBER = 4901;
inline constexpr WORD PCI_PROD_NUMBER = 4902;
inline constexpr WORD PCI_PROD_HW_VERSION = 4903;
inline constexpr WORD PCI_PROD_CODE_BASIC = 4904;
inline constexpr WORD PCI_PROD_FLASH_CODE = 4905;
// Selects the channel range that pci_channel_set checks against.
inline constexpr WORD PCI_LIMIT_CHANNELS = 4906;
inline constexpr WORD PCI_LIMIT_POWER_LEVELS = 4907;

// Self tests
inline constexpr WORD PCI_SELF_TEST_SELECTION = 3000;
inline constexpr WORD PCI_STARTUP_SELF_TEST_SELECTION = 3001;
inline constexpr WORD PCI_SELF_TEST_ALL = 3100;
inline constexpr WORD PCI_SELF_TEST_GROUP_1 = 3101;
inline constexpr WORD PCI_SELF_TEST_GROUP_4 = 3104;

// Procedures
inline constexpr WORD PCI_TUNE_RSSI = 3300;
inline constexpr WORD PCI_TUNE_RX_SENS = 3301;
inline constexpr WORD PCI_TUNE_AFC = 3305;
inline constexpr WORD PCI_TUNE_TX_IQ = 3307;
inline constexpr WORD PCI_TUNE_TX_POWER = 3308;
inline constexpr WORD PCI_TUNE_PWR_CONN_DIAGRAM = 3309;
inline constexpr WORD PCI_TUNE_AD_CONVERTER = 3311;
inline constexpr WORD PCI_TUNE_CHARGE_VOLTAGE = 3312;
inline constexpr WORD PCI_TUNE_BATT_VOLTAGE = 3313;
inline constexpr WORD PCI_TUNE_RX = 3317;
inline constexpr WORD PCI_TUNE_CHARGE_CURRENT = 3321;
inline constexpr WORD PCI_UI_KEYS = 3500;
inline constexpr WORD PCI_BUS_IR = 3604;
// Far outside the 3300 series. At 61590 it needs an unsigned 16-bit type; a signed short would
// turn it negative and comparisons would fail.
inline constexpr WORD PCI_TUNE_BSI = 0xF096;
inline constexpr WORD PCI_TUNE_BATT_TEMP = 0xF097;
inline constexpr WORD PCI_PROC_RX_TX_SET = 3700;
inline constexpr WORD PCI_PROC_UI_SET = 3701;
inline constexpr WORD PCI_PROC_ALL = 3800;
inline constexpr WORD PCI_PROC_ACTIVE = 3901;

// Start and end codes
inline constexpr WORD PCI_DEFAULT = 3702;
// These codes share number runs with the procedure identifiers (3701 is a procedure, 3702 a code),
// so check both groups before adding a number.
inline constexpr WORD PCI_READ_PHONE_MODE3 = 3703;
inline constexpr WORD PCI_READ_PHONE = 3704;
inline constexpr WORD PCI_EXIT = 3801;
inline constexpr WORD PCI_SAVE = 3802;
// Compare these codes whole, never by bits: 3801 & 3802 is 3800, so a bit test for one would also
// match the other.
inline constexpr WORD PCI_SAVE_EXIT = 3803;
inline constexpr WORD PCI_PREPARE = 3804;
inline constexpr WORD PCI_PREPARE_SAVE_EXIT = 3805;

// Value sides
inline constexpr WORD PCI_PC = 4100;
inline constexpr WORD PCI_PHONE = 4101;
// A separate code, not a combination: 4100 | 4101 is just 4101.
inline constexpr WORD PCI_BOTH = 4150;

// Tuning values and coefficients the dispatchers route
inline constexpr WORD PCI_TVAL_RX_1 = 4201;
inline constexpr WORD PCI_TVAL_RX_2 = 4202;
inline constexpr WORD PCI_TVAL_AD_FIRST = 4253;
// Inclusive end of a run of three identifiers; 4254 belongs to it without having a name here.
inline constexpr WORD PCI_TVAL_AD_LAST = 4255;
inline constexpr WORD PCI_TVAL_CHARGE_CURRENT = 4354;
inline constexpr WORD PCI_COEFFICIENTS_4 = 4269;
inline constexpr WORD PCI_COEFFICIENTS_5 = 4270;

// User-interface key states, display patterns and pictures
inline constexpr WORD PCI_KEY_BOTH = 0;
inline constexpr WORD PCI_KEY_ONLY_B = 4000;
inline constexpr WORD PCI_KEY_ONLY_A = 4001;
// The key states are not masks either: 4000 | 4001 gives 4001, not this value. PCI_KEY_BOTH is 0,
// so a zero-initialised state already means something.
inline constexpr WORD PCI_KEY_NEITHER = 4002;
inline constexpr WORD PCI_DISP_PATTERN_1 = 4700;
inline constexpr WORD PCI_DISP_PATTERN_2 = 4701;
inline constexpr WORD PCI_PICTURE_GRAPH_MSG = 4800;
inline constexpr WORD PCI_PICTURE_CLI_LOGO = 4801;
inline constexpr WORD PCI_PICTURE_OPERATOR_LOGO = 4802;
