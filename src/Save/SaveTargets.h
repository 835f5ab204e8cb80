// What the document asks of a save's targets before it asks for the save,
// and what the staged save asks again when it acts.
#pragma once

#include <string>

// Whether the folder and everything in it can be removed by this user: no
// read-only file or folder in it (the read-only attribute counts even where
// the system would let the user delete), every folder readable and writable,
// every entry deletable from its folder. A save checks it before it puts
// anything in the folder's place, since a set-aside copy that cannot be
// removed would stay behind.
bool FolderTreeMayBeRemoved(const std::string& folder);

// Where a save through the path the user chose lands (FollowSymbolicLinks);
// empty when it cannot be followed, and a link refused is noted as in the way.
std::string FollowChosenPath(const std::string& path);
