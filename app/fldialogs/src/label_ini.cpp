/*
 * LabelINI maps the blanks and printers of the label dialogs to sections of tagprint.ini and back.
 * Sections carry no type: one with an XOffset counts as a blank, one with a LabelBlank as a
 * printer. Reads go straight to the file through the profile functions, while changes gather in a
 * ProfileDocument and are written by a single commit. Both save methods therefore find the old
 * sections in the file, drop them from the document and then add the new ones, in that order.
 */
#include <fldialogs/label_ini.h>

#include <plat/profile.h>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace fl {
namespace {

// Splits the list of null-terminated strings that the profile functions return. For the five bytes
// of "A", null, "BC", null, i goes from 0 to 2 to 5 and the result is A and BC. An empty string or
// n ends the list, so an empty buffer gives an empty vector.
std::vector<std::string> SplitList(const char* buf, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n && buf[i];) {
    std::string s(buf + i);
    i += s.size() + 1;
    out.push_back(std::move(s));
  }
  return out;
}

// A missing key gives def, so with the default "" a missing key and an empty value look the same
// to the callers. Values are cut at 255 characters.
std::string Read(const char* section, const char* key, const char* def = "") {
  char buf[256] = {};
  GetPrivateProfileString(section, key, def, buf, sizeof buf, kTagPrintIni);
  return buf;
}

// Profile section names are matched without regard to case, so names that differ only in case mean
// the same section.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// Two decimals are both the display form and the stored form: 1.5 gives "1.50".
std::string FormatMultiply(float multiply) {
  char s[32];
  std::snprintf(s, sizeof s, "%0.2f", multiply);
  return s;
}

std::vector<std::string> LabelINI::ListSections() {
  std::vector<char> buf(16384);
  // A null section name asks for the names of all sections instead of a value.
  const DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()),
                                          kTagPrintIni);
  return SplitList(buf.data(), n);
}

int LabelINI::ReadNumberBlanks() {
  return static_cast<int>(GetPrivateProfileInt("SETTINGS", "NumberBlanks", 0, kTagPrintIni));
}

// Returns at most count names, in file order. Sections that lack an XOffset are passed over and do
// not use up the count.
std::vector<std::string> LabelINI::ListBlankSections(int count) {
  std::vector<std::string> out;
  for (const std::string& s : ListSections()) {
    if (static_cast<int>(out.size()) >= count) break;
    if (!Read(s.c_str(), "XOffset").empty()) out.push_back(s);
  }
  return out;
}

// Returns false and leaves x and y untouched if there is no XOffset. A missing YOffset is read as
// 0.
bool LabelINI::ReadBlankOffsets(const std::string& blank, short& x, short& y) {
  const std::string xs = Read(blank.c_str(), "XOffset");
  if (xs.empty()) return false;
  x = static_cast<short>(std::atoi(xs.c_str()));
  y = static_cast<short>(std::atoi(Read(blank.c_str(), "YOffset").c_str()));
  return true;
}

// Uses the same test and limit as ReadBlanks, so the sections removed are those the dialog was
// filled from. Sections beyond NumberBlanks stay in the file.
void LabelINI::DeleteBlankSections(plat::ProfileDocument& doc) {
  for (const std::string& s : ListBlankSections(ReadNumberBlanks())) doc.set(s.c_str(), nullptr, nullptr);
  doc.set("SETTINGS", "NumberBlanks", nullptr);
}

void LabelINI::WriteNumberBlanks(plat::ProfileDocument& doc, int count) {
  const std::string n = std::to_string(count);
  // A count of 0 removes the key, which ReadNumberBlanks reads as 0 again.
  doc.set("SETTINGS", "NumberBlanks", count ? n.c_str() : nullptr);
}

void LabelINI::WriteBlankOffsets(plat::ProfileDocument& doc, const BlankStr& blank) {
  doc.set(blank.name.c_str(), "XOffset", std::to_string(blank.x).c_str());
  doc.set(blank.name.c_str(), "YOffset", std::to_string(blank.y).c_str());
}

bool LabelINI::SaveBlanks(const std::vector<BlankStr>& blanks) {
  plat::ProfileDocument doc(kTagPrintIni);
  // The old sections must go before the new ones are written, otherwise a blank that was kept
  // would be deleted again. This also makes a removed blank disappear, since it is simply not
  // written back.
  DeleteBlankSections(doc);
  for (const BlankStr& b : blanks) WriteBlankOffsets(doc, b);
  WriteNumberBlanks(doc, static_cast<int>(blanks.size()));
  return doc.commit();
}

std::vector<std::string> LabelINI::ListPrinters() {
  char buf[5100] = {};
  // With a null key the call returns the key names of the section, and in PrinterPorts these are
  // the names of the installed printers.
  const DWORD n = GetProfileString("PrinterPorts", nullptr, "", buf, sizeof buf);
  return SplitList(buf, n);
}

void LabelINI::ReadPrinterSettings(const std::string& printer, std::string& blank, float& multiply) {
  blank = Read(printer.c_str(), "LabelBlank");
  multiply = static_cast<float>(std::atof(Read(printer.c_str(), "Multiply", "1.00").c_str()));
}

void LabelINI::DeletePrinterSections(plat::ProfileDocument& doc) {
  std::vector<std::string> printers;
  for (const std::string& s : ListSections()) {
    if (printers.size() >= 50) break;
    if (!Read(s.c_str(), "LabelBlank").empty()) printers.push_back(s);
  }
  for (const std::string& s : printers) doc.set(s.c_str(), nullptr, nullptr);
}

void LabelINI::WritePrinterSettings(plat::ProfileDocument& doc, const PrintStr& printer) {
  const std::string m = FormatMultiply(printer.multiply);
  // The comparison uses the rounded text, so 1.004 also counts as 1.00 and is not written.
  // ReadPrinterSettings supplies 1.00 when the key is missing.
  if (m != "1.00") doc.set(printer.printer.c_str(), "Multiply", m.c_str());
  if (!printer.blank.empty()) doc.set(printer.printer.c_str(), "LabelBlank", printer.blank.c_str());
}

DefaultPrinter LabelINI::ReadDefaultPrinter() {
  return {Read("DEFAULT PRINTER", "Driver"), Read("DEFAULT PRINTER", "Name"), Read("DEFAULT PRINTER", "Port")};
}

void LabelINI::WriteDefaultPrinter(plat::ProfileDocument& doc, const DefaultPrinter& p) {
  doc.set("DEFAULT PRINTER", "Driver", p.driver.c_str());
  doc.set("DEFAULT PRINTER", "Name", p.name.c_str());
  doc.set("DEFAULT PRINTER", "Port", p.port.c_str());
}

bool LabelINI::SavePrinters(const DefaultPrinter& default_printer, const std::vector<PrintStr>& printers) {
  plat::ProfileDocument doc(kTagPrintIni);
  WriteDefaultPrinter(doc, default_printer);
  DeletePrinterSections(doc);
  for (const PrintStr& p : printers) WritePrinterSettings(doc, p);
  return doc.commit();
}

// Returns null if the name can be used, otherwise a short word for the reason. The name becomes a
// section name, so characters with a meaning in the ini syntax are refused, and so are outer
// spaces, which profile reading strips.
const char* LabelINI::RefuseBlankName(const std::string& name, const std::vector<BlankStr>& blanks) {
  if (name.empty()) return "empty";
  if (name.find_first_of("[]=;") != std::string::npos) return "character";
  if (name.front() == ' ' || name.back() == ' ') return "blanks";
  // unsigned char keeps bytes above 0x7F positive; as signed values they would be negative and
  // pass for control characters.
  for (unsigned char c : name)
    if (c < 0x20) return "character";
  for (const BlankStr& b : blanks)
    if (SameName(b.name, name)) return "duplicate";
  if (SameName(name, "SETTINGS") || SameName(name, "DEFAULT PRINTER")) return "reserved";
  for (const std::string& p : ListPrinters())
    if (SameName(p, name)) return "printer";
  // Any other section of the file that is not one of the blanks being
  // edited (a printer no longer installed, a section of the label module).
  const std::vector<std::string> listed = ListBlankSections(ReadNumberBlanks());
  for (const std::string& s : ListSections()) {
    if (!SameName(s, name)) continue;
    bool is_blank = false;
    for (const std::string& l : listed) is_blank = is_blank || SameName(l, s);
    if (!is_blank) return "reserved";
  }
  return nullptr;
}

}  // namespace fl
