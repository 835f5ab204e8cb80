// What others place at the names a save makes, as the user meets it: a save
// over a layout in the shared layout folder finds a link or a pipe at its
// journal's name, leaves the entry as it was, and saves, keeping its journal
// beside it.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/AppTestSupport.h"
#include "App/support/PlantedEntries.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"
#include "Save/SaveJournal.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using PlantedEntryTest = ProgramTest;

TEST_F(PlantedEntryTest, ASaveFindingAnEntryAtItsJournalsNameLeavesItAloneAndSaves)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& journal, const std::string& victim)> plant;
    } cases[] = {
        {"a link to a file of the user's",
         [](const std::string& journal, const std::string& victim) {
             PlantLinkOfAnotherUser(journal, victim);
         }},
        {"a pipe", [](const std::string& journal, const std::string&) { PlantPipe(journal); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = StartAndSaveALine(*this, "kept" + std::to_string(round++));
        ASSERT_FALSE(path.empty());
        const std::string previous = Bytes(path);
        const std::string victim = DocumentsFolder() + "/diary" + std::to_string(round) + ".txt";
        std::ofstream(victim) << "the user's own";
        const std::string journal = SaveJournalPath(path);
        c.plant(journal, victim);

        DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
        ForgetMessages();
        struct stat planted;
        ASSERT_EQ(::lstat(journal.c_str(), &planted), 0);
        Choose(ID_FILE_SAVE);
        EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
        EXPECT_FALSE(Document().IsModified());
        EXPECT_EQ(Bytes(victim), "the user's own");
        EXPECT_NE(Bytes(path), previous);
        struct stat after;
        ASSERT_EQ(::lstat(journal.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_mode, planted.st_mode);

        // The new save opens as it was saved.
        ForgetMessages();
        StartProgram(path);
        EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
        EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    }
}

} // namespace
