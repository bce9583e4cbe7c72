// The header builders, the status maps, the error stores and the bus box's
// registration.
#include "fixture.h"

#include <cstring>

namespace {

// Most of the listed link codes fall to 19, with a few given results of their own. 0x0671 shows
// that the high byte is ignored: its low byte 0x71 is 113, which gives 129 just as plain 113 does.
TEST(StatusMaps, KtxStatusToPci) {
  const std::pair<WORD, WORD> rows[] = {
      {0, 0},      {100, 18},   {101, 132},  {102, 132},  {104, 65},   {110, 65},
      {105, 19},   {106, 19},   {107, 19},   {108, 19},   {111, 19},   {123, 19},
      {125, 19},   {109, 17},   {112, 130},  {113, 129},  {0x0671, 129}, {0x0070, 130},
      {103, 19},   {121, 19},   {18, 18},
  };
  for (auto [ktx, pci] : rows) EXPECT_EQ(ktx_status_to_pci(ktx), pci) << ktx;
}

// The codes 1 and 255 have no meaning of their own here and come out as the general 19.
TEST(StatusMaps, LocStatusToPci) {
  const std::pair<BYTE, WORD> rows[] = {{0, 0}, {2, 21}, {7, 195}, {8, 196}, {22, 22},
                                        {1, 19}, {255, 19}};
  // The cast prints the status as a number; a BYTE would otherwise be streamed as a character.
  for (auto [phone, pci] : rows) EXPECT_EQ(loc_status_to_pci(phone), pci) << int(phone);
}

// The store keeps 80 characters and drops the rest. An empty text must clear the old one while the
// new code is still taken.
TEST(LastError, CutsAtEightyAndEmpties) {
  const std::string hundred(100, 'x');
  pci_last_error_set(7, hundred.c_str());
  EXPECT_EQ(pci_last_error_code_get(), 7);
  EXPECT_EQ(std::string(pci_last_error_text_get()), hundred.substr(0, 80));
  pci_last_error_set(9, "");
  EXPECT_EQ(pci_last_error_code_get(), 9);
  EXPECT_STREQ(pci_last_error_text_get(), "");
}

// Callers may hand the store its own text to change only the code. The copy must therefore survive
// a source that overlaps its destination, including one that starts 5 characters in.
TEST(LastError, ItsOwnTextAsSource) {
  pci_last_error_set(112, "msg_loc_ms_mode: ktx_msg_io: 'status != KTX_OK'");
  pci_last_error_set(130, pci_last_error_text_get());
  EXPECT_EQ(pci_last_error_code_get(), 130);
  EXPECT_STREQ(pci_last_error_text_get(), "msg_loc_ms_mode: ktx_msg_io: 'status != KTX_OK'");
  // A source inside the store, shifted: copied as it was.
  pci_last_error_set(1, pci_last_error_text_get() + 5);
  EXPECT_STREQ(pci_last_error_text_get(), "oc_ms_mode: ktx_msg_io: 'status != KTX_OK'");
}

// The report is emptied by reading its text, so the code has to be fetched first. After the text
// has been read the code is 0, yet the returned text is still readable.
TEST(ErrorReport, CodeTextAndEmpty) {
  EXPECT_EQ(err_report_code_set(5), 5);
  EXPECT_EQ(err_report_text_get(), nullptr);
  err_report_code_set(6);
  err_report_text_set(std::string(300, 'y').c_str());
  EXPECT_EQ(err_report_code_get(), 6);
  const char* t = err_report_text_get();
  ASSERT_NE(t, nullptr);
  // 300 characters go in and 254 come back.
  EXPECT_EQ(std::strlen(t), 254u);
  EXPECT_EQ(err_report_code_get(), 0);
}

// With a size of 3 the valid indexes are 0 to 2. Index 3 is neither written nor read: both calls
// answer with an empty string instead of failing. Clearing empties the entries but keeps the
// arrays, while freeing resets the pointer.
TEST(TextArray, SetGetClearFree) {
  TEXT_ARRAY a{};
  text_array_create(0, &a);
  EXPECT_EQ(a.texts, nullptr);
  EXPECT_EQ(a.lengths, nullptr);
  text_array_create(3, &a);
  EXPECT_STREQ(text_array_get(1, &a), "");
  EXPECT_STREQ(text_array_set("abc", 1, &a), "abc");
  EXPECT_EQ(a.lengths[1], 3);
  EXPECT_STREQ(text_array_get(1, &a), "abc");
  EXPECT_STREQ(text_array_set("zz", 3, &a), "");
  EXPECT_STREQ(text_array_get(3, &a), "");
  text_array_clear(&a);
  EXPECT_STREQ(text_array_get(1, &a), "");
  EXPECT_EQ(a.lengths[1], 0);
  text_array_free(&a);
  EXPECT_EQ(a.texts, nullptr);
}

using Headers = PhoneTest;

// With format 1, kind 0 uses type 0x40 both ways and kind 3 sends 0xD1 and expects 0xD2. Another
// kind or format gives 121, with a text that tells the cases apart.
TEST_F(Headers, LocalHeaderByFormatAndKind) {
  struct {
    WORD format;
    BYTE kind;
    WORD result;
    WORD type, reply_type;
    const char* text;
  } rows[] = {
      {1, 0, 0, 0x40, 0x40, ""},
      {1, 3, 0, 0xD1, 0xD2, ""},
      {1, 1, 121, 0, 0, "ERROR in msg_header_create, 'msg_type == default:'"},
      {0, 0, 121, 0, 0, "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_KCP2:'"},
      {2, 0, 121, 0, 0, "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_UNKNOWN:'"},
      {7, 0, 121, 0, 0, "ERROR inside msg_header_create, 'default:'"},
  };
  for (const auto& r : rows) {
    // Wipes the previous row's headers, so the fields checked below were filled by this call.
    msg_buffer = MSG_BUFFER{};
    pci_last_error_set(0, "");
    fake_ktx::set_format(r.format);
    // Starts both outputs at 9 to show that a successful call sets them to 0.
    BYTE rs = 9, ps = 9;
    EXPECT_EQ(msg_header_create(1, r.kind, 12, &rs, &ps), r.result);
    EXPECT_STREQ(pci_last_error_text_get(), r.text);
    // A refused header has only its result and text checked.
    if (r.result) continue;
    const KTX_MESSAGE& m = msg_buffer.req_ktx_msg;
    EXPECT_EQ(m.msg_format, 1);
    EXPECT_EQ(m.frame_id, 0);
    EXPECT_EQ(m.dest_dev, 0);
    EXPECT_EQ(m.src_dev, 16);
    EXPECT_EQ(m.msg_type, r.type);
    EXPECT_EQ(m.data_len, 12);
    EXPECT_EQ(m.extra_1, 0);
    EXPECT_EQ(m.extra_2, 1);
    EXPECT_EQ(msg_buffer.resp_ktx_msg.msg_type, r.reply_type);
    EXPECT_EQ(rs, 0);
    EXPECT_EQ(ps, 0);
  }
}

// The user-data header also writes the message code into data[1] of both buffers, 102 for the
// request and 103 for the expected reply. Both output pointers may be null.
TEST_F(Headers, DdiHeaderByFormat) {
  struct {
    WORD format;
    WORD result;
    const char* text;
  } rows[] = {
      {1, 0, ""},
      {0, 121, "ERROR inside msg_header_create, 'default:'"},
      {2, 121, "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_UNKNOWN:'"},
  };
  for (const auto& r : rows) {
    pci_last_error_set(0, "");
    fake_ktx::set_format(r.format);
    EXPECT_EQ(ddi_msg_header_create(19, 102, 600, 103, nullptr, nullptr), r.result);
    EXPECT_STREQ(pci_last_error_text_get(), r.text);
  }
  // The last row left format 2 in force, so a usable format must be set again before the buffers
  // are inspected.
  fake_ktx::set_format(1);
  ddi_msg_header_create(19, 102, 600, 103, nullptr, nullptr);
  EXPECT_EQ(msg_buffer.req_ktx_msg.msg_type, 19);
  EXPECT_EQ(msg_buffer.req_ktx_msg.data_len, 600);
  EXPECT_EQ(msg_buffer.req_ktx_msg.data[0], 0);
  EXPECT_EQ(msg_buffer.req_ktx_msg.data[1], 102);
  EXPECT_EQ(msg_buffer.resp_ktx_msg.msg_type, 19);
  EXPECT_EQ(msg_buffer.resp_ktx_msg.data[1], 103);
}

using Registration = PhoneTest;

// Three outcomes of one exchange: a clean answer, a box status of 3, and silence. Status 3 still
// returns 0 and resets the code, leaving only the text as a trace, so a caller that looks at the
// result alone will not notice it.
TEST_F(Registration, BusBoxRequestAndItsTimeoutAnswer) {
  EXPECT_EQ(msg_ktx_registration(), 0);
  EXPECT_EQ(sent(), (Bytes{5, 11, 0xB8}));
  const KTX_MESSAGE& m = fake_ktx::last_request();
  EXPECT_EQ(m.frame_id, 4);
  EXPECT_EQ(m.dest_dev, 24);
  EXPECT_EQ(m.msg_type, 0x45);
  EXPECT_EQ(m.extra_1, 1);
  EXPECT_STREQ(pci_last_error_text_get(), "");

  phone.st.box_registration_status = 3;
  // Stale values, so the checks below show that the call replaced both code and text.
  pci_last_error_set(55, "x");
  EXPECT_EQ(msg_ktx_registration(), 0);
  EXPECT_EQ(pci_last_error_code_get(), 0);
  EXPECT_STREQ(pci_last_error_text_get(), "msg_ktx_registration: 'TRAVIX_REQ_TIMEOUT'");

  phone.stay_silent(0x45);
  // The result here is the raw link code 113, not the 129 that ktx_status_to_pci would make of it.
  EXPECT_EQ(msg_ktx_registration(), 113);
  EXPECT_STREQ(pci_last_error_text_get(), "msg_ktx_registration: ktx_msg_io: 'status != KTX_OK'");
}

using Format0 = PhoneTest;

// On a short-format connection nothing is sent; three builders store their
// own exchange text over the header's.
TEST_F(Format0, EveryBuilderRefusesWithoutSending) {
  fake_ktx::set_format(0);
  struct {
    const char* name;
    std::function<WORD()> call;
    const char* text;
  } rows[] = {
      {"ms_mode", [] { return msg_loc_ms_mode(1, nullptr, nullptr); },
       "msg_loc_ms_mode: ktx_msg_io: 'status != KTX_OK'"},
      {"ui_code_read", [] { return msg_loc_ui_code_read(1, nullptr, nullptr, nullptr, 0); },
       "msg_loc_ui_code_read: ktx_msg_io: 'status != KTX_OK'"},
      {"ui_code_write", [] { return msg_loc_ui_code_write(1, "12345", nullptr, nullptr); },
       "msg_loc_ui_code_write: ktx_msg_io: 'status != KTX_OK'"},
      {"rssi_read", [] { return msg_loc_rssi_read(nullptr); },
       "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_KCP2:'"},
      {"sim", [] { return msg_sim_req_26(nullptr); },
       "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_KCP2:'"},
      {"ddi", [] { return msg_loc_frame_stop(); },
       "ERROR inside msg_header_create, 'KTX_MSG_FORMAT_KCP2:'"},
  };
  for (const auto& r : rows) {
    pci_last_error_set(0, "");
    EXPECT_EQ(r.call(), 121) << r.name;
    EXPECT_STREQ(pci_last_error_text_get(), r.text) << r.name;
  }
  // Checked after the loop, so the count covers all six calls together.
  EXPECT_EQ(fake_ktx::sends(), 0);
}

}  // namespace
