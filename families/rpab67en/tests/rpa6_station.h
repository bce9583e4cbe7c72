// The station with a simulated fourth-family phone, an RPA-6 (a project 42
// phone unless the line says otherwise), on the phone bus of COM1: the
// program loads RPAB67 and RPAB67EN.
#pragma once

#include "station_fixture.h"

#include <string>

class Rpab67enStation : public FilesStation {
 protected:
  Rpab67enStation() { line_ = "rpab67enphone"; }
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
  std::string file(const std::string& name) const { return station_.read(name); }
};
