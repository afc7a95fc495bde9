// Bytes from the host, as the guest receives them, cut into reads, with the guest player's
// presses between them, where the input says (StepsOf).
#include <cstddef>
#include <cstdint>

#include "fuzz/receive_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReceivePath(Role::Guest, StepsOf(data, size));
    return 0;
}
