// Every file-system step a staged save takes beside its targets: making a
// fresh staging or set-aside folder, syncing what was staged, writing and
// placing the save's journal, each move, each folder sync, each removal, and
// what it reads of an entry to know it again. Tests hand the savers their own
// to make a chosen step fail, to stop the save after a step as a crash would,
// to number entries as a volume mounted again does, or to refuse what some
// file systems refuse.
#pragma once

#include "Core/SameEntry.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

class ISaveFileSystem
{
public:
    virtual ~ISaveFileSystem() = default;
    // A new folder named `prefix` and six unique characters, with the mode a
    // plain folder creation gives under the umask, since a staging folder
    // becomes the saved folder, and holding only the program's mark (see
    // MarkSaveFolder); false when none could be made.
    virtual bool MakeUniqueFolder(const std::string& prefix, std::string& made) = 0;
    // Flushes the file, or every file and folder below the folder, to the disk.
    virtual bool SyncTree(const std::string& path) = 0;
    // Makes `path` a new file holding `bytes`, flushed to the disk; never
    // over anything already at that name (a link included, not followed).
    virtual bool WriteNew(const std::string& path, std::string_view bytes) = 0;
    // Moves `from` to `to` only when nothing is at `to`: 0, or the system's
    // error (EEXIST; EINVAL where the file system cannot refuse to replace).
    virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // A second name `to` for the file `from`: 0, or the system's error
    // (EEXIST; EPERM where the file system has no links).
    virtual int Link(const std::string& from, const std::string& to) = 0;
    // Moves a file or folder on the same file system; an empty folder at `to`
    // is replaced.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Makes the moves into and out of the folder durable.
    virtual bool SyncFolder(const std::string& folder) = 0;
    // Removes the folder with everything in it; false when anything is left.
    virtual bool DeleteTree(const std::string& folder) = 0;
    // Removes one file (or symbolic link); true when it is gone.
    virtual bool RemoveFile(const std::string& path) = 0;
    // What the system says of the entry (links not followed); false when
    // there is none. Device and inode numbers are the volume's of the moment.
    virtual bool Status(const std::string& path, struct stat& status) = 0;
    // Whether the volume holding the path gives its entries the same inode
    // numbers at the next mount (VolumeKeepsInodeNumbers); where it does not,
    // an entry is known again without its inode number.
    virtual bool KeepsInodeNumbers(const std::string& path);
};

// The system's own.
ISaveFileSystem& SystemSaveFileSystem();

// Makes `path` a new file holding `bytes`, whole or not at all where the
// file system allows, durable with its folder, and never over anything at
// that name: written in a marked folder of its own beside the name and
// placed by a move that refuses to replace, or by a link; where the volume
// has neither, created exclusively and written in place, so that a reader
// must refuse what is not whole (the journal ends with its length and
// checksum).
bool WriteDurably(ISaveFileSystem& files, const std::string& path, std::string_view bytes);

// What is at the path through the seam. A folder's token is filled in only
// when it carries the mark of `token` (empty: looked for by name, see
// SaveMarkToken).
EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token);

// The mark a folder a save makes gets: an empty file ".zav-save-TOKEN", where
// TOKEN is a digest of the folder's own name and 32 random hex digits. The
// random part is what only that save knows and its journal records; the name
// part keeps a copy of a marked folder from passing for the program's.
// Returns the token; empty when no mark could be made.
std::string MarkSaveFolder(const std::string& folder);
std::string SaveMarkPath(const std::string& folder, const std::string& token);
// The folder carries the mark of `token`: a plain empty file with the
// folder's owner.
bool HasSaveMark(ISaveFileSystem& files, const std::string& folder, const std::string& token);
// The token of the one mark made for this folder under its own name; empty
// when there is none, or more than one.
std::string SaveMarkToken(ISaveFileSystem& files, const std::string& folder);
// Whether an entry the program would take for its own (its journal, a
// marked folder) may be the user's: trusted in its folder by the one owner
// rule of sticky shared folders (IsTrustedInFolder) and, in a folder other
// users may write, the user's own, since anyone could have made it there.
bool IsUsersOwnInFolder(ISaveFileSystem& files, const std::string& path);
