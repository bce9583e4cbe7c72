// The label-printing module's settings file .\tagprint.ini: the label blanks
// (a section each, with XOffset and YOffset), the blank and scale factor of
// each printer (a section named by the printer, LabelBlank and Multiply) and
// the default label printer ([DEFAULT PRINTER] Driver, Name, Port). The keys
// of [SETTINGS] other than NumberBlanks belong to the label module.
#pragma once

#include <string>
#include <vector>

namespace plat {
class ProfileDocument;
}

namespace fl {

inline constexpr const char* kTagPrintIni = ".\\tagprint.ini";

struct BlankStr {
  std::string name;
  short x = 0, y = 0;
};

struct PrintStr {
  std::string printer;
  float multiply = 1.0f;
  std::string blank;  // "" for none
};

struct DefaultPrinter {
  std::string driver, name, port;
};

class LabelINI {
 public:
  int ReadNumberBlanks();
  // The first `count` sections with a non-empty XOffset, in file order.
  std::vector<std::string> ListBlankSections(int count);
  bool ReadBlankOffsets(const std::string& blank, short& x, short& y);
  // On a document of the file: deletes the first NumberBlanks blank sections
  // and the NumberBlanks key.
  void DeleteBlankSections(plat::ProfileDocument& doc);
  void WriteNumberBlanks(plat::ProfileDocument& doc, int count);  // no key for 0
  void WriteBlankOffsets(plat::ProfileDocument& doc, const BlankStr& blank);
  // The blanks in place of the file's, written at once: false when the file
  // could not be written, and it is then as it was.
  bool SaveBlanks(const std::vector<BlankStr>& blanks);

  // The printers: the keys of WIN.INI [PrinterPorts].
  std::vector<std::string> ListPrinters();
  void ReadPrinterSettings(const std::string& printer, std::string& blank, float& multiply);
  // Deletes the sections with a LabelBlank value (at most 50).
  void DeletePrinterSections(plat::ProfileDocument& doc);
  // Multiply only when it is not 1.00, LabelBlank only when there is one.
  void WritePrinterSettings(plat::ProfileDocument& doc, const PrintStr& printer);
  DefaultPrinter ReadDefaultPrinter();
  void WriteDefaultPrinter(plat::ProfileDocument& doc, const DefaultPrinter& printer);
  // The default printer and the printers' settings in place of the file's,
  // written at once: false when the file could not be written, and it is
  // then as it was.
  bool SavePrinters(const DefaultPrinter& default_printer, const std::vector<PrintStr>& printers);

  // Every section of the file, in file order.
  std::vector<std::string> ListSections();

  // Why a new blank's name is refused, or nullptr when it may be used: an
  // empty name, one with '[', ']', '=' or ';' or blanks around it, the name
  // of another blank, of a printer, or of any other section of the file
  // (SETTINGS, DEFAULT PRINTER, ...) in any case.
  const char* RefuseBlankName(const std::string& name, const std::vector<BlankStr>& blanks);
};

// "%0.2f"
std::string FormatMultiply(float multiply);

}  // namespace fl
