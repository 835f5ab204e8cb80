#include "App/SaveFileSystem.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SystemRefusal.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UniqueTail()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string tail;
    for (int i = 0; i < 6; ++i)
        tail += kLetters[pick(random)];
    return tail;
}

std::string MarkName(const struct stat& folder)
{
    char name[64];
    std::snprintf(name, sizeof name, ".zav-save-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return name;
}

bool Mark(const std::string& folder)
{
    const std::string mark = SaveMarkPath(folder);
    const int fd =
        mark.empty() ? -1 : ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

bool WriteNew(const std::string& path, std::string_view bytes)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteSystemRefusal(path, errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed)
        NoteSystemRefusal(path, errno != 0 ? errno : ENOSPC);
    return closed && ok;
}

// Moves `from` to `to` when nothing is at `to`: a rename that refuses to
// replace, or where a file system lacks it, a new link and the old name gone.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

class SystemFileSystem : public ISaveFileSystem
{
public:
    bool MakeUniqueFolder(const std::string& prefix, std::string& made) override
    {
        // Not mkdtemp, whose folder is the owner's alone: the umask (and a
        // default access list of the parent) decides, as for any new folder.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = prefix + UniqueTail();
            if (MakeFolder(path, 0777)) {
                if (!Mark(path)) {
                    RemoveEmptyFolder(path);
                    return false;
                }
                made = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    bool SyncTree(const std::string& path) override { return SyncTreeAtPath(path); }
    bool WriteDurably(const std::string& path, std::string_view bytes) override
    {
        // Written whole in a marked folder of its own beside the name, then
        // moved to the name only if nothing is there: a crash leaves either
        // no file at the name or the whole one.
        std::string name = ".";
        name += GetFileNameFromPath(path, true);
        name += ".save-";
        std::string scratch;
        if (!MakeUniqueFolder(CombinePath(GetFolderFromPath(path), name), scratch))
            return false;
        const std::string written = CombinePath(scratch, "new");
        const bool placed = WriteNew(written, bytes) && PlaceWithoutReplacing(written, path);
        const int error = errno;
        ::unlink(written.c_str());
        DeleteTree(scratch);
        if (!placed)
            errno = error;
        return placed && SyncPath(GetFolderFromPath(path));
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        NoteSystemRefusal(to, errno);
        return false;
    }
    bool SyncFolder(const std::string& folder) override { return SyncPath(folder); }
    bool DeleteTree(const std::string& folder) override
    {
        RemoveTreeAtPath(folder, ReadOnlyFiles::Go);
        return !PathExists(folder);
    }
    bool RemoveFile(const std::string& path) override
    {
        return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go) || !PathExists(path);
    }
};

} // namespace

ISaveFileSystem& SystemSaveFileSystem()
{
    static SystemFileSystem system;
    return system;
}

std::string SaveMarkPath(const std::string& folder)
{
    struct stat st;
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return CombinePath(folder, MarkName(st));
}

bool HasSaveMark(const std::string& folder)
{
    const std::string mark = SaveMarkPath(folder);
    struct stat st;
    struct stat owner;
    return !mark.empty() && ::lstat(mark.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
           ::lstat(folder.c_str(), &owner) == 0 && st.st_uid == owner.st_uid;
}
