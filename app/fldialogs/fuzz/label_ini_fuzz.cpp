// Arbitrary bytes as the label settings file tagprint.ini, beside a WIN.INI
// with two printers: the blanks listed are never more than the count the
// file gives, each blank's offsets and each printer's settings read without
// crashing, a scale written reads back as written, every section not a blank
// is refused as a new blank's name, and deleting the blanks leaves no count.
#include <fldialogs/label_ini.h>
#include <plat/profile.h>

#include <vtest/env.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vtest::Station station;
  station.write("windows/win.ini", "[PrinterPorts]\r\nLabel Writer=LABEL,LPT1:,15,45\r\nOffice=PSCRIPT,FILE:,15,45\r\n");
  station.write("tagprint.ini", std::string(reinterpret_cast<const char*>(data), size));
  fl::LabelINI ini;
  const int count = ini.ReadNumberBlanks();
  const std::vector<std::string> blanks = ini.ListBlankSections(count);
  if (static_cast<int>(blanks.size()) > std::max(count, 0)) std::abort();
  for (const std::string& b : blanks) {
    short x = 0, y = 0;
    if (!ini.ReadBlankOffsets(b, x, y)) std::abort();  // listed for its XOffset
  }
  for (const std::string& printer : ini.ListPrinters()) {
    std::string blank;
    float multiply = 0;
    ini.ReadPrinterSettings(printer, blank, multiply);
    const std::string written = fl::FormatMultiply(multiply);
    {
      plat::ProfileDocument doc(fl::kTagPrintIni);
      ini.WritePrinterSettings(doc, {printer, multiply, blank});
      if (!doc.commit()) continue;  // a name the profile rules refuse
    }
    ini.ReadPrinterSettings(printer, blank, multiply);
    if (fl::FormatMultiply(multiply) != written) std::abort();
  }
  for (const std::string& s : ini.ListSections()) {
    bool listed = false;
    for (const std::string& b : blanks) listed = listed || strcasecmp(s.c_str(), b.c_str()) == 0;
    if (!listed && !s.empty() && !ini.RefuseBlankName(s, {})) std::abort();
  }
  ini.ReadDefaultPrinter();
  plat::ProfileDocument doc(fl::kTagPrintIni);
  ini.DeleteBlankSections(doc);
  if (doc.commit() && ini.ReadNumberBlanks() != 0) std::abort();
  return 0;
}
