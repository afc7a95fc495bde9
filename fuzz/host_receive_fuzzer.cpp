// Bytes from the host's opponent, cut into reads where the input says (ReadsOf).
#include <cstddef>
#include <cstdint>

#include "fuzz/receive_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReceivePath(Role::Host, ReadsOf(data, size));
    return 0;
}
