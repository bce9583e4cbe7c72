// The procedures the control classes call: phone modes, band, RF and audio;
// identity, information, values and settings; the procedure dispatchers and
// the display tests.
#pragma once

#include "proc/phone_data.h"

// ---- Modes, band, RF and audio
WORD pci_ms_mode_set(DWORD flags);
WORD pci_ms_state_get(DWORD* state);
WORD pci_mode_band_select(WORD band);
WORD pci_channel_set(WORD channel, WORD monitoring_channel, WORD mode);
WORD pci_power_level_set(WORD level, WORD mode);
WORD pci_data_flow_set(WORD type, WORD mode);
WORD pci_antenna_select(WORD antenna);
WORD pci_audio_in_set(WORD id);
WORD pci_audio_out_set(WORD id);
WORD pci_audio_loop_set(WORD loop);
WORD pci_audio_out_level_set(WORD level);
WORD pci_tone_set(WORD tone, WORD mode, WORD byte);
WORD pci_call_create(const char* number);
WORD pci_call_action2_send();
WORD pci_call_action3_send();

// ---- Procedures, tuning values and display tests
WORD pci_proc_start(WORD id, WORD mode);
WORD pci_proc_end(WORD id, WORD mode);
WORD pci_proc_status_get(WORD id, WORD* status, WORD* detail);
WORD pci_tuning_value_get(WORD value_id, double* value, WORD side);
WORD pci_tuning_value_set(WORD value_id, double value, WORD side);
WORD pci_tuning_value_change(WORD value_id, short step, BYTE* limit);
WORD pci_tuning_coefficients_set(WORD id, WORD count, const double* values);
WORD pci_disp_pattern_set(WORD pattern);
WORD pci_disp_picture_load(WORD id, const char* file_name, DWORD length, bool send = true);
