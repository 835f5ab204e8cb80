// What a save knows entries by: their identity as its journal records it,
// and the layout's own entries as the document knew them. Which check
// applies when: the table atop Core/SameEntry.h.
#pragma once

#include "Core/SameEntry.h"
#include "Platform/FolderHandles.h"
#include "Save/SaveFileSystem.h"

#include <string>

class HeldFolders;

// What is at the path through the seam. A folder's token is filled in only
// when it carries the mark of `token` (empty: looked for by name, see
// SaveMarkToken).
EntryIdentity IdentityOf(HeldFolders& files, const std::string& path, const std::string& token);
// The same of the entry open as `handle` (a folder opened for reading, or a
// file's path handle), which `path` named.
EntryIdentity IdentityThrough(HeldFolders& files, int handle, const std::string& path,
                              const std::string& token);
// The same through a place of its own opened on the path's folder.
EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token);

// Whether the entry at `path` is the one open as `handle` (a folder the save
// holds, a file's path handle), by the table atop Core/SameEntry.h. Two
// entries changed in one clock tick share a change time, so on a volume
// without inode numbers a folder of the save's is known by the mark of
// `token` besides.
bool IsHeldEntryAt(HeldFolders& files, int handle, const std::string& path, const std::string& token,
                   SaveStep step = SaveStep::Look);

// The layout's own entry at the path through the seam, as a document records
// it (KnownEntry); kind None when nothing is there.
KnownEntry KnownEntryIn(HeldFolders& files, const std::string& path, SaveStep step = SaveStep::Look);
// The same of the entry open as `handle` (a folder, or a file opened as a
// path handle), which `path` named.
KnownEntry KnownEntryThrough(HeldFolders& files, int handle, const std::string& path,
                             SaveStep step = SaveStep::Look);
// The entry at the path opened without following a link (a folder to read,
// else a path handle), only while it is `known`: closed when anything else
// stands there. Nothing is opened for a known absence.
UniqueFd OpenKnownEntry(HeldFolders& files, const std::string& path, const KnownEntry& known);
