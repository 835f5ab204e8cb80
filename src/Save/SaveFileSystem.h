// Every file-system step a staged save takes beside its targets: making,
// closing and marking a fresh staging or set-aside folder, each removal from
// it, syncing what was staged, writing, placing and reading the save's
// journal, each move, each folder sync, each removal, and what it reads of an
// entry or a folder to know it again, each folder it opens to act in, and
// the lock of the layout's saves, taken and given up; each named by what it
// is for (SaveStep). Asked of the system directly, off this seam: the walk
// that opens the folders a save starts from (OpenTrustedFolderPath,
// OpenTrustedSubfolder); a folder's mount (LiesOnSameMount,
// MayMakeMissingFolders); the looks by path before the first change (the
// access a folder carried on needs; which parent folders are missing; where
// a link leads); the path handles that open the layout's own entries to
// know them (OpenKnownEntry); the empty file a writer fills beside a staging
// folder, made exclusively through the folder's handle
// (StagingFolder::SiblingFile); and what the file kinds' writers put into
// the staging, through the thread's table (Platform/SystemCalls), which a
// test installs as the same object. Tests hand the savers their own to make
// a chosen step fail, to stop the save after a step as a crash would, to act
// as another user at a step, to number entries as a volume mounted again
// does, or to refuse what some file systems refuse.
#pragma once

#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SaveNames.h"
#include "Platform/SystemCalls.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// An entry of an open folder, as a save acts on it: relative to the handle,
// never by the path, which another user may by now have led elsewhere by
// renaming a folder on the way. The path is for messages, and for a test's
// seam to know the entry by; empty where the save knows the entry by its
// folder's handle alone. An empty name is the folder itself.
struct SaveEntry
{
    int folder = -1;
    std::string name;
    std::string path;
};

// What a step of the save is for. Every call of the seam names its step, so
// that a test acts at a step by what it is for (or by its number in the
// save), never by recognising the names the save uses.
enum class SaveStep {
    // Reading; changes nothing on the disk.
    Look,
    List,
    ReadJournal,
    // The save's last look, after its last change: what stands at each name
    // it placed an entry at is still that entry.
    CheckPlaced,
    // Whether a folder the save would set aside may be taken away whole
    // afterwards: each entry's status and this user's rights on its folder.
    CheckRemovable,
    // A folder of the save's own: made under its making name, made the
    // user's alone, marked, moved to its own name.
    MakeFolder,
    CloseFolder,
    MarkFolder,
    NameFolder,
    // What was staged: flushed, and a staged folder given back its mode.
    StageTree,
    OpenStaged,
    // A staged file beside its staging folder taken away on failure.
    RemoveStaged,
    // The previous folder at a target marked as the one set aside, or not.
    MarkPrevious,
    UnmarkPrevious,
    WriteJournal,
    PlaceJournal,
    // The moves of a replacement: the previous entry set aside, the new one
    // swapped into place, and the undo's moves back.
    SetAside,
    SwapIn,
    PutBack,
    // An entry of the user's in a previous folder moved on into the folder
    // that stands at the target, or back.
    Carry,
    // Making the moves in a folder durable.
    SyncFolder,
    // Taking a folder of the save's away: its content, back under its making
    // name, its mark, then the empty folder itself.
    EmptyFolder,
    UnnameFolder,
    Unmark,
    RemoveFolder,
    // After the swap, whichever way it ended: what was set aside and the
    // staging; then the journal.
    RemoveAfterSwap,
    RemoveJournal,
    // A journal that cannot be acted on, set aside under a name of its own.
    SetJournalAside,
    // The lock of the layout's saves taken (its file made when missing),
    // and its file removed while still held.
    Lock,
    Unlock,
    // Leftovers of an earlier save taken away before this one.
    Sweep,
    // A missing parent folder made on the way to the save's target, a level
    // at a time, and taken away again when the save fails.
    MakeParent,
    RemoveParent,
    // The program's own work folder, made afresh and taken away.
    MakeWork,
    RemoveWork,
};
// How many kinds of step there are.
inline constexpr int kSaveStepKinds = static_cast<int>(SaveStep::RemoveWork) + 1;

// The table of the system's calls (Platform/SystemCalls) with the save's own
// calls beside them, each naming its step; every one is the system's own
// unless a subclass answers it.
class ISaveFileSystem : public SystemCalls
{
public:
    // Creates the one folder with the mode a plain folder creation gives
    // under the umask and the sticky bit, never over anything: 0, or the
    // system's error. Until the save opens and closes it, the sticky bit is
    // what tells the empty folder it made from one of the user's.
    virtual int MakeFolderAt(SaveStep step, const SaveEntry& entry);
    // Creates the one folder with the mode a plain folder creation gives
    // under the umask, never over anything: 0, or the system's error.
    virtual int MakePlainFolderAt(SaveStep step, const SaveEntry& entry);
    // Whether this user may act on the entry (the folder itself, for an
    // empty name) as `mode` (R_OK, W_OK, X_OK) asks, as the system counts
    // it (permission bits, access lists, a read-only mount): 0, or the
    // system's error.
    virtual int AccessAt(SaveStep step, const SaveEntry& entry, int mode);
    // Creates the empty mark file at the entry, the user's alone and never
    // over anything: 0, or the system's error.
    virtual int MarkAt(SaveStep step, const SaveEntry& mark);
    // Gives the entry (a folder the save holds open, for an empty name) the
    // mode: 0, or the system's error.
    virtual int ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode);
    // Flushes the file, or every file and folder below the folder, to the
    // disk: 0, or the system's error.
    virtual int SyncTreeAt(SaveStep step, const SaveEntry& entry);
    // Makes the entry a new file holding `bytes`, the user's alone, flushed
    // to the disk; never over anything already at that name (a link
    // included, not followed): 0, or the system's error (EEXIST: taken).
    virtual int WriteNewAt(SaveStep step, const SaveEntry& entry, std::string_view bytes);
    // Moves `from` to `to` only when nothing is at `to`: 0, or the system's
    // error (EEXIST; EINVAL where the file system cannot refuse to replace).
    virtual int RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // A second name `to` for the file `from`: 0, or the system's error
    // (EEXIST; EPERM where the file system has no links).
    virtual int LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // Moves a file or folder on the same file system; an empty folder at `to`
    // is replaced: 0, or the system's error.
    virtual int RenameAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // Makes the moves into and out of the folder durable: 0, or the system's
    // error.
    virtual int SyncFolderAt(SaveStep step, const SaveEntry& folder);
    // Removes the folder at the entry with everything in it, by its name:
    // 0 when nothing is left there, or the system's error. Asked for the program's own work folder
    // (RemoveWork), and by the journal's undo and clear-up for a folder it
    // recorded, still the one recorded, that neither a handle nor a mark of
    // the save's reaches, where it lies in a folder no other user may write.
    virtual int DeleteTreeAt(SaveStep step, const SaveEntry& folder);
    // Removes the entry: with `isFolder` only an empty folder (one with
    // anything in it, or anything else, stays), else only a file or link.
    // 0 when it is gone, whoever removed it; else the system's error.
    virtual int RemoveAt(SaveStep step, const SaveEntry& entry, bool isFolder);
    // What the system says of the entry (links not followed; the folder
    // itself for an empty name): 0, or the system's error (ENOENT: none).
    // Device and inode numbers are the volume's of the moment.
    virtual int StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status);
    // The names in the folder (the open one itself, for an empty name);
    // nothing when it cannot be read.
    virtual std::optional<std::vector<std::string>> NamesIn(SaveStep step, const SaveEntry& folder);
    // The folder at the entry (the open folder itself again, for an empty
    // name) opened for reading without following a link; closed when it is
    // no folder or cannot be read.
    virtual UniqueFd OpenFolderAt(SaveStep step, const SaveEntry& folder);
    // The whole of the regular file, opened without following a link or
    // waiting on a pipe, when it holds at most `most` bytes; nothing else.
    virtual std::optional<std::string> ReadFileAt(SaveStep step, const SaveEntry& entry, std::size_t most);
    // Takes the open-file-description write lock of the lock file at the
    // entry, without waiting, into `held`. The file is made when missing,
    // and is never a link, nor anything but an empty regular file of the
    // save's to own in its folder (Platform/Trust.h; else EEXIST); the one locked is the
    // one at the name (else ESTALE: its holder removed it meanwhile). 0,
    // EAGAIN while another holds the lock (another user's too, where this
    // one may only read their file), or the system's error.
    virtual int LockAt(SaveStep step, const SaveEntry& lock, UniqueFd& held);
    // Whether a regular file at the entry is locked by a save of another's,
    // whose lock this one may not take.
    virtual bool LockedByAnotherAt(SaveStep step, const SaveEntry& lock);
    // Removes the lock file at the entry while it is still the one `held`
    // locks (else ESTALE); the lock itself goes when `held` is closed. 0, or
    // the system's error.
    virtual int UnlockAt(SaveStep step, const SaveEntry& lock, int held);
    // Whether the volume holding the path gives its entries the same inode
    // numbers at the next mount (VolumeKeepsInodeNumbers); where it does not,
    // an entry is known again without its inode number.
    virtual bool KeepsInodeNumbers(const std::string& path);
    // Whether the volume of the open folder keeps permissions and owners
    // (KeepsPermissionsAt): where it does not, modes and owners say nothing.
    virtual bool KeepsPermissionsAt(int folder);
};

// The system's own.
ISaveFileSystem& SystemSaveFileSystem();
