// Resident set size of this process, for memory checks in tests and
// benchmarks (Linux: /proc/self/statm).
#pragma once

#include <cstdio>
#include <unistd.h>

namespace sv1test {

inline long residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace sv1test
