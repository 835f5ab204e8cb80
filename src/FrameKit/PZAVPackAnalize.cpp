/*
 * Collects the files a package needs: the layout scripts, given directly or listed in an index
 * file, plus each thumbnail, sound and picture file those scripts reference, each sorted into a
 * member group with its member name. AnalyseLayouts and AnalyseIndex are the entry points. Both
 * refuse a package path that already exists, clear the groups and clear them again on any failure,
 * so a failed run leaves nothing collected. Every file goes through AddFile, which uses m_byName
 * to keep each folded member name to one host path. WritePackage then hands the collected groups
 * to the package writer.
 */
#include "FrameKit/PZAVPackAnalize.h"

#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageText.h"
#include "FrameKit/PathResolve.h"
#include "FrameKit/SDK.h"
#include "FrameKit/USMParser.h"

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link counts as taken even when its target is missing.
bool PathTaken(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

// The part before the last "/": "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives an empty
// folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? std::string() : (sep == 0 ? std::string("/") : path.substr(0, sep));
}

} // namespace

// The groups and m_byName must be emptied together, because AddFile looks for clashes in the map
// alone.
void PZAVPackAnalize::Clear()
{
    for (auto& group : m_groups)
        group.clear();
    m_byName.clear();
}

int PZAVPackAnalize::GetCount(int group) const
{
    if (group < 0 || group >= kGroupCount)
        return 0;
    return static_cast<int>(m_groups[group].size());
}

// A bad group counts as empty, so it fails here as an index out of range. out needs room for the
// terminator: a 10-byte path needs outSize of at least 11.
int PZAVPackAnalize::GetFile(int group, int index, char* out, std::size_t outSize) const
{
    if (index < 0 || index >= GetCount(group))
        return ZAV_ERR_GROUP;
    const std::string& path = m_groups[group][static_cast<std::size_t>(index)].path;
    if (out == nullptr || path.size() >= outSize)
        return ZAV_ERR_ARGUMENT;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return ZAV_OK;
}

// A member name that cannot be converted is reported the same way as one that is too long.
int PZAVPackAnalize::AddFile(int group, const char* path, const char* name)
{
    return ZavGuard([&]() -> int {
        if (path == nullptr || path[0] == '\0')
            return ZAV_ERR_INVALID_ARG;
        std::string member;
        if (name != nullptr)
            member = name;
        else if (!ZavUtf8ToCp932(ZavHostName(path), member))
            return ZAV_ERR_NAME_TOO_LONG;
        if (member.empty() || member.size() > kMemberNameMax)
            return ZAV_ERR_NAME_TOO_LONG;
        // Names are unique once collected, so one look-up finds the only
        // file that could share this one's name.
        const std::string folded = ZavFoldedName(member);
        const auto collected = m_byName.find(folded);
        if (collected != m_byName.end())
            // Host paths are case-sensitive: one path is one file.
            return collected->second == path ? ZAV_OK : ZAV_ERR_NAME_CLASH;
        // The group is checked only after the name look-up, so adding an already collected path
        // again returns ZAV_OK whatever group is passed.
        if (group < 0 || group >= kGroupCount)
            return ZAV_ERR_GROUP;
        m_groups[group].push_back({path, member});
        m_byName.emplace(folded, path);
        return ZAV_OK;
    });
}

// A referenced file is read from where the reader resolved it and packed
// under the name the script writes, so that unpacking gives the script's name.
int PZAVPackAnalize::AddReferenced(int group, const char* resolved, const char* written)
{
    // The file must exist at the resolved path and must not be a folder before its written name is
    // used.
    if (!FileExists(resolved) || IsFolder(resolved))
        return ZAV_ERR_LAYOUT_FILE_MISSING;
    return AddFile(group, resolved, ZavReferenceName(written).c_str());
}

// The script goes into the layouts group under its host name. Then its thumbnail, its sound and
// each picture item (kind 0) are added from the paths the header and items resolved. Each one is
// added under the name the script writes. An empty written name means there is no reference. The
// first error stops the walk.
int PZAVPackAnalize::AnalyseLayout(const char* layout)
{
    return ZavGuard([&]() -> int {
        auto sdk = std::make_unique<ZAV_SDK_PACK>();
        if (int rc = sdk->OpenLayout(layout))
            return rc;
        if (int rc = AddFile(kGroupLayouts, layout))
            return rc;
        auto header = std::make_unique<LayoutHeaderRecord>();
        if (int rc = sdk->GetLayoutHeader(header.get()))
            return rc;
        char written[256] = {};
        sdk->GetThumbnailName(written);
        if (written[0] != '\0')
            if (int rc = AddReferenced(kGroupThumbnails, header->thumbnailPath, written))
                return rc;
        sdk->GetSoundName(written);
        if (written[0] != '\0')
            if (int rc = AddReferenced(kGroupAccompanying, header->soundPath, written))
                return rc;
        auto item = std::make_unique<ZavItemRecord>();
        for (std::int32_t i = 0; i < header->itemCount; ++i) {
            if (int rc = sdk->GetItem(i, item.get()))
                return rc;
            if (item->kind != 0)
                continue;
            if (int rc = sdk->GetItemFileName(i, written))
                return rc;
            if (written[0] != '\0')
                if (int rc = AddReferenced(kGroupPictures, item->picture.filePath, written))
                    return rc;
        }
        return ZAV_OK;
    });
}

// Each path is checked before its layout is analysed: it must be terminated within kZavPathSize,
// must exist and must not be a folder. Layouts that were analysed before a failing entry are
// cleared with the rest.
int PZAVPackAnalize::AnalyseLayouts(int count, const ZAVPath* layouts, const char* package)
{
    int rc = ZavGuard([&]() -> int {
        if (count < 1 || layouts == nullptr || package == nullptr)
            return ZAV_ERR_INVALID_ARG;
        if (PathTaken(package))
            return ZAV_ERR_PACKAGE_TARGET;
        Clear();
        for (int i = 0; i < count; ++i) {
            if (!IsTerminatedWithin(layouts[i], kZavPathSize) || !FileExists(layouts[i]) ||
                IsFolder(layouts[i]))
                return ZAV_ERR_INVALID_ARG;
            if (int rc = AnalyseLayout(layouts[i]))
                return rc;
        }
        return ZAV_OK;
    });
    if (rc != ZAV_OK)
        Clear();
    return rc;
}

// Only an index whose revision major is 1 is accepted, and HdRevision must be present. The index
// file itself goes into the accompanying group. Its thumbnail and every layout it lists are
// resolved against the index's own folder. A layout that is missing or is a folder fails the whole
// index.
int PZAVPackAnalize::AnalyseIndexBody(const char* index)
{
    USMParser parser(index);
    if (int rc = parser.Parse(nullptr))
        return rc;
    char value[513] = {};
    if (!parser.GetValue("HEADER", "HdRevision", value, sizeof value, -1, true))
        return ZAV_ERR_INDEX_KEY;
    unsigned char major = 0;
    if (int rc = parser.GetRevisionMajor(&major))
        return rc;
    if (major != 1)
        return ZAV_ERR_INDEX_REVISION;
    if (int rc = AddFile(kGroupAccompanying, index))
        return rc;
    const std::string folder = FolderOf(index);
    std::string resolved(kZavPathSize, '\0');
    if (parser.GetValue("HEADER", "HdDSCThumbnail", value, 256, -1, true) && value[0] != '\0') {
        if (int rc = ResolveRelativePath(value, folder.c_str(), resolved.data(), resolved.size()))
            return rc;
        if (!FileExists(resolved.c_str()) || IsFolder(resolved.c_str()))
            return ZAV_ERR_INDEX_FILE_MISSING;
        if (int rc = AddFile(kGroupAccompanying, resolved.c_str(), ZavReferenceName(value).c_str()))
            return rc;
    }
    int count = 0;
    if (int rc = parser.GetCount(&count))
        return rc;
    for (int i = 0; i < count; ++i) {
        char name[256] = {};
        if (int rc = parser.GetFilename(i, name))
            return rc == ZAV_ERR_ARGUMENT ? ZAV_ERR_INDEX_KEY : rc;
        if (int rc = ResolveRelativePath(name, folder.c_str(), resolved.data(), resolved.size()))
            return rc;
        if (!FileExists(resolved.c_str()) || IsFolder(resolved.c_str()))
            return ZAV_ERR_INDEX_FILE_MISSING;
        if (int rc = AnalyseLayout(resolved.c_str()))
            return rc;
    }
    return ZAV_OK;
}

// Clears before checking its arguments, unlike AnalyseLayouts, so even a call with a null argument
// empties earlier results.
int PZAVPackAnalize::AnalyseIndex(const char* index, const char* package)
{
    int rc = ZavGuard([&]() -> int {
        Clear();
        if (index == nullptr || package == nullptr)
            return ZAV_ERR_INVALID_ARG;
        if (PathTaken(package))
            return ZAV_ERR_PACKAGE_TARGET;
        if (!FileExists(index) || IsFolder(index))
            return ZAV_ERR_INVALID_ARG;
        return AnalyseIndexBody(index);
    });
    if (rc != ZAV_OK)
        Clear();
    return rc;
}

// Each path comes back through GetFile and is paired with the member name stored beside it. Any
// failed read is reported as a group error before the writer runs.
int WritePackage(const PZAVPackAnalize& analysis, const char* package)
{
    return ZavGuard([&]() -> int {
        PackageGroups groups;
        for (int g = 0; g < kGroupCount; ++g) {
            for (int i = 0; i < analysis.GetCount(g); ++i) {
                ZAVPath path;
                if (analysis.GetFile(g, i, path, sizeof path) != ZAV_OK)
                    return ZAV_ERR_GROUP;
                groups[g].push_back({path, analysis.Groups()[g][static_cast<std::size_t>(i)].name});
            }
        }
        PZAVPackage writer;
        return writer.Write(package, groups);
    });
}
