// Another user who may rename entries in the layout's folder exchanges a
// folder of the user's with a folder a save makes, the instant it appears,
// and with a leftover the sweep takes, the instant the sweep looks at it:
// through the save seam, so that no luck is needed. Whatever the save and the
// sweep then remove, every file of the user's folder stays.
#include "App/support/ActiveDocumentShell.h"
#include "App/support/FileKindsFakes.h"
#include "Save/support/AnotherUid.h"

#include "Core/Path.h"
#include "Layout/LayoutServices.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SavePlace.h"
#include "Save/StagedSave.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;
constexpr int kUsersFiles = 20;

constexpr uid_t kOrdinaryUser = 65533;
constexpr std::size_t kPathSize = 1024;
constexpr const char* kPipesVariable = "ZAV_EXCHANGE_PIPES";
constexpr const char* kOrdinaryFilter = "SaveFolderExchangeTest.AFolderOfTheUsers*";

// The other user: a process with another uid that exchanges two names when
// asked. Started here, or handed over by the test that started this program
// as an ordinary user.
class OtherUser : public OtherUserProcess
{
public:
    static OtherUser* Handed()
    {
        static OtherUser* handed = [] {
            int commands = -1;
            int acks = -1;
            return HandedPipes(kPipesVariable, commands, acks) ? new OtherUser(commands, acks) : nullptr;
        }();
        return handed;
    }
    OtherUser() : OtherUserProcess(kOtherUser, Serve) {}

    bool Exchange(const std::string& a, const std::string& b)
    {
        char message[2 * kPathSize] = {};
        std::strncpy(message, a.c_str(), kPathSize - 1);
        std::strncpy(message + kPathSize, b.c_str(), kPathSize - 1);
        return Ask(message, sizeof message);
    }

private:
    OtherUser(int commands, int acks) : OtherUserProcess(commands, acks) {}
    static void Serve(int commands, int acks)
    {
        char message[2 * kPathSize];
        while (ReadRequest(commands, message, sizeof message))
            if (!Answer(acks,
                        ::renameat2(AT_FDCWD, message, AT_FDCWD, message + kPathSize, RENAME_EXCHANGE) == 0))
                return;
    }
};

// Exchanges the two names as the other user: the one handed to this program,
// or one started for the exchange where the test may change its user, else
// this user stands in.
bool ExchangeAsAnotherUser(const std::string& a, const std::string& b)
{
    if (OtherUser* handed = OtherUser::Handed())
        return handed->Exchange(a, b);
    if (::geteuid() != 0)
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    OtherUser other;
    return other.Started() && other.Exchange(a, b);
}

// Whether the exchanges were made by a user other than the saving one.
bool ByAnotherUser()
{
    return OtherUser::Handed() || ::geteuid() == 0;
}

// The user's folder of 20 photos beside the layout.
struct UsersFolder
{
    explicit UsersFolder(const std::string& path) : path(path)
    {
        fs::create_directories(path);
        for (int i = 0; i < kUsersFiles; ++i)
            std::ofstream(path + "/photo" + std::to_string(i) + ".jpg") << "the user's photo " << i;
        files = ReadTree(path);
        struct stat st;
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        inode = st.st_ino;
        mode = st.st_mode & 07777;
    }
    // Its mode, wherever the exchanges and the save left it below `shared`.
    mode_t ModeNow(const std::string& shared) const
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(shared, error); !error && it != fs::end(it);
             it.increment(error)) {
            struct stat st;
            if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == inode)
                return st.st_mode & 07777;
        }
        return 0;
    }
    // Its files, wherever the exchanges and the save left the folder below
    // `shared`.
    std::map<std::string, std::string> FilesNow(const std::string& shared) const
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(shared, error); !error && it != fs::end(it);
             it.increment(error)) {
            struct stat st;
            if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == inode)
                return ReadTree(it->path().string());
        }
        return {};
    }
    std::string path;
    std::map<std::string, std::string> files;
    ino_t inode = 0;
    mode_t mode = 0;
};

// A folder of `mode` the other user can reach, with the user's photos in it.
struct SharedFolder
{
    SharedFolder(const std::string& below, mode_t mode)
        : path(Made(reachable.path + below, mode)), photos(path + "/Photos")
    {
    }
    const ReachableFolder reachable{"exchange"};
    const std::string path;
    const UsersFolder photos;

private:
    static std::string Made(const std::string& path, mode_t mode)
    {
        fs::create_directories(path);
        fs::permissions(path, static_cast<fs::perms>(mode));
        return path;
    }
};

// A kind of save: the layout it saves (`round` 0 the first, 1 the one that
// replaces it) and its file's name in the shared folder.
struct Kind
{
    const char* what;
    const char* file;
    std::function<void(RealKindsFixture&, int round)> prepare;
    std::function<int(CZAVEditorDoc&, const std::string&)> save;
};

void PhotoPage(RealKindsFixture& f, int round)
{
    if (round == 0)
        f.MakePhotoPage();
    else
        ChangeThePhoto(f);
}

const Kind kKinds[] = {
    {".zvd", "page.zvd", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveZvdDocument(p); }},
    {".usd", "page.usd", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveUsdLayout(p, 0); }},
    {".fdp", "page.fdp", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveFdpLayout(p); }},
    // Lying one way, then the other.
    {"camera set", "ABCDEF_0.usm",
     [](RealKindsFixture& f, int round) { ASSERT_TRUE(f.Doc().NewDSCLayout(round % 2)); },
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveUsmLayout(p); }},
};

// Which folder a save makes is exchanged, by its name.
struct MadeFolder
{
    const char* what;
    std::function<bool(const std::string& name)> is;
};

const MadeFolder kMadeFolders[] = {
    {"the journal's scratch folder", [](const std::string& name) { return name.starts_with(".."); }},
    {"the staging folder",
     [](const std::string& name) {
         return name.find(".save-") != std::string::npos && !name.starts_with("..");
     }},
    {"a set-aside folder", [](const std::string& name) { return name.find(".old-") != std::string::npos; }},
};

const mode_t kSharedModes[] = {0777, 01777};

std::string ModeText(mode_t mode)
{
    return mode == 0777 ? "0777" : "1777";
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithEachFolderASaveMakesKeepsEveryFile)
{
    for (const mode_t mode : kSharedModes) {
        for (const Kind& kind : kKinds) {
            for (const MadeFolder& made : kMadeFolders) {
                SCOPED_TRACE(testing::Message() << ModeText(mode) << " " << kind.what << ", " << made.what);
                RealKindsFixture f;
                const ActiveDocumentShell shell(f.Doc(), f.base.host.localizeIniPath);
                // A card's set folder, or any folder of layouts.
                const SharedFolder folder("/card/VLUDL", mode);
                const std::string& shared = folder.path;
                const UsersFolder& photos = folder.photos;
                const std::string path = shared + "/" + kind.file;
                // A save to replace, so that set-aside folders are made.
                kind.prepare(f, 0);
                ASSERT_EQ(kind.save(f.Doc(), path), 0);
                kind.prepare(f, 1);
                int looked = 0;
                int exchanged = 0;
                f.files.Reset();
                f.files.After([](const TakenStep& step) { return step.kind == SaveStep::MakeFolder; },
                              [&](const TakenStep& step) {
                                  const std::string& folder = step.path;
                                  if (looked > 0 || GetFolderFromPath(folder) != shared ||
                                      !made.is(GetFileNameFromPath(folder, true)))
                                      return;
                                  ++looked;
                                  exchanged += ExchangeAsAnotherUser(folder, photos.path) ? 1 : 0;
                              });
                kind.save(f.Doc(), path);
                f.files.Reset();
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
                // Found in the save's place, it is not even made the user's alone.
                EXPECT_EQ(photos.ModeNow(shared), photos.mode);
                // The folder was made beside the layout and, where the other
                // user may rename the user's entries, exchanged.
                EXPECT_EQ(looked, 1);
                // In a sticky folder another user may rename nothing of the user's.
                EXPECT_EQ(exchanged, mode == 0777 || !ByAnotherUser() ? looked : 0);
                // The next open and save sweep what was left, and still leave the user's files.
                RealKindsFixture reader;
                reader.Doc().OnOpenDocument(path);
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
                kind.prepare(f, 2);
                EXPECT_EQ(kind.save(f.Doc(), path), 0);
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
            }
        }
    }
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithALeftoverTheSweepTakesKeepsEveryFile)
{
    // The n-th look of the sweep at the leftover's name: before it opens the
    // folder, between opening and checking it, and later.
    for (const mode_t mode : kSharedModes) {
        for (int at = 1; at <= 4; ++at) {
            SCOPED_TRACE(testing::Message() << ModeText(mode) << ", look " << at);
            RealKindsFixture f;
            const SharedFolder folder("/shared", mode);
            const std::string& shared = folder.path;
            const UsersFolder& photos = folder.photos;
            const std::string path = shared + "/page.usd";
            std::ofstream(path) << "the layout";
            // What a save cut off left: a marked staging folder with a picture.
            const std::string leftover = shared + "/.page.save-Ab12Cd";
            fs::create_directories(leftover + "/inner");
            std::ofstream(leftover + "/a.jpg") << "staged picture";
            std::ofstream(leftover + "/inner/b.jpg") << "staged picture";
            ASSERT_FALSE(MarkSaveFolder(SystemSaveFileSystem(), leftover).empty());
            int looks = 0;
            int exchanged = 0;
            f.files.Reset();
            f.files.After([&](const TakenStep& step) { return step.call == std::string("StatusAt"); },
                          [&](const TakenStep& step) {
                              if (step.path == leftover && ++looks == at)
                                  exchanged += ExchangeAsAnotherUser(leftover, photos.path) ? 1 : 0;
                          });
            FinishInterruptedSave(f.files, path, {path, shared + "/page"});
            f.files.Reset();
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
            EXPECT_EQ(exchanged, looks >= at && (mode == 0777 || !ByAnotherUser()) ? 1 : 0);
            // Without the other user the sweep takes the leftover.
            FinishInterruptedSave(f.files, path, {path, shared + "/page"});
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
            EXPECT_EQ(ReadFileBytes(path), "the layout");
        }
    }
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithTheLayoutsFolderAsItIsSetAsideKeepsEveryFile)
{
    // The previous layout's folder is moved aside by its name: the other
    // user exchanges that name with the user's folder just before.
    for (const mode_t mode : kSharedModes) {
        for (const Kind& kind : {kKinds[0], kKinds[1]}) {
            SCOPED_TRACE(testing::Message() << ModeText(mode) << " " << kind.what);
            RealKindsFixture f;
            const SharedFolder folder("/shared", mode);
            const std::string& shared = folder.path;
            const UsersFolder& photos = folder.photos;
            const std::string path = shared + "/" + kind.file;
            kind.prepare(f, 0);
            ASSERT_EQ(kind.save(f.Doc(), path), 0);
            kind.prepare(f, 1);
            int exchanged = 0;
            f.files.Reset();
            f.files.Before(
                [&](const TakenStep& step) {
                    return step.kind == SaveStep::SetAside && step.path == shared + "/page";
                },
                [&](const TakenStep& step) {
                    if (exchanged == 0)
                        exchanged += ExchangeAsAnotherUser(step.path, photos.path) ? 1 : 0;
                });
            kind.save(f.Doc(), path);
            f.files.Reset();
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
            EXPECT_EQ(exchanged, mode == 0777 || !ByAnotherUser() ? 1 : 0);
            RealKindsFixture reader;
            reader.Doc().OnOpenDocument(path);
            kind.prepare(f, 2);
            kind.save(f.Doc(), path);
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
        }
    }
}

TEST(SaveFolderExchangeTest, TheSavesFoldersLeftUnderOtherNamesAreSweptAndNothingElse)
{
    // What exchanges and cuts leave: a folder of the save's made and marked
    // under one name and found under another, one cut off under its making
    // name, before or after its mark; beside the user's own of those shapes.
    const QTemporaryDir work;
    const std::string folder = work.path().toStdString() + "/lay";
    fs::create_directories(folder);
    fs::permissions(folder, static_cast<fs::perms>(0777));
    std::ofstream(folder + "/page.usd") << "the layout";
    const auto marked = [&](const std::string& made, const std::string& now) {
        fs::create_directories(folder + "/" + made);
        EXPECT_FALSE(MarkSaveFolder(SystemSaveFileSystem(), folder + "/" + made).empty());
        fs::rename(folder + "/" + made, folder + "/" + now);
    };
    marked(".page.save-Ab12Cd", ".page.save-Zz99Yy");
    marked(".page.old-Qq11Ww", ".page.old-Qq11Ww~");
    marked(".page.old-Rr22Xx", ".page.old-Mm33Nn~");
    fs::create_directories(folder + "/.page.save-Pp44Oo~");
    // The user's: empty, or holding a file of theirs beside a mark.
    fs::create_directories(folder + "/.page.save-Cd34Ef");
    marked(".page.old-Ss55Tt", ".page.old-Uu66Vv");
    std::ofstream(folder + "/.page.old-Uu66Vv/page.usd") << "the user's copy";
    FailingSaveFileSystem files;
    EXPECT_EQ(FinishInterruptedSave(files, folder + "/page.usd", {folder + "/page.usd", folder + "/page"}),
              SaveRecovery::Nothing);
    EXPECT_EQ(NamesIn(folder),
              (std::vector<std::string>{".page.old-Uu66Vv", ".page.save-Cd34Ef", "page.usd"}));
    EXPECT_EQ(ReadFileBytes(folder + "/.page.old-Uu66Vv/page.usd"), "the user's copy");
}

// The folder below `shared` that is the entry of `inode`, wherever renames left it.
std::string FolderOfInode(const std::string& shared, ino_t inode)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(shared, error)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == inode)
            return entry.path().string();
    }
    return {};
}

ino_t InodeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The layout's folder and another of the same shape, side by side in a
// shared folder every user may write that is not sticky, where another user
// may exchange their names.
struct TwoLayoutFolders
{
    explicit TwoLayoutFolders(const std::string& file)
        : mine(shared.path + "/mine"), other(shared.path + "/other"), path(mine + "/" + file)
    {
        fs::create_directories(mine);
        fs::create_directories(other + "/page");
        std::ofstream(other + "/" + file) << "the other layout";
        std::ofstream(other + "/page/a.jpg") << "the other layout's picture";
        otherFiles = ReadTree(other);
        otherInode = InodeOf(other);
    }
    const SharedFolder shared{"/shared", 0777};
    const std::string mine;
    const std::string other;
    const std::string path;
    std::map<std::string, std::string> otherFiles;
    ino_t otherInode = 0;
};

TEST(SaveFolderExchangeTest, ALayoutsFolderExchangedOnTheWayLeavesTheSaveInTheFolderItOpened)
{
    // Between the save's walk to its folder and its moves, another user
    // exchanges the layout's folder with another of the same shape: as the
    // thumbnail is written (before the layout script), as the journal's
    // scratch folder appears, or just before the first move.
    enum class Moment { Thumbnail, Journal, FirstMove };
    for (const Moment moment : {Moment::Thumbnail, Moment::Journal, Moment::FirstMove}) {
        for (const Kind& kind : {kKinds[0], kKinds[1]}) {
            SCOPED_TRACE(testing::Message() << kind.what << ", moment " << static_cast<int>(moment));
            RealKindsFixture f;
            TwoLayoutFolders folders(kind.file);
            const ino_t mine = InodeOf(folders.mine);
            kind.prepare(f, 0);
            ASSERT_EQ(kind.save(f.Doc(), folders.path), 0);
            const auto previous = ReadTree(folders.mine);
            kind.prepare(f, 1);
            int exchanged = 0;
            const auto exchange = [&] {
                if (exchanged == 0)
                    exchanged += ExchangeAsAnotherUser(folders.mine, folders.other) ? 1 : 0;
            };
            f.files.Reset();
            if (moment == Moment::Thumbnail) {
                f.files.StepWrites();
                f.files.After(
                    [](const TakenStep& step) {
                        return step.kind == SaveStep::PlaceWritten && step.to.ends_with("/THUMB.USF");
                    },
                    [&](const TakenStep&) { exchange(); });
            }
            // The journal's scratch folder is the one made with the journal's name.
            const std::string journal = GetFileNameFromPath(SaveJournalPath(folders.path), true);
            if (moment == Moment::Journal)
                f.files.After(
                    [&](const TakenStep& step) {
                        return step.kind == SaveStep::MakeFolder &&
                               GetFileNameFromPath(step.path, true).starts_with("." + journal);
                    },
                    [&](const TakenStep&) { exchange(); });
            if (moment == Moment::FirstMove)
                f.files.Before(
                    [](const TakenStep& step) {
                        return step.kind == SaveStep::SetAside || step.kind == SaveStep::SwapIn;
                    },
                    [&](const TakenStep&) { exchange(); });
            const int saved = kind.save(f.Doc(), folders.path);
            f.files.StepWrites(false);
            f.files.Reset();
            ASSERT_EQ(exchanged, 1);
            // The other folder, now at the layout's name, is as it was; the
            // save was made whole in the folder it opened, under its new name.
            EXPECT_EQ(ReadTree(FolderOfInode(folders.shared.path, folders.otherInode)), folders.otherFiles);
            const std::string opened = FolderOfInode(folders.shared.path, mine);
            ASSERT_EQ(opened, folders.other);
            EXPECT_EQ(saved, 0);
            EXPECT_TRUE(ReadTree(opened) != previous);
            EXPECT_EQ(HiddenNames(opened), std::vector<std::string>{});
            // The layout script is the one written, naming its thumbnail.
            EXPECT_NE(ReadFileBytes(opened + "/" + kind.file).find("THUMB.USF"), std::string::npos);
            EXPECT_EQ(folders.shared.photos.FilesNow(folders.shared.path), folders.shared.photos.files);
        }
    }
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithTheNamedStagingFolderIsNeverPutInPlace)
{
    // Once the staging folder has its own name and the save has filled it
    // through its handle, another user exchanges that name with the user's
    // folder as the save first looks at it: the save must not take the
    // user's folder for the one it staged and move it into the layout's place.
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
        SCOPED_TRACE(kind.what);
        RealKindsFixture f;
        const SharedFolder folder("/shared", 0777);
        const std::string& shared = folder.path;
        const UsersFolder& photos = folder.photos;
        const std::string path = shared + "/" + kind.file;
        kind.prepare(f, 0);
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        kind.prepare(f, 1);
        std::string staging;
        f.files.Reset();
        // The staging folder is the first the save makes and names.
        f.files.After(SteppingFileSystem::Of(SaveStep::NameFolder, 1),
                      [&](const TakenStep& step) { staging = step.to; });
        int exchanged = 0;
        f.files.Before([](const TakenStep& step) { return step.call == std::string("StatusAt"); },
                       [&](const TakenStep& step) {
                           if (exchanged == 0 && !staging.empty() && step.path == staging)
                               exchanged += ExchangeAsAnotherUser(staging, photos.path) ? 1 : 0;
                       });
        EXPECT_NE(kind.save(f.Doc(), path), 0);
        f.files.Reset();
        ASSERT_EQ(exchanged, 1);
        EXPECT_NE(InodeOf(shared + "/page"), photos.inode);
        EXPECT_EQ(photos.FilesNow(shared), photos.files);
        // The next save leaves the user's folder where the exchange put it.
        kind.prepare(f, 2);
        EXPECT_EQ(kind.save(f.Doc(), path), 0);
        EXPECT_NE(InodeOf(shared + "/page"), photos.inode);
        EXPECT_EQ(photos.FilesNow(shared), photos.files);
    }
}

TEST(SaveFolderExchangeTest, AJournalUnderAFolderExchangedOnTheWayIsNotTaken)
{
    // A save of the layout cut off right after it wrote its journal. The
    // recovery opens the layout's folder; as it first looks at the journal,
    // another user puts another folder of the same shape, holding a journal
    // at the layout's journal name, at the folder's name. The recovery
    // completes the cut-off save in the folder it opened, and the other
    // folder's journal is neither read, nor set aside, nor removed.
    for (const char* planted : {"ZAV save journal 3\nswap\tx\n", "not a journal\n"}) {
        SCOPED_TRACE(planted);
        RealKindsFixture f;
        TwoLayoutFolders folders("page.usd");
        f.MakePhotoPage();
        ASSERT_EQ(f.Doc().SaveUsdLayout(folders.path, 0), 0);
        // The steps of a whole save, to stop the next one before its first move.
        ChangeThePhoto(f, 0x00ff00);
        f.files.StopAfterChanges(-1);
        ASSERT_EQ(f.Doc().SaveUsdLayout(folders.path, 0), 0);
        const std::vector<TakenStep> steps = f.files.Steps();
        const auto firstMove = std::find_if(steps.begin(), steps.end(), [](const TakenStep& step) {
            return step.kind == SaveStep::SetAside || step.kind == SaveStep::SwapIn;
        });
        ASSERT_NE(firstMove, steps.end());
        const auto previous = ReadTree(folders.mine);
        ChangeThePhoto(f, 0x0000ff);
        f.files.StopAfterChanges(firstMove->change - 1);
        DocumentFileKinds kinds(MakeFramePackageKit, f.files);
        EXPECT_THROW(kinds.SaveUsdLayout(f.Doc(), folders.path, 0), SimulatedCrash);
        const std::string journal = SaveJournalPath(folders.path);
        ASSERT_TRUE(fs::exists(journal));

        std::ofstream(folders.other + "/.page.usd.journal") << planted;
        const auto otherFiles = ReadTree(folders.other);
        FailingSaveFileSystem files;
        int exchanged = 0;
        files.Before([](const TakenStep& step) { return step.call == std::string("StatusAt"); },
                     [&](const TakenStep& step) {
                         if (step.path == journal && exchanged == 0)
                             exchanged += ExchangeAsAnotherUser(folders.mine, folders.other) ? 1 : 0;
                     });
        EXPECT_EQ(FinishInterruptedSave(files, folders.path, {folders.path, folders.mine + "/page"}),
                  SaveRecovery::RolledForward);
        files.Reset();
        ASSERT_EQ(exchanged, 1);
        EXPECT_EQ(ReadTree(FolderOfInode(folders.shared.path, folders.otherInode)), otherFiles);
        // The layout's own folder holds the new save alone (its bytes are
        // long: compared, not printed).
        EXPECT_EQ(HiddenNames(folders.other), std::vector<std::string>{});
        EXPECT_TRUE(ReadTree(folders.other) != previous);
        EXPECT_EQ(NamesIn(folders.other), (std::vector<std::string>{"page", "page.usd"}));
    }
}

// The tree without the program's marks, which a save gives and takes.
std::map<std::string, std::string> Unmarked(std::map<std::string, std::string> tree)
{
    std::erase_if(tree, [](const auto& file) {
        return GetFileNameFromPath(file.first, true).starts_with(".zav-save-");
    });
    return tree;
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersAtTheLayoutsFolderNameIsNeverSetAsideOrEmptied)
{
    // The layout is open, saved once by this document. Another user exchanges
    // its folder's name with the user's folder before the save starts, or as
    // the save makes the set-aside folder, once it has checked and marked the
    // layout's folder through a handle. Nothing of either folder goes, and
    // the save stops naming what stands at the layout folder's name.
    enum class Moment { BeforeTheSave, AsTheSetAsideFolderAppears };
    for (const mode_t mode : kSharedModes) {
        for (const Moment moment : {Moment::BeforeTheSave, Moment::AsTheSetAsideFolderAppears}) {
            for (const Kind& kind : {kKinds[0], kKinds[1]}) {
                SCOPED_TRACE(testing::Message() << ModeText(mode) << " " << kind.what << ", moment "
                                                << static_cast<int>(moment));
                RealKindsFixture f;
                const SharedFolder folder("/shared", mode);
                const std::string& shared = folder.path;
                const UsersFolder& photos = folder.photos;
                const std::string path = shared + "/" + kind.file;
                const std::string companion = shared + "/page";
                kind.prepare(f, 0);
                ASSERT_TRUE(f.Doc().OnSaveDocument(path));
                const auto companionFiles = ReadTree(companion);
                const ino_t companionInode = InodeOf(companion);
                kind.prepare(f, 1);
                int exchanged = 0;
                const auto exchange = [&] {
                    if (exchanged == 0)
                        exchanged += ExchangeAsAnotherUser(companion, photos.path) ? 1 : 0;
                };
                if (moment == Moment::BeforeTheSave)
                    exchange();
                else
                    f.files.After(
                        [](const TakenStep& step) {
                            return step.kind == SaveStep::MakeFolder &&
                                   step.path.find(".old-") != std::string::npos;
                        },
                        [&](const TakenStep&) { exchange(); });
                f.base.recorder.messages.clear();
                const bool saved = f.Doc().OnSaveDocument(path);
                f.files.Reset();
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
                if (mode == 0777 || !ByAnotherUser()) {
                    EXPECT_EQ(ReadTree(FolderOfInode(shared, companionInode)), companionFiles);
                    EXPECT_EQ(exchanged, 1);
                    EXPECT_FALSE(saved);
                    // "A file or folder of the same name already exists", naming it.
                    ASSERT_EQ(f.base.MessageIds(), std::vector<int>{12});
                    EXPECT_TRUE(
                        f.base.recorder.messages.front().text.contains(QString::fromStdString(companion)));
                    EXPECT_EQ(InodeOf(companion), photos.inode);
                } else {
                    EXPECT_EQ(exchanged, 0);
                    EXPECT_TRUE(saved);
                }
                // The failed save took all of its own away again.
                EXPECT_EQ(HiddenNames(shared), std::vector<std::string>{});
            }
        }
    }
}

TEST(SaveFolderExchangeTest, TheNewFolderMovedBackToItsStagedNameAfterTheSwapKeepsEveryPicture)
{
    // Right after the save moved its new folder into the layout's place,
    // another user who may rename entries in the folder moves it back to the
    // staged name it had: the save never removes it by that name. The save
    // fails, and the next open puts the new folder in place.
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
        SCOPED_TRACE(kind.what);
        RealKindsFixture f;
        const SharedFolder folder("/shared", 0777);
        const std::string& shared = folder.path;
        const std::string path = shared + "/" + kind.file;
        kind.prepare(f, 0);
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        kind.prepare(f, 1);
        std::string staging;
        f.files.Reset();
        f.files.After([](const TakenStep& step) { return step.kind == SaveStep::NameFolder; },
                      [&](const TakenStep& step) {
                          if (staging.empty() && step.path.ends_with("~") &&
                              GetFileNameFromPath(step.to, true).starts_with(".page.save-") &&
                              GetFolderFromPath(step.to) == shared)
                              staging = step.to;
                      });
        std::map<std::string, std::string> placed;
        bool movedBack = false;
        f.files.Before([](const TakenStep& step) { return step.call == std::string("RenameAt"); },
                       [&](const TakenStep& step) {
                           // The script moves last: the new folder is in place by then.
                           if (!movedBack && !staging.empty() && step.to == path) {
                               placed = ReadTree(shared + "/page");
                               movedBack = ::rename((shared + "/page").c_str(), staging.c_str()) == 0;
                           }
                       });
        EXPECT_NE(kind.save(f.Doc(), path), 0);
        f.files.Reset();
        ASSERT_TRUE(movedBack);
        ASSERT_FALSE(Unmarked(placed).empty());
        EXPECT_EQ(Unmarked(ReadTree(staging)), Unmarked(placed));
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        EXPECT_EQ(reader.base.MessageIds(), std::vector<int>{});
        EXPECT_EQ(ReadTree(shared + "/page"), Unmarked(placed));
        EXPECT_EQ(HiddenNames(shared), std::vector<std::string>{});
    }
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersLayoutExchangedWithTheSetAsideFolderOfACutOffSaveIsNotSwept)
{
    // A save cut off after it marked the layout's folder for the set-aside
    // folder it made, before its journal named them. Another user exchanges
    // the layout's folder with that set-aside folder: the next open's sweep
    // takes the set-aside folder's name for no sign of the layout's folder.
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
        SCOPED_TRACE(kind.what);
        RealKindsFixture f;
        const SharedFolder folder("/shared", 0777);
        const std::string& shared = folder.path;
        const std::string path = shared + "/" + kind.file;
        const std::string companion = shared + "/page";
        kind.prepare(f, 0);
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        // The steps of a whole save, to stop the next one after the mark.
        kind.prepare(f, 1);
        f.files.StopAfterChanges(-1);
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        const std::vector<TakenStep> steps = f.files.Changes();
        const auto marked = std::find_if(steps.begin(), steps.end(), [&](const TakenStep& step) {
            return step.kind == SaveStep::MarkPrevious && step.path.starts_with(companion + "/.zav-save-");
        });
        ASSERT_NE(marked, steps.end());
        const auto companionFiles = Unmarked(ReadTree(companion));
        const ino_t companionInode = InodeOf(companion);
        kind.prepare(f, 2);
        f.files.StopAfterChanges(marked->change);
        EXPECT_THROW(kind.save(f.Doc(), path), SimulatedCrash);
        f.files.StopAfterChanges(-1);
        std::string aside;
        for (const std::string& name : NamesIn(shared))
            if (name.starts_with(".page.old-") && !name.ends_with("~"))
                aside = shared + "/" + name;
        ASSERT_FALSE(aside.empty());
        ASSERT_TRUE(ExchangeAsAnotherUser(companion, aside));
        RealKindsFixture reader;
        reader.Doc().OnOpenDocument(path);
        EXPECT_EQ(Unmarked(ReadTree(FolderOfInode(shared, companionInode))), companionFiles);
        EXPECT_EQ(folder.photos.FilesNow(shared), folder.photos.files);
    }
}

TEST(SaveFolderExchangeTest, AnOrdinaryUsersSavesKeepTheirFolderWhenAnotherUserExchangesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may run programs as two other users";
    if (OtherUser::Handed())
        GTEST_SKIP() << "run by the superuser's test";
    const ReachableFolder reachable("exchange");
    ASSERT_FALSE(reachable.path.empty());
    const std::string home = reachable.path + "/home";
    fs::create_directories(home + "/tmp");
    ASSERT_EQ(::chown(home.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    ASSERT_EQ(::chown((home + "/tmp").c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    OtherUser other;
    ASSERT_TRUE(other.Started());
    // The tests above, in this program started afresh as the ordinary user.
    const pid_t saver = StartThisProgramAs(
        kOrdinaryUser, home, kOrdinaryFilter,
        {"XDG_CONFIG_HOME=" + home + "/config", other.PipesSetting(kPipesVariable)}, other.Pipes());
    ASSERT_GE(saver, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving program ended with " << status;
}

TEST(SaveFolderExchangeTest, AFolderBelowASavesFolderIsOpenedAsAStepAndOneExchangedThenIsNotEmptied)
{
    // The save empties a folder it made through its handle; as it opens a
    // folder found inside, that folder is exchanged with the user's photos.
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string photos = root + "/Photos";
    fs::create_directories(photos);
    std::ofstream(photos + "/photo.jpg") << "the user's photo";
    SteppingFileSystem files;
    SavePlace place(files, root);
    SaveFolder made;
    ASSERT_TRUE(MakeSaveFolder(place, root + "/.page.save-", made));
    const std::string inner = made.path + "/inner";
    fs::create_directories(inner);
    std::ofstream(inner + "/staged.jpg") << "staged picture";
    int exchanged = 0;
    files.Before(
        [&](const TakenStep& step) { return step.call == std::string("OpenFolderAt") && step.path == inner; },
        [&](const TakenStep&) {
            exchanged += ::renameat2(AT_FDCWD, inner.c_str(), AT_FDCWD, photos.c_str(), RENAME_EXCHANGE) == 0;
        });
    const std::string path = made.path;
    EXPECT_FALSE(RemoveSaveFolder(place, made, path));
    ASSERT_EQ(exchanged, 1);
    EXPECT_EQ(ReadFileBytes(inner + "/photo.jpg"), "the user's photo");
}

} // namespace
