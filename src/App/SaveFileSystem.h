// Every file-system step a staged save takes beside its targets: making,
// closing and marking a fresh staging or set-aside folder, each removal from
// it, syncing what was staged, writing, placing and reading the save's
// journal, each move, each folder sync, each removal, and what it reads of an
// entry or a folder to know it again; each named by what it is for
// (SaveStep). Tests hand the savers their own to make a chosen step fail, to
// stop the save after a step as a crash would, to act as another user at a
// step, to number entries as a volume mounted again does, or to refuse what
// some file systems refuse.
#pragma once

#include "Core/SameEntry.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SaveNames.h"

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
    bool IsOpen() const { return handle.IsOpen(); }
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
    // Making the moves in a folder durable.
    SyncFolder,
    // Taking a folder of the save's away: its content, back under its making
    // name, its mark, then the empty folder itself.
    EmptyFolder,
    UnnameFolder,
    Unmark,
    RemoveFolder,
    // After the swap: what was set aside, and the journal.
    RemoveLeftover,
    RemoveJournal,
    // A journal that cannot be acted on, set aside under a name of its own.
    SetJournalAside,
    // Leftovers of an earlier save taken away before this one.
    Sweep,
    // Parent folders made for a save taken away again when it fails.
    RemoveParent,
    // The program's own work folder.
    RemoveWork,
};

class ISaveFileSystem
{
public:
    virtual ~ISaveFileSystem() = default;
    // Creates the one folder with the mode a plain folder creation gives
    // under the umask and the sticky bit, never over anything: 0, or the
    // system's error. Until the save opens and closes it, the sticky bit is
    // what tells the empty folder it made from one of the user's.
    virtual int MakeFolderAt(SaveStep step, const SaveEntry& entry);
    // Creates the empty mark file at the entry, the user's alone and never
    // over anything.
    virtual bool MarkAt(SaveStep step, const SaveEntry& mark);
    // Gives the entry (a folder the save holds open, for an empty name) the
    // mode: 0, or the system's error.
    virtual int ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode);
    // Flushes the file, or every file and folder below the folder, to the disk.
    virtual bool SyncTreeAt(SaveStep step, const SaveEntry& entry);
    // Makes the entry a new file holding `bytes`, the user's alone, flushed
    // to the disk; never over anything already at that name (a link
    // included, not followed).
    virtual bool WriteNewAt(SaveStep step, const SaveEntry& entry, std::string_view bytes);
    // Moves `from` to `to` only when nothing is at `to`: 0, or the system's
    // error (EEXIST; EINVAL where the file system cannot refuse to replace).
    virtual int RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // A second name `to` for the file `from`: 0, or the system's error
    // (EEXIST; EPERM where the file system has no links).
    virtual int LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // Moves a file or folder on the same file system; an empty folder at `to`
    // is replaced.
    virtual bool RenameAt(SaveStep step, const SaveEntry& from, const SaveEntry& to);
    // Makes the moves into and out of the folder durable.
    virtual bool SyncFolderAt(SaveStep step, const SaveEntry& folder);
    // Removes the program's own work folder (never one beside a user's
    // files) with everything in it; false when anything is left.
    virtual bool DeleteTreeAt(SaveStep step, const SaveEntry& folder);
    // Removes the entry: with `isFolder` only an empty folder (one with
    // anything in it, or anything else, stays), else only a file or link.
    // True when it is gone, whoever removed it.
    virtual bool RemoveAt(SaveStep step, const SaveEntry& entry, bool isFolder);
    // What the system says of the entry (links not followed; the folder
    // itself for an empty name); false when there is none. Device and inode
    // numbers are the volume's of the moment.
    virtual bool StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status);
    // The names in the folder (the open one itself, for an empty name);
    // nothing when it cannot be read.
    virtual std::optional<std::vector<std::string>> NamesIn(SaveStep step, const SaveEntry& folder);
    // The whole of the regular file, opened without following a link or
    // waiting on a pipe, when it holds at most `most` bytes; nothing else.
    virtual std::optional<std::string> ReadFileAt(SaveStep step, const SaveEntry& entry, std::size_t most);
    // Whether the volume holding the path gives its entries the same inode
    // numbers at the next mount (VolumeKeepsInodeNumbers); where it does not,
    // an entry is known again without its inode number.
    virtual bool KeepsInodeNumbers(const std::string& path);
};

// An entry found for a save: `entry.folder` is `opened` when the folder was
// opened for this entry alone, else a folder the place holds open.
struct PlacedEntry
{
    UniqueFd opened;
    SaveEntry entry;
};

// The folders a save works in, each opened once by the trusted walk
// (OpenTrustedFolderPath) when the save starts or first reaches it: the
// journal's folder beside the saved path, and the folders of the entries it
// replaces elsewhere (through a link). Every path the save names is found
// relative to the open folder that holds it, each folder below opened
// without following a link and checked by the one trust check
// (OpenTrustedSubfolder), so that what the save checked and what it acts on
// are the same folder whatever another user renames on the way meanwhile.
// Only the held folders stay open: a folder below one, which the save itself
// may move, is opened afresh for each step.
class SavePlace
{
public:
    // `folder`: the journal's; empty for none yet.
    SavePlace(ISaveFileSystem& files, const std::string& folder);
    SavePlace(const SavePlace&) = delete;
    SavePlace& operator=(const SavePlace&) = delete;

    ISaveFileSystem& Seam() { return m_files; }
    // Holds the folder open for the save's steps from now on, unless a
    // folder held open holds it.
    void HoldOpen(const std::string& folder);
    // The entry at the path; nothing when a folder on the way is missing or
    // refused (then noted, NoteSystemRefusal, where the system said why).
    std::optional<PlacedEntry> Entry(const std::string& path);
    // The folder at the path opened for reading without following it; with
    // `own`, only when it is the user's own in its folder (IsOwnEntryAt).
    UniqueFd OpenFolder(const std::string& path, bool own = false);
    // The path as the system resolves it through the handle of the held
    // folder holding it (/proc/self/fd/N/REST), for writers that take paths;
    // as it is when no held folder holds it. Good while the place lives.
    std::string ThroughHandle(const std::string& path);
    // The entries of the folder, sorted by name; nothing when it cannot be read.
    std::optional<std::vector<FolderEntry>> List(const std::string& folder);

    // The seam's steps on entries named by paths.
    int MakeFolder(SaveStep step, const std::string& path);
    bool SyncTree(SaveStep step, const std::string& path);
    bool WriteNew(SaveStep step, const std::string& path, std::string_view bytes);
    int RenameNoReplace(SaveStep step, const std::string& from, const std::string& to);
    int Link(SaveStep step, const std::string& from, const std::string& to);
    bool Rename(SaveStep step, const std::string& from, const std::string& to);
    bool SyncFolder(SaveStep step, const std::string& folder);
    bool DeleteTree(SaveStep step, const std::string& folder);
    // Removes the file or link at the path, unless it is another user's that
    // this user may not act on there (MayRemoveIn); true when it is gone.
    bool RemoveFile(SaveStep step, const std::string& path);
    // A look, which changes nothing.
    bool Status(const std::string& path, struct stat& status, SaveStep step = SaveStep::Look);
    // The seam's steps on open folders, as they are.
    bool MarkFolder(SaveStep step, int folder, const std::string& name)
    {
        return m_files.MarkAt(step, SaveEntry{folder, name, {}});
    }
    bool RemoveAt(SaveStep step, int folder, const std::string& name, bool isFolder)
    {
        return m_files.RemoveAt(step, SaveEntry{folder, name, {}}, isFolder);
    }
    int ChangeModeAt(SaveStep step, int folder, mode_t mode)
    {
        return m_files.ChangeModeAt(step, SaveEntry{folder, {}, {}}, mode);
    }
    bool StatusAt(int folder, const std::string& name, struct stat& status)
    {
        return m_files.StatusAt(SaveStep::Look, SaveEntry{folder, name, {}}, status);
    }
    std::optional<std::vector<std::string>> NamesIn(int folder)
    {
        return m_files.NamesIn(SaveStep::List, SaveEntry{folder, {}, {}});
    }
    bool KeepsInodeNumbers(const std::string& path) { return m_files.KeepsInodeNumbers(path); }

private:
    struct HeldFolder
    {
        std::string path;
        UniqueFd handle;
    };
    // The held folder holding the normal path, opened when first needed.
    HeldFolder* HeldFor(const std::string& path);
    // The held folder at the path itself, open; null for any other.
    HeldFolder* HeldAt(const std::string& path);
    ISaveFileSystem& m_files;
    std::vector<HeldFolder> m_held;
};

// The system's own.
ISaveFileSystem& SystemSaveFileSystem();

// The calls of FolderHandles' walks through the place's seam: its looks and
// listings, and its changes as steps of the kind given. A folder below is
// opened by the system.
class SaveFolderCalls : public IFolderCalls
{
public:
    SaveFolderCalls(SavePlace& files, SaveStep changes) : m_files(files), m_changes(changes) {}
    std::optional<std::vector<std::string>> List(int folder) override { return m_files.NamesIn(folder); }
    bool Status(int folder, const std::string& name, struct stat& status) override
    {
        return m_files.StatusAt(folder, name, status);
    }
    bool Remove(int folder, const std::string& name, bool isFolder) override
    {
        return m_files.RemoveAt(m_changes, folder, name, isFolder);
    }
    int ChangeMode(int folder, mode_t mode) override { return m_files.ChangeModeAt(m_changes, folder, mode); }

private:
    SavePlace& m_files;
    SaveStep m_changes;
};

// The path absolute (a relative one taken from the working folder), in its
// normal form, without a trailing slash; empty for an empty path.
std::string NormalPath(const std::string& path);

// Moves `from` to `to` only when nothing is at `to`: by a move that refuses to
// replace; where the volume cannot refuse, with `byLink` by a second name
// (the first one then removed), else by a plain move to a name found free a
// moment before. 0, or the system's error (EEXIST: taken).
int MoveToFreeName(SavePlace& files, SaveStep step, const std::string& from, const std::string& to,
                   bool byLink);

// Makes a new folder named `prefix` and six unique characters: made under
// its making name (IsMakingName) and opened; checked through that handle to
// be the empty folder of the user's just made (another user may exchange the
// name with a folder of the user's the instant it appears), made the user's
// alone and marked (MarkSaveFolder), then moved to its own name. False when
// none could be made; a folder found exchanged is left as it is.
bool MakeSaveFolder(SavePlace& files, const std::string& prefix, SaveFolder& made);
// The folder at `path` taken back as a save's own after a crash: opened
// without following a link, it and its mark are the user's own (the one
// check of IsOwnEntryAt), and the mark is the one of `token` (when empty, the
// one mark made for its name). Not open otherwise.
SaveFolder TakeSaveFolder(SavePlace& files, const std::string& path, const std::string& token);
// Empties the folder through its handle, its mark last, then removes the
// name `path` only as an empty folder; the handle is given up. A folder below
// is descended into only when no other user could reach its name since the
// save made the folder; otherwise it goes only when empty. False when
// anything stays; a folder moved on between its unmarking and its removal
// gets its marks back through the handle, for the next save's sweep.
bool RemoveSaveFolder(SavePlace& files, SaveFolder& folder, const std::string& path);
// A folder a save cut off while it made it left under its making name, or
// one another user moved to a name of the save's: removed as a save's folder
// when it and its mark for its own name are the user's, or when it is a
// folder of the user's holding nothing but the program's marks (or nothing
// at all, under its making name or still with the sticky bit of its making).
// False when it stays.
bool RemoveCutOffFolder(SavePlace& files, const std::string& path);

// Makes `path` a new file holding `bytes`, whole or not at all where the
// file system allows, durable with its folder, and never over anything at
// that name: written in a marked folder of its own beside the name and
// placed by a move that refuses to replace, or by a link; where the volume
// has neither, created exclusively and written in place, so that a reader
// must refuse what is not whole (the journal ends with its length and
// checksum).
bool WriteDurably(SavePlace& files, const std::string& path, std::string_view bytes);

// What is at the path through the seam. A folder's token is filled in only
// when it carries the mark of `token` (empty: looked for by name, see
// SaveMarkToken).
EntryIdentity IdentityOf(SavePlace& files, const std::string& path, const std::string& token);
// The same of the entry open as `handle` (a folder opened for reading, or a
// file's path handle), which `path` named.
EntryIdentity IdentityThrough(SavePlace& files, int handle, const std::string& path,
                              const std::string& token);
// The same through a place of its own opened on the path's folder.
EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token);

// The layout's own entry at the path through the seam, as a document records
// it (KnownEntry); kind None when nothing is there.
KnownEntry KnownEntryIn(SavePlace& files, const std::string& path, SaveStep step = SaveStep::Look);
// The same of the entry open as `handle` (a folder, or a file opened as a
// path handle), which `path` named.
KnownEntry KnownEntryThrough(SavePlace& files, int handle, const std::string& path,
                             SaveStep step = SaveStep::Look);
// The entry at the path opened without following a link (a folder to read,
// else a path handle), only while it is `known`: closed when anything else
// stands there. Nothing is opened for a known absence.
UniqueFd OpenKnownEntry(SavePlace& files, const std::string& path, const KnownEntry& known);

// Marks the folder as a save's (SaveMarkName, NewMarkToken). Returns the
// token; empty when no mark could be made.
std::string MarkSaveFolder(ISaveFileSystem& files, const std::string& folder);
// The path of the mark of `token` in the folder.
std::string SaveMarkPath(const std::string& folder, const std::string& token);
// The folder carries the mark of `token`: a plain empty file with the
// folder's owner.
bool HasSaveMark(SavePlace& files, const std::string& folder, const std::string& token);
// The token of the one mark made for this folder under its own name; empty
// when there is none, or more than one.
std::string SaveMarkToken(SavePlace& files, const std::string& folder);
// Whether an entry the program would take for its own (its journal, a
// marked folder) may be the user's: trusted in its folder by the one owner
// rule of sticky shared folders (IsTrustedInFolder) and, in a folder other
// users may write, the user's own, since anyone could have made it there.
bool IsUsersOwnInFolder(SavePlace& files, const std::string& path);
