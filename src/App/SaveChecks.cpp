/*
 * Decides whether a layout may be written to a path, returning a CheckSaveResult and logging a
 * message at the first check that fails. The checks run in a fixed order: the running sibling
 * application, set indices a memory card already registers, path length, name rules by layout
 * kind, entries in the way, layout folders, and read-only files or companion folders the save
 * could not clear. Helpers build the camera variant script paths, gather a card's registered names
 * from its ".ust" files, test access across a target's companions and fill in text 207's
 * character.
 */
#include "App/SaveChecks.h"

#include "App/LayoutFolderServices.h"
#include "App/MessageBoxes.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Core/SystemFolders.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Platform/FileSystem.h"
#include "Platform/ProfileReader.h"
#include "Save/LayoutSave.h"
#include "Script/DSCPaperVariant.h"

#include <QDir>
#include <QString>

namespace {

// The "Hdusm" value is cut to this many QString characters before it is compared.
constexpr std::size_t kMaxUstValue = 128;

std::string Caption(const std::string& localizeIniPath, int textId)
{
    std::string text;
    CLocalizeScript(localizeIniPath).GetCaption(textId, text);
    return text;
}

// A refused save ends here: logged with the file, the message naming
// `below` (the entry concerned and the system's reason; nothing for a
// refusal that is not about an entry).
int Refuse(const std::string& path, int textId, int result, const std::string& below)
{
    ReportOperationEnd("save", path, textId, below, MB_ICONSTOP);
    return result;
}

// The name-rule refusals are boxes of their own, titled with text 161.
int RefuseName(const SaveDestinationContext& context, const std::string& path, int textId,
               const std::string& text)
{
    // The log records no failed step; the caption text alone is the message.
    const FailedCheckTrail none;
    LogOperationEnd("save", path, textId, none);
    ShowMessage(context.messageOwner, QString::fromStdString(text),
                QString::fromStdString(Caption(context.localizeIniPath, 161)), MB_ICONSTOP);
    return SaveDestinationBadName;
}

// A non-zero inPlace gives text 21 whatever the rule. Rule -1 gives 244, rule -2 gives 207 with
// the eighth character, and any other value gives 181.
int RefuseLayoutName(const SaveDestinationContext& context, const std::string& path, int rule,
                     const std::string& name, int inPlace)
{
    const std::string& ini = context.localizeIniPath;
    if (inPlace)
        return RefuseName(context, path, 21, Caption(ini, 21));
    if (rule == -1)
        return RefuseName(context, path, 244, Caption(ini, 244));
    if (rule == -2)
        return RefuseName(context, path, 207, FormatCharMessage(Caption(ini, 207), EighthCharacter(name)));
    return RefuseName(context, path, 181, Caption(ini, 181));
}

bool Exists(const std::string& path)
{
    return IsFile(path) || IsDirectory(path);
}

// The entries of a folder whose names match without regard to case.
QStringList EntriesNamed(const QDir& folder, const QString& pattern, QDir::Filters filters)
{
    // Hidden and system entries are included and the result is sorted by name.
    return folder.entryList(QStringList{pattern}, filters | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

std::string EighthCharacter(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    // Counted in QString code units: "ABCDEFGH" gives "H", while "ABCDEFG" gives an empty string.
    return text.size() > 7 ? QString(text.at(7)).toStdString() : std::string();
}

bool EndsWithNoCase(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    // Only ASCII letters are folded; every other byte must match exactly.
    return AsciiLower(std::string(text.substr(text.size() - ending.size()))) ==
           AsciiLower(std::string(ending));
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string FormatCharMessage(std::string_view format, std::string_view character)
{
    std::string out;
    bool substituted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end is copied as it is. For example, "bad %c or %c%%" with "x" gives
        // "bad x or %c%".
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'c' && !substituted) {
                out += character;
                substituted = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::vector<std::string> CameraVariantScriptPaths(const std::string& folder, const std::string& name)
{
    // A name shorter than six characters is used whole. For example, "HOLIDAYS" gives "HOLIDA"
    // plus each variant's code plus ".usd".
    const QString prefix = QString::fromStdString(name).left(6);
    std::vector<std::string> paths;
    for (const DSCPaperVariant& variant : kCameraPaperVariants)
        paths.push_back(
            CombinePath(folder, prefix.toStdString() + VariantFileCode(variant).value() + ".usd"));
    return paths;
}

void CollectUstLayoutNames(const std::string& root, std::vector<std::string>& list)
{
    list.clear();
    std::string drive = root;
    // A trailing slash is ensured so that drive + "VLUDL/" forms a path below the root.
    if (drive.empty() || drive.back() != '/')
        drive += '/';
    const QDir driveDir(QString::fromStdString(drive));
    for (const QString& dcim :
         EntriesNamed(driveDir, QStringLiteral("DCIM"), QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dcimDir(driveDir.filePath(dcim));
        for (const QString& sub :
             dcimDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const QDir subDir(dcimDir.filePath(sub));
            for (const QString& ust : EntriesNamed(subDir, QStringLiteral("*.ust"), QDir::Files)) {
                const std::string value =
                    ReadProfileString(subDir.filePath(ust).toStdString(), "HEADER", "Hdusm");
                const std::string kept = QString::fromStdString(value).left(kMaxUstValue).toStdString();
                if (kept.empty())
                    continue;
                // The whole path is ASCII-lowered to match CheckSaveDestination's lowered target.
                // For example, root "/media/card/" and value "SET01.usm" give
                // "/media/card/vludl/set01.usm".
                list.push_back(AsciiLower(drive + "VLUDL/" + kept));
            }
        }
    }
}

bool CheckTargetAccess(const std::string& path, std::uint32_t mask)
{
    const std::string ext = GetFileExtension(path);
    // The suffix test combined with a length of 4 means the extension equals ".usd" without regard
    // to case.
    const bool script = EndsWithNoCase(ext, ".usd") && ext.size() == 4;
    const bool document = EndsWithNoCase(ext, ".zvd") && ext.size() == 4;
    const bool set = EndsWithNoCase(ext, ".usm") && ext.size() == 4;
    const std::size_t dot = path.rfind('.');
    // The companion is the path without its last extension; a path with no dot is its own
    // companion.
    const std::string companion = dot == std::string::npos ? path : path.substr(0, dot);
    if (set) {
        const std::string name = GetFileNameFromPath(path, false);
        // Variant scripts that do not exist are skipped; an existing one without the access
        // refuses.
        for (const std::string& variant : CameraVariantScriptPaths(GetFolderFromPath(path), name))
            if (Exists(variant) && !HasFileAccess(variant, mask))
                return false;
    }
    // The companion's tree is checked only when a folder stands at that name.
    if ((script || document || set) && IsDirectory(companion) && !HasFolderTreeAccess(companion, mask))
        return false;
    return HasFileAccess(path, mask);
}

int CheckSaveDestination(const SaveDestinationContext& context, std::string_view ext, const std::string& path,
                         int inPlace)
{
    ILayoutFolderServices& services = context.services;
    // Only what this check's own steps note may explain its refusal.
    TakeSystemRefusal();
    const std::string extension(ext);
    const bool zvd = EndsWithNoCase(extension, ".zvd");
    const bool usd = EndsWithNoCase(extension, ".usd");
    const bool usm = EndsWithNoCase(extension, ".usm");
    const bool fdp = EndsWithNoCase(extension, ".fdp");
    const std::string folder = GetFolderFromPath(path);

    // The running sibling application blocks only ".usd" and ".usm" saves inside the UDL folder.
    // When its path cannot be found or is empty, the save goes on.
    if ((usd || usm) && services.IsInUDLFolder(path)) {
        std::string app;
        if (services.GetSiblingAppPath(app) && !app.empty() && services.IsSiblingAppRunning())
            return Refuse(path, 194, SaveDestinationAppRunning, {});
    }
    if (usm) {
        for (const std::string& root : context.cardRoots) {
            std::string rootFolder = root;
            // Trailing slashes are stripped down to a lone "/", so the comparison is against
            // root/VLUDL. Only cards whose VLUDL folder holds the target are scanned.
            while (rootFolder.size() > 1 && rootFolder.back() == '/')
                rootFolder.pop_back();
            if (AsciiLower(folder) != AsciiLower(CombinePath(rootFolder, "VLUDL")))
                continue;
            std::vector<std::string> names;
            CollectUstLayoutNames(root, names);
            const std::string lowered = AsciiLower(path);
            for (const std::string& name : names)
                if (name == lowered)
                    return Refuse(path, 263, SaveDestinationOnCard, path);
        }
    }
    // A path that ends in the extension is not refused here; its full form is checked by
    // IsSavedPathTooLong further down.
    if (IsChosenPathTooLong(path) && !EndsWithNoCase(path, extension))
        return Refuse(path, 21, SaveDestinationBadName, {});

    std::string stem = path;
    // For example, "/a/Plan. .zvd" loses ".zvd", then its trailing dot and space, giving the stem
    // "/a/Plan" and the full path "/a/Plan.zvd".
    if (EndsWithNoCase(stem, extension))
        stem.resize(stem.size() - extension.size());
    if (zvd)
        while (!stem.empty() && (stem.back() == '.' || stem.back() == ' '))
            stem.pop_back();
    const std::string name = GetFileNameFromPath(stem, false);

    if (zvd) {
        if (name.empty() || name.front() == '.')
            return Refuse(path, 21, SaveDestinationBadName, {});
        const int rule = services.CheckLayoutFileName(name);
        // For ".zvd" only negative rules refuse. The other branches refuse on any non-zero rule.
        if (rule < 0)
            return RefuseLayoutName(context, path, rule, name, inPlace);
    } else if (context.cameraLayout) {
        // Camera layouts are refused through Refuse, not the separate box: in place gives 21,
        // rules 1 and 2 give 243, -1 gives 244 and anything else gives 181.
        const int rule = services.CheckNumberedLayoutFileName(name);
        if (rule != 0) {
            if (inPlace)
                return Refuse(path, 21, SaveDestinationBadName, {});
            if (rule == 1 || rule == 2)
                return Refuse(path, 243, SaveDestinationBadName, {});
            return Refuse(path, rule == -1 ? 244 : 181, SaveDestinationBadName, {});
        }
    } else {
        const int rule = services.CheckLayoutFileName(name);
        if (rule != 0)
            return RefuseLayoutName(context, path, rule, name, inPlace);
    }

    const std::string full = stem + extension;
    const std::vector<std::string> variants =
        usm ? CameraVariantScriptPaths(GetFolderFromPath(full), name) : std::vector<std::string>();
    if (Exists(full)) {
        // Access is tested only on NTFS volumes and only when a test is given; the message names
        // the file and the system's reason.
        if (IsNTFSVolume(full) && context.targetAccess && !context.targetAccess(full, kSaveTargetAccess))
            return Refuse(full, 23, SaveDestinationNoAccess, FileAndReasonLines(full, TakeSystemRefusal()));
    } else {
        // A new target is refused when its stem exists as any entry (for ".zvd", ".usd" and
        // ".usm"), or when any variant script exists. Text 12 names the entry in the way.
        if ((zvd || usd || usm) && Exists(stem))
            return Refuse(full, 12, SaveDestinationInTheWay, stem);
        for (const std::string& variant : variants)
            if (Exists(variant))
                return Refuse(full, 12, SaveDestinationInTheWay, variant);
    }
    // ".zvd" and ".fdp" files may not be written inside any layout folder.
    if ((zvd || fdp) && IsInAnyLayoutFolder(services, full))
        return Refuse(full, 167, SaveDestinationForeignFolder, full);
    if (IsSavedPathTooLong(full))
        return Refuse(full, 21, SaveDestinationBadName, {});
    // A companion folder the save could not clear away afterwards is refused
    // as a read-only file is, before anything is written.
    SaveStop stays;
    // The reason given is the entry where clearing the companion folder stopped, if it stopped,
    // and otherwise the system refusal noted last.
    if (IsReadOnlyFile(full) ||
        (zvd && IsDirectory(stem) && !FolderTreeMayBeRemoved(FollowSymbolicLinks(stem), &stays)))
        return Refuse(full, 180, SaveDestinationReadOnly,
                      FileAndReasonLines(full, stays.Stopped() ? SystemRefusal{stays.path, stays.error}
                                                               : TakeSystemRefusal()));
    for (const std::string& variant : variants)
        if (IsReadOnlyFile(variant))
            return Refuse(full, 198, SaveDestinationReadOnly, variant);
    return SaveDestinationOk;
}

bool SaveDropsPhotos(const CLayoutManager& layout, const std::string& path)
{
    // Only ".usd" and ".fdp" targets can drop photos. The first frame that names an image file
    // answers true, and a layout without such frames answers false.
    if (!EndsWithNoCase(path, ".usd") && !EndsWithNoCase(path, ".fdp"))
        return false;
    for (const auto& item : layout.GetItems())
        if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
            frame && !frame->GetImageFileName().empty())
            return true;
    return false;
}
