// The station's configuration in memory: the operator logged in, the
// FAULTLOG group and the six working directories of vardo.ini. One instance,
// made at start-up and reached through StationConfiguration().
//
// The three fault-log switches keep the file's inverted sense: a switch is
// set when its value in the file begins with "F", and is written back as
// "False" when set and "True" when clear.
#pragma once

#include <string>

class C_Configuration {
 public:
  C_Configuration();
  ~C_Configuration();
  C_Configuration(const C_Configuration&) = delete;
  C_Configuration& operator=(const C_Configuration&) = delete;

  const char* GetUserId() const { return user_id_; }
  void SetUserId(const char* id);
  const char* GetStationId() const { return station_id_; }
  void SetStationId(const char* id);
  const char* GetServiceCentre() const { return service_centre_; }
  void SetServiceCentre(const char* text);
  bool IsFaultLogActive() const { return fault_log_active_; }
  void SetFaultLogActive(bool on) { fault_log_active_ = on; }
  bool IsAutoPrompt() const { return auto_prompt_; }
  void SetAutoPrompt(bool on) { auto_prompt_ = on; }
  bool IsManualEntry() const { return manual_entry_; }
  void SetManualEntry(bool on) { manual_entry_ = on; }
  const char* GetCountryOfRepair() const { return country_of_repair_; }
  void SetCountryOfRepair(const char* text);
  const char* GetCountryOfOrigin() const { return country_of_origin_; }
  void SetCountryOfOrigin(const char* text);
  const char* GetRepairTechnique() const { return repair_technique_; }
  void SetRepairTechnique(const char* text);

  const char* GetFailedDir() const { return failed_dir_; }
  void SetFailedDir(const char* dir);
  const char* GetImagesDir() const { return images_dir_; }
  void SetImagesDir(const char* dir);
  const char* GetIdDataDir() const { return id_data_dir_; }
  void SetIdDataDir(const char* dir);
  const char* GetFaultLogDir() const { return fault_log_dir_; }
  void SetFaultLogDir(const char* dir);
  const char* GetLogsDir() const { return logs_dir_; }
  void SetLogsDir(const char* dir);
  const char* GetValidationDir() const { return validation_dir_; }
  void SetValidationDir(const char* dir);

  void ReadINIFileData();
  // Each group goes to vardo.ini in one write: false when it could not be
  // written, and the file is then as it was (nothing is written when there
  // is no vardo.ini).
  bool WriteDirectoriesGroup();
  bool WriteFaultLogGroup();
  void WriteAll();

 private:
  char user_id_[4] = {};
  bool fault_log_active_ = false;
  bool auto_prompt_ = false;
  bool manual_entry_ = false;
  char station_id_[4] = {};
  char country_of_repair_[3] = {};
  char country_of_origin_[3] = {};
  char repair_technique_[3] = {};
  char service_centre_[7] = {};
  char failed_dir_[81] = {};
  char images_dir_[81] = {};
  char id_data_dir_[81] = {};
  char fault_log_dir_[81] = {};
  char logs_dir_[81] = {};
  char validation_dir_[81] = {};
};

// The one station configuration (nullptr before start-up has made it).
C_Configuration* StationConfiguration();
void SetStationConfiguration(C_Configuration* configuration);
