/* Ids of the test resources, shared by the scripts and the tests. */
#define IDS_CAPTION 1
#define IDS_ACCENTED 2
#define IDS_EMPTY 3
#define IDS_LONG 255
#define IDS_MORE 5000
#define IDD_MESSAGE 1300
#define IDD_EXTRA 10700
#define IDM_MAIN 100
#define IDA_MAIN 100
#define IDB_DOT 101
#define IDI_APP 2
#define IDC_TEXT 200
