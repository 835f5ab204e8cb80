// A picture the frame refuses for its size is named, with its size, over the
// picture choice, which stays open on it so that the user can choose again
// without searching the folder anew.
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/SelectImageDialog.h"
#include "Dialogs/SetEnvDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "Layout/BackgroundImageFrameItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

// Ids of the two refusal texts this test expects. Each Refusal carries one of them to Below, and
// only kTooLargeText triggers the screenshot in the loop.
constexpr int kTooLargeText = 146;
constexpr int kTooSmallText = 147;
// "The picture's size: %s x %s pixels".
constexpr int kSizeText = 3461;

// Adds nothing to ProgramTest; it only gives these tests their own suite name.
class PictureRefusedInChooserTest : public ProgramTest
{
};

// Saves a solid-colour BMP of exactly width by height pixels. Only the size matters to the
// refusals, so the fill colour plays no part in what is checked.
void WritePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(qRgb(40, 120, 200));
    // On failure the path is printed, so the message shows which of the pictures could not be
    // written.
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// Selects the listed file of that name.
bool SelectListed(CSelectImageDialog& dialog, const std::string& name)
{
    CImageListCtrl& list = *dialog.ImageList();
    // Clearing first leaves the named file as the only selection. Without it, a selection left
    // from the previous round could be the one the OK press acts on.
    list.clearSelection();
    // Compares each row's text with the bare file name, such as "huge.bmp", not the full path. The
    // first matching row is the one selected.
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text().toStdString() == name) {
            list.item(row)->setSelected(true);
            return true;
        }
    // Returned when no row carries the name, for example when the folder's files are not listed.
    // Callers assert on it.
    return false;
}

// Fills the shipped size caption's two "%s" in order. With 4100 and 200, the first "%s" becomes
// "4100" and the second "200".
std::string SizeLine(int width, int height)
{
    std::string line = ShippedCaption(kSizeText).toStdString();
    // Each pass replaces the first "%s" still left, so the width always lands in the first
    // placeholder and the height in the second.
    for (const int side : {width, height})
        line.replace(line.find("%s"), 2, std::to_string(side));
    return line;
}

TEST_F(PictureRefusedInChooserTest, TheRefusalNamesThePictureAndItsSizeAndTheChooserStaysOnIt)
{
    const QString folder = QString::fromStdString(ScratchFolder()) + QStringLiteral("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    WritePicture(folder + QStringLiteral("/huge.bmp"), 4100, 200);
    WritePicture(folder + QStringLiteral("/tiny.bmp"), 100, 120);
    WritePicture(folder + QStringLiteral("/right.bmp"), 400, 300);
    // Full paths are kept as std::string because the refusal text and GetSelectedFilePath are
    // compared against them.
    const std::string huge = (folder + QStringLiteral("/huge.bmp")).toStdString();
    const std::string tiny = (folder + QStringLiteral("/tiny.bmp")).toStdString();
    const std::string right = (folder + QStringLiteral("/right.bmp")).toStdString();

    StartProgram();
    NewPostcardLayout(*this);
    // With the frame-picture tool chosen, the drag below draws a frame and opens the picture
    // choice as a modal.
    Choose(commands::kBackgroundTool);
    struct Refusal
    {
        std::string name;
        int text;
        std::string file;
        std::string size;
    };
    const std::vector<Refusal> refusals{{"huge.bmp", kTooLargeText, huge, SizeLine(4100, 200)},
                                        {"tiny.bmp", kTooSmallText, tiny, SizeLine(100, 120)}};
    // The handler runs while the picture choice is open. It must end by accepting right.bmp so the
    // modal closes and RunWithModals returns.
    RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {[&](QWidget& modal) {
                      auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
                      ASSERT_NE(dialog, nullptr) << "expected the picture choice";
                      ASSERT_TRUE(dialog->FolderTree()->SelectFolder(folder.toStdString()));
                      for (const Refusal& refusal : refusals) {
                          // Clearing the recorded messages makes the count of one below refer to
                          // this OK press alone.
                          ForgetMessages();
                          ASSERT_TRUE(SelectListed(*dialog, refusal.name));
                          QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                          ASSERT_EQ(Messages().size(), 1u) << refusal.name << AllMessages(*this);
                          // The message must be owned by the picture choice, so it appears over
                          // the choice and not over the main window.
                          EXPECT_EQ(Messages().front().owner, dialog) << refusal.name;
                          // The text under the refusal is the picture's full path, a newline, then
                          // the filled size line.
                          EXPECT_EQ(Below(*this, refusal.text), refusal.file + "\n" + refusal.size)
                              << AllMessages(*this);
                          // Still open, on the refused picture.
                          EXPECT_TRUE(dialog->isVisible()) << refusal.name;
                          EXPECT_EQ(dialog->ImageList()->GetSelectedFilePath(), refusal.file);
                          EXPECT_EQ(dialog->FolderTree()->GetSelectedFolderPath(), folder.toStdString());
                          // Only the too-large round is photographed, so a single screenshot shows
                          // the refusal box over the open choice.
                          if (refusal.text == kTooLargeText)
                              ShotWithBox(QStringLiteral("2-too-large-over-the-chooser"), dialog,
                                          Messages().front().text, Messages().front().caption);
                      }
                      ForgetMessages();
                      ASSERT_TRUE(SelectListed(*dialog, "right.bmp"));
                      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                  }});
    EXPECT_TRUE(Messages().empty()) << AllMessages(*this);
    // Exactly one frame picture is expected, which shows the two refusals added no frame of their
    // own.
    const auto backgrounds = ItemsOf<CBackgroundImageFrameItem>(Layout());
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds.front()->GetImageFileName(), right);
    // A width of 400 shows the accepted picture's own pixel size was read, not one of the refused
    // sizes.
    EXPECT_EQ(backgrounds.front()->GetPictureSize().cx, 400);
}

// The environment dialog's chooser of the picture new frames show does as the
// frames' chooser does: a refused picture is named with its size over the
// chooser, which stays open for another, and the dialog stays as it was.
TEST_F(PictureRefusedInChooserTest, TheEnvironmentsChooserNamesARefusedPictureAndStaysOpen)
{
    const QString folder = QString::fromStdString(ScratchFolder()) + QStringLiteral("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    WritePicture(folder + QStringLiteral("/tiny.bmp"), 100, 120);
    WritePicture(folder + QStringLiteral("/right.bmp"), 400, 300);
    const std::string tiny = (folder + QStringLiteral("/tiny.bmp")).toStdString();
    const std::string right = (folder + QStringLiteral("/right.bmp")).toStdString();
    // Clicks the file in the chooser's list and presses Open, as a user does.
    const auto open = [&folder](QFileDialog& chooser, const std::string& file) {
        chooser.setDirectory(folder);
        auto* list = chooser.findChild<QListView*>(QStringLiteral("listView"));
        auto* buttons = chooser.findChild<QDialogButtonBox*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(buttons, nullptr);
        const QString name = QFileInfo(QString::fromStdString(file)).fileName();
        QModelIndex listed;
        (void)QTest::qWaitFor([&] {
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                if (list->model()->index(row, 0, list->rootIndex()).data().toString() == name)
                    listed = list->model()->index(row, 0, list->rootIndex());
            return listed.isValid();
        });
        ASSERT_TRUE(listed.isValid()) << name.toStdString() << " is not listed";
        list->scrollTo(listed);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(),
                          list->visualRect(listed).center());
        QPushButton* button = buttons->button(QDialogButtonBox::Open);
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The chooser refuses the tiny picture; `then` picks another or gives up.
    const auto refuseTinyThen = [&](const std::string& then) {
        return [&, then](QWidget& modal) {
            auto* chooser = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(chooser, nullptr) << "expected the file chooser";
            ForgetMessages();
            open(*chooser, tiny);
            ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
            EXPECT_EQ(Messages().front().owner, chooser);
            EXPECT_EQ(Below(*this, kTooSmallText), tiny + "\n" + SizeLine(100, 120)) << AllMessages(*this);
            EXPECT_TRUE(chooser->isVisible()) << "the chooser closed on a refusal";
            if (then == right)
                ShotWithBox(QStringLiteral("environment-picture-refused"), chooser, Messages().front().text,
                            Messages().front().caption);
            ForgetMessages();
            if (then.empty())
                chooser->reject();
            else
                open(*chooser, then);
            EXPECT_TRUE(Messages().empty()) << AllMessages(*this);
        };
    };

    StartProgram();
    ChooseWithModals(commands::kEnvironment,
                     {[&](QWidget& modal) {
                          auto* dialog = qobject_cast<CSetEnvDialog*>(&modal);
                          ASSERT_NE(dialog, nullptr) << "expected the environment dialog";
                          QTest::mouseClick(dialog->ModeGroup()->button(CSetEnvDialog::kUserPictureMode),
                                            Qt::LeftButton);
                          ASSERT_FALSE(dialog->OkButton()->isEnabled());
                          QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
                          EXPECT_EQ(dialog->GetImagePath(), right);
                          EXPECT_TRUE(dialog->isVisible());
                          EXPECT_TRUE(dialog->OkButton()->isEnabled());
                          // Refused after a good one: the good one stays, shown.
                          QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
                          EXPECT_TRUE(dialog->isVisible());
                          EXPECT_EQ(dialog->GetImagePath(), right);
                          EXPECT_TRUE(dialog->OkButton()->isEnabled());
                          EXPECT_TRUE(dialog->GetPreview().IsValid());
                          dialog->reject();
                      },
                      refuseTinyThen(right), refuseTinyThen(std::string())});
}

} // namespace
