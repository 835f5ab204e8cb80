// The bytes this process has read so far, as the kernel counts them
// (/proc/self/io "rchar"): a test bounds what a reader took of a file
// without a seam of its own. 0 where the system does not count.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

inline std::uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}
