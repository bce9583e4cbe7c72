// The keys the user-interface libraries' accelerator tables share: a new
// phone, help, the previous pane and the editing keys. Each library's
// table with the initialisation menu adds F5 and Shift+F5.
#pragma once

#define ID_FILE_NEW_PHONE 57362
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_CONTEXT_HELP 57668
#define ID_HELP 57669
#define ID_PREV_PANE 57681

#define LIBRARY_COMMON_KEYS \
  "^R", ID_FILE_NEW_PHONE \
  VK_F1, ID_HELP, VIRTKEY \
  VK_F1, ID_CONTEXT_HELP, VIRTKEY, SHIFT \
  VK_F6, ID_PREV_PANE, VIRTKEY, SHIFT \
  "C", ID_EDIT_COPY, VIRTKEY, CONTROL \
  VK_INSERT, ID_EDIT_COPY, VIRTKEY, CONTROL \
  "V", ID_EDIT_PASTE, VIRTKEY, CONTROL \
  VK_INSERT, ID_EDIT_PASTE, VIRTKEY, SHIFT \
  "X", ID_EDIT_CUT, VIRTKEY, CONTROL \
  VK_DELETE, ID_EDIT_CUT, VIRTKEY, SHIFT \
  "Z", ID_EDIT_UNDO, VIRTKEY, CONTROL \
  VK_BACK, ID_EDIT_UNDO, VIRTKEY, ALT
