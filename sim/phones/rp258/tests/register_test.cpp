// The third-family phone as a line chooses it: "model=rp258" and its keys.
#include <sim/busbox.h>
#include <sim/phonebus.h>
#include <sim/rp258_phone.h>

#include <gtest/gtest.h>

namespace {

// Each row takes the path of a line's own text: parse the keys, make the model, then look at what
// the keys set. A mark that is not given follows the band, RPA-8 or RPA-5, and a given one wins
// over it.
TEST(Rp258Model, MadeByName) {
  struct Row {
    const char* args;
    bool ok;
    bool pcn;
    const char* mark;
    std::size_t item0;  // the TX table's size by project
  };
  for (const Row& row : {Row{"model=rp258", true, false, "RPA-8", 34}, Row{"model=rp258,band=pcn", true, true, "RPA-5", 34},
                         Row{"model=rp258,mark=RPB-8", true, false, "RPB-8", 34},
                         Row{"model=rp258,band=pcn,mark=RPA-2XN,project=270", true, true, "RPA-2XN", 32},
                         Row{"model=rp258,band=dcs", false, false, "", 0}, Row{"model=rp258,project=300", false, false, "", 0}}) {
    sim::Args args;
    ASSERT_TRUE(args.parse(row.args));
    std::string error;
    std::unique_ptr<sim::PhoneModel> model = sim::make_model(args, &error);
    ASSERT_EQ(model != nullptr, row.ok) << row.args << ": " << error;
    // Rows that must be refused end here; the ASSERT above has already compared the null result
    // with ok.
    if (!model) continue;
    auto* phone = dynamic_cast<sim::Rp258Phone*>(model.get());
    ASSERT_NE(phone, nullptr) << row.args;
    EXPECT_EQ(phone->config().pcn, row.pcn) << row.args;
    EXPECT_EQ(phone->config().mark, row.mark) << row.args;
    // The newlines on both sides ask for the mark as a whole line, so RPA-2 would not pass for
    // RPA-2XN.
    EXPECT_NE(phone->texts.version.find(std::string("\n") + row.mark + "\n"), std::string::npos) << row.args;
    EXPECT_EQ(phone->eeprom[0].size(), row.item0) << row.args;
  }
}

// The lines take the model's own keys for this model only.
TEST(Rp258Model, LinesTakeItsKeys) {
  struct Row {
    const char* args;
    bool ok;
  };
  // The band key is accepted only beside model=rp258, and an unknown key such as colour is refused
  // even there.
  for (const Row& row : {Row{"format=short,model=rp258,band=pcn,mark=RPA-5,project=381", true},
                         Row{"format=short,band=pcn", false}, Row{"format=short,model=rp258,colour=red", false}}) {
    std::string error;
    EXPECT_EQ(sim::make_phonebus(row.args, &error) != nullptr, row.ok) << row.args << ": " << error;
  }
  std::string error;
  EXPECT_NE(sim::make_busbox("model=rp258,band=pcn", &error), nullptr) << error;
  EXPECT_EQ(sim::make_busbox("band=pcn", &error), nullptr);
}

}  // namespace
