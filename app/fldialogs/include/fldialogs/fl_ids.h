/* Templates, controls and strings of the fault-log dialogs in the resource
   module. Only #define lines: the resource script includes this header. */
#ifndef FLDIALOGS_FL_IDS_H
#define FLDIALOGS_FL_IDS_H

/* No control id below is 998, so a template can carry this button beside any of them. */
#define FL_HELP_BUTTON 998

/* Templates. */
#define IDD_FL_CONFIG 5000
/* C_DlgFaultLogService repeats this number, 6000, as its default template argument; change both
   together. */
#define IDD_FL_SERVICE 6000
#define IDD_FL_REPAIR 7000
#define IDD_FL_CUSTOMER 7500
#define IDD_FL_MACRO 8000
#define IDD_FL_SWAP 8200
#define IDD_FL_CENTRE 8206
#define IDD_FL_EDIT_SEARCH 10900
#define IDD_FL_EDIT_LIST 11000
#define IDD_FL_LABEL_BLANKS 2001
#define IDD_FL_LABEL_PRINTERS 2002
#define IDD_FL_ADD_BLANK 2004

/* Entry dialogs (service and repair). */
#define IDC_FL_LABEL_FIRST 7001 /* 7001 to 7009: labels of the phone fields */
#define IDC_FL_PSN_HEX 7010
#define IDC_FL_MACROS 7011
#define IDC_FL_FIELD46 7014
#define IDC_FL_TEXT2 7015
#define IDC_FL_TEXT1 7016
#define IDC_FL_FIELD56 7017
#define IDC_FL_CUSTOMER 7018
/* The row ranges lie back to back with one id per element of Group::rows: index 2 has its code at
   7019 + 2 = 7021 and its position at 7023 + 2 = 7025. A fifth row would run into the next range. */
#define IDC_FL_ROW_CODE 7019   /* 7019 to 7022 */
#define IDC_FL_ROW_POS 7023    /* 7023 to 7026 */
#define IDC_FL_ROW_FLAG 7027   /* 7027 to 7030 */
#define IDC_FL_ROW_LABEL 7031  /* 7031 to 7034 */
#define IDC_FL_FIELD55 7035
#define IDC_FL_AMOUNT1 7036
#define IDC_FL_SUM 7037
#define IDC_FL_PSN 7038
#define IDC_FL_PRODUCT 7039
/* Control ids do not follow field numbers (field 5 is 7040, field 6 is 7053), so neither can be
   computed from the other. */
#define IDC_FL_FIELD5 7040
#define IDC_FL_FIELD36 7041
#define IDC_FL_FIELD37 7042
#define IDC_FL_SERIAL 7043
#define IDC_FL_WARRANTY 7044
#define IDC_FL_TIME 7045
#define IDC_FL_WARRANTY_LABEL 7046
#define IDC_FL_GROUP 7048
#define IDC_FL_DATE 7049
#define IDC_FL_FIELD40 7050
#define IDC_FL_FIELD41 7051
#define IDC_FL_AMOUNT2 7052
#define IDC_FL_FIELD6 7053
/* Ten consecutive ids; an eleventh would be 7064, which is IDC_FL_SYMPTOM. */
#define IDC_FL_CODE_FIRST 7054 /* 7054 to 7063 */
#define IDC_FL_SYMPTOM 7064
#define IDC_FL_FAULT 7065
#define IDC_FL_MODULE 7066
#define IDC_FL_OPERATOR 7067
#define IDC_FL_REPAIR_TIME 7068
#define IDC_FL_FIELD52 7069
/* 5060 and 5061 are also IDC_FLC_REPAIR and IDC_FLC_TECHNIQUE. A control id has to be unique only
   within its own dialog. */
#define IDC_FL_COUNTRY 5060
#define IDC_FL_TECHNIQUE 5061

/* Customer. */
#define IDC_FL_CUSTOMER_LINE 101 /* 101 to 105 */

/* Edit search and edit list. */
#define IDC_FL_SEARCH_PSN 10910
#define IDC_FL_SEARCH_HEX 10911
#define IDC_FL_SEARCH_SERIAL 10920
#define IDC_FL_MATCH_LIST 11010

/* Macros. */
#define IDC_FL_MACRO_ADD 8010
#define IDC_FL_MACRO_DELETE 8020
#define IDC_FL_MACRO_LIST 8030
#define IDC_FL_MACRO_PRODUCT 8040

/* Configuration. */
#define IDC_FLC_MANUAL 5010
#define IDC_FLC_CENTRE 5011
#define IDC_FLC_ORIGIN 5012
#define IDC_FLC_MAX_TIME 5030
#define IDC_FLC_LABEL1 5031
#define IDC_FLC_LABEL2 5032
#define IDC_FLC_LABEL3 5033
#define IDC_FLC_WARRANTY 5040
#define IDC_FLC_PRODUCT 5050
#define IDC_FLC_REPAIR 5060
#define IDC_FLC_TECHNIQUE 5061
#define IDC_FLC_STATION 5070
#define IDC_FLC_AUTO 5090
#define IDC_FLC_ACTIVE 5110

/* Exchange. */
#define IDC_SWAP_FIRST 8201
#define IDC_SWAP_SECOND 8202
#define IDC_SWAP_TEXT 8203
#define IDC_SWAP_DATE 8204
#define IDC_SWAP_HINT 8205
#define IDC_CENTRE_ID 8207

/* Labels. */
#define IDC_LB_LIST 101
#define IDC_LB_ADD 102
#define IDC_LB_REMOVE 103
#define IDC_LB_X 104
#define IDC_LB_Y 105
/* Same number as IDC_LB_LIST, so the two must stay in different templates. */
#define IDC_LB_NAME 101
#define IDC_LP_LIST 101
/* 102 and 103 are IDC_LB_ADD and IDC_LB_REMOVE in the set above, so a handler must use the names
   of its own dialog. */
#define IDC_LP_MULTIPLY 102
#define IDC_LP_BLANK 103
#define IDC_LP_X 104
#define IDC_LP_Y 105
#define IDC_LP_CHOOSE 106

#endif
