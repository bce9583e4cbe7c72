// A table of handlers chosen by one byte of a request's data: the sub-code
// (a command byte, a request code) that tells apart the requests of one
// message type. A phone model is a few such tables of small handlers.
//
//   HandlerTable<Handler> commands(0);   // the sub-code is data byte 0
//   commands.on(104, read_converters).on({200, 202}, read_text);
//   commands.otherwise(refuse);          // optional
//   if (const Handler* h = commands.find(request.data)) ...
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace sim {

template <class Handler>
class HandlerTable {
 public:
  explicit HandlerTable(std::size_t position = 0) : position_(position) {}

  // The data byte that holds the sub-code.
  std::size_t position() const { return position_; }

  // One handler for one sub-code, or for several that share it; a later
  // handler for a sub-code replaces the earlier one.
  HandlerTable& on(BYTE subcode, Handler handler) {
    handlers_[subcode] = std::move(handler);
    return *this;
  }
  HandlerTable& on(std::initializer_list<BYTE> subcodes, const Handler& handler) {
    for (BYTE s : subcodes) handlers_[s] = handler;
    return *this;
  }
  // The handler of a request whose sub-code has none, and of one too short
  // to carry a sub-code.
  HandlerTable& otherwise(Handler handler) {
    fallback_ = std::move(handler);
    has_fallback_ = true;
    return *this;
  }

  // The handler for a request's data; null when there is none.
  const Handler* find(const std::vector<BYTE>& data) const {
    if (data.size() > position_) {
      auto it = handlers_.find(data[position_]);
      if (it != handlers_.end()) return &it->second;
    }
    return has_fallback_ ? &fallback_ : nullptr;
  }
  bool has(BYTE subcode) const { return handlers_.count(subcode) != 0; }

 private:
  std::size_t position_;
  std::map<BYTE, Handler> handlers_;
  Handler fallback_{};
  bool has_fallback_ = false;
};

}  // namespace sim
