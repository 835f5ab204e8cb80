// What a test of a writer looks at in a folder: the names there, and a
// file's mode. Header-only: the tests of other folders use it as well.
#pragma once

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>

// Every name in a folder, hidden ones included.
inline std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

inline unsigned FileMode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
