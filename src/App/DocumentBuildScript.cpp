// The page built from a layout script's draw records.
#include "App/DocumentBuildGeometry.h"
#include "App/DocumentBuildMessages.h"
#include "App/DocumentHost.h"
#include "App/ItemRecords.h"
#include "App/PaperNames.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutManagerNames.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Script/UDLScript.h"

#include <climits>
#include <memory>

namespace {

constexpr int kMaxBuiltPictures = CLayoutManager::kMaxOtherItems;
constexpr int kMaxBuiltLines = CLayoutManager::kMaxLines;
// The code thrown, and then returned, when a camera layout would have needed any correction.
constexpr int kCameraLayoutChanged = 3;

} // namespace

// Returns 0 on success. A caught code is returned otherwise, with 0 mapped to 1 so that failure is
// always nonzero. Messages are shown only on success.
int CZAVEditorDoc::BuildFromLayoutScript(CUDLScript& script)
{
    BuildMessages messages;
    try {
        CLayoutManager& layout = m_layout;
        BoolCheck(SetAuthor(script.GetAuthor()), 0);
        BoolCheck(SetTitle(script.GetTitle()), 0);
        BoolCheck(SetComment(script.GetComment()), 0);
        // The paper is set first because the orientation and printable rectangle read next depend
        // on it.
        BoolCheck(SetLayoutPaper(script.GetPaperSize(), script.GetDirection(), script.GetMarginMode(),
                                 script.GetRollPaperLength(), false),
                  0);
        const bool camera = IsDSCLayout();
        const int orientation = layout.GetOrientation();
        const RECT printable = layout.GetPrintableRect();
        bool adjusted = false;
        CInsertImageFrameItem* owner = nullptr;
        int backgrounds = 0;
        int frames = 0;
        int pictures = 0;
        int lines = 0;
        int nextLine = 1;
        const int count = script.GetDrawRecordCount();
        CPictureBatch batch;
        // A first pass queues every picture record so the batch can load them together; the scope
        // declared after it keeps the batch active through the building pass.
        for (int index = 0; index < count; ++index)
            if (const UDLDrawRecord* record = script.GetDrawRecord(index);
                record && record->type == UDLDrawPicture)
                QueueRecordPicture(batch, record->picture);
        const CPictureBatchScope loading(batch);
        for (int index = 0; index < count; ++index) {
            UDLDrawRecord* found = script.GetDrawRecord(index);
            NullCheck(found, 0);
            // A copy, so corrections made here never change the script's own records.
            UDLDrawRecord record = *found;
            // The item count before each record; comparing it afterwards tells whether exactly one
            // item was added.
            const int before = layout.GetItemCount(-1, -1, nullptr);
            switch (record.type) {
            case UDLDrawPicture: {
                UDLPicturePart& picture = record.picture;
                // A bottom of -1 marks an open bottom, which is closed against the printable
                // rectangle.
                if (picture.bottom == -1) {
                    CloseOpenBottom(picture, printable, orientation);
                    adjusted = true;
                }
                // The call comes before "||" so it always runs, even once adjusted is already
                // true.
                adjusted = CorrectPictureSettings(picture, camera) || adjusted;
                const bool background = picture.frameNumber == 0;
                adjusted = HoldRecordInPrintable(layout, picture) || adjusted;
                if (!camera) {
                    BoolCheck(AddPictureRecord(record), 0);
                } else if ((picture.rotation == 0 || picture.rotation == 1) &&
                           (background ? backgrounds == 0 : frames == 0)) {
                    BoolCheck(AddPictureRecord(record), 0);
                } else {
                    adjusted = true;
                }
                // The count did not rise by one, so the picture is reported as dropped under its
                // file name.
                if (layout.GetItemCount(-1, -1, nullptr) != before + 1) {
                    adjusted = true;
                    messages.DropPicture(picture.fileName);
                    break;
                }
                CLayoutItem* item = layout.GetItemAt(0);
                ++(background ? backgrounds : frames);
                // The owner is the frame that following text records may caption; a line, or a
                // text whose macro kind is 0, clears it.
                owner = dynamic_cast<CInsertImageFrameItem*>(item);
                // The item was added but holds no image name, so the named picture is reported as
                // dropped while the item stays.
                if (owner && !picture.fileName.empty() && owner->GetImageFileName().empty()) {
                    adjusted = true;
                    messages.DropPicture(picture.fileName);
                }
                // The limit is tested after adding; exceeding it throws 0, which the build returns
                // as 1.
                BoolCheck(++pictures <= kMaxBuiltPictures, 0);
                break;
            }
            case UDLDrawLine:
                owner = nullptr;
                // Camera layouts take no lines; each line record is skipped and counts as an
                // adjustment.
                if (camera) {
                    adjusted = true;
                    break;
                }
                adjusted = HoldLineRecordInPrintable(layout, record.line) || adjusted;
                // nextLine advances even when the line is not kept, so numbers follow record
                // order.
                BoolCheck(AddLineRecord(record, nextLine++) == 1, 0);
                if (layout.GetItemCount(-1, -1, nullptr) != before + 1) {
                    adjusted = true;
                    break;
                }
                BoolCheck(++lines <= kMaxBuiltLines, 0);
                break;
            case UDLDrawText: {
                // A null result means the text has no frame to caption, and it is dropped.
                CInsertImageFrameItem* frame = CaptionRecordOwner(owner, record.text.frameNumber);
                if (!frame) {
                    adjusted = true;
                    break;
                }
                adjusted = HoldRecordInPrintable(layout, record.text) || adjusted;
                BoolCheck(AddMacroStringRecord(record, frame), 0);
                if (layout.GetItemCount(-1, -1, nullptr) != before + 1) {
                    adjusted = true;
                    break;
                }
                const auto* text = dynamic_cast<CMacroStringItem*>(layout.GetItemAt(0));
                NullCheck(text, 0);
                if (text->GetMacroKind() == 0)
                    owner = nullptr;
                break;
            }
            default:
                // Any other record type fails the whole build.
                BoolCheck(0, 0);
            }
        }
        const RECT imageRect = layout.GetItemImageRect();
        const float imageScale = layout.GetItemImageScale();
        // Once every item exists, each one takes the layout's image rectangle and scale.
        for (const auto& item : layout.GetItems()) {
            item->SetItemImageRect(imageRect);
            item->SetItemImageScale(imageScale);
        }
        RefreshView(true);
        if (adjusted) {
            // A corrected camera layout fails with code 3, after the view has already been
            // refreshed.
            BoolCheck(!camera, kCameraLayoutChanged);
            messages.corrected = true;
        }
        if (!camera)
            messages.paperRefused =
                !IsPaperOffered(GetPaperSizeName(m_host.GetLocalizeIniPath(), layout.GetPaperSizeIndex()),
                                layout.GetPaperSizeIndex(), layout.GetPaperMode());
    } catch (int code) {
        // An example of the mapping: a thrown 0 returns 1, and a thrown 3 returns 3.
        return code == 0 ? 1 : code;
    }
    ShowBuildMessages(messages);
    return 0;
}

int CZAVEditorDoc::AddPictureRecord(const UDLDrawRecord& record)
{
    // The result of RecordBuildResult is what the build loop checks as success.
    return RecordBuildResult(
        [&] { AddPictureFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.picture, false); });
}

int CZAVEditorDoc::AddLineRecord(const UDLDrawRecord& record, int number)
{
    return RecordBuildResult(
        [&] { AddLineFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.line, number); });
}

int CZAVEditorDoc::AddMacroStringRecord(const UDLDrawRecord& record, CInsertImageFrameItem* frame)
{
    return RecordBuildResult([&] {
        // With no frame nothing is added, so the caller's item count would not grow.
        if (frame)
            AddCaptionFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.text, *frame);
    });
}
