/*
 * Keeps one phone record and the identification results in file-level storage, handed out by
 * pointer or reference so all callers share them.
 */
#include "data/phone_data.h"

#include <cstring>
#include <memory>
#include <new>

namespace rp258 {
namespace {

std::unique_ptr<U_PHONE_DATA> g_data;
char g_identity[201];
char g_model[21];
WORD g_first_type = 0;
bool g_tests_ok = false;

}  // namespace

U_PHONE_DATA* phone_data() { return g_data.get(); }

bool make_phone_data() {
  // Any earlier record is freed even when allocation fails, so pointers already taken from
  // phone_data() dangle.
  g_data.reset(new (std::nothrow) U_PHONE_DATA);
  if (!g_data) return false;
  // A zeroed band is not kGsm, so until it is set channel 600 is stored as 89.
  std::memset(g_data.get(), 0, sizeof(U_PHONE_DATA));
  return true;
}

void free_phone_data() { g_data.reset(); }

char* identity_text() { return g_identity; }
char* model_text() { return g_model; }
WORD& first_phone_type() { return g_first_type; }
bool& self_tests_ok() { return g_tests_ok; }

void reset_library_state() {
  free_phone_data();
  std::memset(g_identity, 0, sizeof g_identity);
  std::memset(g_model, 0, sizeof g_model);
  g_first_type = 0;
  g_tests_ok = false;
}

}  // namespace rp258
