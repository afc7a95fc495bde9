#pragma once

#include <unistd.h>

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// How much memory the process took at its peak since the meter started, beyond what it held
// then. The system keeps the peak of the resident size, reset at the start; AddressSanitizer
// keeps freed blocks in quarantine, so there the resident size follows what was ever allocated,
// and the live blocks, sampled every few milliseconds, stand in for it.
class MemoryMeter : public QObject {
public:
    MemoryMeter() {
#if defined(__SANITIZE_ADDRESS__)
        connect(&sample_, &QTimer::timeout, this, [this] { Sample(); });
        sample_.start(5);
#endif
        Restart();
    }

    void Restart() {
#if defined(__SANITIZE_ADDRESS__)
        before_ = peak_ = __sanitizer_get_current_allocated_bytes();
#else
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak resident size
        before_ = StatusKiB("VmRSS:") * 1024;
#endif
    }

    std::size_t PeakGrowth() {
#if defined(__SANITIZE_ADDRESS__)
        Sample();
        const std::size_t peak = peak_;
#else
        const std::size_t peak = StatusKiB("VmHWM:") * 1024;
#endif
        return peak > before_ ? peak - before_ : 0;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    void Sample() {
        peak_ = std::max(peak_, __sanitizer_get_current_allocated_bytes());
    }
    QTimer sample_;
    std::size_t peak_ = 0;
#else
    static std::size_t StatusKiB(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string name; status >> name;) {
            if (name == field) {
                std::size_t kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }
#endif
    std::size_t before_ = 0;
};

// The resident size of this process now, in bytes.
inline std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0;
    std::size_t residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
