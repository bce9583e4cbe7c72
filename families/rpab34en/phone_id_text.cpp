// The identity text of the Phone Identity Information window, apart from
// the window so that it is tested without one.
#include "phone_id_text.h"

#include <cstring>

std::string rpab34en::phone_id_text(C_RQPCIVIEWPHONEID& items, const std::function<std::string(int)>& label,
                                    const std::function<std::string(C_COREPCISTATUS&)>& error_text) {
  std::string text;
  for (int i = 0; i < kPhoneIdItems; ++i) {
    text += label(i);
    items.SETSTATUS(items.m_anStatus[i]);
    if (items.m_anStatus[i] != 0) {
      text += error_text(items);
    } else {
      text.append(items.m_aszText[i], strnlen(items.m_aszText[i], sizeof items.m_aszText[i]));
    }
    text += "\r\n";
  }
  return text;
}
