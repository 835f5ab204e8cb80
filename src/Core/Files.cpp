#include "Core/Files.h"

#include "Core/SystemFolders.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/Folders.h"
#include "Platform/RegularFile.h"
#include "Platform/SystemCalls.h"
#include "Platform/SystemRefusal.h"
#include "Platform/Trust.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsEmptyFolder(int folder)
{
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing.IsOpen() ? ::fdopendir(listing.Get()) : nullptr;
    if (!dir)
        return false;
    listing.Release();
    bool empty = true;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    ::closedir(dir);
    return empty;
}

// Makes the folder `name` in the open folder, or takes the user's own folder
// that appeared there meanwhile, and opens it without following a link. What
// stands at the name afterwards must be what was made: another user may
// rename entries in a folder every user may write, and a link or a folder of
// theirs put there in between would take the levels below out of the user's
// hands. Closed, with the refusal in `refused`, otherwise.
UniqueFd MadeFolderAt(int folder, const std::string& name, const std::string& at,
                      const FolderLevelMaker& makeLevel, SystemRefusal& refused)
{
    const int error = makeLevel(folder, name, at);
    const bool made = error == 0;
    if (!made && error != EEXIST) {
        refused = SystemRefusal{at, error};
        return UniqueFd();
    }
    UniqueFd opened(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.IsOpen()) {
        refused = SystemRefusal{at, errno};
        return opened;
    }
    // Where the volume keeps no owners, the one it shows says nothing, and
    // anyone who reaches it may change any level.
    struct stat st;
    if (::fstat(opened.Get(), &st) != 0 ||
        (OwnerOf(st) != EntryOwner::User && KeepsPermissionsAt(opened.Get())) ||
        (made && !IsEmptyFolder(opened.Get()))) {
        refused = SystemRefusal{at, EEXIST};
        return UniqueFd();
    }
    return opened;
}

} // namespace

bool GetModuleFolder(std::string& folder)
{
    const std::string program = ProgramFolderPath();
    if (program.empty())
        return false;
    folder = program == "/" ? program : program + '/';
    return true;
}

bool IsDirectory(const std::string& path)
{
    return IsFolderPath(path);
}

bool IsFile(const std::string& path)
{
    return IsFilePath(path);
}

bool IsReadOnlyFile(const std::string& path)
{
    return HasReadOnlyAttribute(path);
}

bool ForceDeleteFile(const std::string& path)
{
    // Removing a name needs no write right on the file, so no mode changes:
    // a link's target, or another name of the same file, keeps its own.
    return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go);
}

bool DeleteFolderTree(const std::string& folder)
{
    const auto entry = OpenFolderOfEntry(folder);
    struct stat st;
    // A link at the folder's name is no folder of ours to empty.
    if (!entry || ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    return RemoveEntryAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Stay);
}

bool DeleteFileOrFolderTree(const std::string& path)
{
    const auto entry = OpenFolderOfEntry(path);
    struct stat st;
    if (!entry || ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(st.st_mode) ? RemoveEntryAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Stay)
                               : RemoveNonFolderAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Go);
}

bool DeleteFolderContentsExcept(const std::string& folder, const std::vector<std::string>& keep)
{
    const UniqueFd open = OpenTrustedFolder(folder);
    if (!open.IsOpen())
        return false;
    RemoveEntriesAt(
        open.Get(),
        [&](const std::string& name) {
            const std::string path = Join(folder, name);
            return std::none_of(keep.begin(), keep.end(),
                                [&](const std::string& k) { return SameIgnoringCase(path, k); });
        },
        ReadOnlyFiles::Stay);
    return true;
}

std::optional<std::vector<char>> ReadWholeFile(const std::string& path)
{
    const auto bytes = ReadRegularFile(path);
    if (!bytes)
        return std::nullopt;
    return std::vector<char>(bytes->begin(), bytes->end());
}

std::uint64_t GetFileSizeOfPath(const std::string& path)
{
    return RegularFileSize(path).value_or(0);
}

std::uint64_t GetFolderFilesSize(const std::string& folder)
{
    std::uint64_t total = 0;
    if (const auto entries = ListFolder(folder)) {
        for (const FolderEntry& entry : *entries)
            if (!entry.isFolder)
                total += GetFileSizeOfPath(Join(folder, entry.name));
    }
    return total;
}

bool GetLongPath(std::string& out, const std::string& path, bool mustBeFile)
{
    std::string result = !path.empty() && path[0] == '/' ? "/" : "";
    std::size_t pos = result.size();
    while (pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string given = path.substr(pos, end - pos);
        std::string name = given;
        if (!given.empty() && !PathExists(result + given)) {
            if (const auto entries = ListFolder(result.empty() ? "." : result)) {
                for (const FolderEntry& entry : *entries) {
                    if (SameIgnoringCase(entry.name, given)) {
                        name = entry.name;
                        break;
                    }
                }
            }
        }
        result += name;
        if (slash == std::string::npos)
            break;
        result += '/';
        pos = slash + 1;
    }
    if (mustBeFile && !IsFile(result))
        return false;
    out = result;
    return true;
}

bool CreateFolderPath(const std::string& path)
{
    SystemRefusal refused;
    const bool made = CreateFolderPath(path, refused);
    if (!refused.Empty())
        NoteSystemRefusal(refused.path, refused.error);
    return made;
}

bool CreateFolderPath(const std::string& path, SystemRefusal& refused)
{
    return CreateFolderPath(
        path,
        [](int folder, const std::string& name, const std::string&) {
            return SystemCallsOfThread().MakeFolder(folder, name.c_str(), 0777) == 0 ? 0
                   : errno != 0                                                      ? errno
                                                                                     : EIO;
        },
        refused);
}

bool CreateFolderPath(const std::string& path, const FolderLevelMaker& makeLevel, SystemRefusal& refused)
{
    const auto refuse = [&](const std::string& at, int error) {
        refused = SystemRefusal{at, error};
        errno = error;
        return false;
    };
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    // The part that exists, through the links the one trust rule follows.
    const ResolvedPath resolved = ResolveTrustedPath(path);
    if (resolved.path.empty()) {
        if (!resolved.refusedLink.empty())
            refused = SystemRefusal{resolved.refusedLink, EACCES};
        else
            refused = resolved.stopped;
        return false;
    }
    std::vector<std::string> missing;
    std::string existing = WithoutTrailingSlash(resolved.path);
    struct stat st;
    while (!StatusOfTrustedPath(existing, st)) {
        const std::size_t slash = existing.rfind('/');
        if (slash == std::string::npos)
            return refuse(existing, ENOENT);
        missing.push_back(existing.substr(slash + 1));
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    if (!S_ISDIR(st.st_mode))
        return refuse(existing, ENOTDIR);
    UniqueFd folder = OpenTrustedFolderPath(existing);
    if (!folder.IsOpen())
        return refuse(existing, errno != 0 ? errno : EACCES);
    // Every level below is made here, relative to the folder made above it.
    const std::string shared = WithoutTrailingSlash(GetSharedDataFolder());
    std::string reached = existing == "/" ? std::string() : existing;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        const std::string at = reached + '/' + *name;
        if (name->empty() || *name == "." || *name == "..")
            return refuse(at, EINVAL);
        UniqueFd made = MadeFolderAt(folder.Get(), *name, at, makeLevel, refused);
        if (!made.IsOpen())
            return refuse(refused.path, refused.error);
        // Every user may add to the shared folder; nobody may delete another's files.
        if (at == shared && ::fchmod(made.Get(), 01777) != 0)
            return refuse(at, errno);
        folder = std::move(made);
        reached = at;
    }
    return true;
}

bool WriteBufferToFile(const std::string& path, const void* buffer, std::size_t size)
{
    if (path.empty() || !buffer)
        return false;
    return WriteFileAtomically(path, buffer, size);
}
