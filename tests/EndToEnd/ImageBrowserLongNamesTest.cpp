// The picture choice lets the user read a long folder or file name whole (its
// tip), and opens with the folder shown in sight, however far down the tree
// it lies.
#include "App/AppSettings.h"
#include "App/ZAVEditorApp.h"
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/SelectImageDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"

#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

class ImageBrowserLongNamesTest : public ProgramTest
{
};

// The tip the view shows for the point, empty when none.
QString TipAt(QAbstractItemView& view, const QPoint& at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ImageBrowserLongNamesTest, LongNamesShowWholeAsTipsAndTheShownFolderIsInSight)
{
    const QString root = QString::fromStdString(ScratchFolder()) + QStringLiteral("pictures");
    // Far enough down the list that a tree of the chooser's height must scroll.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/album%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString longFolder =
        QStringLiteral("zz 2026年の夏休みに家族で出かけた海辺の町と山あいの温泉旅館の写真をまとめたフォルダ");
    const QString longFile = QStringLiteral("海辺の町で夕方に撮った家族みんなの記念写真とその日の空の色.bmp");
    const std::string shown = (root + QLatin1Char('/') + longFolder).toStdString();
    const std::string made = MakeDetailedPicture(shown + "/", "photo", 200, 200, 7);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(made + "/photo.bmp"),
                              QString::fromStdString(shown) + "/" + longFile));

    StartProgram();
    App().Settings().SetLoadImageFolderForInsertFrame(&shown);
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.45));
    ChooseWithModals(commands::kApplyImage, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the picture choice";
                         CFolderTreeCtrl& tree = *dialog->FolderTree();
                         ASSERT_EQ(tree.GetSelectedFolderPath(), shown);
                         // In sight once the chooser is up and the folders around it are read.
                         // Asked anew each time: the rows move while the folders around it are read and
                         // sorted.
                         const auto inSight = [&] {
                             return tree.viewport()->rect().contains(tree.visualRect(tree.IndexOf(shown)));
                         };
                         EXPECT_TRUE(QTest::qWaitFor(inSight, 5000))
                             << "the folder shown lies out of the tree's sight";
                         QTest::qWait(300);
                         EXPECT_TRUE(inSight()) << "the folder shown went out of sight";
                         // The tree cuts the name; its tip is whole.
                         EXPECT_EQ(TipAt(tree, tree.visualRect(tree.IndexOf(shown)).center()), longFolder);
                         Shot(QStringLiteral("8-chooser-folder-tip"));

                         CImageListCtrl& list = *dialog->ImageList();
                         ASSERT_EQ(list.count(), 1);
                         EXPECT_EQ(TipAt(list, list.visualItemRect(list.item(0)).center()), longFile);
                         QToolTip::hideText();
                         dialog->reject();
                     }});
}

} // namespace
