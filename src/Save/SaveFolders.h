// The save's own folders (made, taken back, marked, removed), each known by
// the handle it was checked through, and the durable write that works in one.
#pragma once

#include "Core/SameEntry.h"
#include "Platform/FolderHandles.h"
#include "Save/SaveStop.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

class ISaveFileSystem;
class HeldFolders;
enum class SaveStep;

// Makes every missing folder of the path, a level at a time relative to the
// folder made above it (CreateFolderPath), each a step `step` of the seam;
// what stopped it, at the level refused.
SaveStop MakeParentFolders(ISaveFileSystem& files, SaveStep step, const std::string& path);
// Removes the folders a save made on its way, from `deepest` up to
// `outermost`, each only while it is an empty folder this user may act on
// (a step RemoveParent); those a failed making left missing are passed over.
void RemoveMadeFolders(HeldFolders& files, const std::string& outermost, const std::string& deepest);

// A folder a save made, or took back as its own after a crash, known by the
// handle it was checked through: it is emptied only through that handle and
// its name is removed only as an empty folder, so that whatever another user
// moves to its name meanwhile is never descended into.
struct SaveFolder
{
    std::string path;
    UniqueFd handle;
    std::string token;
    // The mode its making gave it under the umask: the owner's alone while the
    // save works in it, it takes this mode again before it is swapped in.
    mode_t madeMode = 0;
    // False where the user could not change its mode (Platform/Trust.h,
    // ModeRefusalKeepsNone): it is known by its handle and mark alone, and
    // keeps the mode it shows.
    bool modeKept = true;
    bool IsOpen() const { return handle.IsOpen(); }
};

// Makes a new folder named `prefix` and six unique characters: made under
// its making name (IsMakingName) and opened; checked through that handle to
// be the empty folder of the user's just made (another user may exchange the
// name with a folder of the user's the instant it appears), made the user's
// alone and marked (MarkSaveFolder), then moved to its own name. What
// stopped it when none could be made: a folder found exchanged is left as
// it is, and in the way.
SaveStop MakeSaveFolder(HeldFolders& files, const std::string& prefix, SaveFolder& made);
// The folder at `path` taken back as a save's own after a crash: opened
// without following a link, it and its mark are the save's to own
// (Platform/Trust.h), and the mark is the one of `token` (when empty, the
// one mark made for its name). Not open otherwise.
SaveFolder TakeSaveFolder(HeldFolders& files, const std::string& path, const std::string& token);
// Empties the folder through its handle, its mark last, then removes the
// name `path` only as an empty folder; the handle is given up. A folder below
// is descended into only when no other user could reach its name since the
// save made the folder; otherwise it goes only when empty. What stays stops
// it, with the reason; a folder moved on between its unmarking and its removal
// gets its marks back through the handle, for the next save's sweep. The
// entry `known`, where given (the previous folder a set-aside folder holds,
// as the journal recorded it), is descended into wherever the folder lies:
// on a volume that keeps no modes no folder of the save's is closed.
SaveStop RemoveSaveFolder(HeldFolders& files, SaveFolder& folder, const std::string& path,
                          const EntryIdentity* known = nullptr);
// A folder a save cut off while it made it left under its making name, or
// one another user moved to a name of the save's: removed as a save's folder
// when it and its mark for its own name are the user's, or when it is a
// folder of the user's holding nothing but the program's marks (or nothing
// at all, under its making name or still with the sticky bit of its making).
// False when it stays.
bool RemoveCutOffFolder(HeldFolders& files, const std::string& path);

// Marks the folder as a save's (SaveMarkName, NewMarkToken). Returns the
// token; empty when no mark could be made.
std::string MarkSaveFolder(ISaveFileSystem& files, const std::string& folder);
// The path of the mark of `token` in the folder.
std::string SaveMarkPath(const std::string& folder, const std::string& token);
// The folder carries the mark of `token`: a plain empty file with the
// folder's owner.
bool HasSaveMark(HeldFolders& files, const std::string& folder, const std::string& token);
// The same of the open folder.
bool HasSaveMarkAt(HeldFolders& files, int folder, const std::string& token);
// The token of the one mark made for this folder under its own name; empty
// when there is none, or more than one.
std::string SaveMarkToken(HeldFolders& files, const std::string& folder);
// Whether the marked folder at the path, carrying the mark of `token`, may
// be taken for a save's of this user's with no journal to name it: its owner
// says so where the volume keeps owners; elsewhere only the user's own
// proof in the token does (IsOwnMarkTokenFor).
bool IsSavesOwnFolder(HeldFolders& files, const std::string& path, const std::string& token);
// Makes `path` a new file holding `bytes`, whole or not at all where the
// file system allows, durable with its folder, and never over anything at
// that name: written in a marked folder of its own beside the name and
// placed by a move that refuses to replace, or by a link; where the volume
// has neither, created exclusively and written in place, so that a reader
// must refuse what is not whole (the journal ends with its length and
// checksum). `placed`, when given, tells whether the file went to its name,
// durably or not. The scratch folder is named for `scratchFor` (the path
// itself when empty). A name taken stops it as a refusal with EEXIST, for
// the caller to tell.
SaveStop WriteDurably(HeldFolders& files, const std::string& path, std::string_view bytes,
                      bool* placed = nullptr, const std::string& scratchFor = {});
