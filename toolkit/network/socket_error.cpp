#include "toolkit/network/socket_error.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace {

std::string SystemText(int code, std::string_view api) {
    if (api != AsyncLookupApi) {
        return std::strerror(code);
    }
    return code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
}

}  // namespace

ESocketError SystemSocketError(int code, std::string_view api) {
    return ESocketError("Windows socket error: " + SystemText(code, api) + " (" +
                        std::to_string(code) + "), on API '" + std::string(api) + "'");
}

ESocketError AsyncSocketError(int code) {
    return ESocketError("Asynchronous socket error " + std::to_string(code));
}

ESocketError NoAddressError() {
    return ESocketError("No address specified");
}
