// The folder tree keeps the folder it was asked to show in sight when that
// folder is already read, so that nothing more arrives to scroll it there:
// chosen again after the user scrolled away, chosen while the tree is hidden
// and then shown, and chosen after the tree shrank below its rows.
#include "Dialogs/FolderTreeCtrl.h"

#include "App/support/AppTestSupport.h"
#include "ImageProcessing/support/FixtureFiles.h"

#include <QFileSystemModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

class FolderTreeInSightTest : public ::testing::Test
{
protected:
    FolderTreeInSightTest()
    {
        // Forty folders, each with one inside, so that every one of them,
        // once opened, has nothing left to read or to rearrange.
        for (int i = 0; i < 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d", i);
            folders.push_back(root.Path(std::string("many/") + name));
            std::filesystem::create_directories(folders.back() + "/inner");
        }
        tree.Init();
        tree.resize(220, 160);
        loaded = std::make_unique<QSignalSpy>(tree.FileSystem(), &QFileSystemModel::directoryLoaded);
    }

    // Selects the folder and waits until it and the folder above are read.
    void SelectAndSettle(const std::string& folder)
    {
        ASSERT_TRUE(tree.SelectFolder(folder));
        const std::string parent = std::filesystem::path(folder).parent_path().string();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(folder) && Loaded(parent); }, 10000)) << folder;
        // The rows sorted and the queued scrolls delivered.
        QTest::qWait(50);
    }

    bool Loaded(const std::string& path)
    {
        for (const QList<QVariant>& args : *loaded)
            if (args.at(0).toString().toStdString() == path)
                return true;
        return false;
    }

    bool InSight(const std::string& folder) const
    {
        const QRect row = tree.visualRect(tree.IndexOf(folder));
        return !row.isEmpty() && tree.viewport()->rect().contains(row);
    }

    // The application exists before the tree.
    struct AppFirst
    {
        AppFirst() { EnsureApp(); }
    } appFirst;
    FixtureFolder root;
    std::vector<std::string> folders;
    CFolderTreeCtrl tree;
    std::unique_ptr<QSignalSpy> loaded;
};

TEST_F(FolderTreeInSightTest, ChosenAgainAfterTheUserScrolledAway)
{
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    SelectAndSettle(folders.back());
    SelectAndSettle(folders.front());
    SelectAndSettle(folders.back());
    ASSERT_TRUE(InSight(folders.back()));
    // The user scrolls to the top, then the same folder is asked for again.
    tree.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_FALSE(InSight(folders.back()));
    ASSERT_TRUE(tree.SelectFolder(folders.back()));
    EXPECT_TRUE(InSight(folders.back()));
    QTest::qWait(50);
    EXPECT_TRUE(InSight(folders.back()));
    EXPECT_EQ(tree.GetSelectedFolderPath(), folders.back());
}

TEST_F(FolderTreeInSightTest, ChosenWhileHiddenThenShownAndAfterTheTreeShrank)
{
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    for (const std::string& folder : {folders.back(), folders.front(), folders[20]})
        SelectAndSettle(folder);
    tree.hide();
    ASSERT_TRUE(tree.SelectFolder(folders.back()));
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QTest::qWait(50);
    EXPECT_TRUE(InSight(folders.back()));

    // Shrunk below its rows and grown again, a folder read long ago is brought in sight.
    tree.resize(220, 60);
    ASSERT_TRUE(tree.SelectFolder(folders.front()));
    QTest::qWait(50);
    EXPECT_TRUE(InSight(folders.front()));
    tree.resize(220, 400);
    ASSERT_TRUE(tree.SelectFolder(folders[20]));
    QTest::qWait(50);
    EXPECT_TRUE(InSight(folders[20]));
}

} // namespace
