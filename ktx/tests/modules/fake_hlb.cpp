// A phone-bus driver for tests: answers 0 everywhere and keeps a log of calls,
// read through its entry FAKE_LOG.
#include <plat/module.h>

#include <string>

namespace {

// Entries exported through kExports append their name and number arguments to this one string, and
// a test fetches FAKE_LOG to compare the whole sequence of calls. Nothing here clears the string,
// so calls from several opens in one load add up.
std::string g_log;
void log(const std::string& s) { g_log += s + ";"; }
std::string n(WORD v) { return std::to_string(v); }

// The comma operator logs first and then gives the value after it as the answer; the entries below
// use the same form.
WORD init(void*) { return log("init"), 0; }
WORD rate(WORD c) { return log("rate " + n(c)), 0; }
WORD change(WORD c) { return log("change " + n(c)), 0; }
WORD target_send(void*, WORD t) { return log("target_send " + n(t)), 0; }
WORD unit_send(void*, WORD t, WORD u) { return log("unit_send " + n(t) + " " + n(u)), 0; }
WORD command_wait(WORD c, WORD s) { return log("command_wait " + n(c) + " " + n(s)), 0; }
// No message is waiting. This entry and busy log nothing, so polling does not show up in the
// expected sequences.
WORD receive(void*) { return 0; }
// 1 is no failure here: the registration answer picks the message format, and 1 means the extended
// one.
WORD registration(WORD ms) { return log("registration " + n(ms)), 1; }
WORD ack_wait(WORD s) { return log("ack_wait " + n(s)), 0; }
WORD send(void*) { return log("send"), 0; }
WORD busy() { return 0; }
WORD exit_() { return log("exit"), 0; }
WORD spy_init(void*) { return log("spy_init"), 0; }
WORD unit(WORD u) { return log("unit " + n(u)), 0; }
// The pointer leads into g_log itself, so the caller must copy the text before the next logged
// call, which may move the buffer.
const char* fake_log() { return g_log.c_str(); }

using plat::mod::entry_address;

const plat::mod::Export kExports[] = {
    {0, "_HB_INIT", entry_address(init)},
    {0, "_HB_BIT_RATE_SET", entry_address(rate)},
    {0, "_HB_BIT_RATE_CHANGE_REQUEST", entry_address(change)},
    {0, "_HB_MSG_TO_TARGET_SEND", entry_address(target_send)},
    {0, "_HB_MSG_TO_TARGET_AS_UNIT_SEND", entry_address(unit_send)},
    {0, "_HB_BIT_RATE_COMMAND_WAIT", entry_address(command_wait)},
    {0, "_HB_MSG_RECEIVE", entry_address(receive)},
    {0, "_HB_REGISTRATION", entry_address(registration)},
    {0, "_HB_REGISTRATION_ACK_WAIT", entry_address(ack_wait)},
    {0, "_HB_MSG_SEND", entry_address(send)},
    {0, "_HB_BUS_ACTIVITY_CHECK", entry_address(busy)},
    {0, "_HB_EXIT", entry_address(exit_)},
    {0, "_HB_SPY_INIT", entry_address(spy_init)},
    {0, "_HB_DEFAULT_UNIT_NUMBER_SET", entry_address(unit)},
    {0, "FAKE_LOG", entry_address(fake_log)},
};

}  // namespace

VARDO_MODULE(kExports, nullptr, nullptr)
