// What the document asks of a save's targets before it asks for the save,
// and what the staged save asks again when it acts.
#pragma once

#include "Save/SaveStop.h"

#include <set>
#include <string>

class HeldFolders;

// Whether the folder and everything in it can be removed by this user: no
// read-only file or folder in it (the read-only attribute counts even where
// the system would let the user delete), every folder readable and writable,
// every entry deletable from its folder. A save checks it before it puts
// anything in the folder's place, since a set-aside copy that cannot be
// removed would stay behind. Where not, `why` (when given) names the entry
// and the system's reason.
bool FolderTreeMayBeRemoved(const std::string& folder, SaveStop* why = nullptr);
// The same in the folders a save opened, as the staged save asks it of a
// folder it sets aside: `keep` names entries at the top that stay (the
// user's, carried on). No stop when it may be removed.
SaveStop TreeMayBeRemoved(HeldFolders& place, const std::string& folder, const std::set<std::string>& keep);

// Where a save through the path the user chose lands (FollowSymbolicLinks);
// empty when it cannot be followed, and then `why` (when given) has a link
// refused as in the way, or the link that could not be followed.
std::string FollowChosenPath(const std::string& path, SaveStop* why = nullptr);
