#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure of the socket layer. Its text is what the error report shows.
class ESocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Windows socket error: <system text> (<code>), on API '<api>'": a call that failed at once.
// The text is strerror's, or gai_strerror's when api is the name lookup (for its EAI_SYSTEM,
// strerror of errno: call it on the lookup's thread, right after the lookup).
ESocketError SystemSocketError(int code, std::string_view api);

// "Asynchronous socket error <code>": a failure reported later by the connection itself
// (a refused or broken-off connection).
ESocketError AsyncSocketError(int code);

// Raised by TClientSocket::Open when no host name is set.
ESocketError NoAddressError();

// The API name of the background name lookup, as the report names it.
inline constexpr std::string_view AsyncLookupApi = "ASync Lookup";
