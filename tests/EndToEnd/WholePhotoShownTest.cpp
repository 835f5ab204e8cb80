// What a new user sees of a photo's shape: the picture-range dialog opens on
// a portrait photo whole, and the wizard's picture of landscape paper keeps
// its sun round.
#include "App/MainMenu.h"
#include "Dialogs/PictureRangeDialog.h"
#include "Dialogs/RangePictureView.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "ImageProcessing/ImageIcon.h"
#include "Layout/InsertImageFrameItem.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QWizard>

#include <cstdlib>

namespace {

// Control id passed to ControlOf to find the landscape radio button on the wizard's current page.
constexpr int kLandscapeRadio = 1035;
// The sun is found by exact match with this colour, so blended edge pixels of another shade are
// not counted in its box.
constexpr QRgb kSun = qRgb(0xFA, 0xC8, 0x3C);

class WholePhotoShownTest : public ProgramTest
{
};

TEST_F(WholePhotoShownTest, ThePictureRangeDialogOpensOnAPortraitPhotoWhole)
{
    // A camera's upright photo, alone in its folder for the picture choice.
    const QString folder = QString::fromStdString(ScratchFolder()) + QStringLiteral("portrait");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The photo is 2000 by 3000, taller than wide, and is saved as the folder's only file so that
    // ChoosePicture picks it.
    QImage photo(2000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, photo.height());
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(60, 140, 80));
    painter.fillRect(photo.rect(), sky);
    painter.end();
    ASSERT_TRUE(photo.save(folder + QStringLiteral("/upright.jpg"), "JPEG", 90));

    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.3, 0.1), OnPage(0.6, 0.8));
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
    ChooseWithModals(commands::kApplyImage, {ChoosePicture(folder.toStdString())});

    // The handler fills these in. Their starting values make the checks below fail if the dialog
    // never opens: picture stays 0 by 0, and bars stays true.
    RECT visible{};
    SIZE picture{};
    bool bars = true;
    ChooseWithModals(commands::kImageRange, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CPictureRangeDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the picture-range dialog";
                         // The geometry is read while the dialog is up, because rejecting it ends
                         // the modal and the command returns.
                         const CPictureViewGeometry& geometry = dialog->View()->Geometry();
                         visible = geometry.VisiblePictureRect();
                         picture = geometry.GetPictureSize();
                         bars = geometry.Horizontal().barShown || geometry.Vertical().barShown;
                         Shot(QStringLiteral("range-view-portrait"));
                         dialog->reject();
                     }});
    EXPECT_EQ(picture.cx, 2000);
    EXPECT_EQ(picture.cy, 3000);
    // For this photo the visible rectangle must be exactly {0, 0, 2000, 3000}. A smaller one means
    // the dialog opened on a cut part.
    EXPECT_EQ(visible, (RECT{0, 0, picture.cx, picture.cy}));
    EXPECT_FALSE(bars) << "the photo is cut";
}

TEST_F(WholePhotoShownTest, TheWizardsLandscapePictureKeepsItsSunRound)
{
    StartProgram();
    // The rectangle starts null. Each matching pixel is joined in as a 1 by 1 rectangle, so it
    // grows to the sun's bounding box and stays empty if no pixel matches.
    QRect sun;
    ChooseWithModals(ID_FILE_NEW, {[&](QWidget& modal) {
                         auto* wizard = qobject_cast<QWizard*>(&modal);
                         ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                         QWizardPage* page = wizard->currentPage();
                         ASSERT_NE(page, nullptr);
                         auto* landscape = ControlOf<QRadioButton>(*page, kLandscapeRadio);
                         ASSERT_NE(landscape, nullptr) << "expected the paper page";
                         // On its round mark, where a radio without text takes clicks.
                         QTest::mouseClick(landscape, Qt::LeftButton, Qt::KeyboardModifiers(),
                                           QPoint(6, landscape->height() / 2));
                         // The grab below is only meaningful if the click really switched the
                         // paper to landscape.
                         ASSERT_TRUE(landscape->isChecked());
                         // The side picture stands at the page's bottom left.
                         const QImage shown = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
                         // Only the bottom-left block the size of this resource picture is
                         // searched, so matching colour elsewhere on the page is ignored.
                         const QSize side = LoadBitmapResourcePicture(409).size();
                         for (int y = shown.height() - side.height(); y < shown.height(); ++y)
                             for (int x = 0; x < side.width(); ++x)
                                 if (shown.pixel(x, y) == kSun)
                                     sun |= QRect(x, y, 1, 1);
                         Shot(QStringLiteral("wizard-landscape"));
                         wizard->reject();
                     }});
    ASSERT_FALSE(sun.isEmpty()) << "no sun in the page's picture";
    // A round sun has a nearly square bounding box. For example, 20 x 21 passes, while a stretched
    // 20 x 26 fails.
    EXPECT_LE(std::abs(sun.width() - sun.height()), 1) << sun.width() << " x " << sun.height();
}

} // namespace
