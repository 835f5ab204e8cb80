// What the recovery before a save finds for the user (a record of a cut-off
// save that cannot be applied, set aside) is told once the save has given
// its lock back: another editor saving the same layout while the message
// waits for a click is not kept waiting by it, and the log names the save
// that found it.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(RecoveryReportTest, AnotherEditorSavesTheLayoutWhileTheReportOfACutOffSaveIsOnScreen)
{
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture first;
        RealKindsFixture second;
        // Long enough for a save, far shorter than the user's reading.
        second.kinds.SetSaveLockWait(std::chrono::milliseconds(200));
        const std::string folder = first.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/page" + kind.extension;
        first.MakePhotoPage();
        ASSERT_EQ(kind.save(first.Doc(), path), 0);
        second.MakePhotoPage();
        ChangeThePhoto(second, 0x0000ff);
        // A record at the journal's name that is no save's: the next save's
        // recovery sets it aside and the user is to be told.
        const std::string journal = SaveJournalPath(path);
        std::ofstream(journal) << "not a record of any save";

        // The first editor's message stays on screen while the second editor
        // saves the layout.
        std::vector<QString> shown;
        std::optional<bool> secondSaved;
        SetMessagePresenter([&](QWidget*, const QString& text, const QString&, unsigned type) {
            shown.push_back(text);
            if (type == MB_ICONWARNING && !secondSaved)
                secondSaved = second.Doc().OnSaveDocument(path);
        });
        const bool firstSaved = first.Doc().OnSaveDocument(path);
        SetMessagePresenter(nullptr);

        std::string all;
        for (const QString& text : shown)
            all += text.toStdString() + " | ";
        EXPECT_TRUE(firstSaved) << all;
        ASSERT_TRUE(secondSaved.has_value()) << "no report of the cut-off save was shown: " << all;
        EXPECT_TRUE(*secondSaved) << all;
        // The report alone: the second editor's save met no lock.
        ASSERT_EQ(shown.size(), 1u) << all;
        EXPECT_TRUE(shown.front().contains(QString::fromStdString(journal + ".kept-"))) << all;
        EXPECT_FALSE(fs::exists(journal));
        // The log says which operation found it.
        const std::string log = first.base.LogText() + second.base.LogText();
        EXPECT_NE(log.find("save of \"" + path + "\" ended with message 23"), std::string::npos) << log;
        EXPECT_EQ(log.find("open of \"" + path + "\""), std::string::npos) << log;
    }
}

} // namespace
