// A station with vardo.ini, validation lists and a fault-log directory, the
// resource module and the test functionality library in a program directory
// of its own, the services of the fault-log dialogs and the test driver.
#pragma once

#include "prompts_recorder.h"

#include <fldialogs/services.h>

#include <app/configuration.h>
#include <app/trace.h>
#include <dialogs/vtdialog.h>
#include <faultlog/logger.h>

#include <plat/module.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// TPX-9 has a section of its own with 30 and 24, while TPX-8 is only named under Products, so
// tests can see stored limits beside the defaults. Functionality names the library that SetUp
// copies into the program directory.
inline const char* kVardoIni =
    "[CONFIGURATION]\r\nPSN_in_Hex=0\r\n"
    "[DIRECTORIES]\r\nFaultLog=.\\fl\\\r\nValidation=.\\val\\\r\nLogs=.\\logs\\\r\n"
    "[FAULTLOG]\r\nStationID=001\r\nCountryOfRepair=GB\r\nCountryOfOrigin=FI\r\nServiceCentre=123456\r\n"
    "RepairTechnique=CR\r\n"
    "[RTA-5]\r\nUserInterface=RPUI\r\nFunctionality=FLTESTFN\r\nProducts=TPX-8,TPX-9\r\n"
    "[TPX-9]\r\nMaxTimeToRepair=30\r\nWarrantyPeriod=24\r\n";

class FlTest : public ::testing::Test {
 protected:
  // The order counts: station files first, then the program directory and the module, then the
  // configuration and the validator, and last the services, which are handed the module and the
  // validator. A derived fixture calls this before it adds files of its own.
  void SetUp() override {
    station_.write("vardo.ini", kVardoIni);
    // The placeholder files make the fault-log and log directories exist before a dialog writes
    // there.
    station_.write("fl/.keep", "");
    station_.write("logs/.keep", "");
    station_.write("val/op_id.val", "Operator_ID_File_Format_Version=\"1.00\"\r\nOPERATOR_ID=\"OP1\",\"One\"\r\n"
                                    "OPERATOR_ID=\"OP2\",\"Two\"\r\n");
    station_.write("val/faultEN.val",
                   "# test\r\nFault_Symptom_File_Format_Version=\"1.00\"\r\nSYMPTOM_CODE=\"S01\",\"No power\"\r\n"
                   "FAULT_CODE=\"F1\",\"Broken part\"\r\nTECHNIQUE_CODE=\"CR\",\"Component replaced\"\r\n");
    station_.write("val/RPUIEN.val", "Module_Code_File_Format_Version=\"1.00\"\r\nMODULE_CODE=\"M100\",\"Board\"\r\n"
                                     "MODULE_CODE=\"M200\",\"Display\"\r\n");
    // The program directory: the resource module and the test library.
    programs_ = std::make_unique<vtest::TempDir>();
    std::filesystem::copy_file(std::string(VARDO_BIN_DIR) + "/frmresEN.so", programs_->path() + "/frmresEN.so");
    // Copied under the upper-case name because vardo.ini asks for FLTESTFN.
    std::filesystem::copy_file(std::string(VARDO_TEST_MODULE_DIR) + "/FlTestFn.so",
                               programs_->path() + "/FLTESTFN.so");
    plat::path::set_program_dir(programs_->path());
    // Asked for as a .dll although the copied file ends in .so; the program directory has to be
    // set before this.
    module_ = LoadLibrary("frmresEN.dll");
    ASSERT_FALSE(IsLoadError(module_));

    configuration_ = std::make_unique<C_Configuration>();
    // The station keeps a plain pointer while configuration_ owns the object, so TearDown takes
    // the pointer back before the object goes.
    SetStationConfiguration(configuration_.get());
    configuration_->SetUserId("OP1");
    validator_ = std::make_unique<C_ValidatorFile>();
    ASSERT_EQ(validator_->GetStatus(), 1);

    services_.module = module_;
    services_.settings = &settings_;
    services_.validator = validator_.get();
    services_.language = "EN";
    // Set before the prompts are handed to the services, so that what they get can already look up
    // strings.
    ui_.prompts.string = [this](UINT id) { return ModuleString(module_, id); };
    services_.prompts = ui_.prompts;
    services_.status = [this](const char* text) { status_.push_back(text ? text : "<default>"); };
    services_.env.settings.station_id = "001";
    services_.env.settings.user_id = "OP1";
    services_.env.settings.fault_log_dir = ".\\fl\\";
    services_.env.load_string = [this](unsigned id) { return ModuleString(module_, id); };
    // Messages of the fault-log environment land in the same list as those of the dialogs, so
    // TakeShown returns both in the order they appeared.
    services_.env.message = [this](HWND, const std::string& title, const std::string& text, unsigned help) {
      ui_.shown.push_back({10700, title, text, static_cast<long>(help)});
    };
  }
  // The station's pointer is cleared while the configuration still exists, and the program
  // directory is reset so that the next test does not start with this one's.
  void TearDown() override {
    SetStationConfiguration(nullptr);
    validator_.reset();
    FreeLibrary(module_);
    plat::path::set_program_dir("");
  }

  // Strings of the resource module.
  std::string S(UINT id) const { return ModuleString(module_, id); }
  // The texts shown by message dialogs since the last call.
  std::vector<ShownMessage> TakeShown() {
    std::vector<ShownMessage> out;
    out.swap(ui_.shown);
    return out;
  }
  static void Shot(vtest::DialogDriver& d, const std::string& name) {
    const std::string dir = std::string(VARDO_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(d.png(dir + "/" + name + ".png"));
  }
  // A completed record of the full log.
  static CFaultLogEntry Record(const char* psn, const char* serial, const char* date, const char* product = "TPX-8") {
    CFaultLogEntry r;
    // The tests read these fields back by number: 1 is the date, 3 the PSN as eight hex digits, 4
    // the product, 34 the operator and 38 the serial number.
    r.SetField(0, "M");
    r.SetField(1, date);
    r.SetField(2, "1030");
    r.SetField(3, psn);
    r.SetField(4, product);
    r.SetField(34, "OP1");
    r.SetField(38, serial);
    r.SetField(32, "15");
    r.PadFields();
    return r;
  }
  // Returns void because the ASSERT macros need it; a failed assertion leaves only this function,
  // not the calling test.
  void WriteFullLog(const std::vector<CFaultLogEntry>& records) {
    C_FaultLogger log(nullptr, services_.env, nullptr);
    ASSERT_TRUE(log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kAppend, true));
    for (const CFaultLogEntry& r : records) ASSERT_TRUE(log.WriteRecord(r));
    log.CloseLog(true);
  }
  // A log that cannot be opened gives an empty list, so callers check the size before they index
  // it.
  std::vector<CFaultLogEntry> ReadFullLog() {
    std::vector<CFaultLogEntry> out;
    C_FaultLogger log(nullptr, services_.env, nullptr);
    if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, false)) return out;
    CFaultLogEntry r;
    while (log.ReadRecord(r)) out.push_back(r);
    log.CloseLog(false);
    return out;
  }

  // Members are destroyed in reverse order, so the services and their callbacks go before the
  // objects they refer to, and the station goes last.
  vtest::Station station_;
  vtest::VirtualTime vt_;
  vtest::Ui driver_;
  std::unique_ptr<vtest::TempDir> programs_;
  HINSTANCE module_ = nullptr;
  C_StationSettings settings_;
  std::unique_ptr<C_Configuration> configuration_;
  std::unique_ptr<C_ValidatorFile> validator_;
  PromptsRecorder ui_;
  fl::Services services_;
  std::vector<std::string> status_;
};
