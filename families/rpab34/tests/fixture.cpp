/*
 * Joins a simulated phone, the fake bus driver and the transfer layer into a working connection,
 * for one test object or for each row of a table. The driver is reset with the new phone first,
 * then the transfer layer and message buffer are cleared and initialised from the standard
 * phone-bus record. Tear-down resets the transfer layer again.
 */
#include "fixture.h"

#include <memory>

namespace {
void open_connection() {
  rqktx::reset();
  rq_msg_buffer = RQ_MSG_BUFFER{};
  RQ_KTX_CONNECTION& c = rq_msg_buffer.connection;
  c = fake_hlb::phone_bus_record();
  // A failed assertion leaves this function only; the calling constructor or row carries on.
  ASSERT_EQ(_KTX_INIT(&c) & 0xFF, 0);
}
}  // namespace

PhoneTest::PhoneTest() {
  fake_hlb::reset(&phone);
  open_connection();
}

PhoneTest::PhoneTest(const std::string& version_text) : phone(version_text) {
  fake_hlb::reset(&phone);
  open_connection();
}

PhoneTest::~PhoneTest() { rqktx::reset(); }

PhoneDataTest::~PhoneDataTest() { rq_pci_phone_data_free(); }

void PhoneDataTest::open(char variant) {
  phone.st.variant = BYTE(variant);
  ASSERT_EQ(rq_pci_phone_data_open(), 0);
}

Bytes PhoneTest::sent() {
  if (fake_hlb::sent().empty()) return {};
  const Bytes& f = fake_hlb::sent().back();
  return Bytes(f.begin() + 3, f.end());
}

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::VirtualTime time;
    sim::RpabPhone phone;
    fake_hlb::reset(&phone);
    open_connection();
    if (row.setup) row.setup(phone);
    EXPECT_EQ(row.call(), row.result);
    if (row.request.empty()) {
      EXPECT_TRUE(fake_hlb::sent().empty());
    } else {
      ASSERT_FALSE(fake_hlb::sent().empty());
      // Compares the first frame, whereas sent() takes the last one.
      const Bytes& f = fake_hlb::sent().front();
      EXPECT_EQ(Bytes(f.begin() + 3, f.end()), row.request);
    }
    if (row.check) row.check();
    rqktx::reset();
  }
}

// Shorter replies stay as they are: nothing is padded up to n.
sim::RpabPhone::Change cut_to(std::size_t n) {
  return [n](std::vector<sim::Message>& replies) {
    if (!replies.empty() && replies[0].data.size() > n) replies[0].data.resize(n);
  };
}
