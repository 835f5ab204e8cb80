#include "App/StagedSave.h"

#include "App/MemoryCards.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SystemRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

thread_local std::string t_entryInTheWay;

std::string SiblingPrefix(const std::string& target, const char* kind)
{
    const std::string name = GetFileNameFromPath(target, true);
    return CombinePath(GetFolderFromPath(target), "." + name + kind);
}

// The previous folder at the target carries the set-aside folder's mark from
// before the journal names it until it is removed with that folder or put
// back: a volume without inode numbers tells one folder from another by
// nothing else. Marked through a handle of it, and taken as the previous
// entry only while the folder at the target carries that mark; one exchanged
// in between is unmarked again and known as before.
void MarkPreviousFolder(SavePlace& files, SaveSwapEntry& swap)
{
    const UniqueFd previous = files.OpenFolder(swap.target);
    const std::string mark = GetFileNameFromPath(SaveMarkPath(swap.target, swap.asideToken), true);
    if (!previous.IsOpen() || !files.MarkFolder(SaveStep::MarkPrevious, previous.Get(), mark))
        return;
    const EntryIdentity marked = IdentityOf(files, swap.target, swap.asideToken);
    if (marked.kind == EntryIdentity::Folder && marked.token == swap.asideToken)
        swap.previousIdentity = marked;
    else
        files.RemoveAt(SaveStep::UnmarkPrevious, previous.Get(), mark, false);
}

bool Refused(const std::string& path, int error)
{
    NoteSystemRefusal(path, error);
    return false;
}

// The right to delete lies with the entry's folder, which is named then.
bool DeletableFromItsFolder(const std::string& path)
{
    if (MayDeleteEntry(path))
        return true;
    const std::string folder = GetFolderFromPath(path);
    errno = EACCES;
    HasEffectiveAccess(folder, W_OK | X_OK);
    return Refused(folder, errno);
}

// A folder made for the save on the way to its target, removed through the
// save's folders only while it is an empty folder this user may act on.
bool RemoveEmptyFolderIn(SavePlace& files, const std::string& path)
{
    const auto entry = files.Entry(path);
    struct stat st;
    return entry && files.StatusAt(entry->entry.folder, entry->entry.name, st) && S_ISDIR(st.st_mode) &&
           IsTrustedEntryAt(entry->entry.folder, st) &&
           files.RemoveAt(SaveStep::RemoveParent, entry->entry.folder, entry->entry.name, true);
}

} // namespace

bool FolderTreeMayBeRemoved(const std::string& folder)
{
    // Each refusal is noted with the entry the user can act on and the
    // system's reason, for the message that follows.
    if (!DeletableFromItsFolder(folder))
        return false;
    if (HasReadOnlyAttribute(folder))
        return Refused(folder, EACCES);
    if (!HasEffectiveAccess(folder, R_OK | W_OK | X_OK))
        return Refused(folder, errno);
    const auto entries = ListFolder(folder);
    if (!entries)
        return Refused(folder, errno);
    for (const FolderEntry& entry : *entries) {
        const std::string path = CombinePath(folder, entry.name);
        if (entry.isFolder) {
            if (!FolderTreeMayBeRemoved(path))
                return false;
        } else if (!DeletableFromItsFolder(path)) {
            return false;
        } else if (!IsSymbolicLink(path) && HasReadOnlyAttribute(path)) {
            return Refused(path, EACCES);
        }
    }
    return true;
}

SaveSwap::SaveSwap(SavePlace& place, std::string journalPath)
    : m_files(place), m_journalPath(std::move(journalPath))
{
    if (!m_journalPath.empty())
        m_files.Keep(GetFolderFromPath(m_journalPath));
}

SaveSwap::~SaveSwap()
{
    // A crash stop or a failing step may refuse the undo: the journal then
    // stays for the next open, and a destructor must not throw.
    try {
        if (!m_finished)
            Undo();
    } catch (...) {
    }
}

bool SaveSwap::Add(const std::string& staged, const std::string& target)
{
    if (IsDirectory(target) && !IsSymbolicLink(target) && !FolderTreeMayBeRemoved(target))
        return false;
    m_files.Keep(GetFolderFromPath(target));
    // Known from now on by what it is, so that an undo removes it only while
    // it is still what the save staged.
    m_journal.swaps.push_back(SaveSwapEntry{staged, target, {}, IdentityOf(m_files, staged, {}), {}, {}});
    return true;
}

void SaveSwap::RemoveWhenDone(const std::string& path)
{
    m_journal.leftovers.push_back(SaveLeftover{path, IdentityOf(m_files, path, {})});
}

void SaveSwap::Hold(SaveFolder folder)
{
    if (folder.IsOpen()) {
        std::string path = folder.path;
        m_folders[std::move(path)] = std::move(folder);
    }
}

bool SaveSwap::Swap()
{
    m_started = true;
    std::set<std::string> folders;
    for (SaveSwapEntry& swap : m_journal.swaps) {
        if (const auto held = m_folders.find(swap.staged); held != m_folders.end()) {
            // What the save recorded at the staged name is the folder it
            // made, by the mark only that folder carries: another user may
            // have exchanged the name with a folder of the user's meanwhile.
            if (swap.stagedIdentity.token != held->second.token)
                return Refused(swap.staged, EEXIST);
            // A folder the save made takes the mode its making gave it.
            if (const int error = m_files.ChangeModeAt(SaveStep::OpenStaged, held->second.handle.Get(),
                                                       held->second.madeMode))
                return Refused(swap.staged, error);
        }
        if (!m_files.SyncTree(SaveStep::StageTree, swap.staged))
            return false;
        folders.insert(GetFolderFromPath(swap.staged));
        folders.insert(GetFolderFromPath(swap.target));
        swap.previousIdentity = IdentityOf(m_files, swap.target, {});
        if (swap.previousIdentity.kind == EntryIdentity::None)
            continue;
        SaveFolder aside;
        if (!MakeSaveFolder(m_files, SiblingPrefix(swap.target, ".old-"), aside))
            return false;
        swap.asideToken = aside.token;
        swap.aside = CombinePath(aside.path, GetFileNameFromPath(swap.target, true));
        if (swap.previousIdentity.kind == EntryIdentity::Folder)
            MarkPreviousFolder(m_files, swap);
        Hold(std::move(aside));
    }
    // The staged entries and the set-aside folders are on the disk before
    // the journal names them.
    for (const std::string& folder : folders)
        if (!m_files.SyncFolder(SaveStep::SyncFolder, folder))
            return false;
    if (!m_journalPath.empty()) {
        if (!WriteDurably(m_files, m_journalPath,
                          FormatSaveJournal(m_journal, GetFolderFromPath(m_journalPath)))) {
            if (struct stat st; m_files.Status(m_journalPath, st))
                NoteEntryInTheWay(m_journalPath);
            return false;
        }
        m_journalIdentity = IdentityOf(m_files, m_journalPath, {});
    }
    m_moving = true;
    return MoveIntoPlace(m_files, m_journal);
}

bool SaveSwap::Finish()
{
    m_finished = true;
    return ClearSwap(m_files, m_journal, m_journalPath, m_journalIdentity, &m_folders);
}

void SaveSwap::Undo()
{
    if (!m_started)
        return;
    // Before the first move only the staging and the set-aside folders are
    // there; what could not be put back stays with its journal for the next
    // open. A journal at the name that this save did not write stays anyway.
    if (!m_moving || PutBack(m_files, m_journal, &m_folders))
        ClearSwap(m_files, m_journal, m_journalPath, m_journalIdentity, &m_folders);
}

void NoteEntryInTheWay(const std::string& path)
{
    t_entryInTheWay = path;
}

std::string TakeEntryInTheWay()
{
    return std::exchange(t_entryInTheWay, std::string());
}

std::string FollowChosenPath(const std::string& path)
{
    const ResolvedPath resolved = ResolveTrustedPath(path);
    if (!resolved.refusedLink.empty())
        NoteEntryInTheWay(resolved.refusedLink);
    return resolved.path;
}

StagingFolder::~StagingFolder()
{
    try {
        if (!m_file.empty())
            m_files.RemoveFile(SaveStep::RemoveStaged, m_file);
        if (m_folder.IsOpen()) {
            const std::string path = m_folder.path;
            RemoveSaveFolder(m_files, m_folder, path);
        }
        // The parents made for the save, deepest first, each only while
        // it is an empty folder.
        if (!m_createdRoot.empty())
            for (std::string parent = m_createdParent; parent.size() >= m_createdRoot.size();
                 parent = GetFolderFromPath(parent))
                if (!RemoveEmptyFolderIn(m_files, parent) || parent == m_createdRoot)
                    break;
    } catch (...) {
        // Stopped as a crash would stop it: what stays is removed by the next
        // open or save of the target.
    }
}

bool StagingFolder::Make(const std::string& target)
{
    const std::string parent = GetFolderFromPath(target);
    if (!IsDirectory(parent)) {
        // The outermost folder this save makes, to take away again on failure.
        std::string missing = parent;
        for (std::string up = GetFolderFromPath(missing); up != missing && !IsDirectory(up);
             up = GetFolderFromPath(missing))
            missing = up;
        m_createdRoot = missing;
        m_createdParent = parent;
        if (!MayMakeMissingFolders(parent) || !CreateFolderPath(parent))
            return false;
    }
    m_files.Keep(parent);
    return MakeSaveFolder(m_files, SiblingPrefix(target, ".save-"), m_folder);
}

std::string StagingFolder::WritePath() const
{
    return m_folder.IsOpen() ? "/proc/self/fd/" + std::to_string(m_folder.handle.Get()) : std::string();
}

std::string StagingFolder::SiblingFile(const std::string& extension)
{
    const std::string path = m_folder.path + extension;
    // Made new here, never reached through a link or a pipe someone else put
    // at the name.
    const auto entry = m_files.Entry(path);
    const int fd = entry ? ::openat(entry->entry.folder, entry->entry.name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666)
                         : -1;
    if (fd < 0) {
        if (errno == EEXIST)
            NoteEntryInTheWay(path);
        else
            NoteSystemRefusal(GetFolderFromPath(path), errno);
        return {};
    }
    ::close(fd);
    m_file = path;
    return m_file;
}
