// Another user who may rename entries in the layout's folder exchanges a
// folder of the user's with one a save makes, moves or takes, or with the
// layout's own, right before or after one step of the save or of the sweep
// that follows a cut-off one: a table of (step, exchange, what must survive)
// over the kinds of save. Each step is picked by its kind and its count on
// the save seam, so that no luck is needed and nothing depends on the names
// the save gives. Whatever the save and the sweep then remove, every file of
// the user's stays.
#include "App/support/ActiveDocumentShell.h"
#include "App/support/FileKindsFakes.h"
#include "Save/support/AnotherUid.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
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
// The rows whose exchanges reach a folder of the user's.
constexpr const char* kOrdinaryFilter = "Rows/FolderExchangeTest.*/UsersFolder*";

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

// Whether the other user may rename the user's entries in a folder of the
// mode: in a sticky one only this user, who stands in where no other user
// can be run, may.
bool Renamable(mode_t mode)
{
    return mode == 0777 || !ByAnotherUser();
}

std::string ModeText(mode_t mode)
{
    return mode == 0777 ? "0777" : "1777";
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

// The tree without the program's marks, which a save gives and takes.
std::map<std::string, std::string> Unmarked(std::map<std::string, std::string> tree)
{
    std::erase_if(tree,
                  [](const auto& file) { return IsSaveMarkName(GetFileNameFromPath(file.first, true)); });
    return tree;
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
        otherInode = InodeOf(other);
    }
    const SharedFolder shared{"/shared", 0777};
    const std::string mine;
    const std::string other;
    const std::string path;
    ino_t otherInode = 0;
};

// ---- The kinds of save -------------------------------------------------------

// A kind of save: the layout of each round it saves (0 the first, each next
// one replacing it), its file's name, and the folder below a reachable one
// it is saved in.
struct Kind
{
    const char* name;
    const char* file;
    const char* folder;
    std::function<void(RealKindsFixture&, int round)> prepare;
    std::function<int(CZAVEditorDoc&, const std::string&)> save;
};

// The photo of each round in a colour of its own, so that each save writes
// other bytes than the one before.
void PhotoPage(RealKindsFixture& f, int round)
{
    constexpr unsigned kColours[] = {0xff0000, 0x0000ff, 0xffff00};
    if (round == 0)
        f.MakePhotoPage();
    else
        ChangeThePhoto(f, kColours[(round - 1) % 3]);
}

const Kind kKinds[] = {
    {"zvd", "page.zvd", "/shared", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveZvdDocument(p); }},
    {"usd", "page.usd", "/shared", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveUsdLayout(p, 0); }},
    {"fdp", "page.fdp", "/shared", PhotoPage,
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveFdpLayout(p); }},
    // In a card's set folder; lying one way, then the other.
    {"cameraSet", "ABCDEF_0.usm", "/card/VLUDL",
     [](RealKindsFixture& f, int round) { ASSERT_TRUE(f.Doc().NewDSCLayout(round % 2)); },
     [](CZAVEditorDoc& d, const std::string& p) { return d.SaveUsmLayout(p); }},
};

// The kinds a row runs over, one bit each in the order of kKinds.
constexpr unsigned kZvd = 1u << 0;
constexpr unsigned kUsd = 1u << 1;
constexpr unsigned kEveryKind = (1u << std::size(kKinds)) - 1;
// The kinds whose layout is a file beside a folder of the same name.
constexpr unsigned kFileAndFolder = kZvd | kUsd;

// ---- The table ---------------------------------------------------------------

// Where the steps a pick counts act: in the folder that holds the layout (or
// below it), or on one entry of the scene.
enum class On { TheLayoutsFolder, TheLeftover, TheJournal };

// Every step of the kind in turn, each in a run of its own, for as long as
// the run takes one more.
constexpr int kEach = 0;

// The n-th step of a kind among those acting where `on` says: the other user
// acts right after it, or right before it.
struct Pick
{
    SaveStep kind = SaveStep::Look;
    // Else one of the atomic writer's calls, by its name ("Rename").
    const char* call = nullptr;
    int n = 1;
    bool before = false;
    On on = On::TheLayoutsFolder;
};

constexpr Pick After(SaveStep kind, int n, On on = On::TheLayoutsFolder)
{
    return Pick{kind, nullptr, n, false, on};
}

constexpr Pick Before(SaveStep kind, int n, On on = On::TheLayoutsFolder)
{
    return Pick{kind, nullptr, n, true, on};
}

constexpr Pick AfterWritersCall(const char* call, int n)
{
    return Pick{SaveStep::Look, call, n, false, On::TheLayoutsFolder};
}

// Before the run starts.
constexpr std::optional<Pick> kBeforeTheRun;

// What runs while the other user acts, and what comes before it.
enum class Run {
    // The previous layout saved, then the save that replaces it.
    Save,
    // The same through the document's own Save of the layout it saved, which
    // knows the layout's entries.
    SaveOfTheOpenLayout,
    // A marked staging folder with pictures and a folder in it, as a cut-off
    // save leaves one, beside a layout; then the sweep of the next save.
    SweepOfALeftover,
    // The previous layout saved, the next save cut off at `cut`, then the
    // recovery of the next save.
    RecoveryAfterACut,
    // The same with an open in another document, the exchange made between
    // the cut and the open on what the picked step of the cut-off save acted on.
    OpenAfterACut,
};

// What the other user exchanges, or moves.
enum class Exchange {
    // What the picked step acted on (where a move put it, or before the move
    // what it was to move) with the user's photos.
    PickedWithPhotos,
    // The layout's folder with the user's photos.
    LayoutsFolderWithPhotos,
    // The layout's folder with what the picked step acted on.
    LayoutsFolderWithPicked,
    // The folder that holds the layout with another of the same shape.
    OwnFolderWithTheOther,
    // What the picked move put in place, moved back where it came from.
    PickedMovedBack,
};

// How the run must end.
enum class Outcome {
    Any,
    Saved,
    Failed,
    // Where the other user could move the layout's folder, the save fails and
    // says that a file or folder of the same name stands there, naming it;
    // elsewhere it saves.
    RefusedNamingTheLayoutsFolder,
    RolledForward,
};

// What must be as it was after the run, beyond the user's photos and their
// mode, which always must.
enum Kept : unsigned {
    // The layout's folder, wherever the exchange left it (a cut-off save's
    // mark aside).
    LayoutsFolder = 1u << 0,
    // The other folder, wherever the exchange left it.
    OtherLayout = 1u << 1,
    // The folder the run opened, now at the other's name, holds the new save
    // whole and nothing else: its script naming its thumbnail.
    SaveWhereOpened = 1u << 2,
    // The user's photos never stand at the layout's folder's name.
    NotPutInPlace = 1u << 3,
    // The new folder, moved back, holds what was put in place.
    NewFolder = 1u << 4,
    // Nothing of the program's beside the layout.
    NothingLeft = 1u << 5,
};

// What follows the run, and must hold then with the user's photos.
enum class Then {
    Nothing,
    // An open in another document sweeps what was left; the next save succeeds.
    ReopenAndSave,
    // The same, whatever the next save says.
    ReopenAndTryToSave,
    // The next save succeeds, and the user's photos still do not stand at the
    // layout's folder's name.
    SaveAgain,
    // The next sweep, which leaves the layout as it is.
    SweepAgain,
    // An open in another document, without a message, puts the folder moved
    // back in place and leaves nothing of the program's.
    ReopenAsTheNewSave,
};

struct Row
{
    const char* name;
    unsigned kinds = kFileAndFolder;
    // Also in a sticky folder, where another user may rename nothing of the user's.
    bool stickyToo = false;
    // The layout in a folder of its own beside another of the same shape.
    bool twoFolders = false;
    Run run = Run::Save;
    Pick cut{};
    std::optional<Pick> at;
    Exchange exchange = Exchange::PickedWithPhotos;
    Outcome outcome = Outcome::Any;
    unsigned kept = 0;
    Then then = Then::Nothing;
    // What the other folder holds at the layout's journal name.
    const char* otherJournal = nullptr;
};

const Row kRows[] = {
    // Each folder the save makes, the instant it appears (its staging, its
    // set-aside and its journal's scratch folders among them).
    {.name = "UsersFolderWithEachFolderTheSaveMakes",
     .kinds = kEveryKind,
     .stickyToo = true,
     .at = After(SaveStep::MakeFolder, kEach),
     .then = Then::ReopenAndSave},
    // A leftover at each look of the sweep: before it opens the folder,
    // between opening and checking it, and later.
    {.name = "UsersFolderWithALeftoverAtEachLookOfTheSweep",
     .kinds = kUsd,
     .stickyToo = true,
     .run = Run::SweepOfALeftover,
     .at = After(SaveStep::Look, kEach, On::TheLeftover),
     .then = Then::SweepAgain},
    // The previous layout's folder, set aside by its name, first of the
    // layout's entries.
    {.name = "UsersFolderWithTheLayoutsFolderAsItIsSetAside",
     .stickyToo = true,
     .at = Before(SaveStep::SetAside, 1),
     .then = Then::ReopenAndTryToSave},
    // The staging folder, the first folder named, once named: the user's
    // folder must never be taken for it and put in the layout's place.
    {.name = "UsersFolderWithTheNamedStagingFolder",
     .at = After(SaveStep::NameFolder, 1),
     .outcome = Outcome::Failed,
     .kept = NotPutInPlace,
     .then = Then::SaveAgain},
    // The layout's folder, which this document saved, before the save starts
    // or as its first set-aside folder (the second folder made, after the
    // staging folder) appears, once the save has checked the layout's
    // folder through a handle: nothing of either folder goes, and the save
    // stops naming what stands there.
    {.name = "UsersFolderAtTheLayoutsFolderNameBeforeTheSave",
     .stickyToo = true,
     .run = Run::SaveOfTheOpenLayout,
     .at = kBeforeTheRun,
     .exchange = Exchange::LayoutsFolderWithPhotos,
     .outcome = Outcome::RefusedNamingTheLayoutsFolder,
     .kept = LayoutsFolder | NothingLeft},
    {.name = "UsersFolderAtTheLayoutsFolderNameAsTheSetAsideFolderAppears",
     .stickyToo = true,
     .run = Run::SaveOfTheOpenLayout,
     .at = After(SaveStep::MakeFolder, 2),
     .exchange = Exchange::LayoutsFolderWithPhotos,
     .outcome = Outcome::RefusedNamingTheLayoutsFolder,
     .kept = LayoutsFolder | NothingLeft},
    // The user's layout folder, with the set-aside folder (the second folder
    // named) of a save cut off after it marked the layout's folder for it,
    // before its journal named them: the next open's sweep must not take it
    // for the set-aside folder.
    {.name = "UsersFolderOfTheLayoutWithTheSetAsideFolderOfACutOffSave",
     .run = Run::OpenAfterACut,
     .cut = After(SaveStep::MarkPrevious, 1),
     .at = After(SaveStep::NameFolder, 2),
     .exchange = Exchange::LayoutsFolderWithPicked,
     .kept = LayoutsFolder},
    // Between the save's walk to its folder and its moves, the folder that
    // holds the layout exchanged with another of the same shape: as the
    // thumbnail, the second file written, is placed (before the layout
    // script), as the journal's scratch folder, the fourth folder made,
    // appears, and just before the first move. The save is made whole in
    // the folder it opened.
    {.name = "LayoutsOwnFolderAsTheThumbnailIsPlaced",
     .twoFolders = true,
     .at = AfterWritersCall("Rename", 2),
     .exchange = Exchange::OwnFolderWithTheOther,
     .outcome = Outcome::Saved,
     .kept = OtherLayout | SaveWhereOpened},
    {.name = "LayoutsOwnFolderAsTheJournalsFolderAppears",
     .twoFolders = true,
     .at = After(SaveStep::MakeFolder, 4),
     .exchange = Exchange::OwnFolderWithTheOther,
     .outcome = Outcome::Saved,
     .kept = OtherLayout | SaveWhereOpened},
    {.name = "LayoutsOwnFolderBeforeTheFirstMove",
     .twoFolders = true,
     .at = Before(SaveStep::SetAside, 1),
     .exchange = Exchange::OwnFolderWithTheOther,
     .outcome = Outcome::Saved,
     .kept = OtherLayout | SaveWhereOpened},
    // A save cut off right after it wrote its journal, before its first
    // move. As the recovery first looks at the journal, another folder of
    // the same shape, holding a journal (or something else) at the layout's
    // journal name, is put at the name of the folder it opened: it completes
    // the cut-off save in that folder, and the other journal is neither
    // read, nor set aside, nor removed.
    {.name = "LayoutsOwnFolderAsTheRecoveryLooksAtAJournal",
     .kinds = kUsd,
     .twoFolders = true,
     .run = Run::RecoveryAfterACut,
     .cut = Before(SaveStep::SetAside, 1),
     .at = Before(SaveStep::Look, 1, On::TheJournal),
     .exchange = Exchange::OwnFolderWithTheOther,
     .outcome = Outcome::RolledForward,
     .kept = OtherLayout | SaveWhereOpened,
     .otherJournal = "ZAV save journal 3\nswap\tx\n"},
    {.name = "LayoutsOwnFolderAsTheRecoveryLooksAtNoJournal",
     .kinds = kUsd,
     .twoFolders = true,
     .run = Run::RecoveryAfterACut,
     .cut = Before(SaveStep::SetAside, 1),
     .at = Before(SaveStep::Look, 1, On::TheJournal),
     .exchange = Exchange::OwnFolderWithTheOther,
     .outcome = Outcome::RolledForward,
     .kept = OtherLayout | SaveWhereOpened,
     .otherJournal = "not a journal\n"},
    // Right after the save moved its new folder into the layout's place (the
    // first entry swapped in), moved back to the staged name it had: the save
    // never removes it by that name, fails, and the next open puts it in place.
    {.name = "NewFolderMovedBackToItsStagedName",
     .at = After(SaveStep::SwapIn, 1),
     .exchange = Exchange::PickedMovedBack,
     .outcome = Outcome::Failed,
     .kept = NewFolder,
     .then = Then::ReopenAsTheNewSave},
};

// One row for one kind in a shared folder of one mode.
struct Case
{
    const Row* row;
    std::size_t kind;
    mode_t mode;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.row->name << ", " << kKinds[c.kind].name << ", " << ModeText(c.mode);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Row& row : kRows)
        for (std::size_t kind = 0; kind < std::size(kKinds); ++kind)
            if (row.kinds & (1u << kind))
                for (const mode_t mode : {mode_t{0777}, mode_t{01777}})
                    if (mode == 0777 || row.stickyToo)
                        cases.push_back(Case{&row, kind, mode});
    return cases;
}

bool IsBelow(const std::string& path, const std::string& folder)
{
    return path.starts_with(folder + "/");
}

// A writer's step, which the seam answers as a step only where asked.

// One row played once, with the n-th step of the kind it picks.
class Scene
{
public:
    Scene(const Case& c, int n)
        : m_row(*c.row), m_kind(kKinds[c.kind]), m_mode(c.mode),
          m_shell(m_f.Doc(), m_f.base.host.localizeIniPath)
    {
        if (m_row.at) {
            m_pick = *m_row.at;
            m_pick.n = n;
        }
        if (m_row.twoFolders) {
            m_two.emplace(m_kind.file);
            m_shared = m_two->shared.path;
            m_photos = &m_two->shared.photos;
            m_path = m_two->path;
        } else {
            m_beside.emplace(m_kind.folder, m_mode);
            m_shared = m_beside->path;
            m_photos = &m_beside->photos;
            m_path = m_shared + "/" + m_kind.file;
        }
        m_folder = GetFolderFromPath(m_path);
        m_companion = m_folder + "/page";
        m_journal = SaveJournalPath(m_path);
        m_leftover = m_folder + "/" + SaveFolderPrefix("page", SaveFolderKind::Staging) + "Ab12Cd";
    }

    // False when the run never took the picked step: then nothing was checked.
    bool Play()
    {
        Arrange();
        if (::testing::Test::HasFatalFailure())
            return false;
        if (m_row.run != Run::OpenAfterACut) {
            m_f.files.Reset();
            PlanTheOtherUser();
        }
        RunIt();
        if (::testing::Test::HasFatalFailure() || (m_row.at && !m_picked))
            return false;
        ExpectOutcome();
        ExpectKept();
        Follow();
        return true;
    }

private:
    bool Counts(const Pick& pick, const TakenStep& step) const
    {
        if (pick.call ? !step.IsWritersCall(pick.call) : step.kind != pick.kind)
            return false;
        switch (pick.on) {
        case On::TheLayoutsFolder:
            return IsBelow(step.path, m_folder) || IsBelow(step.to, m_folder);
        case On::TheLeftover:
            return step.path == m_leftover;
        case On::TheJournal:
            return step.path == m_journal;
        }
        return false;
    }

    int Save()
    {
        if (m_row.run == Run::SaveOfTheOpenLayout)
            return m_f.Doc().OnSaveDocument(m_path) ? 0 : 1;
        return m_kind.save(m_f.Doc(), m_path);
    }

    void Prepare() { m_kind.prepare(m_f, m_round++); }

    void Arrange()
    {
        if (m_row.run == Run::SweepOfALeftover) {
            std::ofstream(m_path) << "the layout";
            fs::create_directories(m_leftover + "/inner");
            std::ofstream(m_leftover + "/a.jpg") << "staged picture";
            std::ofstream(m_leftover + "/inner/b.jpg") << "staged picture";
            ASSERT_FALSE(MarkSaveFolder(SystemSaveFileSystem(), m_leftover).empty());
            return;
        }
        Prepare();
        ASSERT_EQ(Save(), 0);
        if (m_row.run == Run::Save || m_row.run == Run::SaveOfTheOpenLayout) {
            Remember();
            Prepare();
            return;
        }
        // A whole save to learn where the cut falls, then the next one cut
        // off there.
        Prepare();
        m_f.files.StopAfterChanges(-1);
        ASSERT_EQ(Save(), 0);
        int counted = 0;
        int stop = -1;
        for (const TakenStep& step : m_f.files.Steps())
            if (Counts(m_row.cut, step) && ++counted == m_row.cut.n)
                stop = m_row.cut.before ? step.change - 1 : step.change;
        ASSERT_GE(stop, 0) << "the save took no such step to be cut at";
        Remember();
        Prepare();
        m_f.files.StopAfterChanges(stop);
        if (m_row.run == Run::OpenAfterACut)
            PlanTheOtherUser();
        Save();
        EXPECT_TRUE(m_f.files.Crashed());
        m_f.files.StopAfterChanges(-1);
        if (m_row.run == Run::RecoveryAfterACut) {
            ASSERT_TRUE(fs::exists(m_journal));
        }
        if (m_row.run != Run::OpenAfterACut)
            return;
        ASSERT_TRUE(m_picked) << "the cut-off save took no such step";
        ActAsTheOtherUser(m_entry);
    }

    // The previous save, as every later look holds it against.
    void Remember()
    {
        m_previous = ReadTree(m_folder);
        m_companionFiles = ReadTree(m_companion);
        m_companionInode = InodeOf(m_companion);
        m_ownInode = InodeOf(m_folder);
        if (!m_two)
            return;
        if (m_row.otherJournal)
            std::ofstream(m_two->other + "/" + SaveJournalName(m_kind.file)) << m_row.otherJournal;
        m_otherFiles = ReadTree(m_two->other);
    }

    void PlanTheOtherUser()
    {
        m_f.files.StepWrites(m_row.at && m_pick.call);
        if (!m_row.at) {
            ActAsTheOtherUser({});
            return;
        }
        m_counted = 0;
        SteppingFileSystem::When when = [this](const TakenStep& step) {
            return Counts(m_pick, step) && ++m_counted == m_pick.n;
        };
        SteppingFileSystem::Action action = [this](const TakenStep& step) {
            m_picked = true;
            m_step = step;
            m_entry = m_pick.before || step.to.empty() ? step.path : step.to;
            if (m_row.run != Run::OpenAfterACut)
                ActAsTheOtherUser(m_entry);
        };
        if (m_pick.before)
            m_f.files.Before(when, action);
        else
            m_f.files.After(when, action);
    }

    void ActAsTheOtherUser(const std::string& picked)
    {
        const auto exchange = [this](const std::string& a, const std::string& b) {
            m_exchanged += ExchangeAsAnotherUser(a, b) ? 1 : 0;
        };
        switch (m_row.exchange) {
        case Exchange::PickedWithPhotos:
            return exchange(picked, m_photos->path);
        case Exchange::LayoutsFolderWithPhotos:
            return exchange(m_companion, m_photos->path);
        case Exchange::LayoutsFolderWithPicked:
            return exchange(m_companion, picked);
        case Exchange::OwnFolderWithTheOther:
            return exchange(m_two->mine, m_two->other);
        case Exchange::PickedMovedBack:
            m_placed = ReadTree(m_step.to);
            m_exchanged += ::rename(m_step.to.c_str(), m_step.path.c_str()) == 0 ? 1 : 0;
            return;
        }
    }

    void RunIt()
    {
        m_f.base.recorder.messages.clear();
        switch (m_row.run) {
        case Run::Save:
        case Run::SaveOfTheOpenLayout:
            m_result = Save();
            break;
        case Run::SweepOfALeftover:
        case Run::RecoveryAfterACut:
            m_recovery = RecoverCutOffSave(m_f.files, m_path, {m_path, m_companion});
            break;
        case Run::OpenAfterACut: {
            RealKindsFixture reader;
            reader.Doc().OnOpenDocument(m_path);
            break;
        }
        }
        m_f.files.StepWrites(false);
        m_f.files.Reset();
    }

    void ExpectOutcome()
    {
        EXPECT_EQ(m_exchanged, Renamable(m_mode) ? 1 : 0);
        switch (m_row.outcome) {
        case Outcome::Any:
            break;
        case Outcome::Saved:
            EXPECT_EQ(m_result, 0);
            break;
        case Outcome::Failed:
            EXPECT_NE(m_result, 0);
            break;
        case Outcome::RefusedNamingTheLayoutsFolder:
            if (!Renamable(m_mode)) {
                EXPECT_EQ(m_result, 0);
                break;
            }
            EXPECT_NE(m_result, 0);
            // "A file or folder of the same name already exists", naming it.
            ASSERT_EQ(m_f.base.MessageIds(), std::vector<int>{12});
            EXPECT_TRUE(
                m_f.base.recorder.messages.front().text.contains(QString::fromStdString(m_companion)));
            EXPECT_EQ(InodeOf(m_companion), m_photos->inode);
            break;
        case Outcome::RolledForward:
            EXPECT_EQ(m_recovery, SaveRecovery::RolledForward);
            break;
        }
    }

    void ExpectKept()
    {
        ExpectPhotos();
        // Found in the save's place, the user's folder is not even made the user's alone.
        EXPECT_EQ(m_photos->ModeNow(m_shared), m_photos->mode);
        const bool cut = m_row.run == Run::RecoveryAfterACut || m_row.run == Run::OpenAfterACut;
        if ((m_row.kept & LayoutsFolder) && m_exchanged > 0) {
            const auto now = ReadTree(FolderOfInode(m_shared, m_companionInode));
            // A cut-off save leaves its mark in the layout's folder for the next save.
            EXPECT_EQ(cut ? Unmarked(now) : now, cut ? Unmarked(m_companionFiles) : m_companionFiles);
        }
        if (m_row.kept & OtherLayout) {
            EXPECT_EQ(ReadTree(FolderOfInode(m_shared, m_two->otherInode)), m_otherFiles);
        }
        if (m_row.kept & SaveWhereOpened) {
            const std::string opened = FolderOfInode(m_shared, m_ownInode);
            ASSERT_EQ(opened, m_two->other);
            // Its bytes are long: compared, not printed.
            EXPECT_TRUE(ReadTree(opened) != m_previous);
            EXPECT_EQ(HiddenNames(opened), std::vector<std::string>{});
            EXPECT_EQ(NamesIn(opened), (std::vector<std::string>{"page", m_kind.file}));
            EXPECT_NE(ReadFileBytes(opened + "/" + m_kind.file).find("THUMB.USF"), std::string::npos);
        }
        if (m_row.kept & NotPutInPlace) {
            EXPECT_NE(InodeOf(m_companion), m_photos->inode);
        }
        if (m_row.kept & NewFolder) {
            ASSERT_FALSE(Unmarked(m_placed).empty());
            EXPECT_EQ(Unmarked(ReadTree(m_step.path)), Unmarked(m_placed));
        }
        if (m_row.kept & NothingLeft) {
            EXPECT_EQ(HiddenNames(m_shared), std::vector<std::string>{});
        }
    }

    void ExpectPhotos() const { EXPECT_EQ(m_photos->FilesNow(m_shared), m_photos->files); }

    void Follow()
    {
        switch (m_row.then) {
        case Then::Nothing:
            return;
        case Then::ReopenAndSave:
        case Then::ReopenAndTryToSave: {
            RealKindsFixture reader;
            reader.Doc().OnOpenDocument(m_path);
            ExpectPhotos();
            Prepare();
            const int saved = Save();
            if (m_row.then == Then::ReopenAndSave) {
                EXPECT_EQ(saved, 0);
            }
            break;
        }
        case Then::SaveAgain:
            Prepare();
            EXPECT_EQ(Save(), 0);
            EXPECT_NE(InodeOf(m_companion), m_photos->inode);
            break;
        case Then::SweepAgain:
            RecoverCutOffSave(m_f.files, m_path, {m_path, m_companion});
            EXPECT_EQ(ReadFileBytes(m_path), "the layout");
            break;
        case Then::ReopenAsTheNewSave: {
            RealKindsFixture reader;
            EXPECT_TRUE(reader.Doc().OnOpenDocument(m_path));
            EXPECT_EQ(reader.base.MessageIds(), std::vector<int>{});
            EXPECT_EQ(ReadTree(m_companion), Unmarked(m_placed));
            EXPECT_EQ(HiddenNames(m_shared), std::vector<std::string>{});
            break;
        }
        }
        ExpectPhotos();
    }

    const Row& m_row;
    const Kind& m_kind;
    const mode_t m_mode;
    RealKindsFixture m_f;
    const ActiveDocumentShell m_shell;
    std::optional<SharedFolder> m_beside;
    std::optional<TwoLayoutFolders> m_two;
    const UsersFolder* m_photos = nullptr;
    std::string m_shared;
    std::string m_path;
    std::string m_folder;
    std::string m_companion;
    std::string m_journal;
    std::string m_leftover;
    Pick m_pick;
    int m_round = 0;
    int m_counted = 0;
    bool m_picked = false;
    TakenStep m_step;
    std::string m_entry;
    int m_exchanged = 0;
    int m_result = 0;
    SaveRecovery m_recovery = SaveRecovery::Nothing;
    std::map<std::string, std::string> m_previous;
    std::map<std::string, std::string> m_companionFiles;
    std::map<std::string, std::string> m_otherFiles;
    std::map<std::string, std::string> m_placed;
    ino_t m_companionInode = 0;
    ino_t m_ownInode = 0;
};

class FolderExchangeTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FolderExchangeTest, TheUsersEntriesSurviveIt)
{
    const Case& c = GetParam();
    const bool each = c.row->at && c.row->at->n == kEach;
    int n = each ? 1 : (c.row->at ? c.row->at->n : 0);
    for (;; ++n) {
        SCOPED_TRACE(testing::Message() << "the other user at "
                                        << (!c.row->at        ? ""
                                            : c.row->at->call ? c.row->at->call
                                                              : SaveStepName(c.row->at->kind))
                                        << " " << n);
        const bool picked = Scene(c, n).Play();
        if (!each) {
            EXPECT_TRUE(picked || HasFatalFailure()) << "the run took no such step";
            return;
        }
        if (!picked || HasFatalFailure())
            break;
    }
    EXPECT_GT(n, 1) << "the run took no such step";
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderExchangeTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.row->name) + "_" + kKinds[info.param.kind].name + "_" +
           ModeText(info.param.mode);
});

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
    EXPECT_EQ(RecoverCutOffSave(files, folder + "/page.usd", {folder + "/page.usd", folder + "/page"}),
              SaveRecovery::Nothing);
    EXPECT_EQ(NamesIn(folder),
              (std::vector<std::string>{".page.old-Uu66Vv", ".page.save-Cd34Ef", "page.usd"}));
    EXPECT_EQ(ReadFileBytes(folder + "/.page.old-Uu66Vv/page.usd"), "the user's copy");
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
    // The rows above that reach the user's own folders, in this program
    // started afresh as the ordinary user.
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
    HeldFolders place(files, root);
    SaveFolder made;
    ASSERT_FALSE(MakeSaveFolder(place, root + "/.page.save-", made).Stopped());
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
    EXPECT_TRUE(RemoveSaveFolder(place, made, path).Stopped());
    ASSERT_EQ(exchanged, 1);
    EXPECT_EQ(ReadFileBytes(inner + "/photo.jpg"), "the user's photo");
}

} // namespace
