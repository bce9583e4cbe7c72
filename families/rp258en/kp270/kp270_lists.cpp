// The KP270 level lists.
#include "kp270_lists.h"

#include "kp270_texts.h"

#include <iterator>

#include <cstdio>
#include <type_traits>

namespace rp258en::kp270 {
namespace {

std::string format(const char* pattern, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

constexpr const char* kDataTypes[] = {" Random ", " Cont0 ", " Cont1 "};

// The engine's table has levels 0 to 15 and the base, which is level 16.
constexpr WORD kTableEntries = std::extent_v<decltype(C_270MSG::m_afTxPower)>;

}  // namespace

std::vector<std::string> quick_testing_levels(C_270PCIRF& rf) {
  std::vector<std::string> levels;
  for (WORD i = 0; i < rf.GETTXPOWERLEVELCOUNT(); ++i) {
    levels.push_back(level_text(rf.CONVERTINDEXTOTXPOWERLEVEL(i), rf.GETTXPOWERLEVELTEST()));
  }
  return levels;
}

std::string tx_power_line_of(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table, WORD level) {
  const float coefficient = table && level < kTableEntries ? table[level] : 0.0f;
  return tx_power_line(level, coefficient, tx.ISLEVELADJUSTABLE(level) != 0, rf.GETTXPOWERLEVELTEST());
}

std::vector<std::string> tx_power_lines(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table) {
  std::vector<std::string> lines;
  for (WORD i = 0; i < rf.GETTXPOWERLEVELCOUNT(); ++i) {
    lines.push_back(tx_power_line_of(rf, tx, table, rf.CONVERTINDEXTOTXPOWERLEVEL(i)));
  }
  return lines;
}

std::vector<InfoLine> rf_information(C_270PCIRF& rf) {
  const bool tx = rf.ISTX() != 0;
  const bool cont = rf.ISCONTMODE() != 0;
  // The frequency the phone works on: it sends on the TX one.
  auto channel = [&rf, tx](WORD ch) {
    return format("% -5d  ", ch) + format("% 4.6f ", tx ? rf.GETTXFREQUENCY(ch) : rf.GETRXFREQUENCY(ch));
  };
  const WORD type = rf.GETTXDATATYPE();
  return {
      {std::string("Active Unit.........: ") + (tx ? "  TX" : "  RX"), true},
      {"TX Power Level......: " + info_power_text(rf.GETTXPOWERLEVEL(), rf.GETTXPOWERLEVELTEST(), tx), tx},
      {std::string("Operation Mode......: ") + (cont ? "  Cont." : "  Burst"), true},
      {std::string("TX Data Type........: ") + (type < std::size(kDataTypes) ? kDataTypes[type] : ""), tx},
      {"Cont. Mode Channel..: " + channel(rf.GETCONTMODECHANNEL()), cont},
      {"Channel.............: " + channel(rf.GETCHANNEL()), !cont},
      {"Monitoring Channel..: " + channel(rf.GETMONITORINGCHANNEL()), !cont},
      {"AGC.................: " + format("% d dB ", rf.GETAGCDBVALUE()), cont},
  };
}

std::vector<InfoLine> phone_summary(C_WPCIMAIN& main) {
  const WORD band = main.GETCELLULARTYPE();
  const char* cellular = band == 1 ? "GSM" : band == 2 ? "PCN" : "Unknown";
  std::vector<InfoLine> lines;
  for (const std::string& text : {std::string("Phone Mode:"), std::string("NORMAL"), std::string("Phone Version:"),
                                  "   " + std::string(main.GETPHONEVERSION()), std::string("Serial Number:"),
                                  "   " + std::string(main.GETSERIALNUMBER()), std::string("Cellular Type:"),
                                  "   " + std::string(cellular)})
    lines.push_back({text, false});
  return lines;
}

}  // namespace rp258en::kp270
