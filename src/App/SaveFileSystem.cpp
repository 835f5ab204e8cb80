#include "App/SaveFileSystem.h"

#include "App/StagedSave.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SameInode.h"
#include "Platform/SystemRefusal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether a move that refuses to replace answered that the volume cannot
// refuse (exFAT through FUSE, some network file systems): it has to be done
// another way there.
bool CannotRefuseToReplace(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives `from` the name `to` when nothing is at `to`: a rename that refuses
// to replace, or where the file system lacks it, a new link (the old name
// goes with its folder). EPERM (or the like) when the volume offers neither.
int PlaceWithoutReplacing(ISaveFileSystem& files, SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    const int renamed = files.RenameNoReplaceAt(step, from, to);
    return CannotRefuseToReplace(renamed) ? files.LinkAt(step, from, to) : renamed;
}

// The one mark made for the folder named `own` (a path), in the open
// folder; empty when there is none, or more than one.
std::string MarkTokenAt(SavePlace& files, int folder, const std::string& own)
{
    const auto names = files.NamesIn(folder);
    if (!names)
        return {};
    std::string found;
    for (const std::string& name : *names) {
        const auto token = TokenOfSaveMark(name);
        if (!token || !IsMarkTokenFor(*token, own))
            continue;
        if (!found.empty())
            return {};
        found = *token;
    }
    return found;
}

// The mark of `token` in the open folder: a plain empty file with the
// folder's owner.
bool HasOwnMarkAt(SavePlace& files, int folder, const std::string& token)
{
    struct stat st;
    struct stat mark;
    return IsMarkToken(token) && files.StatusAt(folder, "", st) && S_ISDIR(st.st_mode) &&
           files.StatusAt(folder, SaveMarkName(token), mark) && S_ISREG(mark.st_mode) && mark.st_size == 0 &&
           mark.st_uid == st.st_uid;
}

// Empties the open folder through its handle, every step through the seam.
// `closed`: no other user could reach a name in it since the save made or
// took it, so a folder found there is the save's to descend into; otherwise
// it goes only when empty. A marked folder below (a previous folder set
// aside) loses its marks only after everything else in it went: cut off
// meanwhile, or left with what could not go, it is still known. The marks
// of the folder itself stay, in `marks`, for its caller to remove last.
bool EmptyThrough(SavePlace& files, int folder, const std::string& where, bool closed,
                  std::vector<std::string>& marks)
{
    SaveFolderCalls calls(files, SaveStep::EmptyFolder);
    EmptyingOptions options;
    options.readOnly = ReadOnlyFiles::Go;
    options.enterFolders = closed;
    options.isMark = [](const std::string& name) { return IsSaveMarkName(name); };
    options.marksLeft = &marks;
    options.path = where;
    options.calls = &calls;
    return EmptyFolderAt(folder, options);
}

// The entry at the path is the open folder.
bool NamesFolder(SavePlace& files, const std::string& path, int folder)
{
    const auto entry = files.Entry(path);
    struct stat named;
    struct stat st;
    return entry && files.StatusAt(entry->entry.folder, entry->entry.name, named) &&
           files.StatusAt(folder, "", st) && IsEntryLookedAt(named, st);
}

bool NoLinksHere(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EINVAL;
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done == bytes.size();
}

class SystemFileSystem : public ISaveFileSystem
{
public:
    int MakeFolderAt(SaveStep, const SaveEntry& entry) override
    {
        // Not mkdtemp, whose folder is the owner's alone: the umask (and a
        // default access list of the parent) decides the mode the folder
        // takes when it is swapped in, as for any new folder. The sticky bit
        // marks it as just made until the save has it open: another user
        // may rename it before that, and then nothing else tells it.
        if (::mkdirat(entry.folder, entry.name.c_str(), 01777) == 0)
            return 0;
        const int error = errno != 0 ? errno : EIO;
        // A name taken is the caller's to handle; anything else is the folder's refusal.
        if (error != EEXIST)
            NoteSystemRefusal(GetFolderFromPath(entry.path), error);
        return error;
    }
    bool MarkAt(SaveStep, const SaveEntry& mark) override
    {
        const int fd = ::openat(mark.folder, mark.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0;
    }
    bool SyncTreeAt(SaveStep, const SaveEntry& entry) override
    {
        return ::SyncTreeAt(entry.folder, entry.name);
    }
    bool WriteNewAt(SaveStep, const SaveEntry& entry, std::string_view bytes) override
    {
        const int fd = ::openat(entry.folder, entry.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            NoteSystemRefusal(entry.path, errno);
            return false;
        }
        const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!ok || !closed)
            NoteSystemRefusal(entry.path, errno != 0 ? errno : ENOSPC);
        return closed && ok;
    }
    int RenameNoReplaceAt(SaveStep, const SaveEntry& from, const SaveEntry& to) override
    {
        return ::renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
    }
    int LinkAt(SaveStep, const SaveEntry& from, const SaveEntry& to) override
    {
        return ::linkat(from.folder, from.name.c_str(), to.folder, to.name.c_str(), 0) == 0 ? 0 : errno;
    }
    bool RenameAt(SaveStep, const SaveEntry& from, const SaveEntry& to) override
    {
        if (::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0)
            return true;
        NoteSystemRefusal(to.path, errno);
        return false;
    }
    bool SyncFolderAt(SaveStep, const SaveEntry& folder) override
    {
        // A folder the user may write but not read (mode 0333) cannot be
        // opened to be synced: the save that needs it ends naming it.
        const UniqueFd fd(folder.name.empty()
                              ? ::openat(folder.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : ::openat(folder.folder, folder.name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.IsOpen() && (::fsync(fd.Get()) == 0 || errno == EINVAL || errno == EROFS))
            return true;
        NoteSystemRefusal(folder.path, errno);
        return false;
    }
    bool DeleteTreeAt(SaveStep, const SaveEntry& folder) override
    {
        struct stat st;
        return RemoveEntryAt(folder.folder, folder.name, ReadOnlyFiles::Go) ||
               (::fstatat(folder.folder, folder.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                errno == ENOENT);
    }
    bool RemoveAt(SaveStep, const SaveEntry& entry, bool isFolder) override
    {
        return SystemFolderCalls().Remove(entry.folder, entry.name, isFolder);
    }
    bool StatusAt(SaveStep, const SaveEntry& entry, struct stat& status) override
    {
        return SystemFolderCalls().Status(entry.folder, entry.name, status);
    }
    int ChangeModeAt(SaveStep, const SaveEntry& entry, mode_t mode) override
    {
        if (entry.name.empty())
            return SystemFolderCalls().ChangeMode(entry.folder, mode);
        return SetModeAt(entry.folder, entry.name, mode) ? 0 : errno != 0 ? errno : EPERM;
    }
    std::optional<std::vector<std::string>> NamesIn(SaveStep, const SaveEntry& folder) override
    {
        if (folder.name.empty())
            return NamesInFolder(folder.folder);
        const UniqueFd below = SystemFolderCalls().OpenFolder(folder.folder, folder.name);
        return below.IsOpen() ? NamesInFolder(below.Get()) : std::nullopt;
    }
    std::optional<std::string> ReadFileAt(SaveStep, const SaveEntry& entry, std::size_t most) override
    {
        const UniqueFd fd(
            ::openat(entry.folder, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_size) > most)
            return std::nullopt;
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd.Get(), text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            done += static_cast<std::size_t>(n);
        }
        return text;
    }
};

// The folder `folder` holds `path` or is it (both normal).
bool Encloses(const std::string& folder, const std::string& path)
{
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

} // namespace

int MoveToFreeName(SavePlace& files, SaveStep step, const std::string& from, const std::string& to,
                   bool byLink)
{
    const int moved = files.RenameNoReplace(step, from, to);
    if (!CannotRefuseToReplace(moved))
        return moved;
    if (byLink) {
        const int linked = files.Link(step, from, to);
        if (linked == 0)
            return files.RemoveFile(step, from) ? 0 : EIO;
        if (linked == EEXIST)
            return EEXIST;
    }
    // A plain move to a name that was free a moment ago.
    struct stat taken;
    return files.Status(to, taken) ? EEXIST : files.Rename(step, from, to) ? 0 : EIO;
}

std::string NormalPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    std::filesystem::path given(path);
    if (given.is_relative())
        given = std::filesystem::absolute(given, error);
    std::string normal = given.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool ISaveFileSystem::MarkAt(SaveStep step, const SaveEntry& mark)
{
    return SystemSaveFileSystem().MarkAt(step, mark);
}

bool ISaveFileSystem::RemoveAt(SaveStep step, const SaveEntry& entry, bool isFolder)
{
    return SystemSaveFileSystem().RemoveAt(step, entry, isFolder);
}

bool ISaveFileSystem::StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status)
{
    return SystemSaveFileSystem().StatusAt(step, entry, status);
}

int ISaveFileSystem::ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode)
{
    return SystemSaveFileSystem().ChangeModeAt(step, entry, mode);
}

std::optional<std::vector<std::string>> ISaveFileSystem::NamesIn(SaveStep step, const SaveEntry& folder)
{
    return SystemSaveFileSystem().NamesIn(step, folder);
}

std::optional<std::string> ISaveFileSystem::ReadFileAt(SaveStep step, const SaveEntry& entry,
                                                       std::size_t most)
{
    return SystemSaveFileSystem().ReadFileAt(step, entry, most);
}

int ISaveFileSystem::MakeFolderAt(SaveStep step, const SaveEntry& entry)
{
    return SystemSaveFileSystem().MakeFolderAt(step, entry);
}

bool ISaveFileSystem::SyncTreeAt(SaveStep step, const SaveEntry& entry)
{
    return SystemSaveFileSystem().SyncTreeAt(step, entry);
}

bool ISaveFileSystem::WriteNewAt(SaveStep step, const SaveEntry& entry, std::string_view bytes)
{
    return SystemSaveFileSystem().WriteNewAt(step, entry, bytes);
}

int ISaveFileSystem::RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return SystemSaveFileSystem().RenameNoReplaceAt(step, from, to);
}

int ISaveFileSystem::LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return SystemSaveFileSystem().LinkAt(step, from, to);
}

bool ISaveFileSystem::RenameAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return SystemSaveFileSystem().RenameAt(step, from, to);
}

bool ISaveFileSystem::SyncFolderAt(SaveStep step, const SaveEntry& folder)
{
    return SystemSaveFileSystem().SyncFolderAt(step, folder);
}

bool ISaveFileSystem::DeleteTreeAt(SaveStep step, const SaveEntry& folder)
{
    return SystemSaveFileSystem().DeleteTreeAt(step, folder);
}

bool ISaveFileSystem::KeepsInodeNumbers(const std::string& path)
{
    return VolumeKeepsInodeNumbers(path);
}

SavePlace::SavePlace(ISaveFileSystem& files, const std::string& folder) : m_files(files)
{
    if (!folder.empty())
        HoldOpen(folder);
}

void SavePlace::HoldOpen(const std::string& folder)
{
    const std::string normal = NormalPath(folder);
    if (normal.empty())
        return;
    for (const HeldFolder& held : m_held)
        if (Encloses(held.path, normal))
            return;
    m_held.push_back(HeldFolder{normal, OpenTrustedFolderPath(normal)});
}

SavePlace::HeldFolder* SavePlace::HeldFor(const std::string& path)
{
    HeldFolder* found = nullptr;
    for (HeldFolder& held : m_held)
        if (Encloses(held.path, path) && (!found || held.path.size() > found->path.size()))
            found = &held;
    // Held before it was made (a folder a save makes on the way): opened now.
    if (found && !found->handle.IsOpen())
        found->handle = OpenTrustedFolderPath(found->path);
    return found && found->handle.IsOpen() ? found : nullptr;
}

SavePlace::HeldFolder* SavePlace::HeldAt(const std::string& path)
{
    const std::string normal = NormalPath(path);
    HeldFolder* held = HeldFor(normal);
    return held && held->path == normal ? held : nullptr;
}

std::optional<PlacedEntry> SavePlace::Entry(const std::string& path)
{
    const std::string normal = NormalPath(path);
    const std::size_t slash = normal.rfind('/');
    if (slash == std::string::npos || normal == "/")
        return std::nullopt;
    const std::string folder = slash == 0 ? std::string("/") : normal.substr(0, slash);
    PlacedEntry placed;
    placed.entry.name = normal.substr(slash + 1);
    placed.entry.path = path;
    // Outside every folder the save opened, or past a link of the user's on
    // the way: found by a walk of its own, which follows such a link.
    auto walk = [&]() -> std::optional<PlacedEntry> {
        auto walked = OpenFolderOfEntry(normal);
        if (!walked)
            return std::nullopt;
        placed.opened = std::move(walked->folder);
        placed.entry.folder = placed.opened.Get();
        return std::move(placed);
    };
    HeldFolder* held = HeldFor(folder);
    if (!held)
        return walk();
    placed.entry.folder = held->handle.Get();
    if (folder.size() == held->path.size())
        return placed;
    const std::string rest = folder.substr(held->path == "/" ? 1 : held->path.size() + 1);
    for (std::size_t start = 0; start < rest.size();) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        UniqueFd sub = OpenTrustedSubfolder(placed.entry.folder, rest.substr(start, end - start));
        if (!sub.IsOpen())
            return errno == ELOOP ? walk() : std::nullopt;
        placed.opened = std::move(sub);
        placed.entry.folder = placed.opened.Get();
        start = end + 1;
    }
    return placed;
}

UniqueFd SavePlace::OpenFolder(const std::string& path, bool own)
{
    // A folder the save keeps open is the one it opened, whatever is at its
    // name by now.
    if (HeldFolder* held = own ? nullptr : HeldAt(path))
        return UniqueFd(::openat(held->handle.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto entry = Entry(path);
    if (!entry)
        return {};
    UniqueFd folder(::openat(entry->entry.folder, entry->entry.name.c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (own && folder.IsOpen() && (!StatusAt(folder.Get(), "", st) || !IsOwnEntryAt(entry->entry.folder, st)))
        return {};
    return folder;
}

std::string SavePlace::ThroughHandle(const std::string& path)
{
    const std::string normal = NormalPath(path);
    HeldFolder* held = HeldFor(normal);
    if (!held)
        return path;
    std::string through = "/proc/self/fd/" + std::to_string(held->handle.Get());
    if (normal.size() > held->path.size())
        through += normal.substr(held->path == "/" ? 0 : held->path.size());
    return through;
}

std::optional<std::vector<FolderEntry>> SavePlace::List(const std::string& folder)
{
    const UniqueFd handle = OpenFolder(folder);
    const auto names = handle.IsOpen() ? NamesIn(handle.Get()) : std::nullopt;
    if (!names)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const std::string& name : *names) {
        struct stat st;
        // A link counts as a file: it is never followed.
        const bool isFolder = StatusAt(handle.Get(), name, st) && S_ISDIR(st.st_mode);
        entries.push_back(FolderEntry{name, isFolder});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

int Cause()
{
    return errno != 0 ? errno : ENOENT;
}

} // namespace

int SavePlace::MakeFolder(SaveStep step, const std::string& path)
{
    errno = 0;
    const auto entry = Entry(path);
    return entry ? m_files.MakeFolderAt(step, entry->entry) : Cause();
}

bool SavePlace::SyncTree(SaveStep step, const std::string& path)
{
    const auto entry = Entry(path);
    return entry && m_files.SyncTreeAt(step, entry->entry);
}

bool SavePlace::WriteNew(SaveStep step, const std::string& path, std::string_view bytes)
{
    const auto entry = Entry(path);
    return entry && m_files.WriteNewAt(step, entry->entry, bytes);
}

int SavePlace::RenameNoReplace(SaveStep step, const std::string& from, const std::string& to)
{
    errno = 0;
    const auto source = Entry(from);
    const auto target = source ? Entry(to) : std::nullopt;
    return target ? m_files.RenameNoReplaceAt(step, source->entry, target->entry) : Cause();
}

int SavePlace::Link(SaveStep step, const std::string& from, const std::string& to)
{
    errno = 0;
    const auto source = Entry(from);
    const auto target = source ? Entry(to) : std::nullopt;
    return target ? m_files.LinkAt(step, source->entry, target->entry) : Cause();
}

bool SavePlace::Rename(SaveStep step, const std::string& from, const std::string& to)
{
    const auto source = Entry(from);
    const auto target = source ? Entry(to) : std::nullopt;
    return target && m_files.RenameAt(step, source->entry, target->entry);
}

bool SavePlace::SyncFolder(SaveStep step, const std::string& folder)
{
    if (HeldFolder* held = HeldAt(folder))
        return m_files.SyncFolderAt(step, SaveEntry{held->handle.Get(), {}, folder});
    const auto entry = Entry(folder);
    if (!entry) {
        NoteSystemRefusal(folder, Cause());
        return false;
    }
    return m_files.SyncFolderAt(step, entry->entry);
}

bool SavePlace::DeleteTree(SaveStep step, const std::string& folder)
{
    const auto entry = Entry(folder);
    return entry ? m_files.DeleteTreeAt(step, entry->entry) : errno == ENOENT;
}

bool SavePlace::RemoveFile(SaveStep step, const std::string& path)
{
    const auto entry = Entry(path);
    if (!entry)
        return errno == ENOENT;
    struct stat st;
    struct stat folder;
    if (!m_files.StatusAt(SaveStep::Look, entry->entry, st))
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!m_files.StatusAt(SaveStep::Look, SaveEntry{entry->entry.folder, {}, GetFolderFromPath(path)}, folder) ||
        !MayRemoveIn(folder, st)) {
        errno = EPERM;
        return false;
    }
    return m_files.RemoveAt(step, entry->entry, false);
}

bool SavePlace::Status(const std::string& path, struct stat& status, SaveStep step)
{
    if (HeldFolder* held = HeldAt(path))
        return m_files.StatusAt(step, SaveEntry{held->handle.Get(), {}, path}, status);
    const auto entry = Entry(path);
    return entry && m_files.StatusAt(step, entry->entry, status);
}

ISaveFileSystem& SystemSaveFileSystem()
{
    static SystemFileSystem system;
    return system;
}

bool WriteDurably(SavePlace& files, const std::string& path, std::string_view bytes)
{
    const std::string folder = GetFolderFromPath(path);
    SaveFolder scratch;
    const auto target = files.Entry(path);
    if (!target ||
        !MakeSaveFolder(files, CombinePath(folder, SaveFolderPrefix(path, SaveFolderKind::Staging)), scratch))
        return false;
    // Written through the folder's handle: its name may be another's by now.
    const SaveEntry written{scratch.handle.Get(), "new", CombinePath(scratch.path, "new")};
    ISaveFileSystem& seam = files.Seam();
    int placed = seam.WriteNewAt(SaveStep::WriteJournal, written, bytes)
                     ? PlaceWithoutReplacing(seam, SaveStep::PlaceJournal, written, target->entry)
                     : EIO;
    // Neither a move that refuses to replace nor a link: made exclusively
    // at the name itself; a cut leaves a file its reader refuses.
    if (NoLinksHere(placed))
        placed = seam.WriteNewAt(SaveStep::WriteJournal, target->entry, bytes) ? 0 : EEXIST;
    const int error = placed;
    const std::string made = scratch.path;
    RemoveSaveFolder(files, scratch, made);
    errno = error;
    return placed == 0 && files.SyncFolder(SaveStep::SyncFolder, folder);
}

namespace {

// What the status says of the entry; a folder's token is left to the caller.
EntryIdentity IdentityOfStatus(const struct stat& st, bool numbersKept)
{
    EntryIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    // A card put back into the same reader keeps its device number, but FAT
    // and exFAT number the inodes afresh: there the number tells nothing.
    id.inode = numbersKept ? static_cast<std::uint64_t>(st.st_ino) : 0;
    if (S_ISDIR(st.st_mode)) {
        id.kind = EntryIdentity::Folder;
        return id;
    }
    id.kind = S_ISREG(st.st_mode)   ? EntryIdentity::File
              : S_ISLNK(st.st_mode) ? EntryIdentity::Link
                                    : EntryIdentity::Other;
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

EntryIdentity IdentityOf(SavePlace& files, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Status(path, st))
        return {};
    EntryIdentity id = IdentityOfStatus(st, files.KeepsInodeNumbers(path));
    if (id.kind == EntryIdentity::Folder) {
        if (token.empty())
            id.token = SaveMarkToken(files, path);
        else if (HasSaveMark(files, path, token))
            id.token = token;
    }
    return id;
}

EntryIdentity IdentityThrough(SavePlace& files, int handle, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Seam().StatusAt(SaveStep::Look, SaveEntry{handle, {}, path}, st))
        return {};
    EntryIdentity id = IdentityOfStatus(st, files.KeepsInodeNumbers(path));
    if (id.kind == EntryIdentity::Folder && !token.empty() && HasOwnMarkAt(files, handle, token))
        id.token = token;
    return id;
}

EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token)
{
    SavePlace place(files, GetFolderFromPath(path));
    return IdentityOf(place, path, token);
}

namespace {

KnownEntry KnownEntryOf(const struct stat& st, bool numbersKept)
{
    KnownEntry known;
    known.kind = S_ISDIR(st.st_mode)   ? EntryIdentity::Folder
                 : S_ISREG(st.st_mode) ? EntryIdentity::File
                 : S_ISLNK(st.st_mode) ? EntryIdentity::Link
                                       : EntryIdentity::Other;
    known.device = static_cast<std::uint64_t>(st.st_dev);
    known.inode = numbersKept ? static_cast<std::uint64_t>(st.st_ino) : 0;
    known.changedNs = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return known;
}

} // namespace

KnownEntry KnownEntryIn(SavePlace& files, const std::string& path, SaveStep step)
{
    struct stat st;
    if (!files.Status(path, st, step))
        return {};
    return KnownEntryOf(st, files.KeepsInodeNumbers(path));
}

KnownEntry KnownEntryThrough(SavePlace& files, int handle, const std::string& path, SaveStep step)
{
    struct stat st;
    if (!files.Seam().StatusAt(step, SaveEntry{handle, {}, path}, st))
        return {};
    return KnownEntryOf(st, files.KeepsInodeNumbers(path));
}

UniqueFd OpenKnownEntry(SavePlace& files, const std::string& path, const KnownEntry& known)
{
    const auto entry = files.Entry(path);
    if (!entry || known.kind == EntryIdentity::None)
        return {};
    const char* name = entry->entry.name.c_str();
    UniqueFd opened;
    if (known.kind == EntryIdentity::Folder) {
        opened =
            UniqueFd(::openat(entry->entry.folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened.IsOpen() && errno == EACCES)
            opened =
                UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        opened = UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!opened.IsOpen() || !IsKnownEntry(known, KnownEntryThrough(files, opened.Get(), path)))
        return {};
    return opened;
}

std::string MarkSaveFolder(ISaveFileSystem& files, const std::string& folder)
{
    const std::string token = NewMarkToken(folder);
    SavePlace place(files, GetFolderFromPath(folder));
    const UniqueFd handle = place.OpenFolder(folder);
    if (token.empty() || !handle.IsOpen())
        return {};
    return place.MarkFolder(SaveStep::MarkFolder, handle.Get(), SaveMarkName(token)) ? token : std::string();
}

std::string SaveMarkPath(const std::string& folder, const std::string& token)
{
    return CombinePath(folder, SaveMarkName(token));
}

bool HasSaveMark(SavePlace& files, const std::string& folder, const std::string& token)
{
    const UniqueFd handle = files.OpenFolder(folder);
    return handle.IsOpen() && HasOwnMarkAt(files, handle.Get(), token);
}

std::string SaveMarkToken(SavePlace& files, const std::string& folder)
{
    const UniqueFd handle = files.OpenFolder(folder);
    if (!handle.IsOpen())
        return {};
    const std::string found = MarkTokenAt(files, handle.Get(), folder);
    return !found.empty() && HasOwnMarkAt(files, handle.Get(), found) ? found : std::string();
}

bool MakeSaveFolder(SavePlace& files, const std::string& prefix, SaveFolder& made)
{
    if (GetFileNameFromPath(prefix, true).empty())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = prefix + UniqueTail();
        // Made and marked under its making name, then moved to its own: a
        // cut in between leaves a name no user's folder has that the next
        // save knows (IsMakingName).
        const std::string making = MakingName(path);
        const int error = files.MakeFolder(SaveStep::MakeFolder, making);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            errno = error;
            return false;
        }
        SaveFolder folder;
        folder.handle = files.OpenFolder(making);
        struct stat st;
        // Not the empty folder of the user's just made: another user
        // exchanged the name with something, which is left as it is, not
        // even its mode changed; the message names it.
        const auto names = folder.IsOpen() ? files.NamesIn(folder.handle.Get()) : std::nullopt;
        if (!names || !names->empty() || !files.StatusAt(folder.handle.Get(), "", st) ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            NoteEntryInTheWay(making);
            errno = EEXIST;
            return false;
        }
        folder.path = making;
        // Without the sticky bit of its making.
        folder.madeMode = st.st_mode & 07777 & ~S_ISVTX;
        // The user's alone from now on; whatever came in before the mode
        // changed shows now.
        const auto after = files.ChangeModeAt(SaveStep::CloseFolder, folder.handle.Get(), S_IRWXU) == 0
                               ? files.NamesIn(folder.handle.Get())
                               : std::nullopt;
        if (!after || !after->empty()) {
            NoteEntryInTheWay(making);
            errno = EEXIST;
            return false;
        }
        const std::string token = NewMarkToken(path);
        if (!files.MarkFolder(SaveStep::MarkFolder, folder.handle.Get(), SaveMarkName(token))) {
            const int cause = errno;
            RemoveSaveFolder(files, folder, making);
            errno = cause;
            return false;
        }
        const int placed = MoveToFreeName(files, SaveStep::NameFolder, making, path, false);
        if (placed == EEXIST) {
            RemoveSaveFolder(files, folder, making);
            continue;
        }
        // Under its own name only while that name is this folder.
        if (placed != 0 || !NamesFolder(files, path, folder.handle.Get())) {
            NoteSystemRefusal(path, placed != 0 ? placed : EEXIST);
            errno = placed != 0 ? placed : EEXIST;
            return false;
        }
        folder.path = path;
        folder.token = token;
        made = std::move(folder);
        return true;
    }
    return false;
}

bool RemoveCutOffFolder(SavePlace& files, const std::string& path)
{
    SaveFolder folder;
    folder.handle = files.OpenFolder(path, true);
    if (!folder.IsOpen())
        return false;
    // Marked for the name it was to have; or holding nothing but marks,
    // none at all when a save was cut off before it marked it, one for
    // another name when another user exchanged it with another folder of
    // the save's.
    folder.token = MarkTokenAt(files, folder.handle.Get(), std::string(OwnNameOfMaking(path)));
    if (folder.token.empty() || !HasOwnMarkAt(files, folder.handle.Get(), folder.token)) {
        // An empty one under its own name may be one a journal set aside
        // kept for the user, unless it still has the sticky bit of its
        // making: another user renamed it before the save had it open.
        const auto names = files.NamesIn(folder.handle.Get());
        struct stat st;
        const bool justMade = files.StatusAt(folder.handle.Get(), "", st) && (st.st_mode & S_ISVTX) != 0;
        if (!names || (names->empty() && !IsMakingName(path) && !justMade) ||
            !std::all_of(names->begin(), names->end(), [&](const std::string& name) {
                const auto token = TokenOfSaveMark(name);
                return token && HasOwnMarkAt(files, folder.handle.Get(), std::string(*token));
            }))
            return false;
    }
    return RemoveSaveFolder(files, folder, path);
}

SaveFolder TakeSaveFolder(SavePlace& files, const std::string& path, const std::string& token)
{
    SaveFolder folder;
    folder.handle = files.OpenFolder(path, true);
    struct stat st;
    if (!folder.IsOpen() || !files.StatusAt(folder.handle.Get(), "", st))
        return {};
    folder.token = token.empty() ? MarkTokenAt(files, folder.handle.Get(), path) : token;
    if (!HasOwnMarkAt(files, folder.handle.Get(), folder.token))
        return {};
    folder.path = path;
    folder.madeMode = st.st_mode & 07777;
    return folder;
}

bool RemoveSaveFolder(SavePlace& files, SaveFolder& folder, const std::string& path)
{
    if (!folder.IsOpen())
        return false;
    const UniqueFd handle = std::move(folder.handle);
    folder.path.clear();
    folder.token.clear();
    struct stat st;
    if (!files.StatusAt(handle.Get(), "", st))
        return false;
    // Open to others (a staged folder given its mode, then put back): what
    // they may have put in it meanwhile is not descended into.
    const bool closed = !OthersMayWriteIn(st);
    std::vector<std::string> marks;
    if (!EmptyThrough(files, handle.Get(), path, closed, marks))
        return false;
    // Its name is acted on only while it is this folder. Back under its
    // making name before it loses its mark, so that a cut from here on
    // leaves a folder the next save knows (RemoveCutOffFolder).
    std::string name = path;
    if (!IsMakingName(name)) {
        if (!NamesFolder(files, name, handle.Get()))
            return false;
        const std::string making = MakingName(name);
        if (MoveToFreeName(files, SaveStep::UnnameFolder, name, making, false) != 0)
            return false;
        name = making;
    }
    if (!NamesFolder(files, name, handle.Get()))
        return false;
    bool unmarked = true;
    for (const std::string& mark : marks)
        unmarked = files.RemoveAt(SaveStep::Unmark, handle.Get(), mark, false) && unmarked;
    const auto entry = files.Entry(name);
    if (!unmarked || !entry)
        return false;
    const bool removed = files.RemoveAt(SaveStep::RemoveFolder, entry->entry.folder, entry->entry.name, true);
    // Gone only when no name leads to it any more: another user may have
    // moved it on since it lost its marks, and then the name removed nothing
    // or something else. Moved on, it takes its marks back, so that the next
    // save's sweep still knows it wherever it stands.
    if (files.StatusAt(handle.Get(), "", st) && st.st_nlink != 0) {
        if (!NamesFolder(files, name, handle.Get()))
            for (const std::string& mark : marks)
                files.MarkFolder(SaveStep::MarkFolder, handle.Get(), mark);
        return false;
    }
    return removed;
}

bool IsUsersOwnInFolder(SavePlace& files, const std::string& path)
{
    const auto entry = files.Entry(path);
    struct stat st;
    struct stat folder;
    return entry && files.Seam().StatusAt(SaveStep::Look, entry->entry, st) &&
           files.Seam().StatusAt(SaveStep::Look, SaveEntry{entry->entry.folder, {}, GetFolderFromPath(path)},
                                 folder) &&
           IsOwnEntryIn(folder, st);
}
