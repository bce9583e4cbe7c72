// The module's export table: ordinals 1 to 27, each also by name.
#include "exports.h"

#include "internal.h"

namespace {

// Builds the table through which the module's functions are found by ordinal or by name, and
// supplies two of its entries itself. LIBMAIN has nothing to set up and answers 1; WEP runs
// ktx::shutdown, which frees the driver and spy libraries, and then answers 1. The module's exit
// hook calls the same shutdown, so the teardown can be reached in two ways.
WORD WEP(WORD) {
  ktx::shutdown();
  return 1;
}
WORD LIBMAIN(void*) { return 1; }

using plat::mod::entry_address;

}  // namespace

namespace ktx {

// The ordinals are written out, so a row's place does not set its number, and a caller that binds
// by ordinal depends on each number keeping its function. kExportCount fixes the size: 28 rows
// would not compile, but 26 would, leaving an empty last row.
const plat::mod::Export kExports[kExportCount] = {
    {1, "WEP", entry_address(WEP)},
    {2, "LIBMAIN", entry_address(LIBMAIN)},
    {3, "KTX_INIT", entry_address(KTX_INIT)},
    {4, "KTX_EXIT", entry_address(KTX_EXIT)},
    {5, "KTX_REGISTRATION", entry_address(KTX_REGISTRATION)},
    {6, "KTX_MSG_SEND", entry_address(KTX_MSG_SEND)},
    {7, "KTX_MSG_RECEIVE", entry_address(KTX_MSG_RECEIVE)},
    {8, "KTX_MSG_FORMAT_GET", entry_address(KTX_MSG_FORMAT_GET)},
    {9, "KTX_SPY_FUNCTION_SET", entry_address(KTX_SPY_FUNCTION_SET)},
    {10, "KTX_SPY_FUNCTION_CLEAR", entry_address(KTX_SPY_FUNCTION_CLEAR)},
    {11, "KTX_VERSION_GET", entry_address(KTX_VERSION_GET)},
    {12, "KTX_VERSION_CHECK", entry_address(KTX_VERSION_CHECK)},
    {13, "KTX_ERROR_NAME_GET", entry_address(KTX_ERROR_NAME_GET)},
    {14, "KTX_LOAD_GET", entry_address(KTX_LOAD_GET)},
    {15, "KTX_COMMAND", entry_address(KTX_COMMAND)},
    {16, "KTX_MSG_WAIT", entry_address(KTX_MSG_WAIT)},
    {17, "KTX_MSG_IO", entry_address(KTX_MSG_IO)},
    {18, "KTX_MIO_WAIT_FUNCTION_SET", entry_address(KTX_MIO_WAIT_FUNCTION_SET)},
    {19, "KTX_MIO_TRACE_FUNCTION_SET", entry_address(KTX_MIO_TRACE_FUNCTION_SET)},
    {20, "KTX_WAIT_CANCEL", entry_address(KTX_WAIT_CANCEL)},
    {21, "KTX_MIO_STATE_GET", entry_address(KTX_MIO_STATE_GET)},
    {22, "KTX_MSG_TYPE_CHECK", entry_address(KTX_MSG_TYPE_CHECK)},
    {23, "KTX_MSG_TYPE_DATA_1_CHECK", entry_address(KTX_MSG_TYPE_DATA_1_CHECK)},
    {24, "KTX_MSG_TYPE_DATA_12_CHECK", entry_address(KTX_MSG_TYPE_DATA_12_CHECK)},
    {25, "KTX_MSG_TYPE_DATA_3_CHECK", entry_address(KTX_MSG_TYPE_DATA_3_CHECK)},
    {26, "KTX_MSG_TYPE_DATA_34_CHECK", entry_address(KTX_MSG_TYPE_DATA_34_CHECK)},
    {27, "KTX_CONNECTION_GET", entry_address(KTX_CONNECTION_GET)},
};

}  // namespace ktx
