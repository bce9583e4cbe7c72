// Ids of the short code memory, settings file and wake-up graphic dialogs.
#pragma once

// Dialog templates.
#define IDD_SCM 134
#define IDD_USER_SETTINGS 310
#define IDD_SCM_USER_SETTINGS 331

// The short code memory dialog.
#define IDC_SCM_LOCATION 1000
#define IDC_SCM_NAME 1014
#define IDC_SCM_NUMBER 1068
#define IDC_SCM_GROUP 1378
#define IDC_SCM_LIST 1054
#define IDC_SCM_SIM 1120
#define IDC_SCM_MS 1121

// The SCM & user settings dialog.
#define IDC_SUC_FILE 1102
#define IDC_SUC_SELECT 1104

// The user settings dialog.
#define IDC_USER_PREVIEW 1000
#define IDC_USER_SECURITY 1025
#define IDC_USER_MASTER_LABEL 1382
#define IDC_USER_MASTER 1026
#define IDC_USER_MESSAGE 1023
#define IDC_USER_GRAPHIC_FILE 1093
#define IDC_USER_EDIT 1019

// The preview's first image.
#define IDB_PREVIEW 101

// Strings.
#define IDS_VALUES_CHANGED 9999
#define IDS_EDIT_BEFORE_SAVE 13019
#define IDS_SAVE_BMP_FAILED 13020
#define IDS_LOAD_BMP_FAILED 13021
#define IDS_LAUNCH_FAILED 13022
#define IDS_INVALID_FILE_FORMAT 32294
#define IDS_INVALID_NAME_CHAR 32297
#define IDS_INVALID_NUMBER_CHAR 32298
#define IDS_OPEN_FILE_FAILED 32964
#define IDS_WRITE_SOME_FAILED 32991
