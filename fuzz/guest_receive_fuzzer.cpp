// Bytes from the host, as the guest receives them, cut into reads where the input says
// (ReadsOf).
#include <cstddef>
#include <cstdint>

#include "fuzz/receive_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReceivePath(Role::Guest, ReadsOf(data, size));
    return 0;
}
