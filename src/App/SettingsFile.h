// The file of the settings and the recent files, read and written as a save
// writes. Its folder is judged once, at the start (Platform/SettingsFolder.h),
// and held by its handle: one others may change is not used at all, and the
// settings then last for this run only. The file is written whole under a
// name of its own and renamed over its name, so a link standing there is
// replaced, never written through, and nothing outside the folder changes.
// QSettings gives the file its format on a private copy in the user's
// temporary folder: left to work in the settings folder itself it would
// write where a link at the file's name leads and keep a lock file there.
#pragma once

#include "Platform/SettingsFolder.h"
#include "Platform/SystemRefusal.h"

#include <optional>
#include <string>

class AppSettings;
struct DefaultFolders;

// "The settings folder can be changed by other users, so it is not used:
// settings and recent files last for this run only."
inline constexpr int kSettingsFolderSharedText = 3486;
// "The key that recognises saves cut off on a memory card cannot be kept in
// the settings folder: what such a save leaves is not recognised later."
inline constexpr int kSaveKeyNotKeptText = 3487;

class SettingsFile
{
public:
    // The folder of `path` is opened, made where missing, and judged.
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return m_path; }
    // The folder may be changed by others (or is reached only through a link
    // another user may have placed): nothing is read or written there.
    bool FolderShared() const { return m_folder.state == SettingsFolder::State::Shared; }
    // The folder, or what stopped its opening, with the system's reason.
    const SystemRefusal& FolderRefusal() const { return m_folder.refused; }

    // What the file holds; the defaults where there is none, it cannot be
    // read, or the folder is not used. A link at its name is followed only
    // where the user or root made it.
    void Load(AppSettings& settings, const DefaultFolders& folders) const;
    // Writes every setting. Nothing when they were written or are not to be
    // (the folder is not used); else the entry that refused and why.
    std::optional<SystemRefusal> Write(const AppSettings& settings) const;

private:
    std::string m_path;
    std::string m_name;
    SettingsFolder m_folder;
};
