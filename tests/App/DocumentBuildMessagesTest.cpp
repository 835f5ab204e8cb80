#include "App/DocumentBuildMessages.h"
#include "App/MessageBoxes.h"
#include "App/support/AppTestSupport.h"
#include "Core/PaperRules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <fstream>

namespace {

// A built page's paper is reported unless its display name is known and the
// editor offers its margin mode there: every paper and every mode.
TEST(PaperOfferedTest, APageIsOfferedExactlyWhenNamedAndItsModeOffered)
{
    for (int paper = -1; paper <= 24; ++paper) {
        for (int mode = -1; mode <= 7; ++mode) {
            EXPECT_EQ(IsPaperOffered("name", paper, mode), IsMarginModeOffered(paper, mode))
                << "paper " << paper << " mode " << mode;
            EXPECT_FALSE(IsPaperOffered("", paper, mode)) << "paper " << paper << " mode " << mode;
        }
    }
    // The pairs the editor does not offer although a file may carry them.
    EXPECT_FALSE(IsPaperOffered("A6", 1, 2));
    EXPECT_FALSE(IsPaperOffered("4x6", 2, 0));
    EXPECT_FALSE(IsPaperOffered("WALLET", 23, 1));
    EXPECT_TRUE(IsPaperOffered("A3", 4, 5));
}

// Below a text about a file: the file, then the entry the system refused
// with its reason. The program's own staging beside the file (dot names
// after it) is shown as its folder, and the file is not named twice.
TEST(FileAndReasonLinesTest, TheFileThenTheRefusedEntryWithTheSystemsReason)
{
    const std::string file = "/home/u/docs/page.zvd";
    const std::string rofs = SystemErrorText(EROFS);
    struct Case
    {
        const char* what;
        SystemRefusal refusal;
        std::string expected;
    } cases[] = {
        {"no refusal", {}, file},
        {"its folder", {"/home/u/docs", EROFS}, file + "\n/home/u/docs: " + rofs},
        {"the file itself", {file, EROFS}, file + "\n" + rofs},
        {"the staging beside it",
         {"/home/u/docs/.page.save-ab12Cd/.pictures/x.jpg", ENOSPC},
         file + "\n/home/u/docs: " + SystemErrorText(ENOSPC)},
        {"the journal beside it",
         {"/home/u/docs/.page.zvd.journal", EROFS},
         file + "\n/home/u/docs: " + rofs},
        {"a hidden entry of the user's",
         {"/home/u/docs/.other/p.jpg", EACCES},
         file + "\n/home/u/docs/.other/p.jpg: " + SystemErrorText(EACCES)},
        {"inside the companion folder",
         {"/home/u/docs/page/p.jpg", EACCES},
         file + "\n/home/u/docs/page/p.jpg: " + SystemErrorText(EACCES)},
        {"an entry without a reason", {"/home/u/docs/page", 0}, file + "\n/home/u/docs/page"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileAndReasonLines(file, c.refusal), c.expected) << c.what;
}

// Below text 169: the layout, then each picture left out with what became
// of it, by whether it is there now.
TEST(CorrectionLinesTest, EachPictureLeftOutIsNamedWithWhatBecameOfIt)
{
    QTemporaryDir folder;
    const std::string there = folder.filePath(QStringLiteral("cut.jpg")).toStdString();
    std::ofstream(there) << "cut";
    const std::string gone = folder.filePath(QStringLiteral("gone.jpg")).toStdString();
    const std::string ini = std::string(ZAV_SOURCE_DIR) + "/resources/Localize.ini";
    const auto first = [](int id) {
        return ShippedCaption(id).section(QLatin1Char('\n'), 0, 0).toStdString();
    };
    EXPECT_EQ(CorrectionLines(ini, "/d/page.zvd", {}), "/d/page.zvd");
    EXPECT_EQ(CorrectionLines(ini, "/d/page.zvd", {there, gone}),
              "/d/page.zvd\n" + there + "\n  " + first(25) + "\n" + gone + "\n  " + first(150));

    BuildMessages messages;
    messages.DropPicture(there);
    messages.DropPicture(there);
    messages.DropPicture("");
    EXPECT_TRUE(messages.corrected);
    EXPECT_EQ(messages.droppedPictures, std::vector<std::string>{there});
}

} // namespace
