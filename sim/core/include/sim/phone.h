// Phone models: what a simulated phone answers, independent of the wire.
//
// A model takes one request message and gives the reply messages, in order
// (none: the phone stays silent), keeping whatever state it needs between
// requests. The same model serves behind the simulated bus box, behind the
// simulated phone bus, and behind a fake transfer interface in fast tests.
//
// Adding a family's model: derive from BasicPhone (or VersionPhone, to keep
// the software-version answer), add a handler per message type with on(),
// or, for a type whose requests a data byte tells apart, a handler per
// sub-code in the table subcodes() gives, and register a factory under a
// name with register_model(), so that a line can choose it with
// "model=<name>".
#pragma once

#include <sim/args.h>
#include <sim/handler_table.h>
#include <sim/message.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class PhoneModel {
 public:
  virtual ~PhoneModel() = default;
  virtual std::vector<Message> handle(const Message& request) = 0;
};

// A model made of handlers: one per (format, type), or one per sub-code of
// a (format, type).
class BasicPhone : public PhoneModel {
 public:
  using Handler = std::function<std::vector<Message>(const Message&)>;
  using Table = HandlerTable<Handler>;
  // The handler of every request of a type.
  void on(MsgFormat format, BYTE type, Handler handler);
  // The requests of a type told apart by the data byte at `position`: their
  // table of handlers by sub-code, made at the first call (a later call
  // gives the same table; `position` must then be the same).
  //   subcodes(MsgFormat::Extended, 3, 1).on(1, read_entry).on(4, write_entry);
  Table& subcodes(MsgFormat format, BYTE type, std::size_t position);
  // The same, with a sub-code's handler added.
  void on(MsgFormat format, BYTE type, std::size_t position, BYTE subcode, Handler handler) {
    subcodes(format, type, position).on(subcode, std::move(handler));
  }
  std::vector<Message> handle(const Message& request) override;
  // Requests that no handler took, in order (a model's test can check them).
  const std::vector<Message>& unhandled() const { return unhandled_; }

 private:
  using Key = std::pair<MsgFormat, BYTE>;
  std::map<Key, Handler> handlers_;
  std::map<Key, Table> tables_;
  std::vector<Message> unhandled_;
};

// The software-version request: 0xD1 with data 00 03 00 in the extended
// format, type code 3 in the short format. The reply (0xD2, short code 4) has
// data 00 03 followed by the version text and a terminating zero.
inline constexpr BYTE kVersionRequest = 0xD1;
inline constexpr BYTE kVersionReply = 0xD2;
inline constexpr BYTE kShortVersionRequest = 3;
inline constexpr BYTE kShortVersionReply = 4;

// A version text of four lines; the third is the phone type.
std::string make_version_text(const std::string& phone_type);
inline constexpr const char* kDefaultPhoneType = "RTA-5";

class VersionPhone : public BasicPhone {
 public:
  explicit VersionPhone(std::string version_text = make_version_text(kDefaultPhoneType));
  const std::string& version_text() const { return text_; }
  void set_version_text(std::string text) { text_ = std::move(text); }
  int version_requests() const { return version_requests_; }

 private:
  std::vector<Message> answer(const Message& request, BYTE reply_type);
  std::string text_;
  int version_requests_ = 0;
};

// Named models for lines: "model=<name>" (default "version").
using ModelFactory = std::function<std::unique_ptr<PhoneModel>(const Args&, std::string* error)>;
// `keys`: the model's own line arguments besides the common ones, which the
// bus box and the phone bus then accept for it.
void register_model(const std::string& name, ModelFactory factory, std::set<std::string> keys = {});
// The own keys of the model a line chooses (none for an unknown model).
std::set<std::string> model_keys(const Args& args);
// The keys every model factory understands besides its own.
std::unique_ptr<PhoneModel> make_model(const Args& args, std::string* error);

// The longest version text a phone gives: what the station's 255-byte
// version buffer holds with its NUL.
inline constexpr std::size_t kMaxVersionText = 254;

// The version text a line asks for: "versionfile=<path>" (the file's text),
// "version=<text>" ('|' separates lines) or "type=<phone type>" (the default
// text with that type); the default text otherwise. False with an error text
// when the file cannot be read or is larger than kMaxVersionText.
bool version_text_from(const Args& args, std::string* text, std::string* error);

}  // namespace sim
