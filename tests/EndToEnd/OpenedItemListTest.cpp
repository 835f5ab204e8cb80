// A layout opened through File > Open - a camera layout set from the memory
// card, an editor document, a layout file - shows each item in the item
// list's small picture as the page shows it: the frame picture's four
// coloured quarters where the page has them.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"
#include "Dialogs/LayoutList.h"
#include "Dialogs/SelectExistsLayoutDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QWizard>

#include <cstdlib>

namespace {

// The memory card's layouts on the existing-layout page.
constexpr int kCardSourceRadio = 1092;

class OpenedItemListTest : public ProgramTest
{
public:
    // Memory-card drives switched on, so that the set can be registered on the test's card.
    OpenedItemListTest() : ProgramTest({"EnableMemoryCardDrive=1"}) {}

    // A picture of four quarters, each of its own colour, alone in its folder.
    std::string QuarteredPicture()
    {
        const QString folder = QString::fromStdString(ScratchFolder()) + QStringLiteral("quarters");
        QDir().mkpath(folder);
        QImage picture(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, Quarter(x * 2 / picture.width(), y * 2 / picture.height()));
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/picture.bmp"), "BMP"));
        return folder.toStdString();
    }
    // The colour of a quarter, counted from the top left.
    static QColor Quarter(int column, int row)
    {
        static const QColor colours[2][2] = {{QColor(220, 30, 30), QColor(30, 200, 30)},
                                             {QColor(30, 30, 220), QColor(230, 220, 40)}};
        return colours[row][column];
    }

    // File > Open, the layouts of a source (0 the first), the layout chosen, Finish.
    void Open(const std::string& path, int sourceRadio)
    {
        ChooseWithModals(ID_FILE_OPEN, {[&](QWidget& modal) {
                             auto* wizard = qobject_cast<QWizard*>(&modal);
                             ASSERT_NE(wizard, nullptr) << "expected the wizard";
                             auto* page = qobject_cast<CSelectExistsLayoutDialog*>(wizard->currentPage());
                             ASSERT_NE(page, nullptr) << "expected the existing-layout page";
                             const int row = ListedRow(*page, path, sourceRadio);
                             ASSERT_GE(row, 0);
                             CLayoutList& list = *page->List();
                             list.SetCurSel(row);
                             wizard->button(QWizard::FinishButton)->click();
                         }});
    }
};

// The colour of a point of a picture (rows bottom-up).
QColor ColourAt(const CImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.GetBits() + (image.GetHeight() - 1 - y) *
                                                                                   image.GetRowBytes());
    return QColor::fromRgb(row[x] & 0xFFFFFF);
}

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}

// The frame picture's small picture in the item list against the page, at
// the middle of each quarter of the picture.
void ExpectListedAsOnThePage(OpenedItemListTest& test)
{
    const auto pictures = ItemsOf<CBackgroundImageFrameItem>(test.Layout());
    ASSERT_EQ(pictures.size(), 1u);
    const CBackgroundImageFrameItem& picture = *pictures.front();
    const CImage* small = picture.GetItemImage();
    ASSERT_TRUE(small && small->IsValid()) << "the item list has no picture of the frame picture";
    // Where the paper lies in the small picture; the page as the view shows it.
    const RECT box = test.Layout().GetItemImageRect();
    const SIZE paper = test.Layout().GetPaperSize();
    ASSERT_GT(box.right - box.left, 10);
    const QImage page = test.App().GetView()->viewport()->grab().toImage();
    RECT r;
    picture.GetRect(&r, false);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(testing::Message() << "quarter " << column << "," << row);
            // The middle of the quarter, as a fraction of the paper.
            const double fx = (r.left + (r.right - r.left) * (1 + 2 * column) / 4.0) / paper.cx;
            const double fy = (r.top + (r.bottom - r.top) * (1 + 2 * row) / 4.0) / paper.cy;
            const QPoint onPage = test.OnPage(fx, fy);
            ASSERT_TRUE(page.rect().contains(onPage));
            const QColor shown = page.pixelColor(onPage);
            ASSERT_TRUE(Near(shown, OpenedItemListTest::Quarter(column, row))) << shown.name().toStdString();
            const QColor listed = ColourAt(*small, box.left + int((box.right - box.left) * fx),
                                           box.top + int((box.bottom - box.top) * fy));
            EXPECT_TRUE(Near(listed, shown)) << listed.name().toStdString() << " in the list, "
                                             << shown.name().toStdString() << " on the page";
        }
    }
}

TEST_F(OpenedItemListTest, AnOpenedSetsItemListShowsEachItemAsThePageDoes)
{
    const std::string quarters = QuarteredPicture();
    StartProgram();
    NewCameraLayout(*this);
    ASSERT_TRUE(Document().IsDSCLayout());
    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.05, 0.05), OnPage(0.95, 0.95)); }, {ChoosePicture(quarters)});
    SetLayoutInformation(*this, QStringLiteral("Quarters"), QStringLiteral("Kim"), QStringLiteral("list"));
    const std::string set = SaveLayout(*this, SaveTarget::CameraCard, "QUART1");
    ASSERT_FALSE(set.empty()) << (Messages().empty() ? std::string("no message")
                                                     : Messages().back().text.toStdString());

    // A fresh program, the set opened as a user opens it.
    ForgetMessages();
    StartProgram();
    Open(set, kCardSourceRadio);
    ASSERT_EQ(Document().GetPathName(), set);
    ASSERT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    ExpectListedAsOnThePage(*this);
}

TEST_F(OpenedItemListTest, AnOpenedPhotoLayoutsItemListShowsEachItemAsThePageDoes)
{
    const std::string quarters = QuarteredPicture();
    for (const SaveTarget target : {SaveTarget::EditorDocument, SaveTarget::SharedLayoutFolder}) {
        SCOPED_TRACE(target == SaveTarget::EditorDocument ? "editor document" : "layout file");
        StartProgram();
        NewPostcardLayout(*this);
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {ChoosePicture(quarters)});
        SetLayoutInformation(*this, QStringLiteral("Quarters"), QStringLiteral("Kim"), QStringLiteral("list"));
        const std::string path =
            SaveLayout(*this, target, target == SaveTarget::EditorDocument ? "quarters" : "QUART2");
        ASSERT_FALSE(path.empty());
        ForgetMessages();
        StartProgram();
        Open(path, 0);
        ASSERT_EQ(Document().GetPathName(), path);
        ASSERT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
        ExpectListedAsOnThePage(*this);
    }
}

} // namespace
