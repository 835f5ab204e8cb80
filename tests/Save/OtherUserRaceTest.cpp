// Another user, a real second process with another uid, racing the saves and
// the open's leftover sweep in a shared folder: each entry it puts at a name
// the save makes or frees holds a subfolder it keeps swapping with a link to
// a folder of the user's. Whatever the save or the sweep removes, it must
// never reach through that link.
#include "App/support/FileKindsFakes.h"
#include "Save/support/AnotherUid.h"

#include "Core/Path.h"
#include "Save/SaveFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;
// The user whose saves are raced, where the test runs them as an ordinary user.
constexpr uid_t kOrdinaryUser = 65533;
constexpr int kSaves = 25;
constexpr int kVictimFiles = 100;
constexpr std::size_t kNameSize = 256;
// Every loop of either side is bounded by this much time as well as by count.
constexpr auto kMostTime = std::chrono::seconds(120);
constexpr int kAckMilliseconds = 3000;

// The user's folder elsewhere that the other user's link leads to.
struct VictimFolder
{
    explicit VictimFolder(const std::string& path) : folder(path)
    {
        fs::create_directories(folder);
        for (int i = 0; i < kVictimFiles; ++i)
            std::ofstream(folder + "/photo" + std::to_string(i) + ".jpg") << "the user's photo " << i;
        names = NamesIn(folder);
    }
    // One another process made.
    static VictimFolder Existing(const std::string& path)
    {
        VictimFolder victim;
        victim.folder = path;
        victim.names = NamesIn(path);
        EXPECT_EQ(victim.names.size(), static_cast<std::size_t>(kVictimFiles));
        return victim;
    }
    std::string folder;
    std::vector<std::string> names;

private:
    VictimFolder() = default;
};

std::uint64_t MonotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// What the other user's process does, with system calls alone: it was forked
// from a process with threads, where a lock another thread held stays held.
namespace other {

// ".zav-save-KEY-RANDOM", the mark any user can make for a folder of their
// own: KEY is the digest of the folder's name, RANDOM any 32 hex digits.
void MarkName(char* out, const char* folderName)
{
    const char* prefix = ".zav-save-";
    std::size_t n = 0;
    while (prefix[n]) {
        out[n] = prefix[n];
        ++n;
    }
    std::uint32_t hash = 2166136261u;
    for (const char* c = folderName; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    for (int shift = 28; shift >= 0; shift -= 4)
        out[n++] = "0123456789abcdef"[(hash >> shift) & 15u];
    out[n++] = '-';
    for (int i = 0; i < 32; ++i)
        out[n++] = "0123456789abcdef"[i & 15];
    out[n] = '\0';
}

// Takes `name` in the shared folder with a folder of its own that holds a
// subfolder "sub" and a link "lnk" to the victim's folder; -1 when it could not.
int Plant(int shared, const char* name, const char* victim, bool forgeMark)
{
    if (::mkdirat(shared, name, 0777) != 0)
        return -1;
    const int planted = ::openat(shared, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (planted < 0)
        return -1;
    ::fchmod(planted, 0777);
    ::mkdirat(planted, "sub", 0777);
    ::symlinkat(victim, planted, "lnk");
    if (forgeMark) {
        char mark[64];
        MarkName(mark, name);
        const int fd = ::openat(planted, mark, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    }
    return planted;
}

// Swaps "sub" and "lnk" of the planted folder, making either again when the
// saver removed it.
void Swap(int planted, const char* victim)
{
    if (::renameat2(planted, "sub", planted, "lnk", RENAME_EXCHANGE) == 0)
        return;
    ::mkdirat(planted, "sub", 0777);
    ::symlinkat(victim, planted, "lnk");
}

void Run(int commands, int acks, const char* sharedPath, const char* victim, bool forgeMark)
{
    ::umask(0);
    const int shared = ::open(sharedPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (shared < 0)
        return;
    int planted = -1;
    const std::uint64_t end = MonotonicMilliseconds() + 1000u * kMostTime.count();
    for (long round = 0; round < 200000000L && MonotonicMilliseconds() < end; ++round) {
        pollfd wait{commands, POLLIN, 0};
        if (::poll(&wait, 1, planted < 0 ? 100 : 0) > 0) {
            char name[kNameSize];
            if (!OtherUserProcess::ReadRequest(commands, name, kNameSize) || name[0] == '\0')
                return;
            if (planted >= 0)
                ::close(planted);
            planted = Plant(shared, name, victim, forgeMark);
            if (!OtherUserProcess::Answer(acks, planted >= 0))
                return;
        }
        if (planted >= 0)
            Swap(planted, victim);
    }
}

} // namespace other

// The other user's process, or the pipes of one another program started.
class OtherUser : public OtherUserProcess
{
public:
    OtherUser(const std::string& shared, const std::string& victim, bool forgeMark)
        : OtherUserProcess(kOtherUser, [&shared, &victim, forgeMark](int commands, int acks) {
              other::Run(commands, acks, shared.c_str(), victim.c_str(), forgeMark);
          })
    {
    }
    OtherUser(int commands, int acks) : OtherUserProcess(commands, acks) {}
    // Has the other user take the name in the shared folder; true once it
    // holds it and swaps.
    bool Take(const std::string& name)
    {
        char message[kNameSize] = {};
        std::strncpy(message, name.c_str(), kNameSize - 1);
        return Ask(message, kNameSize, kAckMilliseconds);
    }
};

// The system's steps; each move of a staged entry into place hands the name
// it frees to the other user at once, before the save takes its next step.
struct FreedNamesGoToAnotherUser : SteppingFileSystem
{
    explicit FreedNamesGoToAnotherUser(OtherUser& other)
    {
        After([](const TakenStep& step) { return step.kind == SaveStep::SwapIn; },
              [this, &other](const TakenStep& step) {
                  taken += other.Take(GetFileNameFromPath(step.path, true)) ? 1 : 0;
              });
    }
    int taken = 0;
};

void Chown(const std::string& folder, uid_t user)
{
    ASSERT_EQ(::lchown(folder.c_str(), user, user), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0);
}

// 25 saves raced by the other user, whoever runs them; false where a save
// failed, or the victim's folder changed.
void RaceSaves(OtherUser& other, const std::string& shared, const VictimFolder& victim)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string path = shared + "/page.zvd";
    FreedNamesGoToAnotherUser racing(other);
    DocumentFileKinds kinds(MakeFramePackageKit, racing);
    const auto end = std::chrono::steady_clock::now() + kMostTime;
    int saves = 0;
    for (; saves < kSaves && std::chrono::steady_clock::now() < end; ++saves) {
        SCOPED_TRACE(saves);
        ChangeThePhoto(f, 0x010101u * static_cast<unsigned>(saves + 1));
        EXPECT_EQ(kinds.SaveZvdDocument(f.Doc(), path), 0);
        ASSERT_EQ(NamesIn(victim.folder), victim.names);
    }
    EXPECT_EQ(saves, kSaves);
    // The race was run: the other user took the freed names.
    EXPECT_GT(racing.taken, 0);
    RealKindsFixture reader;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
}

TEST(OtherUserRaceTest, NamesFreedBySavesInAStickyFolderNeverLeadTheSaveIntoTheUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may run a process as another user";
    const ReachableFolder reachable("race");
    ASSERT_FALSE(reachable.path.empty());
    const VictimFolder victim(reachable.path + "/private");
    const std::string shared = reachable.path + "/UDL";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    OtherUser other(shared, victim.folder, false);
    ASSERT_TRUE(other.Started());
    RaceSaves(other, shared, victim);
    EXPECT_EQ(NamesIn(victim.folder), victim.names);
}

constexpr const char* kRacedSaverFilter = "OtherUserRaceTest.SavesOfTheOrdinaryUserStartedByTheTestBelow";
constexpr const char* kRacePipesVariable = "ZAV_RACE_PIPES";

// Run only by the test below, in a program of its own started as the
// ordinary user, with the shared folder, the victim's folder and the other
// user's pipes in its environment.
TEST(OtherUserRaceTest, SavesOfTheOrdinaryUserStartedByTheTestBelow)
{
    const char* shared = std::getenv("ZAV_RACE_SHARED");
    const char* victim = std::getenv("ZAV_RACE_VICTIM");
    int commands = -1;
    int acks = -1;
    if (!shared || !victim || !OtherUserProcess::HandedPipes(kRacePipesVariable, commands, acks))
        GTEST_SKIP() << "started only as another user by the ordinary user's race";
    ASSERT_NE(::geteuid(), 0u);
    OtherUser other(commands, acks);
    RaceSaves(other, shared, VictimFolder::Existing(victim));
}

TEST(OtherUserRaceTest, AnOrdinaryUsersSavesInAStickyFolderNeverReachTheirOwnFolderThroughAFreedName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may run programs as two other users";
    const ReachableFolder reachable("race");
    ASSERT_FALSE(reachable.path.empty());
    const std::string home = reachable.path + "/home";
    const VictimFolder victim(home + "/private");
    fs::create_directories(home + "/tmp");
    Chown(home, kOrdinaryUser);
    const std::string shared = reachable.path + "/UDL";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));

    OtherUser other(shared, victim.folder, false);
    ASSERT_TRUE(other.Started());
    // The saves run in this test program started afresh as the ordinary user.
    const pid_t saver = StartThisProgramAs(kOrdinaryUser, home, kRacedSaverFilter,
                                           {"ZAV_RACE_SHARED=" + shared, "ZAV_RACE_VICTIM=" + victim.folder,
                                            other.PipesSetting(kRacePipesVariable)},
                                           other.Pipes());
    ASSERT_GE(saver, 0);
    // Reaped whatever happens, after at most the loops' own time.
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + kMostTime + std::chrono::seconds(60);
    while (::waitpid(saver, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(saver, SIGKILL);
            ::waitpid(saver, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving program ended with " << status;
    EXPECT_EQ(NamesIn(victim.folder), victim.names);
}

TEST(OtherUserRaceTest, AForgedMarkInAWritableFolderNeverLeadsTheSweepIntoTheUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may run a process as another user";
    RealKindsFixture f;
    f.MakePhotoPage();
    const VictimFolder victim(f.Work() + "/private");
    const ReachableFolder reachable("race");
    ASSERT_FALSE(reachable.path.empty());
    // Open to every user and not sticky: anyone may remove what anyone made.
    const std::string shared = reachable.path + "/open";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(0777));
    const std::string path = shared + "/page.zvd";
    ASSERT_EQ(f.Doc().SaveZvdDocument(path), 0);

    OtherUser other(shared, victim.folder, true);
    ASSERT_TRUE(other.Started());
    const auto end = std::chrono::steady_clock::now() + kMostTime;
    int planted = 0;
    int opens = 0;
    for (; opens < kSaves && std::chrono::steady_clock::now() < end; ++opens) {
        SCOPED_TRACE(opens);
        // A name shaped as a staging folder of this layout, new each round.
        char name[32];
        std::snprintf(name, sizeof name, ".page.save-Fo%04d", opens);
        planted += other.Take(name) ? 1 : 0;
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        ASSERT_EQ(NamesIn(victim.folder), victim.names);
    }
    EXPECT_EQ(opens, kSaves);
    EXPECT_EQ(planted, kSaves);
    EXPECT_EQ(NamesIn(victim.folder), victim.names);
}

} // namespace
