/*
 * Loads lists of codes with descriptions from text files in the configured validation directory
 * and keeps one linked list per kind of code. The constructor loads the operator IDs; fault and
 * module codes are loaded on request for a language, with the English file as the fallback. Each
 * load clears its own lists, finds the directory, checks the file's header and then sorts line
 * after line into the lists by keyword. Loading again therefore invalidates pointers to the old
 * nodes of those lists.
 */
#include <app/validator.h>

#include <app/configuration.h>
#include <app/file_names.h>
#include <app/trace.h>

#include <plat/path.h>

#include <cctype>
#include <cstring>

namespace {

constexpr std::size_t kLineLength = 127;

struct Keyword {
  const char* text;
  C_ValidatorFile::List list;
};

// The first of these that a line holds decides its list.
const Keyword kKeywords[] = {
    {"MODULE_CODE", C_ValidatorFile::MODULE_CODE},   {"SYMPTOM_CODE", C_ValidatorFile::SYMPTOM_CODE},
    {"FAULT_CODE", C_ValidatorFile::FAULT_CODE},     {"OPERATOR_ID", C_ValidatorFile::OPERATOR_ID},
    {"TECHNIQUE_CODE", C_ValidatorFile::TECHNIQUE_CODE},
};

// One line of the file without its line end, cut to the longest line the
// format allows; false at the end of the file.
bool read_line(std::FILE* file, std::string* line) {
  line->clear();
  int ch;
  // Tells an empty line from the end of the file; a last line without a line break is still
  // delivered.
  bool any = false;
  while ((ch = std::fgetc(file)) != EOF) {
    any = true;
    if (ch == '\n') break;
    // Characters beyond the limit are dropped but still read, so the next call starts at the next
    // line.
    if (line->size() < kLineLength) line->push_back(static_cast<char>(ch));
  }
  while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
  return any;
}

// Only the text is converted to upper case, so word must already be given in capitals.
bool contains_no_case(const std::string& text, const char* word) {
  const std::size_t n = std::strlen(word);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i + n <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

}  // namespace

C_ValidatorFile::C_ValidatorFile() { status_ = LoadOperatorIds() ? 1 : 0; }

C_ValidatorFile::~C_ValidatorFile() {
  for (int l = 0; l < kLists; ++l) Clear(static_cast<List>(l));
}

void C_ValidatorFile::Clear(List list) {
  // Iteratively, so that a long list does not recurse through its nodes.
  std::unique_ptr<ValidationCode> node = std::move(heads_[list]);
  while (node) node = std::move(node->next);
  // Both pointers refer to nodes just freed, and Append would otherwise link to a dead one.
  tails_[list] = nullptr;
  cursor[list] = nullptr;
}

void C_ValidatorFile::Append(List list, std::string code, std::string description) {
  auto node = std::make_unique<ValidationCode>();
  node->code = std::move(code);
  node->description = std::move(description);
  // Taken before the move, which leaves node empty. heads_ and the next links own the nodes;
  // tails_ only points at the last one.
  ValidationCode* added = node.get();
  if (tails_[list]) {
    tails_[list]->next = std::move(node);
  } else {
    heads_[list] = std::move(node);
  }
  tails_[list] = added;
}

void C_ValidatorFile::ClearFaultCodes() {
  Clear(SYMPTOM_CODE);
  Clear(FAULT_CODE);
  Clear(TECHNIQUE_CODE);
}

void C_ValidatorFile::ClearModuleCodes() { Clear(MODULE_CODE); }

std::string C_ValidatorFile::Directory() const {
  const C_Configuration* configuration = StationConfiguration();
  if (!configuration || !*configuration->GetValidationDir()) {
    DebugTrace("No Config Validation Dir");
    return {};
  }
  return configuration->GetValidationDir();
}

bool C_ValidatorFile::LoadOperatorIds() {
  Clear(OPERATOR_ID);
  const std::string dir = Directory();
  if (dir.empty()) return false;
  return ReadValidationFile(dir + "op_id.val", "Operator_ID_File_Format_");
}

bool C_ValidatorFile::LoadWithFallback(const std::string& stem, const char* language, const char* format_name) {
  const std::string dir = Directory();
  if (dir.empty()) return false;
  // For stem "fault" and language "DE" this tries "faultDE.val" and then "faultEN.val". A null or
  // malformed language goes straight to the English file.
  if (app::IsLanguageCode(language ? language : "") &&
      ReadValidationFile(dir + stem + language + ".val", format_name)) {
    return true;
  }
  // The English file has just failed, so it is not tried a second time.
  if (language && std::strcmp(language, "EN") == 0) return false;
  return ReadValidationFile(dir + stem + "EN.val", format_name);
}

bool C_ValidatorFile::LoadFaultCodes(const char* language) {
  ClearFaultCodes();
  const bool read = LoadWithFallback("fault", language, "Fault_Symptom_File_Format_");
  // All three lists are needed. If one is empty the others are cleared too, so callers see a full
  // set or none.
  if (read && Head(SYMPTOM_CODE) && Head(FAULT_CODE) && Head(TECHNIQUE_CODE)) return true;
  ClearFaultCodes();
  return false;
}

bool C_ValidatorFile::LoadModuleCodes(const char* prefix, const char* language) {
  ClearModuleCodes();
  // The prefix becomes part of a file name, so it is checked before a path is built from it.
  if (!prefix || !app::IsPlainNamePart(prefix)) {
    DebugTrace("Module code file of '%s' refused", prefix ? prefix : "");
    return false;
  }
  return LoadWithFallback(prefix, language, "Module_Code_File_Format_");
}

bool C_ValidatorFile::ReadValidationFile(const std::string& path, const char* format_name) {
  std::FILE* file = plat::path::fopen(path, "rb");
  if (!file) {
    DebugTrace("Unable to read file - %s", path.c_str());
    return false;
  }
  // Codes are added only after the header is accepted, so a refused file leaves nothing in the
  // lists before the fallback is read.
  if (ReadValidationHeader(file, format_name) == 0) {
    DebugTrace("Bad File Header");
    std::fclose(file);
    return false;
  }
  std::string line;
  while (read_line(file, &line)) {
    if (!line.empty() && line[0] == '#') continue;
    ReadCodeLine(line);
  }
  std::fclose(file);
  return true;
}

int C_ValidatorFile::ReadValidationHeader(std::FILE* file, const char* format_name) {
  std::string line;
  // Comment lines may come before the header, but a blank line ends the search and fails the
  // comparison below.
  do {
    if (!read_line(file, &line)) return 0;
  } while (!line.empty() && line[0] == '#');
  const std::size_t n = std::strlen(format_name);
  if (line.compare(0, n, format_name) != 0) return 0;
  DebugTrace("%s", line.c_str());
  unsigned major = 0;
  unsigned minor = 0;
  // Version="2.05" gives 2 and 5, returned as 205. If no number can be read both stay 0, and the
  // resulting 0 makes the caller refuse the file.
  std::sscanf(line.c_str() + n, "Version=\"%u.%u", &major, &minor);
  DebugTrace(" = %d.%02d", major, minor);
  return static_cast<int>(major * 100 + minor);
}

void C_ValidatorFile::ReadCodeLine(const std::string& line) {
  const Keyword* keyword = nullptr;
  for (const Keyword& k : kKeywords) {
    // The keyword may stand anywhere in the line, even in the description, so the order of
    // kKeywords settles lines that hold several.
    if (contains_no_case(line, k.text)) {
      keyword = &k;
      break;
    }
  }
  if (!keyword) return;
  const std::size_t open = line.find("=\"");
  if (open == std::string::npos) return;
  const std::size_t code_start = open + 2;
  const std::size_t code_end = line.find('"', code_start);
  if (code_end == std::string::npos) return;
  std::string description;
  // FAULT_CODE="12","No audio" gives code 12 and description No audio. Without a second quoted
  // text directly after the comma, the code is added with an empty description.
  if (line.compare(code_end + 1, 2, ",\"") == 0) {
    const std::size_t text_start = code_end + 3;
    const std::size_t text_end = line.find('"', text_start);
    // A missing closing quote, as when a long line was cut, keeps the rest of the line as the
    // description.
    description = line.substr(text_start, text_end == std::string::npos ? std::string::npos : text_end - text_start);
  }
  Append(keyword->list, line.substr(code_start, code_end - code_start), std::move(description));
}
