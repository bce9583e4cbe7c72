// The library's public face as a user-interface library sees it: only the
// public headers, and the classes bound by their exported names in
// RPAB34.so. Without the phone connection every phone operation refuses
// with 53, and the answers that need no phone stand.
#include <rpab34/main.h>
#include <rpab34/rf.h>
#include <rpab34/settings.h>
#include <rpab34/tests.h>
#include <rpab34/tune.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every row pairs a class with one operation that suits it, called through the common base. The
// expected outcome is the same for all of them, so a class that handled the missing connection in
// its own way would stand out by its name.
TEST(PublicFace, EveryClassAnswersWithoutAPhone) {
  const struct {
    const char* name;
    // Constructs the concrete class by name and hands it over as the base, so each row needs that
    // class's exported constructor to be found when the test is linked.
    std::function<std::unique_ptr<C_COREPCIBASE>()> make;
    // Takes the base class, so the call reaches the derived class's own version only through
    // virtual dispatch. The operations differ because not every class is driven by the same one.
    std::function<BOOL(C_COREPCIBASE&)> operation;
  } rows[] = {
      {"C_RQPCITXPOW", [] { return std::make_unique<C_RQPCITXPOW>(); }, [](C_COREPCIBASE& c) { return c.SETTUNEON(); }},
      {"C_RQPCITXIQ", [] { return std::make_unique<C_RQPCITXIQ>(); }, [](C_COREPCIBASE& c) { return c.CHANGETUNE(); }},
      {"C_RQPCIRSSI", [] { return std::make_unique<C_RQPCIRSSI>(); }, [](C_COREPCIBASE& c) { return c.SETTUNEON(); }},
      {"C_RQPCIAFC", [] { return std::make_unique<C_RQPCIAFC>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCIADBAT", [] { return std::make_unique<C_RQPCIADBAT>(); }, [](C_COREPCIBASE& c) { return c.SETTUNEON(); }},
      {"C_RQPCIADCHA", [] { return std::make_unique<C_RQPCIADCHA>(); }, [](C_COREPCIBASE& c) { return c.SETTUNEON(); }},
      {"C_QPCILCDTUNE", [] { return std::make_unique<C_QPCILCDTUNE>(); }, [](C_COREPCIBASE& c) { return c.CHANGETUNE(); }},
      {"C_QPCIADLCD", [] { return std::make_unique<C_QPCIADLCD>(); }, [](C_COREPCIBASE& c) { return c.SETTUNEON(); }},
      {"C_RQPCIRF", [] { return std::make_unique<C_RQPCIRF>(); }, [](C_COREPCIBASE& c) { return c.SETDATATOPHONE(); }},
      {"C_RQPCICALLSIM", [] { return std::make_unique<C_RQPCICALLSIM>(); }, [](C_COREPCIBASE& c) { return c.SETTESTON(); }},
      {"C_RQPCIAUDIO", [] { return std::make_unique<C_RQPCIAUDIO>(); }, [](C_COREPCIBASE& c) { return c.SETDATATOPHONE(); }},
      {"C_RQPCIADCREAD", [] { return std::make_unique<C_RQPCIADCREAD>(); }, [](C_COREPCIBASE& c) { return c.SETTESTON(); }},
      {"C_RQPCINOISESENS", [] { return std::make_unique<C_RQPCINOISESENS>(); }, [](C_COREPCIBASE& c) { return c.SETTESTON(); }},
      {"C_RQPCIST", [] { return std::make_unique<C_RQPCIST>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCIDISPLAY", [] { return std::make_unique<C_RQPCIDISPLAY>(); }, [](C_COREPCIBASE& c) { return c.SETTESTON(); }},
      {"C_RQPCIRSSIREAD", [] { return std::make_unique<C_RQPCIRSSIREAD>(); }, [](C_COREPCIBASE& c) { return c.SETTESTON(); }},
      {"C_RQPCIUSER", [] { return std::make_unique<C_RQPCIUSER>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_QPCIUSER", [] { return std::make_unique<C_QPCIUSER>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCIPPS", [] { return std::make_unique<C_RQPCIPPS>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCIHWSETTINGS", [] { return std::make_unique<C_RQPCIHWSETTINGS>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_QPCIPPS", [] { return std::make_unique<C_QPCIPPS>(); }, [](C_COREPCIBASE& c) { return c.SETDATATOPHONE(); }},
      {"C_RQPCIFACTORY", [] { return std::make_unique<C_RQPCIFACTORY>(); }, [](C_COREPCIBASE& c) { return c.SETDATATOPHONE(); }},
      {"C_RQPCISTUPSTS", [] { return std::make_unique<C_RQPCISTUPSTS>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCINETWORK", [] { return std::make_unique<C_RQPCINETWORK>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCIWARRANTYSTATE", [] { return std::make_unique<C_RQPCIWARRANTYSTATE>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_RQPCISERVICENUMBERS", [] { return std::make_unique<C_RQPCISERVICENUMBERS>(); }, [](C_COREPCIBASE& c) { return c.GETDATAFROMPHONE(); }},
      {"C_QPCISCM", [] { return std::make_unique<C_QPCISCM>(); }, [](C_COREPCIBASE& c) { return c.SETDATATOPHONE(); }},
  };
  for (const auto& row : rows) {
    // A new object for each row, so the status read below can only come from this row's operation.
    std::unique_ptr<C_COREPCIBASE> object = row.make();
    EXPECT_FALSE(row.operation(*object)) << row.name;
    // The failure is reported three ways that have to agree: a false result, the status 53, and
    // the index 11006 derived for the user interface.
    EXPECT_EQ(object->GETSTATUS(), 53) << row.name;
    EXPECT_EQ(object->GETSTATUSINDEX(), 11006) << row.name;  // the general failure
  }
}

// Covers limits, conversions and stored values that the classes can give from their own data. All
// objects are built with no connection open, so construction must not need one either.
TEST(PublicFace, AnswersThatNeedNoPhone) {
  C_RQPCIRF rf;
  EXPECT_EQ(rf.GETTXPOWERLEVELBASE(), 20);
  EXPECT_EQ(rf.GETAFCVALUEMIN(), -1024);
  C_RQPCINETWORK network;
  // The digits are packed in swapped pairs of four bits: 2 and 4 give 0x42, then the last 4 with
  // the filler F gives 0xF4, together 0x42F4.
  EXPECT_EQ(network.STR2MCC("244"), 0x42F4);
  C_RQPCIPPS pps;
  // The value is held in the object until it is written to a phone, so it can be read back at
  // once.
  pps.SETVALUE(4, 2);
  EXPECT_EQ(pps.GETVALUE(4), 2);
  // Code 200 lies above the ASCII range, so the round trip passes through both conversions with a
  // value that a signed char could not hold as a positive number.
  EXPECT_EQ(rq_phone_code(rq_phone_char(200)), 200);
  C_QPCILCDTUNE lcd;
  EXPECT_EQ(lcd.GETLCDCONTROLMAX(), 31);
}

}  // namespace
