// The procedure layer's record of the attached phone (PHONE_DATA_STR), the
// band objects that know the radio band's channels, frequencies and power
// levels (pciSystem: pci_gsm, pci_pcn, pci_pcs), and the layer's start and
// shutdown.
//
// Every procedure clears the last-error store on entry and returns a PCI
// status; a failure stores the status with a text naming the function.
#pragma once

#include "msg/msg.h"
#include "proc/pci_ids.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// The record

inline constexpr int PCI_SELF_TEST_SLOTS = 50;       // self_test_ids
inline constexpr int PCI_SELF_TEST_TABLE_SIZE = 29;  // tests the library knows
inline constexpr int PCI_SELF_TEST_MAX_COUNT = 40;   // most valid test indexes
inline constexpr int PCI_SELF_TEST_BITMAP_BYTES = 5;
inline constexpr WORD PCI_NO_SELF_TEST = 0xF032;
inline constexpr int PCI_POWER_LEVEL_VALUES = 22;  // levels 0-19, base (20), extra (21)
inline constexpr int PCI_GAIN_CODES = 20;

struct PCI_AFC_DATA {
  float slope;
  short points[3];  // DAC points
  float errors[3];  // frequency errors at the points
  short dac;
  float psw_slope;
  float error_low;
  float error_high;
  float init_value;
};

struct PCI_AGC_DATA {
  BYTE mode;  // 0 gain in dB, 1 absolute DAC value
  BYTE mode_saved;
  short dac;  // -512..511
  WORD front_end;
  short gain;  // dB
  short gain_saved;
};

struct PCI_RX_SENS_DATA {
  float snr;
  float sensitivity;
  float gain;
  float signal;
  float iq_balance;
};

struct PCI_TUNING_DATA {
  WORD current;   // procedure id of the running tuning, 0 when none
  WORD count;     // procedures in the table: 0 or 1
  WORD table[1];  // the active procedure
  double dac_points[4];
  WORD coefficient_word;
  double coefficients[4];
  BYTE ui_mode;     // 1: the user-interface test runs
  BYTE ui_pattern;  // display pattern 1 or 2, 3 when the test ends
  BYTE ui_keys[8];  // two 32-bit big-endian key bitmaps
};

struct PHONE_DATA_STR {
  WORD operation_mode;
  WORD channel;
  WORD monitoring_channel;
  WORD tx_power_level;
  WORD tx_data_type;
  float power_level_values[PCI_POWER_LEVEL_VALUES];
  WORD pwr_conn_diagram[32];
  float tx_pwr_tables[5][23];
  BYTE base_level_calculation;
  float base_offset;
  BYTE tx_pwr_ref_levels[3];
  signed char tx_iq[4];
  WORD audio_loop;
  WORD audio_in;
  WORD audio_out;
  PCI_AFC_DATA afc;
  PCI_AGC_DATA agc;
  float rssi_calc[20];
  short gain_codes[PCI_GAIN_CODES];
  WORD ad_values[8];
  PCI_RX_SENS_DATA rx_sens;
  PCI_TUNING_DATA tuning;
  BYTE self_test_selection[PCI_SELF_TEST_BITMAP_BYTES];
  BYTE startup_self_test_selection[PCI_SELF_TEST_BITMAP_BYTES];
  BYTE self_test_groups[4][PCI_SELF_TEST_BITMAP_BYTES];
  WORD self_test_ids[PCI_SELF_TEST_SLOTS];
  BYTE self_test_cursor;
  BYTE phone_mode;  // 2: local mode
  BYTE init_self_test;
  BYTE project;
  BYTE cellular_type;  // 8 GSM 900, 9 GSM 1800, 12 GSM 1900, 13 dual band 900/1800
  BYTE mode_reply_5;
  BYTE power_range_flag;
  BYTE mode_reply_7;
  WORD mode_reply_word;
  short ir_test_result;
  std::int32_t sleep_time;  // negative: sleep mode byte 1
  WORD mode_band;
  BYTE band_select_status;
  BYTE tuning_memory_offset;
};

inline constexpr BYTE LOC_MS_MODE_LOCAL = 2;
inline constexpr BYTE PCI_TYPE_GSM900 = 8;
inline constexpr BYTE PCI_TYPE_GSM1800 = 9;
inline constexpr BYTE PCI_TYPE_GSM1900 = 12;
inline constexpr BYTE PCI_TYPE_DUAL = 13;

// ---------------------------------------------------------------------------
// The error holder of the band objects: one code and one text (254
// characters) shared by every instance.

class pci_error {
 public:
  pci_error();
  virtual ~pci_error();
  virtual const char* pci_error_text_get();  // clears the code; null when empty
  virtual void pci_error_text_set(const char* text);
  virtual WORD pci_error_code_get();
  virtual void pci_error_code_set(WORD code);  // also empties the text
};

// ---------------------------------------------------------------------------
// The band objects. The base answers every band operation with "not
// supported" (0x4000, also put into its error holder).

class pci_system {
 public:
  virtual ~pci_system();
  virtual WORD pci_has_error();
  virtual WORD pci_prod_info_read(WORD id, char* buffer, WORD len);
  virtual WORD pci_prod_info_write(WORD id, const char* text);
  virtual WORD pci_rx_tx_freq_get(WORD channel, DWORD* rx, DWORD* tx);
  virtual WORD pci_duplex_freq_get(DWORD* spacing);
  virtual WORD pci_system_limits_get(WORD id, WORD* first, WORD* second);

 protected:
  WORD not_supported();
  pci_error error_;
};

// The numbers and texts of one band.
struct pci_band_rule {
  WORD min_ch, max_ch;
  WORD lowest_power, highest_power;
  DWORD first_tx, spacing;  // Hz
  const char* freq_text;
  const char* limits_text;
};

class pci_gsm : public pci_system {
 public:
  pci_gsm();
  ~pci_gsm() override;
  WORD pci_prod_info_read(WORD id, char* buffer, WORD len) override;
  WORD pci_prod_info_write(WORD id, const char* text) override;
  WORD pci_rx_tx_freq_get(WORD channel, DWORD* rx, DWORD* tx) override;
  WORD pci_duplex_freq_get(DWORD* spacing) override;
  WORD pci_system_limits_get(WORD id, WORD* first, WORD* second) override;

 protected:
  explicit pci_gsm(const pci_band_rule* band) : band_(band) {}

 private:
  const pci_band_rule* band_;
};

class pci_pcn : public pci_gsm {
 public:
  pci_pcn();
  ~pci_pcn() override;
};

class pci_pcs : public pci_gsm {
 public:
  pci_pcs();
  ~pci_pcs() override;
};

// ---------------------------------------------------------------------------
// Library-wide state

extern PHONE_DATA_STR* phone_data;  // null before the start and after shutdown
extern pci_system* pciSystem;       // null likewise

WORD pci_constructor();
void pci_destructor();
WORD kp310_init();

WORD kp310_pci_prod_info_read(WORD id, char* buffer, WORD len);
WORD kp310_pci_prod_info_write(WORD id, const char* text);
WORD kp310_pci_rx_tx_freq_get(WORD channel, DWORD* rx, DWORD* tx);
WORD kp310_pci_duplex_freq_get(DWORD* spacing);
WORD kp310_pci_system_limits_get(WORD id, WORD* first, WORD* second);

WORD pci_is_digit_check(const char* text, WORD max_count);
WORD pci_is_alpha_or_digit_check(const char* text, WORD max_count);
WORD pci_phone_data_missing();

// Fills the self-test part of a fresh record: every slot 0xF032, the
// library's 29 ids in front, pci_self_test_bytemap_size 29.
void pci_self_test_ids_init(PHONE_DATA_STR* data);
// The mode request (1 query, 2 local, 3 normal, 4 shut-down) with its reply
// put into the record's mode fields; the builder's KTX status.
WORD pci_ms_mode_request(BYTE mode);
// Replaces pciSystem by the object of a band id and sets `mode_band`.
WORD pci_band_object_create(WORD band);
