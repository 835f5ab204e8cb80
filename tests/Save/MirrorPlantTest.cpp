// Another user's plants on a mirror that shows every entry as the user's (a
// share that maps owners, bindfs --force-user) of a sticky folder: a journal
// forged from what anyone sees (its seal the plain checksum), his staged
// file, his marked folder and a dangling link at the companion's name, all
// there before the user opens and saves. The user's layout stays hers,
// nothing is written outside the share, and the plants stay, the journal
// named in the log.
#include "App/support/FileKindsFakes.h"
#include "App/support/FuseVolume.h"

#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Platform/SaveNames.h"
#include "Save/SaveJournal.h"
#include "Save/SaveJournalFormat.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kPlanter = 65534;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Made by the other user in the share itself.
void Plant(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::lchown(path.c_str(), kPlanter, kPlanter), 0) << path;
}

TEST(MirrorPlantTest, AnotherUsersForgedJournalAndPlantsOnAMirrorOfAStickyFolderLeaveTheUsersLayoutHers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may mount a mirror and plant as another user";
    RealKindsFixture f;
    const FuseVolume volume(FuseVolumeKinds()[2], f.Work(), ::geteuid(), 01777);
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no bindfs mirror could be mounted here: " << volume.Refusal();
    const std::string share = volume.Share();
    const std::string path = volume.MountPoint() + "/page.usd";
    f.MakePhotoPage();
    ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);

    // His staged file and marked folder, by the names a save gives them.
    const std::string staging = SaveFolderPrefix("page.usd", SaveFolderKind::Staging) + "Ab12Cd";
    const std::string stagedFile = StagedFileName(staging, ".usd");
    Plant(share + "/" + stagedFile, "his layout");
    fs::create_directory(share + "/" + staging);
    ASSERT_EQ(::chown((share + "/" + staging).c_str(), kPlanter, kPlanter), 0);
    // A token of the right shape, its proof made without the user's key.
    std::string token = NewMarkToken(staging);
    token.back() = token.back() == '0' ? '1' : '0';
    Plant(share + "/" + staging + "/" + SaveMarkName(token), "");
    // His journal: his file swapped in at her layout's name, sealed as anyone
    // can seal it.
    SaveJournal journal;
    SaveSwapEntry swap;
    swap.staged = volume.MountPoint() + "/" + stagedFile;
    swap.target = path;
    struct stat st;
    ASSERT_EQ(::lstat(swap.staged.c_str(), &st), 0);
    swap.stagedIdentity = RecordEntry(st, false).identity;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    swap.previousIdentity = RecordEntry(st, false).identity;
    journal.swaps.push_back(swap);
    std::string text = FormatSaveJournal(journal, volume.MountPoint());
    const std::string body = text.substr(0, text.rfind("end\t"));
    text = body + "end\t" + std::to_string(body.size()) + "\t" +
           QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256)
               .toHex()
               .toStdString() +
           "\n";
    const std::string journalPath = share + "/" + GetFileNameFromPath(SaveJournalPath(path), true);
    Plant(journalPath, text);
    // His link at the name of a layout she saves next, leading into her own
    // folder.
    const std::string chosen = f.Work() + "/chosen-by-him";
    const std::string next = volume.MountPoint() + "/next.usd";
    ASSERT_EQ(::symlink(chosen.c_str(), (share + "/next.usd").c_str()), 0);
    ASSERT_EQ(::lchown((share + "/next.usd").c_str(), kPlanter, kPlanter), 0);

    // Opened and saved again by the user.
    RealKindsFixture user;
    ASSERT_TRUE(user.Doc().OnOpenDocument(path)) << MessagesText(user.base.recorder.messages);
    ChangeThePhoto(user, 0x0000ff);
    EXPECT_TRUE(user.Doc().OnSaveDocument(path)) << MessagesText(user.base.recorder.messages);
    user.Doc().OnSaveDocument(next);

    // Hers: the layout she saved, then the one she saves now where that
    // save went through; never his, never gone.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(share + "/page.usd")));
    EXPECT_NE(Bytes(share + "/page.usd"), "his layout");
    EXPECT_FALSE(fs::exists(fs::symlink_status(chosen))) << "written through his link";
    EXPECT_EQ(Bytes(share + "/" + stagedFile), "his layout");
    EXPECT_EQ(Bytes(journalPath), text);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(share + "/page")));
    EXPECT_TRUE(fs::exists(share + "/" + staging + "/" + SaveMarkName(token)));
    EXPECT_NE(Bytes(GetProgramLog().FilePath()).find(SaveJournalPath(path)), std::string::npos)
        << "the journal is not named in the log";
}

} // namespace
