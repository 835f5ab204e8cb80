// The user's settings folder where others may change it (a folder all may
// write, sticky), with another user's links at the names of the settings
// file, of a lock beside it and of the save's key, each to a file of the
// user's elsewhere: the program started as a user starts it, used and ended
// changes nothing outside the folder and leaves the links as they were,
// keeps the settings for the run, and tells the user once.
#include "App/SettingsFile.h"
#include "App/ZAVEditorApp.h"
#include "App/support/PlantedEntries.h"
#include "Core/support/ScopedEnv.h"
#include "EndToEnd/support/ModalDriver.h"
#include "EndToEnd/support/ProgramTest.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a file is: its bytes, identity and last change.
struct Looked
{
    std::string bytes;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const Looked& other) const
    {
        return bytes == other.bytes && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

Looked Look(const std::string& path)
{
    Looked looked;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        looked.inode = st.st_ino;
        looked.modified = st.st_mtim;
    }
    looked.bytes = S_ISLNK(st.st_mode) ? fs::read_symlink(path).string() : Bytes(path);
    return looked;
}

class SharedSettingsFolderTest : public ProgramTest
{
protected:
    // The settings file in the user's settings folder, as a user's start has it.
    void AdjustEnvironment(AppEnvironment& environment) override { environment.settingsFile.clear(); }
};

TEST_F(SharedSettingsFolderTest, AnotherUsersLinksThereChangeNothingOutsideTheFolderAndTheUserIsToldOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can place a link as another user";
    const std::string settingsName = "ZAV ZEZEVIDI2.1.ini";
    // Links at every name, and at the settings file's alone (where nothing
    // stops a write at a lock first).
    const std::vector<std::vector<std::string>> rounds = {
        {settingsName, settingsName + ".lock", "zaveditor-marks.key"}, {settingsName}};
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(round);
        const std::string config = ScratchFolder() + "config" + std::to_string(round);
        const std::string folder = config + "/Velmo";
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 01777);
        std::vector<std::string> victims;
        for (std::size_t i = 0; i < rounds[round].size(); ++i) {
            victims.push_back(DocumentsFolder() + "notes" + std::to_string(round) + std::to_string(i) +
                              ".txt");
            std::ofstream(victims.back()) << "the user's own notes " << i;
            PlantLinkOfAnotherUser(folder + "/" + rounds[round][i], victims.back());
        }
        std::vector<Looked> before;
        for (const std::string& victim : victims)
            before.push_back(Look(victim));
        for (const std::string& name : rounds[round])
            before.push_back(Look(folder + "/" + name));

        const ScopedEnv configHome("XDG_CONFIG_HOME", config);
        ForgetMessages();
        // Nothing read: the defaults offer the new-layout wizard at the start.
        RunWithModals([this] { StartProgram(); }, {[](QWidget& wizard) { CloseModal(wizard); }});
        const QString sharedText = LocalizedMessageText(kSettingsFolderSharedText);
        const QString keyText = LocalizedMessageText(kSaveKeyNotKeptText);
        NewPostcardLayout(*this);
        DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
        const std::string layout =
            SaveLayout(*this, SaveTarget::EditorDocument, "kept" + std::to_string(round));
        ASSERT_FALSE(layout.empty()) << AllMessages(*this);
        QTest::qWait(50);
        ASSERT_FALSE(App().GetRecentFileList()->empty());
        EXPECT_EQ(App().GetRecentFileList()->front(), layout) << "the settings are kept for the run";
        FinishProgram();

        std::vector<Looked> after;
        for (const std::string& victim : victims)
            after.push_back(Look(victim));
        for (const std::string& name : rounds[round])
            after.push_back(Look(folder + "/" + name));
        EXPECT_TRUE(after == before) << "a file outside the settings folder or a planted link changed";
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>(rounds[round].begin(), rounds[round].end()))
            << "nothing written in the folder";

        const auto told = std::count_if(Messages().begin(), Messages().end(), [&](const RecordedMessage& m) {
            return m.text.startsWith(sharedText);
        });
        EXPECT_EQ(told, 1) << AllMessages(*this);
        const auto it = std::find_if(Messages().begin(), Messages().end(),
                                     [&](const RecordedMessage& m) { return m.text.startsWith(sharedText); });
        if (it != Messages().end()) {
            EXPECT_TRUE(it->text.contains(QString::fromStdString(folder))) << it->text.toStdString();
            EXPECT_TRUE(it->text.contains(keyText)) << "the key cannot be kept there either";
        }
        EXPECT_EQ(Messages().size(), 1u) << AllMessages(*this);
    }
}

} // namespace
