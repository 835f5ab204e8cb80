// A name given only where nothing stands at it: what each answer of a move
// that refuses to replace and of a link leads to, for a file moved aside and
// for a journal placed, on volumes that offer both, one or neither.
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The system's own, but for the answers a test sets.
class AnsweringFileSystem : public ISaveFileSystem
{
public:
    // When set, every no-replace rename returns this value without touching the disk; unset, as
    // kSystem, lets the system's own call run.
    std::optional<int> renameAnswer;
    std::optional<int> linkAnswer;
    // Counts each LinkAt call, whether it is answered here or passed on, so a case can tell
    // whether a link was tried at all.
    int links = 0;

    int RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override
    {
        return renameAnswer ? *renameAnswer : ISaveFileSystem::RenameNoReplaceAt(step, from, to);
    }
    int LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override
    {
        ++links;
        // An answered link leaves both names as they were, so the caller's next way to act still
        // finds the source in place.
        return linkAnswer ? *linkAnswer : ISaveFileSystem::LinkAt(step, from, to);
    }
};

// Returns the file's whole contents, or "(none)" when it cannot be opened, so a missing file
// compares as its own value.
std::string Text(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return "(none)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const std::string& path, const std::string& text)
{
    // The temporary stream creates or truncates the file and is flushed and closed at the end of
    // the statement, before the save under test runs.
    std::ofstream(path) << text;
}

// rename and link give each call's answer, nullopt meaning the system's; taken puts another file
// at the target; result is the expected error number, 0 for success; linkTried says LinkAt must
// have been reached.
struct Case
{
    const char* what;
    std::optional<int> rename;
    std::optional<int> link;
    bool taken;
    int result;
    bool linkTried;
};

constexpr std::nullopt_t kSystem = std::nullopt;

// A fresh folder on a volume that answers as the case says.
struct Volume
{
    explicit Volume(const Case& c)
    {
        files.renameAnswer = c.rename;
        files.linkAnswer = c.link;
    }
    // dir is declared before folder so that it is built first, because folder's initializer reads
    // its path.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    AnsweringFileSystem files;
};

TEST(FreeNamePlacingTest, AFileMovesToAFreeNameByEveryWayTheVolumeOffersAndNeverOverAnother)
{
    // Example: "no links (EPERM)" answers EINVAL to the rename and EPERM to the link, so neither
    // acts; the expected 0 with "mine" at the target shows a plain move follows. With a taken
    // target, the same two answers give EEXIST and "theirs" stays.
    const Case cases[] = {
        {"a move that refuses", kSystem, kSystem, false, 0, false},
        {"a move that refuses, taken", kSystem, kSystem, true, EEXIST, false},
        {"no refusal (EINVAL): a link", EINVAL, kSystem, false, 0, true},
        {"no refusal (ENOSYS): a link", ENOSYS, kSystem, false, 0, true},
        {"no refusal (EOPNOTSUPP): a link", EOPNOTSUPP, kSystem, false, 0, true},
        {"no refusal, taken: the link refuses", EINVAL, kSystem, true, EEXIST, true},
        {"no links (EPERM): a plain move", EINVAL, EPERM, false, 0, true},
        {"no links (EOPNOTSUPP): a plain move", EINVAL, EOPNOTSUPP, false, 0, true},
        {"no links (ENOSYS): a plain move", EINVAL, ENOSYS, false, 0, true},
        {"no links (EINVAL): a plain move", EINVAL, EINVAL, false, 0, true},
        {"all its names (EMLINK): a plain move", EINVAL, EMLINK, false, 0, true},
        {"no links, taken", ENOSYS, EPERM, true, EEXIST, true},
        // Only a volume without links leads to the plain move, which another
        // user could race: any other refusal is the answer.
        {"the link refused otherwise", EINVAL, EACCES, false, EACCES, true},
        {"the move refused otherwise", EACCES, kSystem, false, EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume volume(c);
        ASSERT_TRUE(volume.dir.isValid());
        const std::string from = volume.folder + "/journal";
        const std::string to = volume.folder + "/journal.aside";
        Put(from, "mine");
        if (c.taken)
            Put(to, "theirs");
        AnsweringFileSystem& files = volume.files;
        HeldFolders place(files, volume.folder);
        // In the folder test below, false is passed, and an EINVAL rename there leads to no link
        // call at all.
        EXPECT_EQ(MoveToFreeName(place, SaveStep::SetJournalAside, from, to, true), c.result);
        EXPECT_EQ(files.links > 0, c.linkTried);
        // The source keeps "mine" unless the move succeeded; any refusal leaves it where it was.
        EXPECT_EQ(Text(from), c.result == 0 ? "(none)" : "mine");
        // A taken target keeps "theirs" in every case; a free one holds "mine" only on success and
        // stays absent on a refusal.
        EXPECT_EQ(Text(to), c.taken ? "theirs" : c.result == 0 ? "mine" : "(none)");
    }
}

TEST(FreeNamePlacingTest, AFolderMovesWithoutALinkAndNeverOverAnother)
{
    // Runs once with the target name free and once with an empty folder already standing at it.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "free");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        fs::create_directory(folder + "/made");
        Put(folder + "/made/inside", "mine");
        if (taken)
            fs::create_directory(folder + "/named");
        AnsweringFileSystem files;
        // The refused no-replace rename still ends in the folder moving when the name is free and
        // in EEXIST when it is taken, with links staying 0 both times.
        files.renameAnswer = EINVAL;
        HeldFolders place(files, folder);
        EXPECT_EQ(MoveToFreeName(place, SaveStep::NameFolder, folder + "/made", folder + "/named", false),
                  taken ? EEXIST : 0);
        EXPECT_EQ(files.links, 0);
        // When taken, the empty "named" folder is not replaced, so "inside" stays under "made".
        EXPECT_EQ(Text(folder + "/named/inside"), taken ? "(none)" : "mine");
        EXPECT_EQ(Text(folder + "/made/inside"), taken ? "mine" : "(none)");
    }
}

TEST(FreeNamePlacingTest, AJournalIsPlacedByAMoveALinkOrWrittenAtItsNameAndNeverOverAnother)
{
    // The same answers as for a move, but once links fail the journal is written at its own name;
    // a taken name must give EEXIST, not be written over.
    const Case cases[] = {
        {"a move that refuses", kSystem, kSystem, false, 0, false},
        {"a move that refuses, taken", kSystem, kSystem, true, EEXIST, false},
        {"no refusal: a link", EINVAL, kSystem, false, 0, true},
        {"no refusal, taken: the link refuses", EINVAL, kSystem, true, EEXIST, true},
        {"no links (EPERM): written at its name", EINVAL, EPERM, false, 0, true},
        {"all its names (EMLINK): written at its name", ENOSYS, EMLINK, false, 0, true},
        {"no links, taken: not written over", EOPNOTSUPP, EOPNOTSUPP, true, EEXIST, true},
        {"the link refused otherwise", EINVAL, EACCES, false, EACCES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume volume(c);
        ASSERT_TRUE(volume.dir.isValid());
        const std::string& folder = volume.folder;
        const std::string journal = folder + "/.page.zvd.journal";
        if (c.taken)
            Put(journal, "theirs");
        AnsweringFileSystem& files = volume.files;
        HeldFolders place(files, folder);
        bool placed = false;
        // placed is expected true exactly when result is 0; otherwise stop carries the case's
        // error number.
        const SaveStop stop = WriteDurably(place, journal, "recorded", &placed);
        EXPECT_EQ(!stop.Stopped(), c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(stop.error, c.result);
        }
        EXPECT_EQ(placed, c.result == 0);
        EXPECT_EQ(files.links > 0, c.linkTried);
        EXPECT_EQ(Text(journal), c.taken ? "theirs" : c.result == 0 ? "recorded" : "(none)");
        // Nothing of the save's stays beside it.
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            entries += entry.path().filename() == ".page.zvd.journal" ? 0 : 1;
        EXPECT_EQ(entries, 0);
    }
}

} // namespace
