/*
 * Constructing a configuration fills it from vardo.ini when that file exists; after that the
 * setters change memory alone, and a value reaches the file when a write method runs. Reading and
 * writing go through a C_StationSettings local to the call, so no reader state is kept in between.
 * Constructing an object does not register it: that takes a separate SetStationConfiguration call.
 */
#include <app/configuration.h>

#include <app/settings.h>
#include <app/trace.h>

#include <plat/text.h>

namespace {
// Not owned: setting another pointer deletes nothing, so clear it before the object it points to
// goes away.
C_Configuration* g_configuration = nullptr;
}

C_Configuration* StationConfiguration() { return g_configuration; }
void SetStationConfiguration(C_Configuration* configuration) { g_configuration = configuration; }

C_Configuration::C_Configuration() {
  DebugTrace("C_Configuration Constructor\n");
  ReadINIFileData();
}

C_Configuration::~C_Configuration() { DebugTrace("C_Configuration Destroyed"); }

void C_Configuration::SetUserId(const char* id) { lstrcpy(user_id_, id); }
void C_Configuration::SetStationId(const char* id) { lstrcpy(station_id_, id); }
void C_Configuration::SetServiceCentre(const char* text) { lstrcpy(service_centre_, text); }
void C_Configuration::SetCountryOfRepair(const char* text) { lstrcpy(country_of_repair_, text); }
void C_Configuration::SetCountryOfOrigin(const char* text) { lstrcpy(country_of_origin_, text); }
void C_Configuration::SetRepairTechnique(const char* text) { lstrcpy(repair_technique_, text); }
void C_Configuration::SetFailedDir(const char* dir) { lstrcpy(failed_dir_, dir); }
void C_Configuration::SetImagesDir(const char* dir) { lstrcpy(images_dir_, dir); }
void C_Configuration::SetIdDataDir(const char* dir) { lstrcpy(id_data_dir_, dir); }
void C_Configuration::SetFaultLogDir(const char* dir) { lstrcpy(fault_log_dir_, dir); }
void C_Configuration::SetLogsDir(const char* dir) { lstrcpy(logs_dir_, dir); }
void C_Configuration::SetValidationDir(const char* dir) { lstrcpy(validation_dir_, dir); }

void C_Configuration::ReadINIFileData() {
  DebugTrace("ReadINIFileData");
  C_StationSettings settings;
  // Without a file the fields keep what they held, which during construction means empty strings
  // and cleared switches.
  if (!settings.IniFileExists()) {
    DebugTrace("iniFILE Don't exist");
    return;
  }
  DebugTrace(" INI OK");
  settings.ReadDirectories(*this);
  settings.ReadFaultLogGroup(*this);
}

bool C_Configuration::WriteDirectoriesGroup() {
  C_StationSettings settings;
  if (!settings.IniFileExists()) {
    DebugTrace("iniFILE Don't exist");
    return false;
  }
  // The settings writer answers 0 on success, so the comparison turns it into true.
  return settings.WriteDirectories(*this) == 0;
}

bool C_Configuration::WriteFaultLogGroup() {
  C_StationSettings settings;
  if (!settings.IniFileExists()) {
    DebugTrace("iniFILE Don't exist");
    return false;
  }
  return settings.WriteFaultLogGroup(*this) == 0;
}

// Two separate writes with both results dropped: when the directories fail, the fault-log group is
// still tried.
void C_Configuration::WriteAll() {
  WriteDirectoriesGroup();
  WriteFaultLogGroup();
}
