// The open folders of one save, through which it finds every entry it names
// by a path and takes each step of the seam on it.
#pragma once

#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveStop.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

// An entry found for a save: `entry.folder` is `opened` when the folder was
// opened for this entry alone, else one of the folders held open.
struct PlacedEntry
{
    UniqueFd opened;
    SaveEntry entry;
};

// How a name was given without replacing what may be at it.
struct NoReplacePlacing
{
    // 0, or the system's error (EEXIST: taken).
    int error = 0;
    // Given as a second name: the first one is still there.
    bool linked = false;
    // The volume can neither refuse to replace nor (or not with `byLink`)
    // link: the name is the caller's to give another way.
    bool neitherHere = false;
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
class HeldFolders
{
public:
    // `folder`: the journal's; empty for none yet.
    HeldFolders(ISaveFileSystem& files, const std::string& folder);
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    ISaveFileSystem& Seam() { return m_files; }
    // Holds the folder open for the save's steps from now on, unless a
    // folder held open holds it.
    void HoldOpen(const std::string& folder);
    // The entry at the path; nothing when a folder on the way is missing or
    // refused, and then `error`, where given, is the system's reason (ENOENT
    // where it gave none).
    std::optional<PlacedEntry> Entry(const std::string& path, int* error = nullptr);
    // The folder at the path opened for reading without following it; with
    // `own`, only when the save may own it there (EntryTrust).
    UniqueFd OpenFolder(const std::string& path, bool own = false);
    // The path as the system resolves it through the handle of the held
    // folder holding it (HandlePath), for writers that take paths;
    // as it is when no held folder holds it. Good while the folders are held.
    std::string ThroughHandle(const std::string& path);
    // The entries of the folder, sorted by name; nothing when it cannot be read.
    std::optional<std::vector<FolderEntry>> List(const std::string& folder);

    // The seam's steps on entries named by paths. Each answers what stopped
    // it: the system's refusal at its entry (a folder's making at the folder,
    // a move at its target), or at a folder on the way that could not be
    // reached; nothing when it went on.
    // A name taken (EEXIST) is the caller's to tell apart.
    SaveStop MakeFolder(SaveStep step, const std::string& path);
    SaveStop SyncTree(SaveStep step, const std::string& path);
    // PlaceWithoutReplacing (below) on entries named by paths; its error is
    // the caller's to tell.
    NoReplacePlacing PlaceWithoutReplacing(SaveStep step, const std::string& from, const std::string& to,
                                           bool byLink);
    SaveStop Rename(SaveStep step, const std::string& from, const std::string& to);
    SaveStop SyncFolder(SaveStep step, const std::string& folder);
    // Nothing stops it once nothing is left at the path.
    SaveStop DeleteTree(SaveStep step, const std::string& folder);
    // Removes the file or link at the path, unless the trust classification
    // keeps it from this user (EntryTrust); nothing stops it once it is gone.
    SaveStop RemoveFile(SaveStep step, const std::string& path);
    // A look, which changes nothing.
    bool Status(const std::string& path, struct stat& status, SaveStep step = SaveStep::Look);
    // The seam's steps on open folders, as they are: 0, or the system's
    // error, for the caller to name the entry by.
    int MarkFolder(SaveStep step, int folder, const std::string& name)
    {
        return m_files.MarkAt(step, SaveEntry{folder, name, {}});
    }
    int RemoveAt(SaveStep step, int folder, const std::string& name, bool isFolder)
    {
        return m_files.RemoveAt(step, SaveEntry{folder, name, {}}, isFolder);
    }
    int ChangeModeAt(SaveStep step, int folder, mode_t mode)
    {
        return m_files.ChangeModeAt(step, SaveEntry{folder, {}, {}}, mode);
    }
    // A look, which changes nothing.
    bool StatusAt(int folder, const std::string& name, struct stat& status)
    {
        return m_files.StatusAt(SaveStep::Look, SaveEntry{folder, name, {}}, status) == 0;
    }
    UniqueFd OpenFolderAt(int folder, const std::string& name)
    {
        return m_files.OpenFolderAt(SaveStep::Look, SaveEntry{folder, name, {}});
    }
    std::optional<std::vector<std::string>> NamesIn(int folder)
    {
        return m_files.NamesIn(SaveStep::List, SaveEntry{folder, {}, {}});
    }
    bool KeepsInodeNumbers(const std::string& path) { return m_files.KeepsInodeNumbers(path); }
    // The one trust classification (Platform/Trust.h) of the entry at the
    // path, or of the entry `name` of the open folder, as the seam shows the
    // entry, its folder and the folder's volume; nothing when either cannot
    // be looked at.
    std::optional<Trust> EntryTrust(const std::string& path);
    std::optional<Trust> EntryTrustAt(int folder, const std::string& name);
    std::optional<Trust> EntryTrustOf(int folder, const struct stat& entry);
    // The answer for a journal, a lock or a marked folder at the path.
    bool SaveMayOwn(const std::string& path)
    {
        const auto trust = EntryTrust(path);
        return trust && trust->saveMayOwn;
    }
    // Whether someone but the user may change the open folder.
    bool OthersMayChangeAt(int folder);
    // The handle of the folder held open at the path itself;
    // -1 for any other.
    int HeldFolderAt(const std::string& path)
    {
        HeldFolder* held = HeldAt(path);
        return held ? held->handle.Get() : -1;
    }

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
    // Entry's walk; errno says why it found nothing.
    std::optional<PlacedEntry> FindEntry(const std::string& path);
    ISaveFileSystem& m_files;
    std::vector<HeldFolder> m_held;
};

// The calls of FolderHandles' walks through the held folders' seam: its looks,
// listings and openings of the folders below, and its changes as steps of
// the kind given.
class SaveFolderCalls : public SystemCalls
{
public:
    SaveFolderCalls(HeldFolders& files, SaveStep changes) : m_files(files), m_changes(changes) {}
    std::optional<std::vector<std::string>> List(int folder) override { return m_files.NamesIn(folder); }
    bool Status(int folder, const std::string& name, struct stat& status) override
    {
        return m_files.StatusAt(folder, name, status);
    }
    // The walks read a refusal's reason from errno.
    bool Remove(int folder, const std::string& name, bool isFolder) override
    {
        const int error = m_files.RemoveAt(m_changes, folder, name, isFolder);
        if (error != 0)
            errno = error;
        return error == 0;
    }
    int ChangeMode(int folder, mode_t mode) override { return m_files.ChangeModeAt(m_changes, folder, mode); }
    UniqueFd OpenFolder(int folder, const std::string& name) override
    {
        return m_files.OpenFolderAt(folder, name);
    }

private:
    HeldFolders& m_files;
    SaveStep m_changes;
};

// The one "refuse to replace, else link": gives `from` the name `to` only
// when nothing is at `to`, by a move that refuses to replace; where the
// volume cannot refuse (exFAT through FUSE, some network file systems), with
// `byLink` by a link, which a taken name refuses too. A link refused as the
// volume has none, or as the file has all the names it may, leaves it to the
// caller; any other refusal is the answer.
NoReplacePlacing PlaceWithoutReplacing(ISaveFileSystem& files, SaveStep step, const SaveEntry& from,
                                       const SaveEntry& to, bool byLink);
// Moves `from` to `to` only when nothing is at `to` (PlaceWithoutReplacing;
// a second name made is followed by the first one's removal); where the
// volume offers neither, by a plain move to a name found free a moment
// before. 0, or the system's error (EEXIST: taken).
int MoveToFreeName(HeldFolders& files, SaveStep step, const std::string& from, const std::string& to,
                   bool byLink);
