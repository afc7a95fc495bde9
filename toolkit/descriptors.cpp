#include "toolkit/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);  // a refusal only leaves the limit as it was
    }
}

bool DescriptorsRunningLow(int held) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    // The system hands out the lowest free descriptor; when that lies in the reserve, none
    // below it is free.
    const int lowestFree = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (lowestFree < 0) {
        return errno == EMFILE;
    }
    ::close(lowestFree);
    return static_cast<rlim_t>(lowestFree) + DescriptorReserve >= limit.rlim_cur;
}
