// What the process holds of the system's resources, counted from /proc: its
// open descriptors and the files it has mapped into memory. A test counts
// them before and after many repetitions of an operation; anything kept per
// repetition shows as growth in proportion to the count, which a warm-up and
// a small margin tell apart from the libraries' one-time caches. Anonymous
// mappings are left out: the sanitizers' allocator maps and keeps freed
// memory for a while, so their number says nothing of what the program gave
// back (the leak checker counts that memory).
#pragma once

#include <dirent.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

struct ProcessResources
{
    // Entries of /proc/self/fd, the listing's own descriptor left out.
    int descriptors = 0;
    // Lines of /proc/self/maps that map a file, and the bytes they span.
    int fileMappings = 0;
    unsigned long long fileMappedBytes = 0;

    static ProcessResources Now()
    {
        ProcessResources now;
        if (DIR* folder = ::opendir("/proc/self/fd")) {
            const int own = ::dirfd(folder);
            while (const dirent* entry = ::readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != ".." && name != std::to_string(own))
                    ++now.descriptors;
            }
            ::closedir(folder);
        }
        // address-range permissions offset device inode [path]
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            std::istringstream fields(line);
            std::string range, permissions, offset, device, path;
            unsigned long long inode = 0;
            if (!(fields >> range >> permissions >> offset >> device >> inode >> path) || inode == 0 ||
                path.empty() || path[0] != '/')
                continue;
            const std::size_t dash = range.find('-');
            if (dash == std::string::npos)
                continue;
            const unsigned long long from = std::stoull(range.substr(0, dash), nullptr, 16);
            const unsigned long long to = std::stoull(range.substr(dash + 1), nullptr, 16);
            ++now.fileMappings;
            now.fileMappedBytes += to - from;
        }
        return now;
    }

    std::string Text() const
    {
        return std::to_string(descriptors) + " descriptors, " + std::to_string(fileMappings) +
               " file mappings of " + std::to_string(fileMappedBytes >> 10) + " KiB";
    }
};
