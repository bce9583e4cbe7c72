// winvardo: the station's main program.
#include <app/program.h>

#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/window.h>

#include <signal.h>

#include <unistd.h>

#include <cstdio>

namespace {

const plat::mod::ModuleInfo kProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr, &vardo_resource_table};

}  // namespace

int main(int argc, char** argv) {
  // Everything the station reads and writes is in its directory.
  const std::string station = plat::path::station_dir();
  if (::chdir(station.c_str()) != 0) {
    std::fprintf(stderr, "winvardo: cannot enter the station directory %s\n", station.c_str());
    return -1;
  }
  plat::mod::register_program(&kProgram);
  plat::pc::configure_from_system_ini();
  // A SIGTERM ends the station at the next pass of its loop, as closing it
  // would, with what it holds written and its libraries unloaded.
  plat::win::quit_on_signal(SIGTERM);
  const int result = app::ProgramEntry(argc, argv);
  plat::mod::unload_all();
  return result;
}
