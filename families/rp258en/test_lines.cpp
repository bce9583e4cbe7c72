/*
 * Builds the texts shown by the self-test and audio dialogs, and decides which selected tests a
 * run may take. Nothing here keeps state: each function works from its arguments and constant
 * tables and returns a new value. The bus error table is layered, with each word turned into bits,
 * then into a line, then joined under a heading.
 */
#include "test_lines.h"

#include <cstdio>

namespace rp258en {

namespace {

// Both ends are checked before indexing, so -1 or an index equal to count gives an empty text.
std::string label(const char* const* labels, int count, int index) {
  return index >= 0 && index < count ? labels[index] : "";
}

// Text past 127 characters is cut off, still terminated. Strings must be passed as c_str(),
// because the values go through C varargs.
std::string format(const char* pattern, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string bits(unsigned char byte) {
  std::string s;
  // Highest bit first, with leading zeros kept: 0x05 gives 00000101.
  for (int b = 7; b >= 0; --b) s += (byte >> b & 1) ? '1' : '0';
  return s;
}

// One word of a bus error: "<what>\t<low byte> <high byte>\t<hex>".
std::string word_line(const char* what, WORD word) {
  // The bits go low byte first but the hex stays in normal order: 0x1234 gives "00110100 00010010"
  // and then "1234".
  const std::string low = bits(static_cast<unsigned char>(word & 0xFF)), high = bits(static_cast<unsigned char>(word >> 8));
  return format("%s\t%s %s\t%04X\n", what, low.c_str(), high.c_str(), word);
}

}  // namespace

std::string power_up_label(int index) {
  static constexpr const char* kLabels[] = {
      "MCU Internal Test...................: ", "MCU RAM BUS Test....................: ",
      "MCU IMEI Test.......................: ", "MCU ROM BUS Test....................: ",
      "MCU ROM Data Test...................: ", "MCU ASIC BUS Test................(s): ",
      "MCU ASIC Timer & IRQX Test.......(s): ", "MCU ASIC Timer & NMI Test........(s): ",
      "MCU Audio Codec Test.............(s): ", "MCU DSP Code Download Test..........: ",
      "MCU EEPROM Checksum Test............: ", "MCU Sim-lock Checksum Test..........: ",
      "DSP Tests...........................: "};
  return label(kLabels, 13, index);
}

std::string mcu_test_label(int index) {
  static constexpr const char* kLabels[] = {
      "1 MCU Internal Test.....................(p): ", "2 RAM BUS Test..........................(p): ",
      "3 ROM BUS Test..........................(p): ", "4 ROM DATA Test.........................(p): ",
      "5 ASIC BUS Test.......................(p/s): ", "6 ASIC Timer & IRQX Test..............(p/s): ",
      "7 ASIC Timer & NMI Test...............(p/s): ", "8 Audio Codec Test....................(p/s): ",
      "9 RAM Component Test.......................: ", "A Ext. ROM Checksum Test...................: ",
      "B Display Driver Test......................: ", "C ASIC Type Test...........................: ",
      "D EEPROM Component Test....................: ", "E EEPROM BUS Test..........................: ",
      "F Software Reset Test......................: ", "G Power Off Test                         "};
  return label(kLabels, 16, index);
}

RunPlan run_plan(const std::vector<WORD>& selected, const unsigned char* flags, WORD count) {
  RunPlan plan;
  for (WORD t : selected) {
    // The range test comes first so that flags is not read past its count entries. Selecting 0, 3,
    // 5 with bit 1 clear for test 3 plans only test 0 and sets refused; test 5 is not looked at.
    if (t >= count || !(flags[t] & kMayRunAlone)) {
      plan.refused = true;
      break;
    }
    plan.tests.push_back(t);
  }
  return plan;
}

std::string bus_test_title(WORD test) {
  static constexpr const char* kNames[] = {"MCU RAM BUS Test", "MCU ROM BUS Test", "MCU ASIC BUS Test",
                                           "MCU EEPROM BUS Test"};
  return std::string("Failed BUS Test: ") + (test < 4 ? kNames[test] : "Unknown Test");
}

std::string bus_error_table(const std::vector<BusError>& errors) {
  std::string table = "Address\t\tBin\t\t\tHex\n";
  for (const BusError& e : errors) {
    table += format("%4u\t", static_cast<unsigned>(e.address)) + word_line("Written", e.written);
    // The address stands only on the "Written" line; the leading tab keeps the "Read" line in the
    // same columns.
    table += "\t" + word_line("Read", e.read);
  }
  return table;
}

std::string audio_measurement_text(const WORD* levels) {
  std::string text = format("%-15s%6d%6d%6d\r\n", "Frequency/Hz", 300, 1000, 3000);
  // Null levels leave just the frequency line; otherwise three levels are read, in the order of
  // the frequencies above.
  if (levels) text += format("%-15s%6d%6d%6d", "Received level", levels[0], levels[1], levels[2]);
  return text;
}

}  // namespace rp258en
