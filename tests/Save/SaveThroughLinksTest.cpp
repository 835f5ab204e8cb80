// A save into a folder reached through the user's own link lands where the
// link leads, syncs that folder and opens again; a link another user put in a
// sticky shared folder, at any step of the path, stops the save before it
// writes anything through it.
#include "App/support/FileKindsFakes.h"
#include "App/support/PlantedEntries.h"
#include "App/support/SaveKinds.h"

#include "Core/Path.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The moves in the folder were made durable.
bool Synced(const std::vector<TakenStep>& steps, const std::string& folder)
{
    return std::any_of(steps.begin(), steps.end(), [&](const TakenStep& step) {
        return step.kind == SaveStep::SyncFolder && step.path == folder;
    });
}

std::string Describe(const std::vector<TakenStep>& steps)
{
    std::string all;
    for (const TakenStep& step : steps)
        if (step.change != 0)
            all += step.Text() + "\n";
    return all;
}

bool OpensWithoutMessage(const std::string& path)
{
    RealKindsFixture reader;
    return reader.Doc().OnOpenDocument(path) && reader.base.recorder.messages.empty() &&
           reader.view.messages.empty();
}

TEST(SaveThroughLinksTest, ASaveThroughTheUsersOwnLinkLandsWhereItLeadsAndSyncsThatFolder)
{
    struct Case
    {
        const char* what;
        // Makes the links under the work folder; the layout's path as chosen.
        std::string (*arrange)(const std::string& work);
        // Where the layout file and its folder really are.
        const char* realFile;
        const char* realFolder;
    } cases[] = {
        {"the layout's folder is a link",
         [](const std::string& work) {
             fs::create_directories(work + "/disk/layouts");
             fs::create_directory_symlink(work + "/disk/layouts", work + "/Documents");
             return work + "/Documents/page";
         },
         "disk/layouts/page", "disk/layouts/page"},
        {"a folder further up is a link",
         [](const std::string& work) {
             fs::create_directories(work + "/disk/mine/cards");
             fs::create_directories(work + "/home");
             fs::create_directory_symlink("../disk/mine", work + "/home/Documents");
             return work + "/home/Documents/cards/page";
         },
         "disk/mine/cards/page", "disk/mine/cards/page"},
        {"the layout's own name is a link",
         [](const std::string& work) {
             fs::create_directories(work + "/disk");
             fs::create_directories(work + "/lay");
             return work + "/lay/page";
         },
         "disk/real", "lay/page"},
    };
    for (const SaveKind& kind : kSaveKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.extension << ", " << c.what);
            RealKindsFixture f;
            f.MakePhotoPage();
            const std::string work = f.Work();
            const std::string path = c.arrange(work) + kind.extension;
            const std::string realFile = work + "/" + c.realFile + kind.extension;
            if (std::string(c.realFile) == "disk/real")
                fs::create_symlink("../disk/real" + std::string(kind.extension), path);
            const std::string realFolder = work + "/" + c.realFolder;

            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                ChangeThePhoto(f, round ? 0x0000ffu : 0xff0000u);
                f.files.Reset();
                f.base.recorder.messages.clear();
                ASSERT_EQ(kind.save(f.Doc(), path), 0);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(realFile)));
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(realFolder)));
                EXPECT_FALSE(NamesIn(realFolder).empty());
                // What was written is on the disk where it really lies.
                EXPECT_TRUE(Synced(f.files.Steps(), GetFolderFromPath(realFile)))
                    << Describe(f.files.Steps());
                EXPECT_TRUE(Synced(f.files.Steps(), GetFolderFromPath(realFolder)))
                    << Describe(f.files.Steps());
                EXPECT_TRUE(OpensWithoutMessage(path));
            }
            // The user's links stay links.
            if (std::string(c.realFile) == "disk/real")
                EXPECT_TRUE(fs::is_symlink(path));
            else
                EXPECT_FALSE(fs::is_symlink(path));
        }
    }
}

bool MessageNames(const RealKindsFixture& f, const std::string& entry)
{
    bool named = false;
    for (const RecordedMessage& message : f.base.recorder.messages)
        named = named || message.text.contains(QString::fromStdString(entry));
    return named;
}

TEST(SaveThroughLinksTest, AnotherUsersLinkAnyStepUpInAnyFolderStopsTheSaveBeforeItWrites)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place a link as another user";
    // The shared folder holds "proj", another user's link to the user's
    // private folder; the layout lies one, two or three steps below it. The
    // folder is sticky and open to all, open to all, or the user's alone.
    for (const unsigned mode : {01777u, 0777u, 0755u}) {
        for (const char* below : {"/page", "/sub/page", "/sub/deeper/page"}) {
            for (const SaveKind& kind : kSaveKinds) {
                SCOPED_TRACE(testing::Message() << std::oct << mode << std::dec << below << kind.extension);
                RealKindsFixture f;
                f.MakePhotoPage();
                const std::string shared = f.Work() + "/UDL";
                fs::create_directories(shared);
                fs::permissions(shared, static_cast<fs::perms>(mode));
                const std::string privateFolder = f.Work() + "/private";
                fs::create_directories(privateFolder);
                fs::permissions(privateFolder, static_cast<fs::perms>(0700));
                const std::string link = shared + "/proj";
                PlantLinkOfAnotherUser(link, privateFolder);
                const std::string path = link + below + kind.extension;

                f.base.recorder.messages.clear();
                EXPECT_FALSE(f.Doc().OnSaveDocument(path));
                bool named = false;
                for (const RecordedMessage& message : f.base.recorder.messages)
                    named = named || message.text.contains(QString::fromStdString(link));
                EXPECT_TRUE(named);
                EXPECT_TRUE(NamesIn(privateFolder).empty());
                EXPECT_TRUE(fs::is_symlink(link));
                EXPECT_EQ(NamesIn(shared), std::vector<std::string>{"proj"});
            }
        }
    }
}

TEST(SaveThroughLinksTest, AnotherUsersLinkAtTheLayoutsOwnNamesIsNeitherWrittenThroughNorEmptied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place a link as another user";
    // In a folder every user may write, not sticky, another user puts a link
    // at the layout's file name to the user's notes, or at its folder's name
    // to the user's private folder; neither lies where that user may reach.
    enum class At { File, Folder };
    for (const At at : {At::File, At::Folder}) {
        for (const SaveKind& kind : kSaveKinds) {
            SCOPED_TRACE(testing::Message() << (at == At::File ? "file" : "folder") << kind.extension);
            RealKindsFixture f;
            f.MakePhotoPage();
            const std::string mine = f.Work() + "/mine";
            fs::create_directories(mine + "/Private/inner");
            std::ofstream(mine + "/notes.txt") << "the user's notes";
            std::ofstream(mine + "/Private/inner/letter.txt") << "the user's letter";
            fs::permissions(mine, static_cast<fs::perms>(0700));
            const std::string shared = f.Work() + "/shared";
            fs::create_directories(shared);
            fs::permissions(shared, static_cast<fs::perms>(0777));
            const std::string path = shared + "/page" + kind.extension;
            const std::string link = at == At::File ? path : shared + "/page";
            PlantLinkOfAnotherUser(link, at == At::File ? mine + "/notes.txt" : mine + "/Private");

            f.base.recorder.messages.clear();
            EXPECT_FALSE(f.Doc().OnSaveDocument(path));
            EXPECT_TRUE(MessageNames(f, link));
            EXPECT_EQ(ReadFileBytes(mine + "/notes.txt"), "the user's notes");
            EXPECT_EQ(ReadFileBytes(mine + "/Private/inner/letter.txt"), "the user's letter");
            EXPECT_EQ(NamesIn(mine), (std::vector<std::string>{"Private", "notes.txt"}));
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
}

} // namespace
