// The sweep: what earlier saves of a layout left beside its targets with no
// journal to say which save made it (the save's invariant 7, SaveJournal.h),
// found and removed before the next open or save.
#pragma once

#include "Platform/SaveNames.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class HeldFolders;

// The targets by folder: the names a save may replace there.
using TargetNames = std::map<std::string, std::set<std::string>>;

// The targets, and where their links lead, by folder.
TargetNames NamesByFolder(const std::vector<std::string>& targets);
// Whether `name` in `folder` is a folder of one of the kinds that a save
// of a target there makes (a staging folder's also with an extension: a file
// staged beside it).
bool IsSaveFolderNameIn(const TargetNames& names, const std::string& folder, std::string_view name,
                        std::initializer_list<SaveFolderKind> kinds);

// The marked staging and set-aside folders of this user beside the targets
// (the journal's scratch folders among them), and the files that lie beside
// such a folder under its name: files first.
std::vector<std::string> OwnLeftovers(HeldFolders& files, const TargetNames& names);
// Removes them, and the folders a save cut off while making them left.
void RemoveLeftovers(HeldFolders& files, const TargetNames& names);
// No set-aside folder of the program's beside the targets holds anything
// but its mark: no previous entry was moved, so no swap began.
bool NothingSetAside(HeldFolders& files, const TargetNames& names);
