// The wizard's list of existing layouts shows each layout as it is now: a
// layout saved, changed and saved again is shown with its new thumbnail, and
// a camera layout set with the thumbnail it keeps.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/LayoutList.h"
#include "Dialogs/LayoutListEntry.h"
#include "Dialogs/SelectExistsLayoutDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QWizard>

namespace {

class ExistingLayoutThumbnailTest : public ProgramTest
{
protected:
    // A picture of one colour, alone in its folder.
    std::string SolidPicture(const char* name, QColor colour)
    {
        const QString folder = QString::fromStdString(ScratchFolder()) + QLatin1String(name);
        QDir().mkpath(folder);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/picture.bmp"), "BMP"));
        return folder.toStdString();
    }
    // A background picture over the middle of the page.
    void CoverPage(const std::string& folder, double margin = 0.1)
    {
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { Drag(OnPage(margin, margin), OnPage(1 - margin, 1 - margin)); },
                      {ChoosePicture(folder)});
    }
    // File > Open: the existing-layout page of the source, once every
    // thumbnail is made; the colour at the middle of the thumbnail of the
    // layout at `path` (invalid when it has none), then Cancel.
    QColor ListedThumbnailMiddle(const std::string& path, int sourceRadio = 0)
    {
        QColor middle;
        ChooseWithModals(ID_FILE_OPEN, {[&](QWidget& modal) {
                             auto* wizard = qobject_cast<QWizard*>(&modal);
                             ASSERT_NE(wizard, nullptr) << "expected the wizard";
                             auto* page = qobject_cast<CSelectExistsLayoutDialog*>(wizard->currentPage());
                             ASSERT_NE(page, nullptr) << "expected the existing-layout page";
                             const int row = ListedRow(*page, path, sourceRadio);
                             ASSERT_GE(row, 0);
                             CLayoutList& list = *page->List();
                             const LayoutListEntry* entry = list.GetItemData(row);
                             ASSERT_NE(entry, nullptr);
                             (void)QTest::qWaitFor([&] { return entry->imageIndex >= 0; }, 10000);
                             if (entry->imageIndex < 0)
                                 return;
                             QImage shown(60, 60, QImage::Format_ARGB32);
                             shown.fill(Qt::transparent);
                             {
                                 QPainter painter(&shown);
                                 page->Thumbnails().Draw(painter, entry->imageIndex, QPoint(0, 0));
                             }
                             middle = shown.pixelColor(30, 30);
                             wizard->reject();
                         }});
        return middle;
    }
};

bool Near(const QColor& shown, const QColor& expected)
{
    return shown.isValid() && shown.alpha() == 255 && std::abs(shown.red() - expected.red()) < 40 &&
           std::abs(shown.green() - expected.green()) < 40 && std::abs(shown.blue() - expected.blue()) < 40;
}

TEST_F(ExistingLayoutThumbnailTest, ALayoutSavedChangedAndSavedAgainIsListedAsItIsNow)
{
    const std::string red = SolidPicture("red", QColor(220, 30, 30));
    const std::string blue = SolidPicture("blue", QColor(30, 30, 220));
    StartProgram();
    NewPostcardLayout(*this);
    CoverPage(red);
    SetLayoutInformation(*this, QStringLiteral("Red"), QStringLiteral("Kim"), QStringLiteral("list"));
    const std::string path = SaveLayout(*this, SaveTarget::SharedLayoutFolder, "LAY1");
    ASSERT_FALSE(path.empty());
    const QColor before = ListedThumbnailMiddle(path);
    EXPECT_TRUE(Near(before, QColor(220, 30, 30))) << before.name().toStdString();

    // Changed: the page covered in blue, saved where it lies.
    CoverPage(blue, 0.2);
    ASSERT_FALSE(SaveLayout(*this, SaveTarget::InPlace, std::string()).empty());
    const QColor after = ListedThumbnailMiddle(path);
    EXPECT_TRUE(Near(after, QColor(30, 30, 220))) << after.name().toStdString();
    // Listed again by a fresh program, too.
    StartProgram();
    const QColor reopened = ListedThumbnailMiddle(path);
    EXPECT_TRUE(Near(reopened, QColor(30, 30, 220))) << reopened.name().toStdString();
}

TEST_F(ExistingLayoutThumbnailTest, ACameraLayoutSetIsListedWithItsThumbnail)
{
    const std::string red = SolidPicture("red", QColor(220, 30, 30));
    StartProgram();
    NewCameraLayout(*this);
    CoverPage(red);
    SetLayoutInformation(*this, QStringLiteral("Set"), QStringLiteral("Kim"), QStringLiteral("list"));
    const std::string set = SaveLayout(*this, SaveTarget::CameraCard, "PARTY1");
    ASSERT_FALSE(set.empty());
    // The layouts on the memory card.
    const QColor shown = ListedThumbnailMiddle(set, 1092);
    EXPECT_TRUE(shown.isValid() && shown.alpha() == 255) << "the set has no thumbnail in the list";
}

} // namespace
