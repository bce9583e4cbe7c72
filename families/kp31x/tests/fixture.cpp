/*
 * Runs table rows in order, each against a newly built simulated phone and a reset last-error
 * store, then compares the return value, the bytes sent, the stored text and code, and the row's
 * own check.
 */
#include "fixture.h"

#include <memory>

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::VirtualTime time;
    sim::Kp31xPhone phone;
    fake_ktx::reset(&phone);
    msg_buffer = MSG_BUFFER{};
    pci_self_test_bytemap_size = 29;
    pci_last_error_set(0, "");
    // Setup comes after the resets, so what it changes is still in place during the call.
    if (row.setup) row.setup(phone);
    EXPECT_EQ(row.call(), row.result);
    if (row.sends) {
      EXPECT_EQ(fake_ktx::last_data(), row.request);
    } else {
      EXPECT_EQ(fake_ktx::sends(), 0);
    }
    EXPECT_EQ(std::string(pci_last_error_text_get()), row.text);
    // A failure stores its code with its text.
    if (row.result != 0) {
      EXPECT_EQ(pci_last_error_code_get(), row.code < 0 ? row.result : row.code);
    }
    if (row.check) row.check(phone);
  }
}
