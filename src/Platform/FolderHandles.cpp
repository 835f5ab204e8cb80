#include "Platform/FolderHandles.h"

#include "Platform/FileSystem.h"
#include "Platform/SameInode.h"
#include "Platform/SystemRefusal.h"
#include "Platform/Trust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The kernel's own limit of links in one lookup.
constexpr int kMostLinks = 40;
// Deeper trees are not ours to enter: each level holds a descriptor open.
constexpr int kDeepestTree = 200;

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > pos) {
            std::string part = path.substr(pos, end - pos);
            if (part != ".")
                parts.push_back(std::move(part));
        }
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += '/' + part;
    return path.empty() ? "/" : path;
}

UniqueFd OpenPathHandle(int folder, const char* name)
{
    return UniqueFd(::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A handle of the same folder that can be read and synced (a walk holds
// O_PATH handles, which can do neither).
UniqueFd Reopened(int folder)
{
    return UniqueFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The one re-check of identity: the entry opened is the one looked at on its
// name a moment before (IsEntryLookedAt), looked at through `calls`; else
// closed, with ESTALE for an entry swapped in between. `status`: what the
// opened entry is now.
UniqueFd AsLooked(UniqueFd opened, const struct stat& looked, SystemCalls& calls = TheSystemCalls(),
                  struct stat* status = nullptr)
{
    struct stat st;
    if (!opened.IsOpen() || !calls.Status(opened.Get(), {}, st))
        return {};
    if (!IsEntryLookedAt(looked, st)) {
        errno = ESTALE;
        return {};
    }
    if (status)
        *status = st;
    return opened;
}

bool Synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// The folder is the system's view of processes (/proc), where a link of a
// process's handle (/proc/self/fd/N) leads to the open entry itself, not to
// the name the link shows.
bool IsProcessView(int folder)
{
    struct statfs fs;
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool MayRemove(int folder, const struct stat& entry)
{
    return TrustAt(folder, entry).remove;
}

struct Walk
{
    ResolvedPath resolved;
    // The deepest folder reached: the whole path when `folderIsWhole`.
    UniqueFd folder;
    bool folderIsWhole = false;
    // The last name, when it is an existing entry that is no folder.
    std::string leaf;
};

// A walk stopped at a link it could not follow, which is named with the
// reason, and noted.
Walk Stopped(const std::string& link, int error)
{
    NoteSystemRefusal(link, error);
    Walk stopped;
    stopped.resolved.stopped = SystemRefusal{link, error};
    return stopped;
}

Walk WalkPath(const std::string& path)
{
    Walk walk;
    if (path.empty())
        return walk;
    std::vector<std::string> real;
    std::deque<std::string> pending = Components(path);
    if (path.front() == '/') {
        walk.folder = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    } else {
        std::vector<char> cwd(PATH_MAX + 1);
        if (!::getcwd(cwd.data(), cwd.size()))
            return walk;
        for (std::string& part : Components(cwd.data()))
            real.push_back(std::move(part));
        walk.folder = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!walk.folder.IsOpen())
        return walk;
    walk.folderIsWhole = true;
    int hops = 0;
    const auto keepRest = [&](std::string name) {
        real.push_back(std::move(name));
        for (std::string& part : pending)
            real.push_back(std::move(part));
        pending.clear();
        walk.folderIsWhole = false;
    };
    while (!pending.empty()) {
        std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == "..") {
            if (!real.empty()) {
                UniqueFd up = OpenPathHandle(walk.folder.Get(), "..");
                if (!up.IsOpen())
                    return {};
                walk.folder = std::move(up);
                real.pop_back();
            }
            continue;
        }
        struct stat st;
        if (::fstatat(walk.folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Missing (or out of reach): a write makes it, as it is named.
            keepRest(std::move(name));
            break;
        }
        if (S_ISLNK(st.st_mode) && IsProcessView(walk.folder.Get())) {
            // A folder's handle, as a save hands its writers the folder it
            // made: followed by the system to that folder whatever its name
            // is by now, and named as the handle.
            UniqueFd held(::openat(walk.folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (held.IsOpen()) {
                walk.folder = std::move(held);
                real.push_back(std::move(name));
                continue;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            if (!TrustAt(walk.folder.Get(), st).follow) {
                real.push_back(std::move(name));
                walk.resolved.refusedLink = Joined(real);
                return {std::move(walk.resolved), {}, false, {}};
            }
            real.push_back(name);
            if (++hops > kMostLinks)
                return Stopped(Joined(real), ELOOP);
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t size = ::readlinkat(walk.folder.Get(), name.c_str(), target.data(), target.size());
            if (size <= 0 || static_cast<std::size_t>(size) >= target.size())
                return Stopped(Joined(real), size < 0 ? errno : ENAMETOOLONG);
            real.pop_back();
            const std::string next(target.data(), static_cast<std::size_t>(size));
            if (next.front() == '/') {
                walk.folder = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!walk.folder.IsOpen())
                    return {};
                real.clear();
            }
            std::deque<std::string> parts = Components(next);
            pending.insert(pending.begin(), parts.begin(), parts.end());
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (pending.empty()) {
                walk.leaf = name;
                real.push_back(std::move(name));
                walk.folderIsWhole = false;
            } else {
                keepRest(std::move(name));
            }
            break;
        }
        UniqueFd next = AsLooked(OpenPathHandle(walk.folder.Get(), name.c_str()), st);
        if (!next.IsOpen())
            return {}; // swapped while we looked
        walk.folder = std::move(next);
        real.push_back(std::move(name));
    }
    walk.resolved.path = Joined(real);
    if (path.back() == '/' && walk.resolved.path != "/")
        walk.resolved.path += '/';
    return walk;
}

// The mount the open entry lies on, by the system's mount identity (a bind
// mount of the same file system has the device number of the folder it lies
// in, but a mount of its own); 0 when the system tells none.
std::uint64_t MountOf(int fd)
{
#ifdef STATX_MNT_ID
    struct statx status;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) == 0 &&
        (status.stx_mask & STATX_MNT_ID) != 0)
        return status.stx_mnt_id;
#endif
    // Older systems tell it in the process's view of the handle.
    const UniqueFd info(::open(("/proc/self/fdinfo/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC));
    char text[512];
    const ssize_t size = info.IsOpen() ? ::read(info.Get(), text, sizeof text - 1) : -1;
    if (size <= 0)
        return 0;
    text[size] = '\0';
    const char* line = std::strstr(text, "mnt_id:");
    return line ? std::strtoull(line + 7, nullptr, 10) : 0;
}

// Whether the open folder `inner`, found in `outer`, lies on the same mount:
// by mount identity, and by device number where none is told.
bool IsOnSameMount(int outer, int inner)
{
    const std::uint64_t outerMount = MountOf(outer);
    const std::uint64_t innerMount = MountOf(inner);
    if (outerMount != 0 && innerMount != 0)
        return outerMount == innerMount;
    struct stat a;
    struct stat b;
    return ::fstat(outer, &a) == 0 && ::fstat(inner, &b) == 0 && a.st_dev == b.st_dev;
}

std::string InPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    return (folder.back() == '/' ? folder : folder + "/") + name;
}

// One emptying: the walk over the options' calls.
class Emptying
{
public:
    explicit Emptying(const EmptyingOptions& options)
        : m_options(options), m_calls(options.calls ? *options.calls : TheSystemCalls())
    {
    }

    // Empties the open folder, `depth` levels below the one emptied first.
    bool Empty(int folder, const std::string& path, int depth)
    {
        auto names = m_calls.List(folder);
        if (!names)
            return false;
        const auto isMark = [&](const std::string& name) {
            return m_options.isMark && m_options.isMark(name);
        };
        std::stable_partition(names->begin(), names->end(),
                              [&](const std::string& name) { return !isMark(name); });
        bool all = true;
        // The reason of the last entry that stayed, whatever went after it.
        int failure = 0;
        const auto stays = [&] {
            all = false;
            failure = errno;
        };
        for (const std::string& name : *names) {
            if (depth == 0 && m_options.chosen && !m_options.chosen(name))
                continue;
            if (isMark(name) && (depth == 0 || !all)) {
                if (depth == 0 && m_options.marksLeft)
                    m_options.marksLeft->push_back(name);
                continue;
            }
            struct stat st;
            errno = 0;
            if (!m_calls.Status(folder, name, st)) {
                if (errno != ENOENT)
                    stays();
                continue;
            }
            if (!RemoveLooked(folder, name, st, InPath(path, name), depth + 1, true))
                stays();
        }
        if (!all)
            errno = failure;
        return all;
    }

    // Removes the entry `name` of the open folder, looked at as `st`, and
    // everything in it. `sameMount`: it must lie on the mount of `folder`;
    // not for the entry a removal starts at.
    bool RemoveLooked(int folder, const std::string& name, const struct stat& st, const std::string& path,
                      int depth, bool sameMount)
    {
        if (!S_ISDIR(st.st_mode)) {
            if (m_options.readOnly == ReadOnlyFiles::Stay && S_ISREG(st.st_mode) &&
                (st.st_mode & S_IWUSR) == 0) {
                errno = EACCES;
                return false;
            }
            return m_calls.Remove(folder, name, false);
        }
        const bool known = depth == 1 && m_options.enterKnown && m_options.enterKnown(name);
        if ((m_options.enterFolders || known) && depth < kDeepestTree) {
            struct stat opened;
            const UniqueFd sub = AsLooked(m_calls.OpenFolder(folder, name), st, m_calls, &opened);
            if (!sub.IsOpen())
                return false;
            // A volume or a bind mount below (of the very file system, with
            // its device number) is left with its mount point.
            if (sameMount && !IsOnSameMount(folder, sub.Get())) {
                if (!path.empty() && m_options.refused)
                    *m_options.refused = SystemRefusal{path, EBUSY};
                else if (!path.empty())
                    NoteSystemRefusal(path, EBUSY);
                errno = EBUSY;
                return false;
            }
            if (m_options.readOnly == ReadOnlyFiles::Go && opened.st_uid == ::geteuid() &&
                (opened.st_mode & S_IRWXU) != S_IRWXU)
                m_calls.ChangeMode(sub.Get(), (opened.st_mode & 07777) | S_IRWXU);
            if (!Empty(sub.Get(), path, depth))
                return false;
        }
        // Swapped for a link or a file meanwhile: rmdir refuses it, and any
        // folder it could remove instead is empty.
        return m_calls.Remove(folder, name, true);
    }

private:
    const EmptyingOptions& m_options;
    SystemCalls& m_calls;
};

} // namespace

bool LiesOnSameMount(int outer, int inner)
{
    return IsOnSameMount(outer, inner);
}

ResolvedPath ResolveTrustedPath(const std::string& path)
{
    return WalkPath(path).resolved;
}

bool StatusOfTrustedPath(const std::string& path, struct stat& status)
{
    const Walk walk = WalkPath(path);
    if (walk.resolved.path.empty())
        return false;
    if (walk.folderIsWhole)
        return ::fstat(walk.folder.Get(), &status) == 0;
    return !walk.leaf.empty() &&
           ::fstatat(walk.folder.Get(), walk.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

UniqueFd OpenTrustedFolder(const std::string& folder)
{
    Walk walk = WalkPath(folder);
    if (walk.resolved.path.empty() || !walk.folderIsWhole)
        return {};
    return Reopened(walk.folder.Get());
}

std::optional<EntryInFolder> OpenFolderOfEntry(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (!IsPlainName(name))
        return std::nullopt;
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    Walk walk = WalkPath(parent);
    if (walk.resolved.path.empty() || !walk.folderIsWhole)
        return std::nullopt;
    return EntryInFolder{std::move(walk.folder), std::move(name)};
}

namespace {

// Looks at the named entry of the open folder, not following a link, and
// whether this user may act on it there; false with errno set otherwise.
bool LookBeforeRemoving(int folder, const std::string& name, bool folderAllowed, struct stat& st)
{
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return false;
    }
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!folderAllowed && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!MayRemove(folder, st)) {
        errno = EPERM;
        return false;
    }
    return true;
}

// A folder removed is where the removal starts: what is below stays on its mount.
bool RemoveLookedAt(int folder, const std::string& name, ReadOnlyFiles readOnly, bool folderAllowed)
{
    struct stat st;
    EmptyingOptions options;
    options.readOnly = readOnly;
    return LookBeforeRemoving(folder, name, folderAllowed, st) &&
           Emptying(options).RemoveLooked(folder, name, st, {}, 0, false);
}

} // namespace

bool RemoveEntryAt(int folder, const std::string& name, ReadOnlyFiles readOnly)
{
    return RemoveLookedAt(folder, name, readOnly, true);
}

bool RemoveNonFolderAt(int folder, const std::string& name, ReadOnlyFiles readOnly)
{
    return RemoveLookedAt(folder, name, readOnly, false);
}

bool RemoveEntriesAt(int folder, const std::function<bool(const std::string& name)>& chosen,
                     ReadOnlyFiles readOnly)
{
    EmptyingOptions options;
    options.readOnly = readOnly;
    options.chosen = [&](const std::string& name) {
        struct stat st;
        return chosen(name) && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               MayRemove(folder, st);
    };
    return EmptyFolderAt(folder, options);
}

bool EmptyFolderAt(int folder, const EmptyingOptions& options)
{
    return Emptying(options).Empty(folder, options.path, 0);
}

std::optional<std::vector<std::string>> NamesInFolder(int folder)
{
    UniqueFd listing = Reopened(folder);
    DIR* dir = listing.IsOpen() ? ::fdopendir(listing.Get()) : nullptr;
    if (!dir)
        return std::nullopt;
    listing.Release();
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool SyncTreeAt(int folder, const std::string& name)
{
    struct stat st;
    if (!IsPlainName(name) || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return true; // a link, a pipe: nothing of theirs to flush
    const int flags = S_ISDIR(st.st_mode) ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK;
    const UniqueFd fd =
        AsLooked(UniqueFd(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)), st);
    if (!fd.IsOpen())
        return false;
    if (S_ISDIR(st.st_mode)) {
        const auto names = NamesInFolder(fd.Get());
        if (!names)
            return false;
        for (const std::string& child : *names)
            if (!SyncTreeAt(fd.Get(), child))
                return false;
    }
    return Synced(fd.Get());
}

bool SetModeAt(int folder, const std::string& name, mode_t mode)
{
    if (!IsPlainName(name))
        return false;
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.IsOpen())
        return ::fchmod(fd.Get(), mode) == 0;
    if (errno != EACCES)
        return false;
    // Not readable: a path handle of the entry itself, changed through the
    // process's view of that handle, which names the entry and nothing else.
    fd = UniqueFd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    return ::chmod(HandlePath(fd.Get()).c_str(), mode) == 0;
}

bool RemoveTreeAtPath(const std::string& path, ReadOnlyFiles readOnly)
{
    auto entry = OpenFolderOfEntry(path);
    return entry && RemoveEntryAt(entry->folder.Get(), entry->name, readOnly);
}

bool RemoveNonFolderAtPath(const std::string& path, ReadOnlyFiles readOnly)
{
    auto entry = OpenFolderOfEntry(path);
    return entry && RemoveNonFolderAt(entry->folder.Get(), entry->name, readOnly);
}

bool RemoveEmptyFolderAt(int folder, const std::string& name, SystemCalls& calls)
{
    struct stat st;
    return IsPlainName(name) && calls.Status(folder, name, st) && S_ISDIR(st.st_mode) &&
           MayRemove(folder, st) && calls.Remove(folder, name, true);
}

bool RemoveEmptyFolderAtPath(const std::string& path)
{
    const auto entry = OpenFolderOfEntry(path);
    return entry && RemoveEmptyFolderAt(entry->folder.Get(), entry->name);
}

bool SetModeAtPath(const std::string& path, mode_t mode)
{
    auto entry = OpenFolderOfEntry(path);
    return entry && SetModeAt(entry->folder.Get(), entry->name, mode);
}

bool RenameAtPath(const std::string& from, const std::string& to)
{
    const auto source = OpenFolderOfEntry(from);
    const auto target = source ? OpenFolderOfEntry(to) : std::nullopt;
    return target && ::renameat(source->folder.Get(), source->name.c_str(), target->folder.Get(),
                                target->name.c_str()) == 0;
}

bool AddOwnerWriteToSoleName(const std::string& path)
{
    const auto entry = OpenFolderOfEntry(path);
    if (!entry)
        return false;
    const UniqueFd fd(::openat(entry->folder.Get(), entry->name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    return ::fchmod(fd.Get(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool SyncResolvedPath(const std::string& path)
{
    Walk walk = WalkPath(path);
    if (walk.resolved.path.empty())
        return false;
    // A folder the user may write but not read (mode 0333) cannot be opened
    // to be synced: the save that needs it ends naming it.
    const auto noted = [&](bool synced) {
        if (!synced)
            NoteSystemRefusal(walk.resolved.path, errno);
        return synced;
    };
    if (walk.folderIsWhole) {
        const UniqueFd folder = Reopened(walk.folder.Get());
        return noted(folder.IsOpen() && Synced(folder.Get()));
    }
    if (walk.leaf.empty())
        return false;
    const UniqueFd file(
        ::openat(walk.folder.Get(), walk.leaf.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    return noted(file.IsOpen() && Synced(file.Get()));
}

namespace {

constexpr std::string_view kHandlePaths = "/proc/self/fd/";

} // namespace

std::string HandlePath(int fd)
{
    return std::string(kHandlePaths) + std::to_string(fd);
}

std::string NamedNow(const std::string& path)
{
    if (!path.starts_with(kHandlePaths))
        return path;
    const std::size_t end = path.find('/', kHandlePaths.size());
    const std::string handle = path.substr(0, end);
    char folder[PATH_MAX];
    const ssize_t size = ::readlink(handle.c_str(), folder, sizeof folder);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof folder || folder[0] != '/')
        return path;
    return std::string(folder, static_cast<std::size_t>(size)) +
           (end == std::string::npos ? std::string() : path.substr(end));
}

UniqueFd OpenTrustedFolderPath(const std::string& folder)
{
    Walk walk = WalkPath(folder);
    if (walk.resolved.path.empty() || !walk.folderIsWhole)
        return {};
    UniqueFd readable = Reopened(walk.folder.Get());
    return readable.IsOpen() ? std::move(readable) : std::move(walk.folder);
}

UniqueFd OpenTrustedSubfolder(int folder, const std::string& name)
{
    struct stat looked;
    if (!IsPlainName(name) || ::fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (!S_ISDIR(looked.st_mode) || !TrustAt(folder, looked).actOn) {
        errno = S_ISLNK(looked.st_mode) ? ELOOP : S_ISDIR(looked.st_mode) ? EPERM : ENOTDIR;
        return {};
    }
    UniqueFd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.IsOpen() && errno == EACCES)
        sub = OpenPathHandle(folder, name.c_str());
    sub = AsLooked(std::move(sub), looked);
    if (!sub.IsOpen())
        errno = ESTALE;
    return sub;
}
