/*
 * Loads a module given by file name, keeps the outcome as a number in result_, and frees the
 * module when the object goes away. The constructor tests the form of the name, then looks for the
 * file, and only then tries the load; each early exit stores a code of its own. ErrorClassOf
 * reduces such a number to a class, which ErrorText turns into words.
 */
#include <app/module_loader.h>

#include <app/file_names.h>
#include <app/trace.h>

#include <plat/module.h>
#include <plat/text.h>

#include <cstring>

C_ModuleLoader::C_ModuleLoader(const char* file_name, const char* command_line) {
  lstrcpy(file_name_, file_name);
  if (command_line && std::strlen(command_line) < sizeof command_line_) lstrcpy(command_line_, command_line);
  DebugTrace("CMD = %s", command_line_);
  if (!app::IsPlainNamePart(file_name_)) {
    // Modules come from the program directory only.
    result_ = plat::mod::kLoadPathRefused;
    return;
  }
  if (!app::ModuleFileExists(file_name_)) {
    result_ = plat::mod::kLoadFileNotFound;
    return;
  }
  module_ = LoadLibrary(file_name_);
  result_ = reinterpret_cast<std::uintptr_t>(module_);
  if (!IsLoaded()) module_ = nullptr;
}

C_ModuleLoader::~C_ModuleLoader() {
  if (IsLoaded()) FreeLibrary(module_);
}

// Folds values that have no text of their own into class 1, which ErrorText answers through its
// default branch: 4, 7, 9, 17, 18 and whatever lies above 21. So 2 stays 2 and reads "File Not
// Found", while 22 becomes 1.
int C_ModuleLoader::ErrorClassOf(std::uintptr_t result) {
  if (result > 21) return 1;
  switch (result) {
    case 4:
    case 7:
    case 9:
    case 17:
    case 18:
      return 1;
    default:
      return static_cast<int>(result);
  }
}

const char* C_ModuleLoader::ErrorText(int error_class) {
  switch (error_class) {
    case 0:
      return "Out of Memory, Corrupt File or Bad Relocations";
    case 2:
      return "File Not Found";
    case 3:
      return "Path Not Found";
    case 5:
      return "Can't Link To Task or Sharing/Network Protection Error";
    case 6:
      return "Lib Required Seperate Data for each Task";
    case 8:
      return "Out of Memory";
    case 10:
      return "Incorrect Windows Version";
    case 11:
      return "Error in EXE";
    case 12:
      return "Requires Different Operating System";
    case 13:
      return "Designed for MS-DOS 4.0";
    case 14:
      return "Executable Type Unknown";
    case 15:
      return "Real-Mode Application Load Attempt";
    case 16:
      return "2nd Instance Not Allowed";
    case 19:
      return "File needs de-compressing";
    case 20:
      return "DLL Invalid/Corrupt";
    case 21:
      return "Requires 32-bit extensions";
    default:
      return "Unknown Error (not defined)";
  }
}
