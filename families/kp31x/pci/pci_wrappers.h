// PCI-level wrappers over the DDI user-data messages and over some of the
// local-mode and SIM requests. Each maps the PCI identifiers its callers use
// onto the builder's codes, calls the builder, converts a failed exchange
// with ktx_status_to_pci and turns the phone's status byte into a PCI
// status. An identifier without a mapping gives 18 and nothing is sent.
#pragma once

#include "ddi/ddi.h"

// PCI memory identifiers of the short code memory.
inline constexpr WORD PCI_SCM_PHONE = 2800;
inline constexpr WORD PCI_SCM_SIM = 2801;
inline constexpr WORD PCI_SCM_VOICE_BOX = 2804;

// A short code memory entry's number and name are distinct types, so that
// the two can never change places on their way to the phone: the wrappers
// take them in either order.
struct ScmNumberArea { char* area; WORD size; };
struct ScmNameArea { char* area; WORD size; };
struct ScmNumber { const char* text; };
struct ScmName { const char* text; };

WORD pci_ddi_scm_entry_read(WORD memory_id, BYTE location, ScmNumberArea number,
                            ScmNameArea name, BYTE* group);
WORD pci_ddi_scm_entry_read(WORD memory_id, BYTE location, ScmNameArea name,
                            ScmNumberArea number, BYTE* group);
WORD pci_ddi_scm_entry_write(WORD memory_id, BYTE location, ScmNumber number, ScmName name,
                             BYTE group);
WORD pci_ddi_scm_entry_write(WORD memory_id, BYTE location, ScmName name, ScmNumber number,
                             BYTE group);
WORD pci_ddi_scm_memory_status_read(WORD memory_id, BYTE* first, BYTE* second);
WORD pci_ddi_scm_speed_key_read(BYTE key, WORD* memory_id, BYTE* location);
WORD pci_ddi_scm_speed_key_assign(BYTE key, WORD memory_id, BYTE location);
WORD pci_ddi_scm_cli_group_read(BYTE group, WORD name_size, char* name, BYTE* x, BYTE* y,
                                WORD logo_size, WORD* logo_length, BYTE* logo);
WORD pci_ddi_scm_cli_group_store(BYTE group, const char* name, BYTE x, BYTE y,
                                 WORD logo_length, const BYTE* logo);
// The first argument goes to q[4], the second to q[3].
WORD pci_ddi_ui_settings_get(BYTE b, BYTE a, BYTE* o1, BYTE* o2);
WORD pci_ddi_ui_settings_set(BYTE b, BYTE a, BYTE value);
WORD pci_ddi_welcome_notes_read(WORD text_size, char* text, WORD bitmap_size, BYTE* width,
                                BYTE* height, BYTE* bitmap);
WORD pci_ddi_welcome_note_text_store(const char* text);
WORD pci_ddi_welcome_note_bitmap_store(const BYTE* data, BYTE width, BYTE height);
WORD pci_ddi_mode_name_write(BYTE mode, const char* name);
WORD pci_ddi_mode_name_read(BYTE mode, WORD name_size, char* name, BYTE* x);
WORD pci_ddi_alarm_time_set(BYTE time1, BYTE time2);
WORD pci_ddi_alarm_time_query(BYTE* on, BYTE* time1, BYTE* time2);
WORD pci_ddi_calendar_item_set(const DDI_CALENDAR_FIELDS* fields, const char* text1,
                               const char* text2, BYTE* r3);
WORD pci_ddi_calendar_item_query(BYTE item, DDI_CALENDAR_FIELDS* fields, WORD size1,
                                 char* text1, WORD size2, char* text2);
WORD pci_ddi_time_set(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second);

// Over local-mode requests (no caller yet)
WORD pci_mem_block_read(WORD memory_id, DWORD address, BYTE* buffer, WORD length);
WORD pci_mem_block_write(WORD memory_id, DWORD address, const BYTE* data, WORD length);
WORD pci_ui_settings_block_read(WORD id, BYTE setting, BYTE* buffer);
WORD pci_ui_settings_block_write(WORD id, BYTE setting, BYTE data);
inline constexpr int PCI_GRAPH_DISP_MSG_SIZE = 84;
WORD pci_graph_disp_msgs_read(BYTE* buffer, WORD size);
WORD pci_graph_disp_msgs_write(const BYTE* data);
WORD pci_event_trace_set(const BYTE* mask, WORD length);
WORD pci_nsps_get(WORD id, WORD* value);
WORD pci_nsps_set(WORD id, WORD value);

// Over SIM requests (no caller yet)
WORD pci_sim_access_set(WORD id);
WORD pci_sim_req_17(DWORD* value);
WORD pci_sim_req_9(DWORD value);
WORD pci_sim_req_18(WORD id, DWORD* value);
WORD pci_sim_req_8(WORD id, DWORD value);
WORD pci_sim_req_20(BYTE* area4);
WORD pci_sim_req_22(BYTE* byte);
WORD pci_sim_code_req(WORD flag);
WORD pci_sim_two_texts_req(WORD type, const char* text1, const char* text2);
WORD pci_sim_state_get(WORD flag, WORD* state_id);
WORD pci_sim_text_req_a(WORD type, const char* text);
WORD pci_sim_text_req_b(const char* text, WORD flag);
WORD pci_sim_req_25(DWORD* value24, WORD* value16, BYTE* byte);
WORD pci_sim_req_10(DWORD value24, WORD value16, BYTE byte);
WORD pci_sim_req_21(BYTE* area4);
WORD pci_sim_req_26(BYTE* flag);
// The SIM id as 20 digits and a NUL; the area holds `size` bytes (at least 21).
WORD pci_sim_id_digits_read(char* text, WORD size);
