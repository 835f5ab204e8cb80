// The user's settings folder, where the settings, the recent files and the
// key of the save's marks are kept: whether it may be used at all, decided
// here for all of them. Only a folder nobody but the user may change keeps
// what the user's editor reads back (Platform/Trust.h): one in a place others
// share, or on a volume keeping no permissions (a card), could hold what
// another user put there. It is reached by the trusted walk and kept as a
// handle, so that what is written lands in the folder judged, whatever its
// path comes to name.
#pragma once

#include "Platform/SystemCalls.h"
#include "Platform/SystemRefusal.h"

#include <string>

// "Velmo" in the user's config folder ($XDG_CONFIG_HOME, else ~/.config).
std::string UserSettingsFolderPath();

struct SettingsFolder
{
    enum class State {
        // Open in `handle`: the user's or root's, and nobody else may change it.
        Usable,
        // Not to be used: others may change it, it is another user's, or it
        // is reached only through a link another user may have placed.
        Shared,
        // Missing and not made, or nothing to act in: the system's reason in `refused`.
        Unavailable,
    };
    State state = State::Unavailable;
    UniqueFd handle;
    // The folder (or the link or level that stopped the walk), with the
    // system's reason where there is one.
    SystemRefusal refused;
};

// Opens the folder at `path` through links only the user or root made,
// making it and the missing levels above it; the folder made gets no write
// right for group and others, whatever the umask, so that it can be used.
SettingsFolder OpenSettingsFolder(const std::string& path);
