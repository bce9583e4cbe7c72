// DDI user-data messages: short code memory (type 3), user-interface
// settings and notes (5), clock and alarm (17) and calendar (19).
//
// A request is q[0] = 0, q[1] = the request code and its parameters; the
// phone answers with the request code + 1 (success) or + 2 (refusal, its
// reason in r[2]), and only the message type is matched. The status output
// is 1 on success (or r[2] where the phone reports one) and the phone's
// reason on a refusal; any other reply code gives 112. Texts go on the wire
// without their NUL.
#pragma once

#include "msg/msg.h"

inline constexpr BYTE DDI_TYPE_SCM = 3;
inline constexpr BYTE DDI_TYPE_UI = 5;
inline constexpr BYTE DDI_TYPE_CLOCK = 17;
inline constexpr BYTE DDI_TYPE_CALENDAR = 19;

// Short code memory
WORD ddi_scm_entry_read(BYTE memory, BYTE location, BYTE* r2, BYTE* status, char* number,
                        char* name, BYTE* group, WORD number_size, WORD name_size);
WORD ddi_scm_entry_write(BYTE memory, BYTE location, const char* number, const char* name,
                         BYTE group, BYTE* status);
WORD ddi_scm_memory_status_read(BYTE memory, BYTE* r2, BYTE* r3, BYTE* r4, BYTE* status);
WORD ddi_scm_cli_group_read(BYTE group, WORD name_size, char* name, BYTE* x, BYTE* y,
                            WORD logo_size, WORD* logo_length, BYTE* logo, BYTE* status);
WORD ddi_scm_cli_group_store(BYTE group, const char* name, BYTE x, BYTE y, WORD logo_length,
                             const BYTE* logo, BYTE* status);
WORD ddi_scm_speed_key_read(BYTE key, BYTE* memory, BYTE* location, BYTE* status);
WORD ddi_scm_speed_key_assign(BYTE key, BYTE memory, BYTE location, BYTE* status);

// User-interface settings and notes
WORD ddi_ui_settings_set(BYTE a, BYTE b, BYTE value, BYTE* status);
WORD ddi_ui_settings_get(BYTE a, BYTE b, BYTE* o1, BYTE* o2, BYTE* o3, BYTE* o4, BYTE* o5,
                         BYTE* status);
WORD ddi_welcome_notes_read(WORD text_size, char* text, WORD bitmap_size, BYTE* bitmap,
                            BYTE* width, BYTE* height, BYTE* status);
WORD ddi_welcome_note_text_store(const char* text, BYTE* status);
WORD ddi_welcome_note_bitmap_store(const BYTE* data, BYTE width, BYTE height, BYTE* status);
// Writes a mode name (request 28).
WORD msg_ddi_welcome_notes_read(BYTE selector, const char* text, BYTE* status);
WORD ddi_ui_sett_mode_name_read(BYTE mode, WORD name_size, char* name, BYTE* x, BYTE* status);
WORD ddi_operator_logo_update(BYTE selector, const BYTE* code3, WORD logo_length,
                              const BYTE* logo, BYTE* status);

// Clock and alarm
WORD ddi_time_set(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second,
                  BYTE* status);
WORD ddi_time_query(WORD* year, BYTE* month, BYTE* day, BYTE* hour, BYTE* minute, BYTE* second,
                    BYTE* validity);
inline constexpr BYTE DDI_ALARM_ITEM = 32;
WORD ddi_alarm_time_set(BYTE item, BYTE time1, BYTE time2, BYTE* status);
WORD ddi_alarm_time_query(BYTE item, BYTE* state, WORD time_size, BYTE* time, BYTE* status);

// Calendar
struct DDI_CALENDAR_FIELDS {
  BYTE a;
  WORD b;
  BYTE p[5];
  WORD c;
  BYTE s[5];
};
WORD ddi_calendar_item_set(const DDI_CALENDAR_FIELDS* fields, const char* text1,
                           const char* text2, BYTE* r3, BYTE* status);
WORD ddi_calendar_item_query(BYTE item, DDI_CALENDAR_FIELDS* fields, WORD size1, char* text1,
                             WORD size2, char* text2, BYTE* status);
