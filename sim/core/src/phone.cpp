/*
 * Answers a request with the handler found for its format and type, or for its sub-code, and
 * records the requests that find none. VersionPhone sets up its handlers in its constructor and
 * gives the same data in both formats. Apart from these, a registry maps names to factories;
 * make_model picks one by the line's "model" argument and returns null with an error text for an
 * unknown name.
 */
#include <sim/phone.h>

#include <cassert>
#include <fstream>

namespace sim {

void BasicPhone::on(MsgFormat format, BYTE type, Handler handler) {
  // A type has either one handler or a table, never both: this call discards the type's table, and
  // subcodes discards its single handler. The later call wins.
  tables_.erase({format, type});
  handlers_[{format, type}] = std::move(handler);
}

BasicPhone::Table& BasicPhone::subcodes(MsgFormat format, BYTE type, std::size_t position) {
  handlers_.erase({format, type});
  // An existing table is kept and the position given is then ignored, which the assert catches
  // only in builds that enable it. The reference returned stays valid while other types are added,
  // until on() replaces this type's table.
  auto it = tables_.try_emplace({format, type}, position).first;
  assert(it->second.position() == position && "one sub-code position per message type");
  return it->second;
}

std::vector<Message> BasicPhone::handle(const Message& request) {
  const Key key{request.format, request.type};
  if (auto it = handlers_.find(key); it != handlers_.end()) return it->second(request);
  if (auto it = tables_.find(key); it != tables_.end())
    if (const Handler* handler = it->second.find(request.data)) return (*handler)(request);
  // A handler that returns no messages has still taken the request, so deliberate silence is not
  // recorded here.
  unhandled_.push_back(request);
  return {};
}

std::string make_version_text(const std::string& phone_type) {
  return "V 05.11\n30-01-98\n" + phone_type + "\nSIMULATED";
}

// The handlers capture this, so a copy of the phone would answer from the original object.
VersionPhone::VersionPhone(std::string version_text) : text_(std::move(version_text)) {
  on(MsgFormat::Extended, kVersionRequest,
     [this](const Message& m) { return answer(m, kVersionReply); });
  on(MsgFormat::Short, kShortVersionRequest,
     [this](const Message& m) { return answer(m, kShortVersionReply); });
}

std::vector<Message> VersionPhone::answer(const Message& request, BYTE reply_type) {
  // Only the software version (code 3) is known to this phone.
  if (request.data.size() < 2 || request.data[0] != 0 || request.data[1] != 3) return {};
  ++version_requests_;
  // With the text "AB" the reply data is 00 03 41 42 00.
  std::vector<BYTE> data = {0x00, 0x03};
  data.insert(data.end(), text_.begin(), text_.end());
  data.push_back(0);
  return {reply_to(request, reply_type, std::move(data))};
}

namespace {

std::map<std::string, ModelFactory>& models() {
  // Built at the first call, so a model may be registered during static initialization in another
  // source file.
  static std::map<std::string, ModelFactory> m = {
      {"version",
       [](const Args& args, std::string* error) -> std::unique_ptr<PhoneModel> {
         std::string text;
         if (!version_text_from(args, &text, error)) return nullptr;
         return std::make_unique<VersionPhone>(text);
       }},
  };
  return m;
}

// The models' own keys, by model name.
std::map<std::string, std::set<std::string>>& own_keys() {
  static std::map<std::string, std::set<std::string>> k;
  return k;
}

}  // namespace

void register_model(const std::string& name, ModelFactory factory, std::set<std::string> keys) {
  models()[name] = std::move(factory);
  own_keys()[name] = std::move(keys);
}

// The built-in "version" model has no entry here unless it is registered anew, and so gives an
// empty set.
std::set<std::string> model_keys(const Args& args) {
  auto it = own_keys().find(args.get("model", "version"));
  return it == own_keys().end() ? std::set<std::string>{} : it->second;
}

std::unique_ptr<PhoneModel> make_model(const Args& args, std::string* error) {
  std::string name = args.get("model", "version");
  auto it = models().find(name);
  if (it == models().end()) {
    if (error) *error = "unknown phone model \"" + name + "\"";
    return nullptr;
  }
  return it->second(args, error);
}

bool version_text_from(const Args& args, std::string* text, std::string* error) {
  // The file wins over "version", and "version" over "type".
  if (args.has("versionfile")) {
    std::ifstream in(args.get("versionfile"), std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read the version file \"" + args.get("versionfile") + "\"";
      return false;
    }
    // Read one byte past the limit to tell a text that fits from a larger
    // file (a device such as /dev/zero never ends).
    std::string bytes(kMaxVersionText + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer puts the stream in a failed state, yet gcount still holds the
    // bytes read: 254 are accepted, 255 refused.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxVersionText) {
      if (error)
        *error = "the version file \"" + args.get("versionfile") + "\" is larger than a version text (at most " +
                 std::to_string(kMaxVersionText) + " bytes)";
      return false;
    }
    *text = std::move(bytes);
    return true;
  }
  if (args.has("version")) {
    *text = args.get("version");
    for (char& c : *text)
      if (c == '|') c = '\n';
    return true;
  }
  *text = make_version_text(args.get("type", kDefaultPhoneType));
  return true;
}

}  // namespace sim
