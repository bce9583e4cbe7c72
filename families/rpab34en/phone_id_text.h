// The identity text of the Phone Identity Information window.
#pragma once

#include <rpab34/settings.h>

#include <functional>
#include <string>

namespace rpab34en {

inline constexpr int kPhoneIdItems = 12;

// The identity text: each item's label, then its text or, where the phone
// could not give it, the error text of its status. `label` answers the
// label of item i, `error_text` the text of a status; the items' object
// is left with the status of the last item.
std::string phone_id_text(C_RQPCIVIEWPHONEID& items, const std::function<std::string(int)>& label,
                          const std::function<std::string(C_COREPCISTATUS&)>& error_text);

}  // namespace rpab34en
