// A photo of fine detail (single black and white pixels) put into a photo
// frame as a user does it shows, at the whole-page zoom the editor opens
// with, the detail's grey everywhere it is shown smaller: in the image
// browser's thumbnail, on the page and in the item list's small picture.
#include "App/ZAVEditorView.h"
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/SelectImageDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "ImageProcessing/support/CheckerAverage.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using FineDetailShownSmallerTest = ProgramTest;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The top-down picture of an image (rows bottom-up).
QImage PictureOf(const CImage& image)
{
    return image.GetDC()->ToQImage(0, 0, image.GetWidth(), image.GetHeight());
}

TEST_F(FineDetailShownSmallerTest, ACheckerPhotoShowsItsGreyInTheBrowserOnThePageAndInTheItemList)
{
    const QString folder = QString::fromStdString(ScratchFolder()) + "checker";
    QDir().mkpath(folder);
    ASSERT_TRUE(OnePixelChecker(kWidth, kHeight).save(folder + "/checker.bmp", "BMP"));

    StartProgram();
    NewPostcardLayout(*this);
    ASSERT_LT(Layout().GetScale(), 1.0f) << "the editor opens at the whole-page zoom";
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.5));
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
    ChooseWithModals(commands::kApplyImage, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the picture choice";
                         CImageListCtrl* list = dialog->ImageList();
                         QSignalSpy done(list, &CImageListCtrl::ThumbnailsDone);
                         ASSERT_TRUE(dialog->FolderTree()->SelectFolder(folder.toStdString()));
                         ASSERT_EQ(list->count(), 1);
                         ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetItemImage(0) >= 0; }));
                         const int side = CImageListCtrl::kThumbnailSize;
                         const int shown = side * kHeight / kWidth;
                         EXPECT_TRUE(
                             ShowsCheckerAverage(list->GetThumbnail(list->GetItemImage(0)),
                                                 QRect(1, (side - shown) / 2 + 1, side - 2, shown - 2)));
                         Shot(QStringLiteral("checker-in-the-browser"));
                         list->item(0)->setSelected(true);
                         QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                     }});
    const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames.front()->GetPictureSize().cx, kWidth);

    // The picture on the page as the view shows it.
    QCoreApplication::processEvents();
    Shot(QStringLiteral("checker-on-the-whole-page"));
    const QImage page = App().GetView()->viewport()->grab().toImage();
    RECT r;
    frames.front()->GetRect(&r, false);
    const SIZE paper = Layout().GetPaperSize();
    const auto at = [&](double fx, double fy) {
        return OnPage((r.left + (r.right - r.left) * fx) / paper.cx,
                      (r.top + (r.bottom - r.top) * fy) / paper.cy);
    };
    // Left of the frame's number, inside its edges and selection handles.
    const QRect left(at(0.1, 0.2), at(0.35, 0.8));
    ASSERT_GT(left.width(), 20);
    EXPECT_TRUE(ShowsCheckerAverage(page, left));

    // The same part of it in the item list's small picture.
    const RECT box = Layout().GetItemImageRect();
    const auto small = [&](double fx, double fy) {
        return QPoint(box.left + int((box.right - box.left) * (r.left + (r.right - r.left) * fx) / paper.cx),
                      box.top + int((box.bottom - box.top) * (r.top + (r.bottom - r.top) * fy) / paper.cy));
    };
    EXPECT_TRUE(ShowsCheckerAverage(PictureOf(*frames.front()->GetItemImage()),
                                    QRect(small(0.2, 0.2), small(0.8, 0.8))));
}

} // namespace
