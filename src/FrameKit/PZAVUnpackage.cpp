/*
 * Unpackage opens the target by descriptor and has PZAVUnpackAnalize read the package. WriteAll
 * then sends each member through WriteMember, which turns its folder part into host components
 * with MakeMemberPath and walks or creates those folders with openat and mkdirat in OpenFolder.
 * WriteMember then creates the file exclusively. Every folder and file made is logged in m_made
 * with its device and inode, so Rollback removes only those entries after a failure, files before
 * folders. m_current caches the last folder walked, m_written skips repeats by relative path, and
 * m_unwritten caps the bytes written at the package's size. All of this per-call state is cleared
 * when Unpackage starts and again when it ends.
 */
#include "FrameKit/PZAVUnpackage.h"

#include "FrameKit/PZAVUnpackAnalize.h"
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageFormat.h"
#include "FrameKit/PackageText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Owns one descriptor and closes it on destruction; it is shared through shared_ptr so the target,
// the cached folder and a walk in progress can hold the same one. Setting fd to -1 hands closing
// back to the caller.
struct PZAVUnpackage::Folder
{
    explicit Folder(int f) : fd(f) {}
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd;
};

namespace {

// True for a part that opens with a letter and a colon, such as "C:" or "d:pics"; only the first
// two characters are looked at.
bool IsDriveLetter(const std::string& part)
{
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

// The root, drive and "/" checks run on the CP932 bytes before any splitting; parts are then
// peeled off the end with ZavReferenceName and ZavReferenceFolder and put in front, so parts holds
// them in folder order.
int MakeMemberPath(const std::string& folderPart, std::vector<std::string>& components)
{
    components.clear();
    if (folderPart.empty())
        return ZAV_OK;
    if (folderPart[0] == '\\' || IsDriveLetter(folderPart) || folderPart.find('/') != std::string::npos)
        return ZAV_ERR_ARGUMENT;
    std::string rest = folderPart;
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const std::string last = ZavReferenceName(rest);
        parts.insert(parts.begin(), last);
        rest = ZavReferenceFolder(rest);
        if (rest.empty())
            break;
    }
    // A ".." anywhere wins over every later check: "a\..\b" yields no components, so the member
    // goes to the target itself.
    for (const std::string& part : parts) {
        if (part == "..") {
            components.clear();
            return ZAV_OK;
        }
    }
    for (const std::string& part : parts) {
        // Empty and "." parts are dropped, so "a\.\b" gives {a, b}.
        if (part.empty() || part == ".")
            continue;
        std::string host;
        // Each part is checked again after conversion, so a host name that comes out empty, "." or
        // "..", or holding a "/" is refused.
        if (!ZavCp932ToUtf8(part, host) || !IsPlainName(host))
            return ZAV_ERR_ARGUMENT;
        components.push_back(host);
    }
    return ZAV_OK;
}

PZAVUnpackage::PZAVUnpackage() = default;
PZAVUnpackage::~PZAVUnpackage() = default;

int PZAVUnpackage::OpenFolder(const std::string& folderPart, std::shared_ptr<Folder>& out,
                              std::vector<std::string>& components)
{
    if (int rc = MakeMemberPath(folderPart, components))
        return rc;
    // No components means the target itself, shared rather than reopened.
    if (components.empty()) {
        out = m_targetFolder;
        return ZAV_OK;
    }
    // Consecutive members in the same folder reuse one walk.
    if (m_current.folder && m_current.components == components) {
        out = m_current.folder;
        return ZAV_OK;
    }
    // The folder kept open before is done with; closing it first keeps at
    // most the target's and one walk's descriptors open.
    m_current = OpenedFolder{};
    std::shared_ptr<Folder> current = m_targetFolder;
    std::vector<std::string> walked;
    for (const std::string& name : components) {
        // O_NOFOLLOW with O_DIRECTORY makes a link or a non-folder fail here instead of being
        // entered.
        int fd = ::openat(current->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // The umask decides the mode, as for any folder the user makes.
            if (::mkdirat(current->fd, name.c_str(), 0777) != 0)
                return ZAV_ERR_FILE_IO;
            // Logged before it is opened, so a failure from here on still leaves the new folder
            // for Rollback to remove.
            if (!Record(walked, current->fd, name, true))
                return ZAV_ERR_FILE_IO;
            // Opened again by name with the same flags: if something else took the name after
            // mkdirat, this fails instead of following it.
            fd = ::openat(current->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return ZAV_ERR_FILE_IO;
        } else if (fd < 0) {
            // A link or a file where a folder belongs is never followed.
            return ZAV_ERR_ARGUMENT;
        }
        // Replacing current drops the parent's descriptor unless something else holds it, which
        // keeps a deep walk to one open folder beside the target.
        current = std::make_shared<Folder>(fd);
        // walked is the parent path that Record logs for a folder made at the next step.
        walked.push_back(name);
    }
    m_current = OpenedFolder{components, current};
    out = current;
    return ZAV_OK;
}

// Takes the identity of what was just made without following links; if it cannot be read, the
// entry is removed at once, since Rollback could never recognise it, and false is returned.
bool PZAVUnpackage::Record(const std::vector<std::string>& parent, int parentFd, const std::string& name,
                           bool isFolder)
{
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        ::unlinkat(parentFd, name.c_str(), isFolder ? AT_REMOVEDIR : 0);
        return false;
    }
    // The parent is kept as components, not a descriptor, so Rollback can find it again without
    // descriptors held open meanwhile.
    m_made.push_back({parent, name, isFolder, static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)});
    return true;
}

std::shared_ptr<PZAVUnpackage::Folder> PZAVUnpackage::Reopen(const std::vector<std::string>& components)
{
    std::shared_ptr<Folder> current = m_targetFolder;
    for (const std::string& name : components) {
        const int fd = ::openat(current->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        current = std::make_shared<Folder>(fd);
    }
    return current;
}

int PZAVUnpackage::WriteMember(const PZAVUnpackAnalize& analysis, const MemberRecord& record,
                               const std::string& folder, int* warning)
{
    // Empty members make neither a folder nor a file and use none of the budget.
    if (record.size == 0)
        return ZAV_OK;
    std::shared_ptr<Folder> parent;
    std::vector<std::string> components;
    if (int rc = OpenFolder(folder, parent, components))
        return rc;
    std::string name;
    if (!ZavCp932ToUtf8(record.packageName, name) || !IsPlainName(name))
        return ZAV_ERR_FILE_IO;
    std::string relative;
    // The repeat key is the host path below the target: components {pics, a} and the name "x.jpg"
    // give "pics/a/x.jpg".
    for (const std::string& component : components)
        relative += component + "/";
    // A member already written by this call is skipped without a warning.
    if (!m_written.insert(relative + name).second)
        return ZAV_OK;
    // Bodies never overlap (the directory is checked so), so only a member
    // written again under another folder can spend more than the package.
    if (record.size > m_unwritten)
        return ZAV_ERR_FILE_IO;
    m_unwritten -= record.size;
    // O_EXCL with O_NOFOLLOW never replaces or follows what is already at the name.
    const int fd =
        ::openat(parent->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Whatever is there, a link included, is kept as it is.
        if (warning != nullptr)
            *warning = ZAV_WARN_FILE_EXISTS;
        return ZAV_OK;
    }
    if (fd < 0)
        return ZAV_ERR_FILE_IO;
    Folder file(fd);
    // Logged before the body is written, so a failed read or write leaves a partial file for
    // Rollback to remove.
    if (!Record(components, parent->fd, name, false))
        return ZAV_ERR_FILE_IO;
    std::vector<char> body(record.size);
    if (int rc = analysis.Package().ReadMember(record.packageName, body.data(), record.size))
        return rc;
    if (!ZavWriteFully(file.fd, body.data(), body.size()))
        return ZAV_ERR_FILE_IO;
    // Taken out of the guard before closing, so the destructor does not close it again and a close
    // error is returned.
    const int closing = file.fd;
    file.fd = -1;
    return ::close(closing) == 0 ? ZAV_OK : ZAV_ERR_FILE_IO;
}

// Fixed order: the index at the top, the camera thumbnail in its own folder, every layout file at
// the top, then for each layout its thumbnail, sound and pictures under the folder part of their
// reference names. The first error stops the walk.
int PZAVUnpackage::WriteAll(const PZAVUnpackAnalize& analysis, int* warning)
{
    if (analysis.HasIndex())
        if (int rc = WriteMember(analysis, analysis.IndexRecord(), "", warning))
            return rc;
    // The camera thumbnail's reference name is already its folder part.
    const MemberRecord& camera = analysis.CameraThumbnail();
    if (!camera.IsAbsent())
        if (int rc = WriteMember(analysis, camera, camera.referenceName, warning))
            return rc;
    MemberRecord record;
    for (const auto& layout : analysis.Layouts()) {
        layout->GetLayoutFile(&record);
        if (int rc = WriteMember(analysis, record, "", warning))
            return rc;
    }
    for (const auto& layout : analysis.Layouts()) {
        if (layout->HasThumbnail()) {
            layout->GetThumbnail(&record);
            if (int rc = WriteMember(analysis, record, ZavReferenceFolder(record.referenceName), warning))
                return rc;
        }
        if (layout->HasSound()) {
            layout->GetSound(&record);
            if (int rc = WriteMember(analysis, record, ZavReferenceFolder(record.referenceName), warning))
                return rc;
        }
        for (std::int32_t i = 0; i < layout->GetPictureCount(); ++i) {
            layout->GetPicture(i, &record);
            if (int rc = WriteMember(analysis, record, ZavReferenceFolder(record.referenceName), warning))
                return rc;
        }
    }
    return ZAV_OK;
}

void PZAVUnpackage::Rollback()
{
    // The cached walk is dropped; each parent is found afresh through Reopen.
    m_current = OpenedFolder{};
    // Files first, then folders, each in reverse order of creation, so that
    // nested new folders are empty when their turn comes. Each parent is
    // found again below the target, one at a time.
    OpenedFolder parent;
    const auto remove = [&](const Made& made) {
        if (!parent.folder || parent.components != made.parent)
            parent = OpenedFolder{made.parent, Reopen(made.parent)};
        // A parent that can no longer be reached without a link is left alone, as is a name now
        // held by anything but the recorded device and inode; unlink errors, such as a folder that
        // is not empty, are ignored.
        if (!parent.folder)
            return;
        struct stat st;
        if (::fstatat(parent.folder->fd, made.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !ZavSameEntry(st.st_dev, st.st_ino, made.device, made.inode))
            return;
        ::unlinkat(parent.folder->fd, made.name.c_str(), made.isFolder ? AT_REMOVEDIR : 0);
    };
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        if (!it->isFolder)
            remove(*it);
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        if (it->isFolder)
            remove(*it);
    m_made.clear();
}

int PZAVUnpackage::Unpackage(const char* package, const char* targetFolder, int* warning)
{
    // Starts with no log, no written set and no cached folder, whatever a previous call left.
    m_made.clear();
    m_written.clear();
    m_current = OpenedFolder{};
    int rc = ZavGuard([&]() -> int {
        // Only an absolute target is accepted.
        if (targetFolder == nullptr || targetFolder[0] != '/')
            return ZAV_ERR_NO_TARGET_FOLDER;
        const int fd = ::open(targetFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return ZAV_ERR_NO_TARGET_FOLDER;
        m_targetFolder = std::make_shared<Folder>(fd);
        m_target = targetFolder;
        auto analysis = std::make_unique<PZAVUnpackAnalize>();
        if (int rc = analysis->Open(package))
            return rc;
        // The package's file size is the budget WriteMember spends.
        m_unwritten = analysis->Package().FileSize();
        return WriteAll(*analysis, warning);
    });
    // Only a failed call removes what it made; a successful one keeps everything.
    if (rc != ZAV_OK)
        Rollback();
    // Clearing here closes the cached and target descriptors once nothing else holds them, and
    // leaves no log for a later Rollback.
    m_made.clear();
    m_current = OpenedFolder{};
    m_targetFolder.reset();
    return rc;
}
