// Where modes and owners say nothing (a volume keeping none, a folder whose
// mode the user cannot change), what the save made is known by its handle,
// its mark and, for a journal, a seal only the user's key makes.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SaveJournalFormat.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(KeptByIdentityTest,
     AFolderWhoseModeCannotChangeIsKeptByItsMarkAndAnyOtherRefusalEndsTheSaveLeavingNothing)
{
    const struct
    {
        int error;
        bool made;
    } rows[] = {
        {ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}, {ENOTCONN, false}, {EROFS, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode change refused with " << row.error);
        const QTemporaryDir work;
        const std::string root = work.path().toStdString();
        SteppingFileSystem files;
        files.Refuse([](const TakenStep& step) { return step.call == std::string("ChangeModeAt"); },
                     row.error);
        HeldFolders place(files, root);
        SaveFolder made;
        const SaveStop stop = MakeSaveFolder(place, root + "/.page.save-", made);
        if (row.made) {
            ASSERT_FALSE(stop.Stopped()) << stop.error;
            EXPECT_FALSE(made.modeKept);
            EXPECT_TRUE(HasSaveMark(place, made.path, made.token));
            EXPECT_EQ(Names(root), std::vector<std::string>{GetFileNameFromPath(made.path, true)});
            const std::string at = made.path;
            const SaveStop removed = RemoveSaveFolder(place, made, at);
            EXPECT_FALSE(removed.Stopped()) << removed.path << ": " << removed.error;
        } else {
            EXPECT_EQ(stop.kind, SaveStop::Kind::Refused);
            EXPECT_EQ(stop.error, row.error);
            EXPECT_FALSE(made.IsOpen());
        }
        // Nothing of it stays, made or not.
        EXPECT_EQ(Names(root), std::vector<std::string>{});
    }
}

// A journal whose seal is the plain checksum anyone can compute, as another
// user forges it from what they see.
std::string WithPlainSeal(const std::string& text)
{
    const std::size_t end = text.rfind("end\t");
    const std::string body = text.substr(0, end);
    const QByteArray sum =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256).toHex();
    return body + "end\t" + std::to_string(body.size()) + "\t" + sum.toStdString() + "\n";
}

TEST(KeptByIdentityTest, OnlyTheUsersKeyMakesAWholeJournalTheUsersWhereOwnersSayNothing)
{
    SaveJournal journal;
    journal.staging.push_back(SaveStagingEntry{"/a/.page.save-Ab12Cd", EntryIdentity{}});
    const std::string own = FormatSaveJournal(journal, "/a");
    std::string otherProof = own;
    otherProof[otherProof.size() - 2] = otherProof[otherProof.size() - 2] == '0' ? '1' : '0';
    const struct
    {
        const char* what;
        std::string text;
        bool whole;
        bool users;
    } rows[] = {
        {"as the save writes it", own, true, true},
        {"the plain checksum alone", WithPlainSeal(own), true, false},
        {"another key's proof", otherProof, true, false},
        {"cut in its end line", own.substr(0, own.size() - 5), false, false},
        {"cut before it", own.substr(0, own.find("end\t")), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseSaveJournal(row.text, "/a").has_value(), row.whole);
        EXPECT_EQ(IsCutOffJournal(row.text), !row.whole);
        EXPECT_EQ(IsSealedByThisUser(row.text), row.users);
    }
}

TEST(KeptByIdentityTest, AForgedJournalWhereOwnersSayNothingIsLeftAloneAndTheUsersOwnIsApplied)
{
    const struct
    {
        const char* what;
        bool keepsPermissions;
        bool forged;
        bool leftAlone;
    } rows[] = {
        // Plain seal on a volume keeping owners: the owner says whose it is.
        {"keeping owners, plain seal", true, true, false},
        {"keeping none, plain seal", false, true, true},
        {"keeping none, the user's seal", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/lay";
        fs::create_directories(folder);
        std::ofstream(folder + "/page.usd") << "the user's layout";
        // A journal with nothing left to do: only the journal stays.
        SaveJournal journal;
        journal.staging.push_back(SaveStagingEntry{folder + "/.page.save-Ab12Cd", EntryIdentity{}});
        const std::string text = FormatSaveJournal(journal, folder);
        const std::string path = SaveJournalPath(folder + "/page.usd");
        std::ofstream(path, std::ios::binary) << (row.forged ? WithPlainSeal(text) : text);
        FailingSaveFileSystem files;
        files.modesIgnored = !row.keepsPermissions;
        files.mountOwner = ::geteuid();
        EXPECT_EQ(RecoverCutOffSave(files, folder + "/page.usd", {folder + "/page.usd", folder + "/page"}) ==
                      SaveRecovery::Foreign,
                  row.leftAlone);
        // Acted on, it went: nothing of the save was left but the journal.
        EXPECT_EQ(fs::exists(path), row.leftAlone);
        std::ifstream in(folder + "/page.usd");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's layout");
    }
}

TEST(KeptByIdentityTest, ASaveCutOffWhilePicturesAreStagedOnAVolumeKeepingNoneLeavesNothingAfterTheNextOpen)
{
    RealKindsFixture f;
    f.files.modesIgnored = true;
    f.files.mountOwner = ::geteuid();
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/card";
    fs::create_directories(folder);
    const std::string path = folder + "/page.zvd";
    ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    const SavedContent saved = ReadTree(folder);
    // The step of the next save that has written its first picture into its
    // scratch folder inside the staging folder: the cut comes right after.
    ChangeThePhoto(f, 0x0000ff);
    f.files.Reset();
    f.files.StepWrites();
    ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    const std::vector<TakenStep> steps = f.files.Steps();
    const auto staged = std::find_if(steps.begin(), steps.end(), [](const TakenStep& step) {
        return step.change != 0 && step.IsWritersCall("Rename") &&
               (step.path + step.to).find("/.pictures/") != std::string::npos;
    });
    std::string seen;
    for (const TakenStep& step : steps)
        seen += std::string(step.Name()) + " " + step.path + " " + step.to + "\n";
    ASSERT_NE(staged, steps.end()) << "no picture was staged in a scratch folder\n" << seen;
    const SavedContent second = ReadTree(folder);
    ChangeThePhoto(f, 0x00ff00);
    f.files.Reset();
    f.files.StepWrites();
    f.files.StopAfterChanges(staged->change);
    f.Doc().OnSaveDocument(path);
    ASSERT_TRUE(f.files.Crashed());
    ASSERT_NE(HiddenNames(folder), std::vector<std::string>{}) << "the cut left nothing to find";

    // The next open finds the marked staging folder, the user's own by the
    // key alone, and takes it whole with its scratch folder.
    RealKindsFixture next;
    next.files.modesIgnored = true;
    next.files.mountOwner = ::geteuid();
    ASSERT_TRUE(next.Doc().OnOpenDocument(path)) << MessagesText(next.base.recorder.messages);
    EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
    EXPECT_EQ(ReadTree(folder), second);
    EXPECT_NE(second, saved);
}

} // namespace
