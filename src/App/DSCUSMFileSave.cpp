// Writing a camera layout set: the text image and the camera thumbnail in the
// set's temporary folder, the members and the index beside it, the byte total,
// and the copy to the destination, which the save layer stages so that the
// previous set stays whole until the new one is complete.
#include "App/CarriedFrameImage.h"
#include "App/CtfFile.h"
#include "App/DSCUSMFile.h"
#include "App/SaveChecks.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/ProfileReader.h"
#include "Platform/ProfileWriter.h"
#include "Platform/RegularFile.h"
#include "Save/LayoutSave.h"
#include "Save/SaveFileSystem.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <new>
#include <vector>

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";
constexpr int kFirstTextImageQuality = 100;
constexpr int kTextImageSampling = 1;
constexpr int kCtfQuality = 70;
constexpr int kThumbSampling = 1;
constexpr int kThumbQuality = 90;
// Raised when no quality brings the text image under the limit.
constexpr int kTextImageTooLarge = 2;

void Require(int result)
{
    if (result != 1)
        throw int{result};
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : CombinePath(folder, name);
}

// Through the atomic writer, so that a full or pulled card fails the copy
// without leaving a part of the file.
bool CopyWholeFile(const std::string& from, const std::string& to)
{
    return CopyRegularFile(from, to, CopyTarget::Staged);
}

bool IsSetImageFile(const std::string& name)
{
    const std::string extension = AsciiLower(GetFileExtension(name));
    return extension == ".eff" || extension == ".ctf" || extension == ".usf";
}

// The files (not folders) directly in the folder whose names pass, sorted.
std::vector<std::string> FileNamesIn(const std::string& folder, bool (*wanted)(const std::string&))
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        const std::string name = it->path().filename().string();
        if (wanted(name))
            names.push_back(name);
    }
    BoolCheck(!error, 0);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int CDSCUSMFile::Save()
{
    return Save(LayoutSaveStart{}, nullptr);
}

int CDSCUSMFile::Save(const LayoutSaveStart& start, const std::function<void()>& first)
{
    if (!m_editorDocument)
        return 0;
    ISaveFileSystem& files = m_files ? *m_files : SystemSaveFileSystem();
    LayoutSave save;
    save.kind = LayoutSaveKind::CameraSet;
    save.savedPath = GetIndexPath();
    save.start = start;
    save.known = m_editorDocument->KnownLayoutEntries(m_destinationPath);
    save.prepare = [&] {
        if (first)
            first();
        WriteSet();
    };
    // The image folder, the members, then the index: only what this set
    // wrote goes to the card.
    for (const std::string& path : CameraSetEntryPaths(GetIndexPath())) {
        LayoutSaveEntry entry;
        entry.path = path;
        entry.isFolder = save.entries.empty();
        entry.write = [this, name = GetFileNameFromPath(path, true)](const StagedWrite& staged) {
            return CopyWholeFile(InFolder(GetFolderFromPath(m_tempIndexPath), name), staged.path);
        };
        save.entries.push_back(std::move(entry));
    }
    if (!save.entries.empty()) {
        LayoutSaveEntry& images = save.entries.front();
        images.write = [this](const StagedWrite& staged) {
            std::string temp;
            Require(GetTempFolder(temp));
            for (const std::string& name : FileNamesIn(temp, IsSetImageFile))
                if (!CopyWholeFile(CombinePath(temp, name), CombinePath(staged.path, name)))
                    return false;
            return true;
        };
        // Files and folders of the user's in the set's image folder stay:
        // the set's own image files alone go with it.
        images.isOwn = [](const std::string& path, const KnownEntry&) { return IsSetImageFile(path); };
    }
    save.end = [this] {
        const std::string exportFolder = GetFolderFromPath(m_tempIndexPath);
        if (!m_tempIndexPath.empty() && IsDirectory(exportFolder))
            DeleteFolderTree(exportFolder);
    };

    const LayoutSaveResult result = SaveLayout(files, save);
    m_editorDocument->KeepSaveStop(result.stop);
    if (!result.placed.empty())
        m_placed = result.placed;
    m_cutOffKept = result.cutOff;
    if (result.saved)
        return 1;
    return result.code == kTextImageTooLarge ? -1 : 0;
}

void CDSCUSMFile::WriteSet()
{
    try {
        std::string temp;
        Require(GetTempFolder(temp));
        if (!IsDirectory(temp))
            BoolCheck(CreateFolderPath(temp), 0);
        int quality = kFirstTextImageQuality;
        if (m_renderFlag == 1)
            RenderTextImage(std::string(), quality);
        std::string ctfName;
        BoolCheck(MakeCtfFileName(ctfName), 0);
        m_cameraThumbnailPath = CombinePath(temp, ctfName);
        BoolCheck(WriteCtf(m_cameraThumbnailPath, kCtfQuality) == 1, 0);
        BoolCheck(WriteThumbIndex() == 1, 0);
        // The shared steps, with the total required too: an index left at 0
        // would tell the camera nothing of the set's size.
        Require(Export());
        Require(TakeTitleAndComment());
        Require(WriteIndex());
        Require(FinishIndex());

        if (ReadProfileInt(m_tempIndexPath, "HEADER", "HdCapability", 0) > kCameraSetSizeLimit) {
            if (m_renderFlag == 1) {
                RenderTextImage(m_tempIndexPath, quality);
                // Each member's total counted the first, larger text image.
                for (const std::string& member : m_header.fileNames)
                    Require(UpdateUsdCapacity(member));
            }
            Require(FinishIndex());
        }
        Require(GetTempFolder(temp));
        BoolCheck(IsDirectory(temp), 0);
    } catch (enumErrorID) {
        throw 0;
    } catch (const std::bad_alloc&) {
        throw 0;
    }
}

void CDSCUSMFile::RenderTextImage(const std::string& indexPath, int& quality)
{
    NullCheck(m_editorDocument, 0);
    // A set reopened unchanged keeps its frame image; the file was within the
    // limit when it was written, and a set over it now is rendered smaller.
    if (indexPath.empty()) {
        if (const auto carried = CarriedFrameImage(*m_editorDocument->GetLayoutManager())) {
            BoolCheck(WriteFileAtomically(m_textImagePath, carried->data(), carried->size()), 0);
            return;
        }
    }
    const int rendered = m_editorDocument->GetLayoutManager()->RenderStringItems(
        m_textImagePath, indexPath, kTextImageSampling, &quality, 1);
    if (rendered == -3)
        throw int{kTextImageTooLarge};
    BoolCheck(rendered >= 0, 0);
}

int CDSCUSMFile::FinishIndex()
{
    try {
        BoolCheck(!m_tempIndexPath.empty(), 0);
        BoolCheck(WriteProfileValue(m_tempIndexPath, "HEADER", "HdCapability", "0"), 0);
        std::string temp;
        Require(GetTempFolder(temp));
        std::uint64_t total = GetFolderFilesSize(temp) + GetFileSizeOfPath(m_tempIndexPath);
        for (const std::string& member : m_header.fileNames)
            total += GetFileSizeOfPath(member);
        // The number replaces the one character "0", as in the members.
        const std::string first = std::to_string(total);
        const std::string second = std::to_string(total + first.size() - 1);
        total += second.size() - 1;
        BoolCheck(total <= static_cast<std::uint64_t>(INT32_MAX), 0);
        BoolCheck(WriteProfileValue(m_tempIndexPath, "HEADER", "HdCapability", std::to_string(total)), 0);
    } catch (int code) {
        return code;
    }
    return 1;
}

int CDSCUSMFile::WriteCtf(const std::string& path, int quality)
{
    if (!m_editorDocument || path.empty())
        return 0;
    if (IsFile(path) && !ForceDeleteFile(path))
        return 0;
    if (const auto carried =
            m_editorDocument->TakeOpenedCameraThumbnail(m_renderFlag == 1 ? m_textImagePath : std::string()))
        return WriteFileAtomically(path, carried->data(), carried->size()) ? 1 : 0;
    CCtfFile ctf;
    ctf.Init(m_editorDocument->GetLayoutManager(), path, m_textImagePath, quality);
    return ctf.Make() == 1 ? 1 : 0;
}

int CDSCUSMFile::WriteThumbIndex()
{
    std::string temp;
    if (GetTempFolder(temp) != 1 || m_sourceScriptPath.empty() || !m_editorDocument)
        return 0;
    // Decoding and encoding again would change a thumbnail the page still matches.
    if (const auto carried = m_editorDocument->TakeOpenedThumbnail(CZAVEditorDoc::ThumbnailKind::CameraSet))
        return WriteFileAtomically(CombinePath(temp, kThumbnailName), carried->data(), carried->size()) ? 1
                                                                                                        : 0;
    // The thumbnail the document wrote beside the source script.
    const std::string source = CombinePath(CZAVEditorDoc::StripExtension(m_sourceScriptPath), kThumbnailName);
    CImage image;
    if (image.LoadJpeg(source) != ImageFileOk || !image.IsValid())
        return 0;
    return CJpegFile().WriteImage(CombinePath(temp, kThumbnailName), &image, kThumbSampling, kThumbQuality) ==
                   ImageFileOk
               ? 1
               : 0;
}

int CDSCUSMFile::MakeCameraFileNames()
{
    try {
        BoolCheck(IsFile(m_indexPath), 0);
        std::vector<std::string> names;
        Require(MakeUsdFileName(names));
        const std::string destination = GetFolderFromPath(m_indexPath);
        for (const std::string& name : names)
            BoolCheck(IsFile(InFolder(destination, name)), 0);
        std::string imageFolder;
        BoolCheck(GetMemberFolder(imageFolder), 0);
        // A set without drawn content has no text image.
        if (m_renderFlag == 1)
            BoolCheck(IsFile(CombinePath(imageFolder, GetSetPrefix() + ".eff")), 0);
        std::string ctfName;
        BoolCheck(MakeCtfFileName(ctfName), 0);
        BoolCheck(IsFile(CombinePath(imageFolder, ctfName)), 0);
        BoolCheck(IsFile(CombinePath(imageFolder, kThumbnailName)), 0);
    } catch (int code) {
        return code;
    }
    return 1;
}
