// A save killed as a crash or a power cut kills it: a child process (this test
// program run again) saves a changed layout over its previous save and holds
// still right after a chosen file-system step until the test kills it with
// SIGKILL. The editor started afterwards opens exactly the previous or exactly
// the new layout, without a message and without anything of the save left.
#include "App/DocumentFileKinds.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Scenario.h"
#include "Save/SaveFileSystem.h"
#include "Save/support/SteppingFileSystem.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderVariable = "ZAV_KILLED_SAVE_FOLDER";
constexpr const char* kStepVariable = "ZAV_KILLED_SAVE_STEP";
// "usd" for a .usd layout; a .zvd layout otherwise.
constexpr const char* kKindVariable = "ZAV_KILLED_SAVE_KIND";
constexpr const char* kHeldMark = "held";

using KilledSaveTest = ProgramTest;

// The names in the folder that begin with a dot: only the program makes them there.
std::vector<std::string> HiddenNamesIn(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string& bytes = files[fs::relative(entry.path(), folder).string()];
        if (entry.is_directory()) {
            bytes = "/";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A layout kind a save is killed in: the file the save writes below the
// layout folder, and whether it is a camera layout set on a card.
struct KilledKind
{
    const char* name;
    const char* target;
    bool camera;
};

const KilledKind kKilledKinds[] = {
    {"zvd", "page.zvd", false},
    {"usd", "page.usd", false},
    {"fdp", "page.fdp", false},
    {"usm", "VLUDL/ABCDEF_0.usm", true},
};

const KilledKind& KindNamed(const std::string& name)
{
    for (const KilledKind& kind : kKilledKinds)
        if (name == kind.name)
            return kind;
    return kKilledKinds[0];
}

// The folder the kind's save works in: where its leftovers would lie.
std::string SaveFolderOf(const KilledKind& kind, const std::string& layoutFolder)
{
    return fs::path(layoutFolder + "/" + kind.target).parent_path().string();
}

// Three layouts told apart at a glance: the previous one (0) made anew with
// a line, the new one (1) the previous with a second line, and one made
// anew with another line (2) to save over a killed save.
void MakeLayout(ProgramTest& test, const KilledKind& kind, int which)
{
    if (which != 1) {
        if (kind.camera)
            ASSERT_TRUE(test.Document().NewDSCLayout(0));
        else
            NewPostcardLayout(test);
    }
    const double y = which == 0 ? 0.2 : which == 1 ? 0.6 : 0.4;
    DrawLine(test, 0.2, y, 0.8, y);
}

int Save(DocumentFileKinds& kinds, const KilledKind& kind, CZAVEditorDoc& document, const std::string& path)
{
    const std::string name = kind.name;
    if (name == "usd")
        return kinds.SaveUsdLayout(document, path, 0);
    if (name == "fdp")
        return kinds.SaveFdpLayout(document, path);
    if (name == "usm")
        return kinds.SaveUsmLayout(document, path);
    return kinds.SaveZvdDocument(document, path);
}

// The user's own files beside the layout, which no save may touch: a folder
// of photos and a note.
void PutUsersFiles(const std::string& folder)
{
    fs::create_directories(folder + "/Photos");
    for (const char* photo : {"a.jpg", "b.jpg", "c.jpg"})
        std::ofstream(folder + "/Photos/" + photo) << "the user's photo " << photo;
    std::ofstream(folder + "/notes.txt") << "the user's note";
}

std::map<std::string, std::string> UsersFilesIn(const std::string& folder)
{
    std::map<std::string, std::string> users = FilesBelow(folder);
    std::erase_if(users, [](const auto& entry) {
        return entry.first != "notes.txt" && !entry.first.starts_with("Photos");
    });
    return users;
}

// The layout's own folder where the kind has one in the user's folder
// (a script's companion); empty for the others.
std::string UsersFolderInside(const KilledKind& kind, const std::string& layoutFolder)
{
    const std::string name = kind.name;
    if (name != "zvd" && name != "usd")
        return {};
    return (fs::path(layoutFolder) / fs::path(kind.target).stem()).string();
}

// This program's child part, to save a layout of `kind` in `base` and hold at `step`.
QProcessEnvironment ChildEnvironment(const std::string& base, const KilledKind& kind, const char* step)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, QString::fromStdString(base));
    environment.insert(kStepVariable, step);
    environment.insert(kKindVariable, kind.name);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Starts the child part and kills it where it holds, as a crash would stop
// the save there; `ended` is how it ended.
void KillChildWhereItHolds(const std::string& base, const QProcessEnvironment& environment,
                           QProcess::ExitStatus& ended)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                {"--gtest_filter=KilledSaveTest.ChildSavesAndHolds"});
    ASSERT_TRUE(child.waitForStarted());
    const bool held = QTest::qWaitFor(
        [&] { return fs::exists(base + "/" + kHeldMark) || child.state() == QProcess::NotRunning; }, 120000);
    ASSERT_TRUE(held && fs::exists(base + "/" + kHeldMark)) << "the child did not reach the step";
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished());
    ended = child.exitStatus();
}

// The child's part, run only when the parent starts this program with the
// folder and the step: the previous save among the user's files, a copy of
// the folder, the new save whole elsewhere, then the new save over the
// previous one, held at the step.
TEST_F(KilledSaveTest, ChildSavesAndHolds)
{
    const char* folder = std::getenv(kFolderVariable);
    const char* step = std::getenv(kStepVariable);
    if (!folder || !step)
        GTEST_SKIP() << "run by the killed-save test as its child";
    const std::string base = folder;
    const char* named = std::getenv(kKindVariable);
    const KilledKind& kind = KindNamed(named ? named : "");
    const std::string target = std::string("/") + kind.target;
    StartProgram();
    DocumentFileKinds plain;
    PutUsersFiles(SaveFolderOf(kind, base + "/lay"));
    ASSERT_NO_FATAL_FAILURE(MakeLayout(*this, kind, 0));
    ASSERT_EQ(Save(plain, kind, Document(), base + "/lay" + target), 0);
    // The user keeps files of theirs in the layout's own folder too.
    if (const std::string inside = UsersFolderInside(kind, base + "/lay"); !inside.empty())
        PutUsersFiles(inside);
    fs::copy(base + "/lay", base + "/old", fs::copy_options::recursive);
    PutUsersFiles(SaveFolderOf(kind, base + "/new"));
    ASSERT_NO_FATAL_FAILURE(MakeLayout(*this, kind, 1));
    ASSERT_EQ(Save(plain, kind, Document(), base + "/new" + target), 0);
    if (const std::string inside = UsersFolderInside(kind, base + "/new"); !inside.empty())
        PutUsersFiles(inside);

    SaveStep heldAt{};
    int count = 0;
    ASSERT_TRUE(ParseStepAt(step, heldAt, count)) << step;
    SteppingFileSystem holding;
    holding.After(SteppingFileSystem::Of(heldAt, count), SteppingFileSystem::Hold(base + "/" + kHeldMark));
    DocumentFileKinds held(MakeFramePackageKit, holding);
    Save(held, kind, Document(), base + "/lay" + target);
    ADD_FAILURE() << "the save ran through without reaching " << step;
}

// A moment of a save: the child holds after the n-th step of a kind ("swap-in
// 1"); the reopened layout is the previous one ("old"), the new one ("new"),
// or either (nullptr) where the moment alone does not tell.
struct KilledStep
{
    const char* step;
    const char* what;
    const char* expected;
};

// The moments of one kind's save, in a test of their own: a camera set's
// in two, each well under a minute under the sanitizers.
struct KilledCases
{
    const char* name;
    const char* kind;
    std::vector<KilledStep> steps;
};

const KilledCases kKilledCases[] = {
    {"zvd",
     "zvd",
     {
         {"make-folder 1", "the staging folder made, not yet marked", "old"},
         {"mark-folder 1", "the staging folder marked under its making name", "old"},
         {"name-folder 1", "the staging folder under its own name", "old"},
         {"stage-tree 1", "the new pictures staged", "old"},
         {"mark-previous 1", "the previous picture folder marked, no journal yet", "old"},
         {"make-folder 4", "the journal's scratch folder made", "old"},
         {"write-journal 1", "the journal written in its scratch folder", "old"},
         {"place-journal 1", "the journal placed", "new"},
         {"set-aside 1", "the previous picture folder set aside", "new"},
         {"swap-in 1", "the new picture folder in place", "new"},
         {"set-aside 2", "the previous script set aside", "new"},
         {"remove-folder 1", "the journal's scratch folder removed", "new"},
         {"empty-folder 2", "the previous picture folder emptied but for its mark", "new"},
         {"empty-folder 3", "the previous picture folder removed, its set-aside folder not yet", "new"},
     }},
    // Between a folder's making and its mark, marked under its making name,
    // and in the middle of emptying the scratch and a set-aside folder.
    {"usd",
     "usd",
     {
         {"make-folder 1", "the staging folder made, not yet marked", nullptr},
         {"mark-folder 1", "the staging folder marked under its making name", nullptr},
         {"name-folder 1", "the staging folder under its own name", nullptr},
         {"make-folder 4", "the journal's scratch folder made", nullptr},
         {"remove-folder 1", "the journal's scratch folder removed", nullptr},
         {"empty-folder 3", "a set-aside folder half removed", nullptr},
     }},
    // The package is replaced in one rename; its staging folder is the only
    // one beside it.
    {"fdp",
     "fdp",
     {
         {"make-folder 1", "the staging folder made, not yet marked", "old"},
         {"mark-folder 1", "the staging folder marked under its making name", "old"},
         {"stage-tree 1", "the new package staged", "old"},
         {"swap-in 2", "the new package in place", "new"},
         {"unname-folder 2", "the emptied staging folder back under its making name", "new"},
         {"unmark 2", "the staging folder's mark removed, the folder not yet", "new"},
     }},
    // A camera set on a card: the set's staging folder, a set-aside folder
    // for the companion folder and for each member, the journal's scratch
    // folder.
    {"usmMaking",
     "usm",
     {
         {"make-folder 1", "the set's staging folder made, not yet marked", "old"},
         {"make-folder 3", "a member's set-aside folder made, not yet marked", "old"},
         {"mark-previous 1", "the previous companion folder marked, no journal yet", "old"},
         {"mark-folder 4", "a member's set-aside folder marked under its making name", "old"},
         {"make-folder 12", "the journal's scratch folder made", "old"},
         {"place-journal 1", "the journal placed", "new"},
     }},
    {"usmSwappingAndEmptying",
     "usm",
     {
         {"set-aside 1", "the previous companion folder set aside", "new"},
         {"set-aside 6", "half the members swapped", "new"},
         {"empty-folder 2", "the previous companion folder half removed", "new"},
         {"unname-folder 2", "the companion's set-aside folder back under its making name", "new"},
         {"empty-folder 6", "a member's set-aside folder holding only its mark", "new"},
         {"unmark 3", "a member's set-aside folder without its mark", "new"},
         {"unmark 12", "the set's staging folder without its mark", "new"},
     }},
};

class KilledSaveKindTest : public ProgramTest, public ::testing::WithParamInterface<KilledCases>
{
};

TEST_P(KilledSaveKindTest, ASaveKilledMidwayOpensAsThePreviousOrTheNewLayoutAndLeavesNothingOfItself)
{
    const KilledKind& kind = KindNamed(GetParam().kind);
    const std::string target = std::string("/") + kind.target;
    for (const KilledStep& c : GetParam().steps) {
        SCOPED_TRACE(std::string(c.step) + ": " + c.what);
        const std::string base = ScratchFolder() + "killed-" + kind.name + "-" +
                                 std::string(c.step).replace(std::string(c.step).find(' '), 1, "-");
        fs::create_directories(base);
        const QProcessEnvironment environment = ChildEnvironment(base, kind, c.step);
        QProcess::ExitStatus ended = QProcess::NormalExit;
        ASSERT_NO_FATAL_FAILURE(KillChildWhereItHolds(base, environment, ended));
        EXPECT_EQ(ended, QProcess::CrashExit);
        EXPECT_NE(HiddenNamesIn(SaveFolderOf(kind, base + "/lay")), std::vector<std::string>{})
            << "the save was killed with nothing of it to clean up";

        // Opened: exactly the previous or the new layout beside the user's
        // untouched files, and nothing of the save.
        StartProgram();
        ASSERT_TRUE(Document().OnOpenDocument(base + "/lay" + target));
        EXPECT_TRUE(Messages().empty());
        const auto files = FilesBelow(base + "/lay");
        if (c.expected)
            EXPECT_EQ(files, FilesBelow(base + "/" + c.expected));
        else
            EXPECT_TRUE(files == FilesBelow(base + "/old") || files == FilesBelow(base + "/new"));
        EXPECT_EQ(HiddenNamesIn(base + "/lay"), std::vector<std::string>{});
        EXPECT_EQ(HiddenNamesIn(SaveFolderOf(kind, base + "/lay")), std::vector<std::string>{});
        FinishProgram();

        // Killed the same way, then saved again without an open between:
        // the save finishes what the killed one left and leaves nothing.
        fs::remove_all(base);
        fs::create_directories(base);
        ASSERT_NO_FATAL_FAILURE(KillChildWhereItHolds(base, environment, ended));
        const auto users = UsersFilesIn(SaveFolderOf(kind, base + "/old"));
        EXPECT_EQ(users.size(), 5u);
        const std::string inside = UsersFolderInside(kind, base + "/lay");
        const auto usersInside =
            inside.empty() ? users : UsersFilesIn(UsersFolderInside(kind, base + "/old"));
        if (!inside.empty()) {
            EXPECT_EQ(usersInside.size(), 5u);
        }
        StartProgram();
        ASSERT_NO_FATAL_FAILURE(MakeLayout(*this, kind, 2));
        DocumentFileKinds plain;
        ASSERT_EQ(Save(plain, kind, Document(), base + "/lay" + target), 0);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(HiddenNamesIn(base + "/lay"), std::vector<std::string>{});
        EXPECT_EQ(HiddenNamesIn(SaveFolderOf(kind, base + "/lay")), std::vector<std::string>{});
        EXPECT_EQ(UsersFilesIn(SaveFolderOf(kind, base + "/lay")), users);
        if (!inside.empty()) {
            EXPECT_EQ(UsersFilesIn(inside), usersInside);
        }
        FinishProgram();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KilledSaveKindTest, ::testing::ValuesIn(kKilledCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
