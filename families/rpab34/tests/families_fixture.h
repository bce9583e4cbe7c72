// Both families built from these sources, one test per family in one
// process: the family's traits selected and a phone of the family's type.
#pragma once

#include "class_fixture.h"
#include "pci/family.h"

#include <sim/rpab34_phone.h>

#include <ostream>
#include <string>

struct Family {
  const char* name;
  const rqfam::Traits* traits;
  const char* phone_type;
};
inline void PrintTo(const Family& f, std::ostream* o) { *o << f.name; }
inline const Family kFamilies[] = {{"RPAB34", &rqfam::kRpab34, sim::kRpab34PhoneType},
                            {"RPAB67", &rqfam::kRpab67, sim::kRpab67PhoneType}};

class Families : public ClassTest, public ::testing::WithParamInterface<Family> {
 protected:
  Families() : ClassTest(sim::make_version_text(GetParam().phone_type)) { rqfam::select(*GetParam().traits); }
  ~Families() override { rqfam::select(rqfam::kRpab34); }
  bool fourth() const { return GetParam().traits == &rqfam::kRpab67; }
  // The value of a row's column for the family under test.
  template <class T>
  T pick(T second, T fourth_family) const {
    return fourth() ? fourth_family : second;
  }
  bool sent(BYTE sub, std::size_t from) const { return !requests_of(sub, from).empty(); }
};

// Instantiates a suite of the fixture (or a class derived from it) for both.
#define RPAB_FAMILIES(Suite) \
  INSTANTIATE_TEST_SUITE_P(Rpab, Suite, ::testing::ValuesIn(kFamilies), \
                           [](const auto& info) { return std::string(info.param.name); })
