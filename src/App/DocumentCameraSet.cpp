// The document's side of camera layout sets: checking and building a camera
// layout script, the thumbnails a set opened unchanged keeps, and the byte
// total of a written set.
#include "App/CameraSetLoad.h"
#include "App/CarriedFrameImage.h"
#include "App/CtfFile.h"
#include "App/DSCUSMFile.h"
#include "App/ItemRecords.h"
#include "App/SaveChecks.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/PictureLimits.h"
#include "ImageProcessing/Image.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/PaperTable.h"
#include "Script/UDLScript.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

bool IsCameraPictureSize(const SIZE& size)
{
    return (size.cx == 1024 && size.cy == 704) || (size.cx == 704 && size.cy == 1024);
}

// Both corners within the rectangle grown by one unit at the right and bottom.
bool CornersInside(const UDLPicturePart& p, const RECT& area)
{
    const auto inside = [&area](std::int32_t x, std::int32_t y) {
        return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
    };
    return inside(p.left, p.top) && inside(p.right, p.bottom);
}

bool SameRect(const UDLPicturePart& p, const RECT& r)
{
    return p.left == r.left && p.top == r.top && p.right == r.right && p.bottom == r.bottom;
}

// The existing file a picture names, found without regard to case, and, for
// a set, only inside its folder; empty otherwise.
std::string PictureInSet(const std::string& path, const CameraSetPictures* set)
{
    if (path.empty())
        return {};
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    const auto existing = [&normal] {
        std::string found = LookUpStoredReference(std::string_view(), normal).path;
        return IsFile(found) ? found : std::string();
    };
    if (!set)
        return existing();
    std::string folder = std::filesystem::path(set->folder).lexically_normal().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (normal.size() <= folder.size() || normal.compare(0, folder.size(), folder) != 0)
        return {};
    return existing();
}

} // namespace

// Checks a camera layout script without building anything, but it rewrites the picture records in
// place: placement, image mode, insert-frame rotation and unset rectangles. Problems the builder
// would repair or drop give CameraScriptCorrected. Any check that ends the walk with code 0 lands
// in the catch as CameraScriptFailed.
int CZAVEditorDoc::CheckCameraLayoutScript(CUDLScript* script, std::vector<std::string>* seen,
                                           const CameraSetPictures* set)
{
    ScaledPictureProbe scaled;
    // A probe carried by the set wins. Otherwise the local ScaledPictureProbe reads picture sizes,
    // and it lives until the function returns.
    ICameraPictureProbe& pictures = set && set->probe ? *set->probe : scaled;
    bool corrected = false;
    try {
        NullCheck(script, 0);
        const std::pair<int, int> pair{script->GetPaperSize(), script->GetMarginMode()};
        // The paper size and margin mode must appear together as one pair in kCameraPaperVariants.
        // A size that is valid only with another margin mode fails.
        BoolCheck(std::find(kCameraPaperVariants.begin(), kCameraPaperVariants.end(),
                            DSCPaperVariant{pair.first, pair.second}) != kCameraPaperVariants.end(),
                  0);
        BoolCheck(script->GetDirection() == 0 || script->GetDirection() == 1, 0);
        const SIZE paper = GetPaperSizeFromTable(pair.first, 0, script->GetRollPaperLength());
        // Every picture rectangle below is bounded by this printable area. The area is worked out
        // from the paper table (roll length included) and the mode's margins.
        const RECT printable = CalcPrintableRect(paper.cx, paper.cy, 0, GetModeMargins(pair.second, 0));
        int counted = 0;
        for (int i = 0; i < script->GetDrawRecordCount(); ++i) {
            UDLDrawRecord* record = script->GetDrawRecord(i);
            NullCheck(record, 0);
            // A text record is never used by the builder, so it only marks the script corrected.
            if (record->type == UDLDrawText) {
                corrected = true;
                continue;
            }
            BoolCheck(record->type == UDLDrawPicture, 0);
            UDLPicturePart& picture = record->picture;
            BoolCheck(counted < 2, 0);
            // The first counted picture must be frame 1, the insert frame. A second must be frame
            // 0, the background. For example, counted 0 needs frameNumber 1, and counted 1 needs
            // 0.
            BoolCheck(picture.frameNumber == (counted == 0 ? 1 : 0), 0);
            const bool background = picture.frameNumber == 0;
            if (picture.placement != 0) {
                picture.placement = 0;
                corrected = true;
            }
            if (picture.imageMode != 4) {
                picture.imageMode = 4;
                corrected = true;
            }
            // A background with a rotation other than 0 or 1 is left unchanged.
            // BuildFromCameraLayoutScript drops such a background, so here it only counts as a
            // correction.
            if (background && picture.rotation != 0 && picture.rotation != 1) {
                corrected = true;
            } else if (!background && picture.rotation != 1) {
                picture.rotation = 1;
                corrected = true;
            }
            // A bottom of -1 means no rectangle was given. It is filled with the printable area,
            // with x and y swapped when the layout's orientation is 1.
            if (picture.bottom == -1) {
                if (m_layout.GetOrientation() == 1) {
                    picture.left = printable.top;
                    picture.top = printable.left;
                    picture.right = printable.bottom;
                    picture.bottom = printable.right;
                } else {
                    picture.left = printable.left;
                    picture.top = printable.top;
                    picture.right = printable.right;
                    picture.bottom = printable.bottom;
                }
                corrected = true;
            }
            // A rectangle outside the printable area fails. One inside it but different only
            // corrects, because the builder places every background at the printable area.
            BoolCheck(CornersInside(picture, printable), 0);
            if (!SameRect(picture, printable))
                corrected = true;
            const std::string file = PictureInSet(picture.fileName, set);
            // A background whose file is not found is skipped without being counted, just as the
            // builder skips it.
            if (background && file.empty()) {
                corrected = true;
                continue;
            }
            // An insert frame with no file name is not read. Any named picture must resolve to an
            // existing file.
            if (!picture.fileName.empty()) {
                BoolCheck(!file.empty(), 0);
                const std::string folded = AsciiLower(picture.fileName);
                // seen holds lower-cased names already read, so a picture named by several scripts
                // is read once. Without seen, every picture is read.
                if (!seen || std::find(seen->begin(), seen->end(), folded) == seen->end()) {
                    SIZE size{0, 0};
                    BoolCheck(pictures.ReadPictureSize(file, size), 0);
                    // A picture below the minimum fails. Any other size off the camera size only
                    // corrects.
                    BoolCheck(!IsPictureTooSmall(size.cx, size.cy), 0);
                    if (!IsCameraPictureSize(size))
                        corrected = true;
                    if (seen)
                        seen->push_back(folded);
                }
            }
            ++counted;
        }
        // A script with no usable picture, such as one holding only text, fails.
        BoolCheck(counted > 0, 0);
    } catch (int code) {
        return code == CameraScriptCorrected ? CameraScriptCorrected : CameraScriptFailed;
    }
    return corrected ? CameraScriptCorrected : CameraScriptAccepted;
}

// Applies a camera layout script to m_layout in order: author, paper orientation, the insert
// frame, then background pictures. Each background is loaded only after the batch of its files is
// set up. The return codes are those of CheckCameraLayoutScript.
int CZAVEditorDoc::BuildFromCameraLayoutScript(CUDLScript* script, const CameraSetPictures* set)
{
    bool corrected = false;
    try {
        NullCheck(script, 0);
        CLayoutManager& layout = m_layout;
        BoolCheck(SetAuthor(script->GetAuthor()), 0);
        layout.SetPaperOrientation(script->GetDirection(), false);
        const RECT printable = layout.GetPrintableRect();
        // The frame pictures after the insert-photo frame's record.
        CPictureBatch batch;
        // Only frame-0 pictures whose files resolve are queued. These are the ones the loop below
        // may load while the batch scope is alive.
        for (int i = 1; i < script->GetDrawRecordCount(); ++i)
            if (const UDLDrawRecord* record = script->GetDrawRecord(i);
                record && record->type == UDLDrawPicture && record->picture.frameNumber == 0)
                if (const std::string file = PictureInSet(record->picture.fileName, set); !file.empty())
                    batch.Add(AsStored(CBackgroundImageFrameItem::Recipe()), file);
        const CPictureBatchScope loading(batch);
        int pictures = 0;
        for (int i = 0; i < script->GetDrawRecordCount(); ++i) {
            const UDLDrawRecord* record = script->GetDrawRecord(i);
            NullCheck(record, 0);
            if (record->type == UDLDrawText) {
                corrected = true;
                continue;
            }
            BoolCheck(record->type == UDLDrawPicture, 0);
            const UDLPicturePart& picture = record->picture;
            BoolCheck(pictures < 2, 0);
            // The post-increment makes the first picture record the insert frame. Every later
            // record counts even when it is dropped, so a third picture record fails the check
            // above.
            if (pictures++ == 0) {
                BoolCheck(picture.frameNumber == 1, 0);
                BoolCheck(AddCameraInsertFrame(), 0);
                continue;
            }
            BoolCheck(picture.frameNumber == 0, 0);
            const std::string file = PictureInSet(picture.fileName, set);
            // The same rule as the check applies here: a background with a bad rotation or a
            // missing file is dropped and reported as a correction.
            if ((picture.rotation != 0 && picture.rotation != 1) || file.empty()) {
                corrected = true;
                continue;
            }
            auto item = std::make_unique<CBackgroundImageFrameItem>();
            item->SetLabel(GetFileNameFromPath(file, true));
            // The background always takes the printable area, whatever rectangle the script gave.
            item->SetRect(printable);
            BoolCheck(LoadFramePicture(*item, file) == 0, 0);
            // The picture is loaded before its size is known. A wrong size drops the item, which
            // goes out of scope unadded.
            if (!IsCameraPictureSize(item->GetPictureSize())) {
                corrected = true;
                continue;
            }
            TakePictureSettings(*item, picture.imageMode, picture.placement, picture.rotation,
                                layout.GetOrientation());
            item->SetDrawSuppressed(false);
            BoolCheck(layout.AddItem(0, std::move(item)), 0);
        }
        BoolCheck(pictures > 0, 0);
        // Runs after all items are added, so the insert frame and every background share the
        // layout's final image rectangle and scale.
        const RECT imageRect = layout.GetItemImageRect();
        const float imageScale = layout.GetItemImageScale();
        for (const auto& item : layout.GetItems()) {
            item->SetItemImageRect(imageRect);
            item->SetItemImageScale(imageScale);
        }
        RefreshView(true);
    } catch (int code) {
        return code == CameraScriptCorrected ? CameraScriptCorrected : CameraScriptFailed;
    }
    return corrected ? CameraScriptCorrected : CameraScriptAccepted;
}

std::optional<std::vector<char>> CZAVEditorDoc::TakeOpenedThumbnail(ThumbnailKind kind)
{
    // A thumbnail is offered only for the kind recorded when the layout was opened. A drawing
    // failure also gives nothing.
    if (kind != m_openedThumbnailKind)
        return std::nullopt;
    CImage image;
    if (!DrawLayoutThumbnail(image))
        return std::nullopt;
    return m_openedThumbnail.Take(image);
}

void CZAVEditorDoc::RememberCameraThumbnail(const std::string& path)
{
    // Forgetting first means an early return below leaves no thumbnail from an earlier open.
    m_openedCameraThumbnail.Forget();
    // A frame image drawn anew would not be the bytes the thumbnail was made from.
    std::vector<char> frameImage;
    // With camera-drawn content, the digest covers the carried frame bytes. If no bytes are
    // carried, nothing is remembered.
    if (HasCameraDrawnContent(m_layout)) {
        auto carried = CarriedFrameImage(m_layout);
        if (!carried)
            return;
        frameImage = std::move(*carried);
    }
    m_openedCameraThumbnail.Remember(path, CtfSourceDigest(m_layout, frameImage));
}

std::optional<std::vector<char>>
CZAVEditorDoc::TakeOpenedCameraThumbnail(const std::string& frameImagePath) const
{
    std::vector<char> frameImage;
    // An empty path stands for a layout with no frame image, matching the empty bytes
    // RememberCameraThumbnail digests. An unreadable file gives nothing.
    if (!frameImagePath.empty()) {
        auto read = ReadWholeFile(frameImagePath);
        if (!read)
            return std::nullopt;
        frameImage = std::move(*read);
    }
    return m_openedCameraThumbnail.Take(CtfSourceDigest(m_layout, frameImage));
}

// Sums the index file, each member file the set names that exists, and the files of the folder
// that has the index's name without extension.
long long CZAVEditorDoc::GetUsmTotalFileSize(const std::string& path) const
{
    // Added as unsigned 32-bit numbers: a set is far below the limit.
    auto total = static_cast<std::uint32_t>(GetFileSizeOfPath(path));
    CDSCUSMFile set;
    std::vector<std::string> names;
    // Naming the members only reads the document.
    if (set.Init(const_cast<CZAVEditorDoc*>(this), std::string(), path) == 1 &&
        set.MakeUsdFileName(names) == 1) {
        const std::string folder = GetFolderFromPath(path);
        for (const std::string& name : names) {
            // When the index has no folder part, a member name is used as it stands.
            const std::string member = folder.empty() ? name : CombinePath(folder, name);
            if (IsFile(member))
                total += static_cast<std::uint32_t>(GetFileSizeOfPath(member));
        }
    }
    total += static_cast<std::uint32_t>(GetFolderFilesSize(StripExtension(path)));
    return total;
}
