// Saves and their recovery touch only what the save made, whatever others
// put beside a layout: links, pipes and files planted at the names a save
// makes, a layout replaced or moved by hand after a save was cut off, a card
// whose files all show one owner, and another save of the same name.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/PlantedEntries.h"

#include "Core/Path.h"
#include "Layout/InsertImageFrameItem.h"
#include "Platform/SaveNames.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/StagedSave.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Open to every user and sticky, as the shared layout folder is.
void MakeSharedFolder(const std::string& folder)
{
    fs::create_directories(folder);
    fs::permissions(folder, static_cast<fs::perms>(01777));
}

bool MessageNames(const RealKindsFixture& f, const std::string& path)
{
    for (const RecordedMessage& message : f.base.recorder.messages)
        if (message.text.contains(QString::fromStdString(path)))
            return true;
    return false;
}

SavedContent Tree(const std::string& folder)
{
    return Digest(ReadTree(folder));
}

std::string Describe(const std::vector<RecordedMessage>& messages)
{
    std::string all;
    for (const RecordedMessage& message : messages)
        all += message.text.toStdString() + " | ";
    return all;
}

// The save of `path` by `f`'s document, cut off right after the n-th step of
// the kind as a crash cuts it off.
void CutOffSave(RealKindsFixture& f, const std::string& path, SaveStep kind, int count)
{
    SteppingFileSystem crashing;
    crashing.CrashAfter(SteppingFileSystem::Of(kind, count));
    DocumentFileKinds kinds(MakeFramePackageKit, crashing);
    EXPECT_NE(kinds.SaveUsdLayout(f.Doc(), path, 0), 0);
    EXPECT_TRUE(crashing.Crashed());
}

// Whether the step gives up the name it acted on: a move away from it or a
// removal. Not the journal's: a folder at its name stops the next save, as
// it must.
bool GivesUpItsName(const TakenStep& step)
{
    const std::string call = step.call;
    return call == "RenameAt" || (call == "RemoveAt" && step.kind != SaveStep::RemoveJournal) ||
           call == "DeleteTreeAt";
}

TEST(SaveTrustTest, ANameTheSaveGaveUpIsNeverActedOnAgain)
{
    // Another user takes every name the moment the save gives it up (a
    // staging folder or file moved into place, a set-aside or scratch
    // folder removed) with a folder of their own holding a file.
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/lay";
    fs::create_directories(folder);
    const std::string path = folder + "/page.usd";
    ASSERT_TRUE(f.Doc().OnSaveDocument(path));
    ChangeThePhoto(f);
    SteppingFileSystem planting;
    std::vector<std::string> planted;
    planting.After(GivesUpItsName, [&](const TakenStep& step) {
        const std::string& name = step.path;
        // Once each, beside the layout: a removal of what was planted must show.
        if (GetFolderFromPath(name) != folder || !GetFileNameFromPath(name, true).starts_with(".") ||
            fs::exists(fs::symlink_status(name)) ||
            std::find(planted.begin(), planted.end(), name) != planted.end())
            return;
        fs::create_directories(name + "/theirs");
        std::ofstream(name + "/theirs/kept") << "another user's";
        planted.push_back(name);
    });
    DocumentFileKinds kinds(MakeFramePackageKit, planting);
    EXPECT_EQ(kinds.SaveUsdLayout(f.Doc(), path, 0), 0);
    planting.Reset();
    RealKindsFixture reader;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
    EXPECT_TRUE(reader.Doc().OnSaveDocument(path));
    // The staging folder and script, both set-aside folders, the journal's
    // scratch folder.
    EXPECT_GE(planted.size(), 5u);
    for (const std::string& name : planted)
        EXPECT_EQ(ReadFileBytes(name + "/theirs/kept"), "another user's") << name;
}

TEST(SaveTrustTest, AnEntryAtTheJournalsNameIsNeitherTouchedNorInTheWayTheSaveKeepsItsJournalBesideIt)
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
        {"a link to nothing yet",
         [](const std::string& journal, const std::string& victim) {
             PlantLinkOfAnotherUser(journal, victim + ".new");
         }},
        {"a pipe", [](const std::string& journal, const std::string&) { PlantPipe(journal); }},
        {"another user's plain file",
         [](const std::string& journal, const std::string&) {
             std::ofstream(journal) << "another user's";
             GiveToAnotherUser(journal);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string folder = f.Work() + "/UDL";
        MakeSharedFolder(folder);
        const std::string victim = f.Work() + "/diary.txt";
        std::ofstream(victim) << "the user's own";
        const std::string path = folder + "/page.usd";
        ASSERT_TRUE(f.Doc().OnSaveDocument(path));
        const auto pictures = Tree(folder + "/page");

        const std::string journal = SaveJournalPath(path);
        c.plant(journal, victim);
        const auto planted = IdentityOf(journal);
        ChangeThePhoto(f);
        f.base.recorder.messages.clear();
        // A pipe would hold the save for good were it opened to be written;
        // no name another user plants stops the save.
        EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << Describe(f.base.recorder.messages);
        EXPECT_TRUE(f.base.recorder.messages.empty()) << Describe(f.base.recorder.messages);

        EXPECT_EQ(IdentityOf(journal), planted);
        EXPECT_EQ(ReadFileBytes(victim), "the user's own");
        EXPECT_FALSE(fs::exists(victim + ".new"));
        EXPECT_NE(Tree(folder + "/page"), pictures);
        EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{".page.usd.journal"});

        // Opening is not held up either, and changes nothing.
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        EXPECT_EQ(IdentityOf(journal), planted);
    }
}

TEST(SaveTrustTest, AnEntryAtAStagingNameStopsTheSaveAndItsTargetStaysAsItWas)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/UDL";
    MakeSharedFolder(folder);
    const std::string victim = f.Work() + "/diary.txt";
    std::ofstream(victim) << "the user's own";
    const std::string path = folder + "/page.usd";
    SteppingFileSystem planting;
    std::string planted;
    // Right after the staging folder, the first the save makes, is under its own name.
    planting.After(SteppingFileSystem::Of(SaveStep::NameFolder, 1), [&](const TakenStep& step) {
        planted = step.to + ".usd";
        fs::create_symlink(victim, planted);
    });
    DocumentFileKinds kinds(MakeFramePackageKit, planting);
    f.Doc().TakeSaveStop();
    EXPECT_NE(kinds.SaveUsdLayout(f.Doc(), path, 0), 0);
    ASSERT_FALSE(planted.empty());
    const SaveStop stop = f.Doc().TakeSaveStop();
    EXPECT_EQ(stop.kind, SaveStop::Kind::EntryInTheWay);
    EXPECT_EQ(stop.path, planted);
    EXPECT_EQ(ReadFileBytes(victim), "the user's own");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_FALSE(fs::exists(path));
    // Only the planted link stays; the staging the save made is gone.
    EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{GetFileNameFromPath(planted, true)});
}

TEST(SaveTrustTest, AFailingSaveRemovesNoJournalButItsOwn)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/UDL";
    MakeSharedFolder(folder);
    const std::string path = folder + "/page.usd";
    ASSERT_TRUE(f.Doc().OnSaveDocument(path));
    const auto before = Tree(folder);
    ChangeThePhoto(f);
    // Another save of the same name writes its journal just before this one.
    const std::string journal = SaveJournalPath(path);
    SteppingFileSystem planting;
    // Between this save's writing of its journal and its placing.
    planting.After(SteppingFileSystem::Of(SaveStep::WriteJournal, 1), [&](const TakenStep&) {
        std::ofstream(journal) << "the other save's journal";
        GiveToAnotherUser(journal);
    });
    DocumentFileKinds kinds(MakeFramePackageKit, planting);
    f.Doc().TakeSaveStop();
    EXPECT_NE(kinds.SaveUsdLayout(f.Doc(), path, 0), 0);
    const SaveStop stop = f.Doc().TakeSaveStop();
    EXPECT_EQ(stop.kind, SaveStop::Kind::EntryInTheWay);
    EXPECT_EQ(stop.path, journal);
    EXPECT_EQ(ReadFileBytes(journal), "the other save's journal");
    auto after = Tree(folder);
    after.erase(".page.usd.journal");
    EXPECT_EQ(after, before);
}

TEST(SaveTrustTest, ALinkAnotherUserPlacedAtTheLayoutsNamesInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place a link as another user";
    for (const char* name : {"page.usd", "page"}) {
        SCOPED_TRACE(name);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string folder = f.Work() + "/UDL";
        MakeSharedFolder(folder);
        const std::string victim = f.Work() + "/diary";
        fs::create_directories(victim);
        std::ofstream(victim + "/page.usd") << "the user's own";
        const std::string link = folder + "/" + name;
        fs::create_symlink(std::string(name) == "page" ? victim : victim + "/page.usd", link);
        ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
        f.base.recorder.messages.clear();
        EXPECT_FALSE(f.Doc().OnSaveDocument(folder + "/page.usd"));
        EXPECT_TRUE(MessageNames(f, link)) << Describe(f.base.recorder.messages);
        EXPECT_EQ(NamesIn(victim), std::vector<std::string>{"page.usd"});
        EXPECT_EQ(ReadFileBytes(victim + "/page.usd"), "the user's own");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
    }
}

// A layout saved, a copy of it kept by the user elsewhere, and a save of the
// changed page cut off at a step.
struct CutOffLayout
{
    CutOffLayout(RealKindsFixture& f, const std::string& folder, SaveStep kind, int count)
        : path(folder + "/page.usd")
    {
        f.MakePhotoPage();
        fs::create_directories(folder);
        EXPECT_TRUE(f.Doc().OnSaveDocument(path));
        backup = ReadFileBytes(path);
        ChangeThePhoto(f);
        CutOffSave(f, path, kind, count);
        EXPECT_TRUE(fs::exists(SaveJournalPath(path)));
    }
    std::string path;
    std::string backup;
};

// The steps a save may be cut off at once its journal is written: the journal
// placed, the previous companion set aside, the new one in place, the
// previous script set aside.
constexpr struct
{
    SaveStep kind;
    int count;
} kCutsAfterTheJournal[] = {
    {SaveStep::PlaceJournal, 1}, {SaveStep::SetAside, 1}, {SaveStep::SwapIn, 1}, {SaveStep::SetAside, 2}};

TEST(SaveTrustTest, ALayoutReplacedByHandAfterACutOffSaveIsKeptTheUserIsToldOnceAndSavesGoOn)
{
    for (const auto& cut : kCutsAfterTheJournal) {
        SCOPED_TRACE(testing::Message() << SaveStepName(cut.kind) << " " << cut.count);
        RealKindsFixture f;
        const std::string folder = f.Work() + "/lay";
        const CutOffLayout layout(f, folder, cut.kind, cut.count);
        // The user's copy put back as a copy that keeps its times puts it: a
        // new file where the save had set the previous one aside, else
        // written over it.
        {
            std::ofstream(layout.path, std::ios::binary | std::ios::trunc) << layout.backup;
        }
        const timespec backupTimes[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, layout.path.c_str(), backupTimes, 0), 0);
        const auto withoutMarks = [](SavedContent tree) {
            std::erase_if(tree,
                          [](const auto& e) { return e.first.find(".zav-save-") != std::string::npos; });
            return tree;
        };
        const std::string journal = SaveJournalPath(layout.path);
        const std::string record = ReadFileBytes(journal);
        auto before = withoutMarks(Tree(folder));
        before.erase(".page.usd.journal");
        // The journal's scratch folder, cut off before it went, is the
        // program's own and goes with the open.
        std::erase_if(before, [](const auto& e) { return e.first.starts_with("..page.usd.journal.save-"); });
        // So is the lock's file the cut-off save left.
        before.erase(".page.usd.lock");
        RealKindsFixture reader;
        reader.Doc().OnOpenDocument(layout.path);
        EXPECT_TRUE(MessageNames(reader, journal)) << Describe(reader.base.recorder.messages);
        EXPECT_EQ(ReadFileBytes(layout.path), layout.backup);
        // The record is set aside under a name of its own, and nothing it
        // names is removed, then or by any later save: they are the user's now.
        EXPECT_FALSE(fs::exists(journal));
        std::string setAside;
        for (const std::string& name : HiddenNamesIn(folder))
            if (name.starts_with(".page.usd.journal.kept-"))
                setAside = folder + "/" + name;
        ASSERT_FALSE(setAside.empty());
        EXPECT_TRUE(MessageNames(reader, setAside)) << Describe(reader.base.recorder.messages);
        EXPECT_EQ(ReadFileBytes(setAside), record);
        auto after = withoutMarks(Tree(folder));
        after.erase(GetFileNameFromPath(setAside, true));
        EXPECT_EQ(after, before);
        // Told once: the next open says nothing, and a save goes on.
        RealKindsFixture again;
        EXPECT_TRUE(again.Doc().OnOpenDocument(layout.path));
        EXPECT_TRUE(again.base.recorder.messages.empty()) << Describe(again.base.recorder.messages);
        reader.base.recorder.messages.clear();
        EXPECT_TRUE(reader.Doc().OnSaveDocument(layout.path)) << Describe(reader.base.recorder.messages);
        EXPECT_FALSE(fs::exists(journal));
        RealKindsFixture last;
        EXPECT_TRUE(last.Doc().OnOpenDocument(layout.path));
        EXPECT_TRUE(last.base.recorder.messages.empty()) << Describe(last.base.recorder.messages);
        SavedContent kept = withoutMarks(Tree(folder));
        std::erase_if(kept, [](const auto& e) { return !e.first.starts_with(".page."); });
        SavedContent keptBefore = before;
        std::erase_if(keptBefore, [](const auto& e) { return !e.first.starts_with(".page."); });
        kept.erase(GetFileNameFromPath(setAside, true));
        EXPECT_FALSE(keptBefore.empty());
        EXPECT_EQ(kept, keptBefore);
    }
}

// What a save cut off at its journal or later leaves once completed: the
// staged folder and script in place of the layout's, without the staging.
SavedContent CompletedFrom(const SavedContent& cutOff)
{
    std::string staging;
    for (const auto& [name, bytes] : cutOff)
        if (name.starts_with(".page.save-") && bytes == "<folder>")
            staging = name;
    SavedContent completed;
    // What is in place, then what the save staged over it, without the
    // marks the staged folders carry until the save is done.
    for (const auto& [name, bytes] : cutOff)
        if (!name.starts_with(".") && !(!staging.empty() && name.starts_with("page/")) &&
            name.find("/.zav-save-") == std::string::npos)
            completed[name] = bytes;
    for (const auto& [name, bytes] : cutOff) {
        if (name.find("/.zav-save-") != std::string::npos)
            continue;
        if (!staging.empty() && name.starts_with(staging + "/"))
            completed["page/" + name.substr(staging.size() + 1)] = bytes;
        else if (name.starts_with(".page.save-") && name.ends_with(".usd"))
            completed["page.usd"] = bytes;
    }
    if (!staging.empty())
        completed["page"] = "<folder>";
    return completed;
}

TEST(SaveTrustTest, AFolderMovedAfterACutOffSaveIsCompletedWhereItIsNow)
{
    for (const auto& cut : kCutsAfterTheJournal) {
        SCOPED_TRACE(testing::Message() << SaveStepName(cut.kind) << " " << cut.count);
        RealKindsFixture f;
        const std::string folder = f.Work() + "/lay";
        const CutOffLayout layout(f, folder, cut.kind, cut.count);
        const SavedContent expected = Digest(CompletedFrom(ReadTree(folder)));
        // Nothing in the record says where its folder was.
        EXPECT_EQ(ReadFileBytes(SaveJournalPath(layout.path)).find(folder), std::string::npos);
        const std::string moved = f.Work() + "/card/renamed";
        fs::create_directories(f.Work() + "/card");
        fs::rename(folder, moved);
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(moved + "/page.usd"));
        EXPECT_TRUE(reader.base.recorder.messages.empty()) << Describe(reader.base.recorder.messages);
        EXPECT_EQ(Tree(moved), expected);
        EXPECT_EQ(HiddenNamesIn(moved), std::vector<std::string>{});
    }
}

TEST(SaveTrustTest, TheRecoveryReadsTheJournalThroughTheSeamWhereATestCanActAfterTheRead)
{
    RealKindsFixture f;
    const std::string folder = f.Work() + "/lay";
    const CutOffLayout layout(f, folder, SaveStep::PlaceJournal, 1);
    const std::string journal = SaveJournalPath(layout.path);
    SteppingFileSystem reading;
    int reads = 0;
    reading.After(
        [&](const TakenStep& step) { return step.kind == SaveStep::ReadJournal && step.path == journal; },
        [&](const TakenStep&) { ++reads; });
    EXPECT_EQ(RecoverCutOffSave(reading, layout.path, {layout.path, folder + "/page"}),
              SaveRecovery::RolledForward);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(fs::exists(journal));
}

TEST(SaveTrustTest, ACutOffSaveOnAVolumeWhoseFilesAllShowOneOwnerIsCompleted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give every file another owner";
    RealKindsFixture f;
    const std::string folder = f.Work() + "/card";
    const CutOffLayout layout(f, folder, SaveStep::SwapIn, 1);
    const SavedContent expected = Digest(CompletedFrom(ReadTree(folder)));
    // As a card mounted with one fixed owner, another user, shows them: a
    // volume that keeps no owners says so.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
    // The cut-off save's lock file the system's own lock looks at (not
    // through the seam): on the card it shows the mount's owner too.
    ASSERT_EQ(::lchown((folder + "/.page.usd.lock").c_str(), ::geteuid(), ::getegid()), 0);
    FailingSaveFileSystem card;
    card.modesIgnored = true;
    card.mountOwner = kNobody;
    EXPECT_EQ(RecoverCutOffSave(card, layout.path, {layout.path, folder + "/page"}),
              SaveRecovery::RolledForward);
    EXPECT_EQ(Tree(folder), expected);
    EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
}

TEST(SaveTrustTest, OnAVolumeKeepingNoModesOnlyAMarkTheUserMadeMakesAFolderTheSaves)
{
    // Every entry there shows the mount's owner and mode: anyone who reaches
    // the card may have made a folder at a save's name with a mark of the
    // right shape. Only the user's keyed proof in the mark makes it a save's.
    RealKindsFixture f;
    f.MakePhotoPage();
    f.files.modesIgnored = true;
    const std::string folder = f.Work() + "/card";
    fs::create_directories(folder);
    const std::string path = folder + "/page.usd";
    ASSERT_TRUE(f.Doc().OnSaveDocument(path));
    const auto forged = [](const std::string& name) {
        std::string token = NewMarkToken(name);
        token.back() = token.back() == '0' ? '1' : '0';
        return token;
    };
    for (const std::string& name : {std::string(".page.usd.save-Zz9Zz9"), std::string(".page.old-Qq1Qq1")}) {
        fs::create_directories(folder + "/" + name + "/inside");
        std::ofstream(folder + "/" + name + "/" + SaveMarkName(forged(name)));
        std::ofstream(folder + "/" + name + "/theirs.txt") << "another's";
        std::ofstream(folder + "/" + name + "/inside/" + SaveMarkName(forged("inside")));
        std::ofstream(folder + "/" + name + "/inside/deeper.txt") << "another's too";
    }
    const auto planted = [&] {
        SavedContent theirs = Tree(folder);
        std::erase_if(theirs, [](const auto& entry) { return !entry.first.starts_with(".page."); });
        return theirs;
    };
    const SavedContent before = planted();
    ASSERT_EQ(before.size(), 12u);
    ChangeThePhoto(f);
    EXPECT_TRUE(f.Doc().OnSaveDocument(path));
    RealKindsFixture reader;
    reader.files.modesIgnored = true;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
    EXPECT_EQ(planted(), before);
    EXPECT_TRUE(IsOwnMarkTokenFor(NewMarkToken(folder + "/.page.usd.save-Zz9Zz9"), ".page.usd.save-Zz9Zz9"));
}

TEST(SaveTrustTest, AnotherUsersCutOffSaveInASharedFolderIsTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act for another user";
    RealKindsFixture f;
    const std::string folder = f.Work() + "/UDL";
    MakeSharedFolder(folder);
    const CutOffLayout layout(f, folder, SaveStep::SetAside, 1);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) {
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        }
    }
    const auto before = Tree(folder);
    EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), layout.path, {layout.path, folder + "/page"}),
              SaveRecovery::Foreign);
    EXPECT_EQ(Tree(folder), before);
}

TEST(SaveTrustTest, EntriesOfTheUsersNamedLikeTheProgramsStayThroughSavesAndOpens)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/lay";
    fs::create_directories(folder + "/.page.old-backup");
    std::ofstream(folder + "/.page.old-backup/page.usd") << "the user's backup";
    fs::create_directories(folder + "/.page.save-Ab12Cd");
    std::ofstream(folder + "/.page.save-Ab12Cd.usd") << "the user's notes";
    const std::string path = folder + "/page.usd";
    const auto users = [&] {
        SavedContent theirs = Tree(folder);
        std::erase_if(theirs, [](const auto& entry) { return !entry.first.starts_with(".page."); });
        return theirs;
    };
    const SavedContent before = users();
    ASSERT_EQ(before.size(), 4u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ChangeThePhoto(f);
        ASSERT_TRUE(f.Doc().OnSaveDocument(path));
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        EXPECT_EQ(users(), before);
    }
    // A cut-off save and the open that completes it leave them too.
    ChangeThePhoto(f);
    CutOffSave(f, path, SaveStep::SwapIn, 1);
    RealKindsFixture reader;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
    EXPECT_TRUE(reader.base.recorder.messages.empty()) << Describe(reader.base.recorder.messages);
    EXPECT_EQ(users(), before);
}

} // namespace
