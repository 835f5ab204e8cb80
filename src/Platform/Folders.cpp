#include "Platform/Folders.h"

#include "Platform/Trust.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// 0 when the folder at `name` in `parent` (AT_FDCWD for a whole path) is
// this user's own, looked at and tightened through one handle of the folder
// itself, so that nothing put at the name in between is changed instead;
// else the errno of the look, or EPERM for an entry that is not this user's
// folder.
int OwnFolderAt(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Another user's closed folder refuses the look: it is theirs, not a
        // refusal of the temporary folder.
        struct stat st;
        if (error == EACCES && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            OwnerOf(st) != EntryOwner::User)
            return EPERM;
        return error == ENOTDIR || error == ELOOP ? EPERM : error;
    }
    struct stat st;
    int result = 0;
    if (::fstat(fd, &st) != 0)
        result = errno;
    else if (OwnerOf(st) != EntryOwner::User)
        result = EPERM;
    else if ((st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0)
        result = errno;
    ::close(fd);
    return result;
}

// The first (by name) private folder of this user in the folder `base`
// ("" for the root), or empty.
std::string FindPrivateFolder(const std::string& base, const std::string& prefix)
{
    DIR* folder = ::opendir(base.empty() ? "/" : base.c_str());
    if (!folder)
        return {};
    std::string found;
    const std::size_t nameSize = prefix.size() + 7; // "-XXXXXX"
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.size() != nameSize || !name.starts_with(prefix) || name[prefix.size()] != '-')
            continue;
        if ((found.empty() || name < found) && OwnFolderAt(::dirfd(folder), entry->d_name) == 0)
            found = name;
    }
    ::closedir(folder);
    return found.empty() ? found : base + "/" + found;
}

// The folder found last, for the root it lies in: found again without a
// walk of the temporary folder at every question.
struct FoundFolder
{
    std::mutex lock;
    std::string root;
    std::string path;
};

FoundFolder& Found()
{
    static FoundFolder found;
    return found;
}

UserTempFolder Refused(const std::string& root, int error)
{
    return UserTempFolder{{}, root, error};
}

// The editor's folder in XDG_RUNTIME_DIR, where that names (absolutely) a
// folder of this user's that nobody else may write in, so that no other user
// can have made anything there first; empty where it does not, or where the
// folder cannot be had there, and the temporary folder's rule then applies.
// The look is through the runtime folder's own handle.
std::optional<UserTempFolder> InRuntimeFolder(bool create)
{
    const std::string named = WithoutTrailingSlash(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString());
    if (named.size() < 2 || named.front() != '/')
        return std::nullopt;
    const int runtime = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (runtime < 0)
        return std::nullopt;
    constexpr const char* name = "zaveditor";
    std::optional<UserTempFolder> found;
    struct stat st;
    if (::fstat(runtime, &st) == 0 && OwnerOf(st) == EntryOwner::User &&
        !OthersMayChange(st, KeepsPermissionsAt(runtime))) {
        int error = OwnFolderAt(runtime, name);
        if (error == ENOENT && !create)
            error = 0;
        else if (error == ENOENT && (::mkdirat(runtime, name, 0700) == 0 || errno == EEXIST))
            error = OwnFolderAt(runtime, name);
        if (error == 0)
            found = UserTempFolder{named + "/" + name, {}, 0};
    }
    ::close(runtime);
    return found;
}

} // namespace

UserTempFolder FindUserTempFolder(bool create)
{
    if (std::optional<UserTempFolder> runtime = InRuntimeFolder(create))
        return *runtime;
    const std::string root = WithoutTrailingSlash(QDir::tempPath().toStdString());
    // The toolkit gives no path for a temporary folder that does not exist.
    if (root.empty())
        return Refused(WithoutTrailingSlash(qEnvironmentVariable("TMPDIR").toStdString()), ENOENT);
    const std::string base = root == "/" ? "" : root;
    const std::string prefix = "zaveditor-" + std::to_string(::geteuid());
    const std::string fixed = base + "/" + prefix;
    FoundFolder& found = Found();
    const std::lock_guard<std::mutex> guard(found.lock);
    const auto keep = [&](const std::string& path) {
        found.root = root;
        found.path = path;
        return UserTempFolder{path, {}, 0};
    };
    if (found.root == root && !found.path.empty()) {
        const int error = OwnFolderAt(AT_FDCWD, found.path.c_str());
        if (error == 0 || (error == ENOENT && !create))
            return UserTempFolder{found.path, {}, 0};
        if (error == ENOENT && ::mkdir(found.path.c_str(), 0700) == 0 &&
            OwnFolderAt(AT_FDCWD, found.path.c_str()) == 0)
            return UserTempFolder{found.path, {}, 0};
    }
    int error = OwnFolderAt(AT_FDCWD, fixed.c_str());
    if (error == ENOENT) {
        if (!create)
            return UserTempFolder{fixed, {}, 0};
        if (::mkdir(fixed.c_str(), 0700) != 0 && errno != EEXIST)
            return Refused(root, errno);
        error = OwnFolderAt(AT_FDCWD, fixed.c_str());
    }
    if (error == 0)
        return keep(fixed);
    if (error != EPERM)
        return Refused(root, error);
    // Another user's entry stands at the fixed name: a private folder instead.
    if (const std::string own = FindPrivateFolder(base, prefix); !own.empty())
        return keep(own);
    if (!create)
        return {};
    std::string pattern = fixed + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return Refused(root, errno);
    return keep(pattern);
}

std::string UserTempPath()
{
    return UserTempPath(true);
}

std::string UserTempPath(bool create)
{
    return FindUserTempFolder(create).path;
}

std::string UserDocumentsPath()
{
    // Made when missing, as the desktop's own tools make it, so that the
    // folder offered for a save always exists; the mode is the umask's.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QDir::isAbsolutePath(docs)) {
        std::error_code error;
        const std::filesystem::path folder = docs.toStdString();
        std::filesystem::create_directories(folder, error);
        if (std::filesystem::is_directory(folder, error))
            return WithoutTrailingSlash(folder.string());
    }
    return WithoutTrailingSlash(QDir::homePath().toStdString());
}

std::string ProgramFolderFor(const std::string& executableFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder(executableFolder);
    std::error_code error;
    if (fs::is_regular_file(folder / "Localize.ini", error))
        return WithoutTrailingSlash(executableFolder);
    const fs::path installed = (folder / ZAV_SHARE_FROM_BIN).lexically_normal();
    return WithoutTrailingSlash(installed.string());
}

std::string ProgramFolderPath()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return ProgramFolderFor(exe.parent_path().string());
}

std::string CommonAppDataPath()
{
    if (const char* named = std::getenv("ZAV_SHARED_DATA_DIR"); named && *named)
        return WithoutTrailingSlash(named);
    const std::string system = "/var/lib/zaveditor";
    struct stat st;
    if (::stat(system.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return system;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return WithoutTrailingSlash(data.toStdString()) + "/zaveditor";
}
