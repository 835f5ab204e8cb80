// Where volumes are mounted, and whether a save may make the missing folders
// of its path there: kept below the application, which adds which volumes are
// cards (App/MemoryCards).
#pragma once

#include "Save/SaveStop.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The folders under which volumes are mounted.
inline constexpr std::string_view kVolumeMountFolders[] = {"/media", "/run/media", "/mnt"};

// The folder of `mountFolders` that holds the path (or is it); empty when none.
std::string_view VolumeMountFolderOf(std::string_view path,
                                     const std::vector<std::string_view>& mountFolders);

// Whether a save may make the missing folders of `folder`. Where volumes are
// mounted, only inside a mounted volume: the nearest existing folder must lie
// on another device than the mount folder, or the save would recreate a
// card's mount point or write a card's folders onto the computer's own disk.
bool MayMakeMissingFolders(const std::string& folder,
                           const std::vector<std::string_view>& mountFolders = {
                               std::begin(kVolumeMountFolders), std::end(kVolumeMountFolders)});

// Before a save makes the missing folders on its way to `folder`: the
// outermost of them into `outermost`, which the save takes away again when
// it fails, and what stops the save where they may not be made there
// (MayMakeMissingFolders).
SaveStop MissingFoldersToMake(const std::string& folder, std::string& outermost);
