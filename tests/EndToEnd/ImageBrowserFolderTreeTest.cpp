// The picture choice's folder tree leaves hidden folders (dot names) out, as
// a file manager does, and shows the folder chosen selected and open; a
// folder chosen inside a hidden one is still shown.
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/SelectImageDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"

#include <QDir>
#include <QFileSystemModel>
#include <QTest>

namespace {

class ImageBrowserFolderTreeTest : public ProgramTest
{
};

// The names the tree shows under the folder, once the folder has been read.
QStringList ShownChildren(CFolderTreeCtrl& tree, const std::string& folder)
{
    const QModelIndex parent = tree.IndexOf(folder);
    (void)QTest::qWaitFor([&] { return tree.model()->rowCount(parent) >= 5; }, 10000);
    QStringList names;
    for (int row = 0; row < tree.model()->rowCount(parent); ++row)
        if (!tree.isRowHidden(row, parent))
            names.append(tree.model()->index(row, 0, parent).data().toString());
    names.sort();
    return names;
}

TEST_F(ImageBrowserFolderTreeTest, HiddenFoldersAreLeftOutAndTheChosenFolderIsSelectedAndOpen)
{
    const QString root = QString::fromStdString(ScratchFolder()) + QStringLiteral("pictures");
    for (const char* folder : {"/.cache", "/.config", "/holiday", "/family", "/.secret/inside"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1String(folder)));
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {[&](QWidget& modal) {
                      auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
                      ASSERT_NE(dialog, nullptr) << "expected the picture choice";
                      CFolderTreeCtrl& tree = *dialog->FolderTree();
                      ASSERT_TRUE(tree.SelectFolder(root.toStdString()));
                      EXPECT_EQ(tree.GetSelectedFolderPath(), root.toStdString());
                      EXPECT_TRUE(tree.isExpanded(tree.IndexOf(root.toStdString())));
                      EXPECT_EQ(ShownChildren(tree, root.toStdString()),
                                (QStringList{QStringLiteral("family"), QStringLiteral("holiday")}));

                      // Chosen inside a hidden folder: the way there is shown.
                      const std::string inside = (root + QStringLiteral("/.secret/inside")).toStdString();
                      ASSERT_TRUE(tree.SelectFolder(inside));
                      EXPECT_EQ(tree.GetSelectedFolderPath(), inside);
                      const QModelIndex secret =
                          tree.IndexOf((root + QStringLiteral("/.secret")).toStdString());
                      EXPECT_FALSE(tree.isRowHidden(secret.row(), secret.parent()));
                      EXPECT_EQ(ShownChildren(tree, root.toStdString()),
                                (QStringList{QStringLiteral(".secret"), QStringLiteral("family"),
                                             QStringLiteral("holiday")}));
                      dialog->reject();
                  }});
}

} // namespace
