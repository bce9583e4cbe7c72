// Item numbers onto the codes a request carries, one table per procedure.
#pragma once

#include <plat/types.h>

#include <cstddef>

struct RqItemCode {
  WORD item;
  BYTE code;
};

// The code of an item in a table; -1 when the table has no such item.
template <std::size_t N>
int rq_code_of(const RqItemCode (&table)[N], WORD item) {
  for (const RqItemCode& r : table)
    if (r.item == item) return r.code;
  return -1;
}
