// The module's export table: ordinals 1 to 27, each also by name.
#include "exports.h"

#include "internal.h"

namespace {

WORD WEP(WORD) {
  ktx::shutdown();
  return 1;
}
WORD LIBMAIN(void*) { return 1; }

template <class F>
void* addr(F f) {
  return reinterpret_cast<void*>(f);
}

}  // namespace

namespace ktx {

const plat::mod::Export kExports[kExportCount] = {
    {1, "WEP", addr(WEP)},
    {2, "LIBMAIN", addr(LIBMAIN)},
    {3, "KTX_INIT", addr(KTX_INIT)},
    {4, "KTX_EXIT", addr(KTX_EXIT)},
    {5, "KTX_REGISTRATION", addr(KTX_REGISTRATION)},
    {6, "KTX_MSG_SEND", addr(KTX_MSG_SEND)},
    {7, "KTX_MSG_RECEIVE", addr(KTX_MSG_RECEIVE)},
    {8, "KTX_MSG_FORMAT_GET", addr(KTX_MSG_FORMAT_GET)},
    {9, "KTX_SPY_FUNCTION_SET", addr(KTX_SPY_FUNCTION_SET)},
    {10, "KTX_SPY_FUNCTION_CLEAR", addr(KTX_SPY_FUNCTION_CLEAR)},
    {11, "KTX_VERSION_GET", addr(KTX_VERSION_GET)},
    {12, "KTX_VERSION_CHECK", addr(KTX_VERSION_CHECK)},
    {13, "KTX_ERROR_NAME_GET", addr(KTX_ERROR_NAME_GET)},
    {14, "KTX_LOAD_GET", addr(KTX_LOAD_GET)},
    {15, "KTX_COMMAND", addr(KTX_COMMAND)},
    {16, "KTX_MSG_WAIT", addr(KTX_MSG_WAIT)},
    {17, "KTX_MSG_IO", addr(KTX_MSG_IO)},
    {18, "KTX_MIO_WAIT_FUNCTION_SET", addr(KTX_MIO_WAIT_FUNCTION_SET)},
    {19, "KTX_MIO_TRACE_FUNCTION_SET", addr(KTX_MIO_TRACE_FUNCTION_SET)},
    {20, "KTX_WAIT_CANCEL", addr(KTX_WAIT_CANCEL)},
    {21, "KTX_MIO_STATE_GET", addr(KTX_MIO_STATE_GET)},
    {22, "KTX_MSG_TYPE_CHECK", addr(KTX_MSG_TYPE_CHECK)},
    {23, "KTX_MSG_TYPE_DATA_1_CHECK", addr(KTX_MSG_TYPE_DATA_1_CHECK)},
    {24, "KTX_MSG_TYPE_DATA_12_CHECK", addr(KTX_MSG_TYPE_DATA_12_CHECK)},
    {25, "KTX_MSG_TYPE_DATA_3_CHECK", addr(KTX_MSG_TYPE_DATA_3_CHECK)},
    {26, "KTX_MSG_TYPE_DATA_34_CHECK", addr(KTX_MSG_TYPE_DATA_34_CHECK)},
    {27, "KTX_CONNECTION_GET", addr(KTX_CONNECTION_GET)},
};

}  // namespace ktx
