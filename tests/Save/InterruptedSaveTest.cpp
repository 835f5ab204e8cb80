// A save cut off after any one of its file-system steps: the next open finds
// exactly the previous or exactly the new layout, without a message, and
// nothing the save left behind stays beside the target. And the journal's own
// rules: its format, the names it may touch, rolling back when a staged part
// is gone, and leaving alone a journal that does not match the disk.
#include "App/support/InterruptedSave.h"
#include "App/support/FileKindsFakes.h"
#include "App/support/ImageVolume.h"
#include "App/support/SaveKinds.h"
#include "App/support/TwoLayouts.h"

#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Core/TempFolders.h"
#include "Jpeg/EffFormat.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/StringItem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/StagedSave.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QStringList>

#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool OpensWithoutMessage(RealKindsFixture& reader, const std::string& path)
{
    reader.base.recorder.messages.clear();
    reader.view.messages.clear();
    return reader.Doc().OnOpenDocument(path) && reader.base.recorder.messages.empty() &&
           reader.view.messages.empty();
}

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& foreign)
{
    std::erase_if(names, [&](const std::string& n) {
        return std::find(foreign.begin(), foreign.end(), n) != foreign.end();
    });
    return names;
}

// A folder like the shared layout folder: open to every user, sticky, and
// holding what others put there, some of it named much like a save's own.
const std::vector<std::string> kForeign = {".page.usd.notes", ".page.save-12345", ".other.save-ABCDEF"};

void MakeSharedFolder(const std::string& folder)
{
    fs::create_directories(folder);
    fs::permissions(folder, static_cast<fs::perms>(01777));
    std::ofstream(folder + "/other.usd") << "another layout";
    std::ofstream(folder + "/.page.usd.notes") << "not the program's";
    fs::create_directory(folder + "/.page.save-12345");
    fs::create_directory(folder + "/.other.save-ABCDEF");
    std::ofstream(folder + "/.other.save-ABCDEF/kept") << "another save's";
}

// The parts the stops of one save are cut into, so that each runs well under
// a minute under the sanitizers.
constexpr int kStopParts = 3;

std::string PartName(const char* what, const StopRange& range)
{
    return std::string(what) + "_" + StopRangeName(range);
}

struct LayoutSaveCase
{
    const char* name;
    const SaveKind& kind;
    bool shared;
    // The user keeps files and folders of theirs in the layout's folder.
    bool usersInside = false;
    // On a volume that keeps no modes or owners (FAT, exFAT, NTFS).
    bool modesIgnored = false;
};
const LayoutSaveCase kLayoutSaveCases[] = {
    {"zvd", kSaveKinds[0], false},
    {"usd", kSaveKinds[1], false},
    {"usdInTheSharedLayoutFolder", kSaveKinds[1], true},
    {"zvdAmongTheUsersEntries", kSaveKinds[0], false, true},
    {"usdAmongTheUsersEntries", kSaveKinds[1], false, true},
    {"zvdOnAVolumeKeepingNoModes", kSaveKinds[0], false, false, true},
    {"usdAmongTheUsersEntriesOnAVolumeKeepingNoModes", kSaveKinds[1], false, true, true},
};

// A folder of photos, an empty folder, a note and a link of the user's.
void PutUsersEntries(const std::string& folder)
{
    fs::create_directories(folder + "/Photos/2024");
    for (const char* photo : {"a.jpg", "b.jpg", "2024/c.jpg"})
        std::ofstream(folder + "/Photos/" + photo) << "the user's photo " << photo;
    fs::create_directories(folder + "/Empty");
    std::ofstream(folder + "/notes.txt") << "the user's note";
    // Where the volume has links (exFAT has none).
    std::error_code noLinks;
    if (!fs::is_symlink(folder + "/notes-link"))
        fs::create_symlink("notes.txt", folder + "/notes-link", noLinks);
}

// The run of a layout save in `folder` by `f`, reopened by `reader`; the
// `foreign` entries there are another's, no leftover of the save.
InterruptedSave LayoutRun(RealKindsFixture& f, RealKindsFixture& reader, const TwoLayouts& layouts,
                          const SaveKind& kind, const std::string& folder,
                          const std::vector<std::string>& foreign = {}, bool usersInside = false)
{
    const std::string path = folder + "/page" + kind.extension;
    return InterruptedSave{
        [&f, &layouts, &kind, path, folder, usersInside] {
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts.oldSource));
            ASSERT_EQ(kind.save(f.Doc(), path), 0);
            if (usersInside)
                PutUsersEntries(folder + "/page");
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts.newSource));
        },
        [&f, &kind, path] { return kind.save(f.Doc(), path); },
        [&reader, path] { return OpensWithoutMessage(reader, path); },
        [folder] { return ReadTree(folder); },
        [folder, foreign] { return Without(HiddenNamesIn(folder), foreign); },
        WritesJournalOf(path),
    };
}

// A save of each kind, and the part of its stops, in a test of its own.
class InterruptedSaveStopTest : public ::testing::TestWithParam<std::tuple<int, StopRange>>
{
protected:
    static const StopRange& Range() { return std::get<1>(GetParam()); }
};

using LayoutSaveStopTest = InterruptedSaveStopTest;

TEST_P(LayoutSaveStopTest, ALayoutSaveStoppedAfterAnyStepReopensAsThePreviousOrTheNewOne)
{
    const LayoutSaveCase& c = kLayoutSaveCases[std::get<0>(GetParam())];
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    const std::string folder = f.Work() + (c.shared ? "/UDL" : "/lay");
    if (c.shared)
        MakeSharedFolder(folder);
    for (FailingSaveFileSystem* files : {&f.files, &reader.files})
        files->modesIgnored = c.modesIgnored;
    const std::vector<std::string> foreign = c.shared ? kForeign : std::vector<std::string>{};
    const InterruptedSave run = LayoutRun(f, reader, layouts, c.kind, folder, foreign, c.usersInside);
    EXPECT_GT(ExpectOldOrNewAfterEveryStop(f.files, run, {}, Range()), 10);
    if (c.usersInside) {
        EXPECT_EQ(ReadFileBytes(folder + "/page/Photos/2024/c.jpg"), "the user's photo 2024/c.jpg");
    }
    // Nothing of another's was touched.
    for (const std::string& name : foreign)
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(folder + "/.other.save-ABCDEF/kept"), c.shared ? "another save's" : "");
}

INSTANTIATE_TEST_SUITE_P(Stops, LayoutSaveStopTest,
                         ::testing::Combine(::testing::Range(0,
                                                             static_cast<int>(std::size(kLayoutSaveCases))),
                                            ::testing::ValuesIn(StopRanges(kStopParts))),
                         [](const auto& info) {
                             return PartName(kLayoutSaveCases[std::get<0>(info.param)].name,
                                             std::get<1>(info.param));
                         });

using CardSaveStopTest = InterruptedSaveStopTest;

TEST_P(CardSaveStopTest, ASaveCutOffOnACardThatComesBackOnAnotherDeviceOpensAsThePreviousOrTheNewOne)
{
    // Taken out after the cut and mounted again: another device number, and
    // every inode numbered afresh, as FAT and exFAT number them at each mount.
    const SaveKind& kind = kSaveKinds[std::get<0>(GetParam())];
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    unsigned mount = 0;
    const auto remount = [&] {
        reader.files.Mount(++mount);
        // The next save sees it mounted once more.
        f.files.Mount(++mount);
    };
    const int steps = ExpectOldOrNewAfterEveryStop(
        f.files, LayoutRun(f, reader, layouts, kind, f.Work() + "/card"), remount, Range());
    EXPECT_GT(steps, 10);
    EXPECT_GE(mount, 2u * StopsIn(Range(), steps));
}

INSTANTIATE_TEST_SUITE_P(Stops, CardSaveStopTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kSaveKinds))),
                                            ::testing::ValuesIn(StopRanges(kStopParts))),
                         [](const auto& info) {
                             return PartName(kSaveKinds[std::get<0>(info.param)].extension + 1,
                                             std::get<1>(info.param));
                         });

// The stops of a save of one kind in parts.
class OneKindStopTest : public ::testing::TestWithParam<StopRange>
{
};

TEST_P(OneKindStopTest, ASaveCutOffOnACardPutBackIntoTheSameReaderOpensAsThePreviousOrTheNewOne)
{
    // The same device number, every inode numbered afresh, as FAT and exFAT
    // number them at each mount.
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    for (FailingSaveFileSystem* files : {&f.files, &reader.files}) {
        files->sameDevice = true;
        files->inodesKept = false;
    }
    unsigned mount = 0;
    const auto remount = [&] {
        reader.files.Mount(++mount);
        f.files.Mount(++mount);
    };
    const int steps = ExpectOldOrNewAfterEveryStop(
        f.files, LayoutRun(f, reader, layouts, kSaveKinds[0], f.Work() + "/card"), remount, GetParam());
    EXPECT_GT(steps, 10);
    EXPECT_GE(mount, 2u * StopsIn(GetParam(), steps));
}

// A small ext4 image on a loop device, mounted at a folder, and mounted again
// on another loop device when asked, as a card comes back in another reader.
// Everything it attached and mounted goes when it does.
class LoopVolume
{
public:
    explicit LoopVolume(const std::string& work) : m_image(work + "/card.img"), m_mountPoint(work + "/mnt")
    {
        fs::create_directories(m_mountPoint);
        std::ofstream(m_image).flush();
        fs::resize_file(m_image, 32 << 20);
        m_ready = Run("mkfs.ext4", {"-q", "-F", m_image}) && Attach() && Mount();
    }
    ~LoopVolume()
    {
        if (m_mounted)
            Run("umount", {m_mountPoint});
        for (const std::string& device : m_devices)
            Run("losetup", {"-d", device});
    }
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    // Why it could not be made; empty when it is mounted.
    std::string Refusal() const { return m_ready ? std::string() : m_error; }
    const std::string& MountPoint() const { return m_mountPoint; }
    // Unmounted, attached to a new loop device while the old one still holds
    // its number, the old one let go, and mounted again.
    bool Remount()
    {
        if (!Run("umount", {m_mountPoint}))
            return false;
        m_mounted = false;
        const std::string old = m_devices.back();
        if (!Attach())
            return false;
        Run("losetup", {"-d", old});
        std::erase(m_devices, old);
        return Mount();
    }

private:
    bool Run(const char* program, const QStringList& arguments, std::string* out = nullptr)
    {
        QProcess process;
        process.start(QString::fromLatin1(program), arguments);
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                        process.exitCode() == 0;
        if (!ok)
            m_error = std::string(program) + ": " + process.readAllStandardError().toStdString() +
                      process.errorString().toStdString();
        if (out)
            *out = process.readAllStandardOutput().trimmed().toStdString();
        return ok;
    }
    bool Run(const char* program, std::initializer_list<std::string> arguments)
    {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        return Run(program, list);
    }
    bool Attach()
    {
        std::string device;
        if (!Run("losetup", QStringList{"-f", "--show", QString::fromStdString(m_image)}, &device) ||
            device.empty())
            return false;
        m_devices.push_back(device);
        return true;
    }
    bool Mount()
    {
        m_mounted = Run("mount", {m_devices.back(), m_mountPoint});
        return m_mounted;
    }

    std::string m_image;
    std::string m_mountPoint;
    std::vector<std::string> m_devices;
    bool m_mounted = false;
    bool m_ready = false;
    std::string m_error;
};

TEST(InterruptedSaveTest,
     ASaveCutOffOnARealVolumeMountedAgainOnAnotherLoopDeviceOpensAsThePreviousOrTheNewOne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may attach loop devices and mount an image";
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    LoopVolume volume(f.Work());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no ext4 image could be mounted on a loop device here: " << volume.Refusal();
    const std::string folder = volume.MountPoint() + "/card";
    fs::create_directories(folder);
    int remounts = 0;
    const auto remount = [&] {
        struct stat before;
        struct stat after;
        ASSERT_EQ(::stat(folder.c_str(), &before), 0);
        ASSERT_TRUE(volume.Remount()) << volume.Refusal();
        ASSERT_EQ(::stat(folder.c_str(), &after), 0);
        EXPECT_NE(after.st_dev, before.st_dev) << "the volume came back on the same device";
        ++remounts;
    };
    EXPECT_GT(
        ExpectOldOrNewAfterEveryStop(f.files, LayoutRun(f, reader, layouts, kSaveKinds[0], folder), remount),
        10);
    EXPECT_GT(remounts, 10);
}

// A save stopped after each of its steps on a real exFAT or NTFS volume,
// mounted through its FUSE driver, in parts: each step there costs the
// driver's round trips, so in more of them.
constexpr int kVolumeStopParts = 6;

class ForeignVolumeStopTest : public ::testing::TestWithParam<std::tuple<int, StopRange>>
{
};

TEST_P(ForeignVolumeStopTest, ASaveCutOffAfterAnyStepOnARealVolumeKeepingNoModesOpensAsThePreviousOrTheNewOne)
{
    const ImageVolumeKind& kind = ImageVolumeKinds()[std::get<0>(GetParam())];
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    const ImageVolume volume(kind, f.Work());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no " << kind.name << " image could be mounted here: " << volume.Refusal();
    const std::string folder = volume.MountPoint() + "/lay";
    fs::create_directories(folder);
    InterruptedSave run = LayoutRun(f, reader, layouts, kSaveKinds[0], folder, {}, true);
    // Written at its name where the volume has no links (exFAT: the link
    // is tried first, and refused), else placed by a link (NTFS); neither
    // refuses to replace in a move.
    const std::string journal = SaveJournalPath(folder + "/page" + kSaveKinds[0].extension);
    const bool links = std::string_view(kind.name) != "exfat";
    run.commits = [journal, links](const TakenStep& step) {
        return links ? step.kind == SaveStep::PlaceJournal && step.to == journal &&
                           std::string_view(step.call) == "LinkAt"
                     : step.kind == SaveStep::WriteJournal && step.path == journal;
    };
    EXPECT_GT(ExpectOldOrNewAfterEveryStop(f.files, run, {}, std::get<1>(GetParam())), 10);
    EXPECT_EQ(ReadFileBytes(folder + "/page/Photos/2024/c.jpg"), "the user's photo 2024/c.jpg");
}

// With the drivers' defaults, where every entry shows 0777 (umask=022 is
// saved new and changed in ForeignVolumeSaveTest).
INSTANTIATE_TEST_SUITE_P(Volumes, ForeignVolumeStopTest,
                         ::testing::Combine(::testing::Values(0, 2),
                                            ::testing::ValuesIn(StopRanges(kVolumeStopParts))),
                         [](const auto& info) {
                             const ImageVolumeKind& kind = ImageVolumeKinds()[std::get<0>(info.param)];
                             return std::string(kind.name) + kind.optionsName + "_" +
                                    StopRangeName(std::get<1>(info.param));
                         });

TEST_P(OneKindStopTest, OnAVolumeWithoutNoReplaceRenamesOrLinksSavesAndCutOffSavesBehaveAsEverywhere)
{
    // Every kind places its journal the same way.
    for (const SaveKind& kind : {kSaveKinds[0]}) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        RealKindsFixture reader;
        const FixedClock clock(f);
        const TwoLayouts layouts(f);
        for (FailingSaveFileSystem* files : {&f.files, &reader.files})
            files->refuseNoReplace = files->refuseLinks = true;
        const std::string folder = f.Work() + "/exfat";
        InterruptedSave run = LayoutRun(f, reader, layouts, kind, folder);
        // The journal is written at its name, exclusively: that write is the
        // step after which the new save counts, and it must be taken.
        const std::string journal = SaveJournalPath(folder + "/page" + kind.extension);
        run.commits = [journal](const TakenStep& step) {
            return step.kind == SaveStep::WriteJournal && step.path == journal;
        };
        EXPECT_GT(ExpectOldOrNewAfterEveryStop(f.files, run, {}, GetParam()), 10);
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
    }
}

TEST_P(OneKindStopTest, APackageSaveStoppedAfterAnyStepReopensAsThePreviousOrTheNewPackage)
{
    RealKindsFixture f;
    RealKindsFixture reader;
    const FixedClock clock(f);
    const TwoLayouts layouts(f);
    const std::string folder = f.Work() + "/out";
    const std::string path = folder + "/page.fdp";
    const std::string temp = GetTempFolder();
    const InterruptedSave run{
        [&] {
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts.oldSource));
            ASSERT_EQ(f.Doc().SaveFdpLayout(path), 0);
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts.newSource));
        },
        [&] { return f.Doc().SaveFdpLayout(path); },
        [&] { return OpensWithoutMessage(reader, path); },
        [&] { return ReadTree(folder); },
        [&] {
            // The work folder's set-aside copies in the temporary folder too.
            std::vector<std::string> left = HiddenNamesIn(folder);
            for (const std::string& name : HiddenNamesIn(temp))
                if (name.rfind(".ZAVDTemp", 0) == 0)
                    left.push_back(name);
            return left;
        },
        // The package's journal counts it, as a layout's does.
        WritesJournalOf(path),
    };
    EXPECT_GT(ExpectOldOrNewAfterEveryStop(f.files, run, {}, GetParam()), 5);
}

INSTANTIATE_TEST_SUITE_P(Stops, OneKindStopTest, ::testing::ValuesIn(StopRanges(kStopParts)),
                         [](const auto& info) { return StopRangeName(info.param); });

// The mark the program's own staging and set-aside folders carry.
std::string MarkAsTheProgramWould(const std::string& folder)
{
    const std::string token = MarkSaveFolder(SystemSaveFileSystem(), folder);
    EXPECT_FALSE(token.empty()) << folder;
    return token;
}

// A journal body closed by the end line a whole journal has: its length and checksum.
std::string Sealed(const std::string& body)
{
    const QByteArray sum =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256).toHex();
    return body + "end\t" + std::to_string(body.size()) + "\t" + sum.toStdString() + "\n";
}

// A journal and the entries it names, made by hand beside a layout.
struct HandMadeSwap
{
    explicit HandMadeSwap(const std::string& folder) : folder(folder)
    {
        fs::create_directories(folder + "/.page.save-Ab12Cd");
        fs::create_directories(folder + "/.page.old-Xy34Zw");
        fs::create_directories(folder + "/.page.zvd.old-Qr56St");
        for (const char* marked : {"/.page.save-Ab12Cd", "/.page.old-Xy34Zw", "/.page.zvd.old-Qr56St"})
            MarkAsTheProgramWould(folder + marked);
        std::ofstream(folder + "/.page.save-Ab12Cd/a.jpg") << "new picture";
        std::ofstream(folder + "/.page.save-Ab12Cd.zvd") << "new script";
        fs::create_directories(folder + "/page");
        std::ofstream(folder + "/page/a.jpg") << "old picture";
        std::ofstream(folder + "/page.zvd") << "old script";
        const auto entry = [&](const std::string& staged, const std::string& target,
                               const std::string& aside) {
            return SaveSwapEntry{folder + staged,
                                 folder + target,
                                 folder + aside,
                                 IdentityOf(folder + staged),
                                 IdentityOf(folder + target),
                                 SaveMarkToken(SystemSaveFileSystem(), GetFolderFromPath(folder + aside)),
                                 {},
                                 {}};
        };
        journal.swaps = {
            entry("/.page.save-Ab12Cd", "/page", "/.page.old-Xy34Zw/page"),
            entry("/.page.save-Ab12Cd.zvd", "/page.zvd", "/.page.zvd.old-Qr56St/page.zvd"),
        };
        journal.staging = {{folder + "/.page.save-Ab12Cd", IdentityOf(folder + "/.page.save-Ab12Cd")}};
    }
    void Write() const { std::ofstream(SaveJournalPath(Path())) << FormatSaveJournal(journal, folder); }
    std::string Path() const { return folder + "/page.zvd"; }
    std::vector<std::string> Targets() const { return {Path(), folder + "/page"}; }
    SavedContent Old() const
    {
        return {{"page", "<folder>"}, {"page/a.jpg", "old picture"}, {"page.zvd", "old script"}};
    }
    SavedContent New() const
    {
        return {{"page", "<folder>"}, {"page/a.jpg", "new picture"}, {"page.zvd", "new script"}};
    }

    std::string folder;
    SaveJournal journal;
};

TEST(SaveJournalTest, TheJournalReadsBackAsWrittenAndRefusesAnythingElse)
{
    const EntryIdentity file{EntryIdentity::File, 2049, 131, 4096, 1700000000123456789, {}};
    const EntryIdentity folder{EntryIdentity::Folder, 2049, 77, 0, 0, {}};
    const EntryIdentity marked{
        EntryIdentity::Folder, 2049, 78, 0, 0, "0badf00d-0123456789abcdef0123456789abcdef"};
    SaveJournal journal;
    const std::string asideToken = "1234abcd-fedcba9876543210fedcba9876543210";
    const std::vector<SaveCarriedEntry> users = {{"notes\ttxt", file}, {"Photos", folder}};
    const std::vector<SaveCarriedEntry> own = {{"THUMB.USF", file}};
    journal.swaps = {
        {"/a/.b.save-Ab12Cd", "/a/b", "/a/.b.old-Xy34Zw/b", marked, folder, asideToken, users, own},
        {"/a/.b.save-Ab12Cd.zvd", "/a/b.zvd", "", file, {}, {}, {}, {}},
        {"/elsewhere/.p.save-Ab12Cd", "/elsewhere/p", "", folder, {}, {}, {}, {}}};
    journal.staging = {{"/a/.b\tc\\d\ne", file}};
    const std::string text = FormatSaveJournal(journal, "/a");
    // Relative to its own folder: nothing in it says where that folder is.
    EXPECT_EQ(text.find("/a/"), std::string::npos) << text;
    const auto read = ParseSaveJournal(text, "/a");
    ASSERT_TRUE(read);
    EXPECT_FALSE(IsCutOffJournal(text));
    ASSERT_EQ(read->swaps.size(), 3u);
    EXPECT_EQ(read->swaps[0].aside, "/a/.b.old-Xy34Zw/b");
    EXPECT_EQ(read->swaps[0].stagedIdentity, marked);
    EXPECT_EQ(read->swaps[0].previousIdentity, folder);
    EXPECT_EQ(read->swaps[0].asideToken, asideToken);
    ASSERT_EQ(read->swaps[0].carried.size(), 2u);
    EXPECT_EQ(read->swaps[0].carried[0].name, "notes\ttxt");
    EXPECT_EQ(read->swaps[0].carried[1].identity, folder);
    ASSERT_EQ(read->swaps[0].replaced.size(), 1u);
    EXPECT_EQ(read->swaps[0].replaced[0].name, "THUMB.USF");
    EXPECT_TRUE(read->swaps[1].carried.empty());
    EXPECT_EQ(read->swaps[1].aside, "");
    EXPECT_EQ(read->swaps[1].stagedIdentity, file);
    EXPECT_EQ(read->swaps[1].previousIdentity, EntryIdentity{});
    EXPECT_EQ(read->swaps[2].staged, "/elsewhere/.p.save-Ab12Cd");
    ASSERT_EQ(read->staging.size(), 1u);
    EXPECT_EQ(read->staging[0].path, journal.staging[0].path);
    EXPECT_EQ(read->staging[0].identity, file);
    // The folder moved: the same journal names the entries where they are now.
    const auto moved = ParseSaveJournal(text, "/mnt/card/a");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->swaps[0].staged, "/mnt/card/a/.b.save-Ab12Cd");
    EXPECT_EQ(moved->swaps[2].target, "/mnt/card/elsewhere/p");
    // Written in place and cut anywhere, even inside its end line, it is no
    // journal, and is known as one whose writing was cut off.
    for (std::size_t size = 0; size < text.size(); ++size) {
        EXPECT_FALSE(ParseSaveJournal(text.substr(0, size), "/a")) << size;
        EXPECT_TRUE(IsCutOffJournal(text.substr(0, size))) << size;
    }
    // A byte changed where a cut-off write leaves what was on the disk before.
    std::string garbled = text;
    garbled[text.find("b.zvd")] = 'c';
    EXPECT_FALSE(ParseSaveJournal(garbled, "/a"));
    const std::string head = "ZAV save journal 3\n";
    const std::string swap = "swap\t.s\tb\t\tf:1:2:3:4\t-\t\n";
    ASSERT_TRUE(ParseSaveJournal(Sealed(head + swap), "/a")) << "the well-formed line the cases spoil";
    const std::string broken[] = {
        "",                                                         // nothing
        text + "more\n",                                            // something after the end
        head + swap + "end\n",                                      // an end that vouches for nothing
        "ZAV save journal 1\nend\n",                                // the versions before
        Sealed("ZAV save journal 2\n" + swap),                      //
        Sealed(head + "swap\t.b.save-Ab12Cd\tb\t\tf:1:2:3:4\t-\n"), // a field missing
        Sealed(head + "swap\t/a/.s\tb\t\tf:1:2:3:4\t-\t\n"),        // an absolute path
        Sealed(head + "swap\t../../.s\tb\t\tf:1:2:3:4\t-\t\n"),     // above the root
        Sealed(head + "swap\t.s\tb\t\tf:1:2:3\t-\t\n"),             // an identity cut short
        Sealed(head + "swap\t.s\tb\t\tx:1:2:3:4\t-\t\n"),           // an unknown kind
        Sealed(head + "swap\t.s\tb\t\tf:1:2:3:99999999999999999999\t-\t\n"), // a number too large
        Sealed(head + "swap\t.s\tb\t\tf:1:-2:3:4\t-\t\n"),                   // not a number
        Sealed(head + "swap\t.s\tb\t\tf:1:2:3:4:tok\t-\t\n"),                // a file with a token
        Sealed(head + "swap\t.s\tb\t\td:1:2:3:4:t/k\t-\t\n"),                // a token no mark has
        Sealed(head + "swap\t.s\tb\t\tf:1:2:3:4\t-\ta b\n"),                 // an aside token no mark has
        Sealed(head + "swap\t.s\tb\t\td:1:2:3:4:1234abcd-00ff\t-\t\n"),      // a token cut short
        Sealed(head + "swap\t.s\tb\t\tf:1:2:3:4\t-\t1234abcd-00ff\n"),       //
        Sealed(head + "leftover\t.a\\q\tf:1:2:3:4\n"),                       // an unknown escape
        Sealed(head + "leftover\t.a\n"),                                     // no identity
        Sealed(head + "rename\t.a\n"),                                       // an unknown line
        Sealed(head + "carry\tnotes\tf:1:2:3:4\n" + swap),                   // a carried entry of no swap
        Sealed(head + swap + "carry\ta/b\tf:1:2:3:4\n"),                     // not a name inside the folder
        Sealed(head + swap + "carry\t..\td:1:2:0:0\n"),                      //
        Sealed(head + swap + "replace\t\tf:1:2:3:4\n"),                      //
        Sealed(head + swap + "carry\t.zav-save-1234abcd-00ff\tf:1:2:3:4\n"), // a mark's name
        Sealed(head + swap + "carry\tnotes\t-\n"),                           // nothing there
        Sealed(head + swap + "leftover\t.a\tf:1:2:3:4\ncarry\tnotes\tf:1:2:3:4\n"), // after the leftovers
    };
    for (const std::string& text : broken)
        EXPECT_FALSE(ParseSaveJournal(text, "/a")) << text;
    // Whole but not this format's: not a cut-off write either.
    EXPECT_FALSE(IsCutOffJournal(Sealed("ZAV save journal 2\n" + swap)));
    EXPECT_FALSE(IsCutOffJournal("the user's notes\n"));
}

TEST(SaveJournalTest, OnlyTheNamesASaveMakesCountAsItsLeftovers)
{
    struct Case
    {
        const char* name;
        bool owned;
    } cases[] = {
        {".page.save-Ab12Cd", true},
        {".page.save-Ab12Cd.zvd", true},
        {".page.old-Ab12Cd", true},
        {"..page.save-Ab12Cd.zvd.0123456789abcdef~", true},
        {"..page.journal.0123456789abcdef~", true},
        {".page.journal", false},        // the journal: recovery's, not the sweep's
        {".page.save-Ab12C", false},     // five characters
        {".page.save-Ab12Cd7", false},   // seven
        {".page.save-Ab-2Cd", false},    // not a letter or digit
        {".page.old-Ab12Cd.zvd", false}, // a set-aside folder has no extension
        {".page.save-Ab12Cdx", false},   // more without a dot
        {".pages.save-Ab12Cd", false},   // another target
        {"page.save-Ab12Cd", false},     // not hidden
        {"..page.save-Ab12Cd.zvd.0123456789abcdeg~", false},
        {".page.save-Ab12Cd.zvd~", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSaveLeftoverName(c.name, "page"), c.owned) << c.name;
}

TEST(SaveJournalTest, ASaveCutOffAtEachStateIsCompletedOrUndone)
{
    // Each state a cut-off swap can leave: what is moved before recovery and
    // what the recovery must give.
    struct Case
    {
        const char* name;
        int movedEntries; // entries fully in place
        bool secondAside; // the second entry's previous set aside, the new not yet in
        bool loseStaged;  // a staged part gone (a card pulled too early)
        SaveRecovery outcome;
        bool isNew;
    } cases[] = {
        {"nothing moved yet", 0, false, false, SaveRecovery::RolledForward, true},
        {"the folder in place", 1, false, false, SaveRecovery::RolledForward, true},
        {"the script set aside", 1, true, false, SaveRecovery::RolledForward, true},
        {"everything in place", 2, false, false, SaveRecovery::RolledForward, true},
        {"a staged script lost after its previous went aside", 1, true, true, SaveRecovery::RolledBack,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/lay";
        HandMadeSwap swap(folder);
        swap.Write();
        for (int i = 0; i < c.movedEntries; ++i) {
            const SaveSwapEntry& e = swap.journal.swaps[i];
            fs::rename(e.target, e.aside);
            // A staged folder goes in with its mark, as the save moves it.
            fs::rename(e.staged, e.target);
        }
        const SaveSwapEntry& second = swap.journal.swaps[1];
        if (c.secondAside)
            fs::rename(second.target, second.aside);
        if (c.loseStaged)
            fs::remove(second.staged);
        EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), swap.Path(), swap.Targets()), c.outcome);
        EXPECT_EQ(ReadTree(folder), c.isNew ? swap.New() : swap.Old());
    }
}

TEST(SaveJournalTest, WhatRecoveryDoesFollowsFromWhoseJournalItIsThenFromWhatTheDiskShows)
{
    using J = RecoveryFindings::Journal;
    // Every other fact set as for a journal that would apply: the journal's
    // kind and owner alone decide.
    const auto applicable = [](J journal) {
        return RecoveryFindings{.journal = journal,
                                .whole = true,
                                .ofTheseTargets = true,
                                .onlyTheJournalLeft = true,
                                .everyEntryAsASaveLeavesIt = true,
                                .everyPreviousCanGoBack = true};
    };
    // A whole journal of these targets, with what the disk shows of what it names.
    const auto ofTheseTargets = [](bool onlyTheJournalLeft, bool forward, bool back) {
        return RecoveryFindings{.journal = J::UsersFile,
                                .whole = true,
                                .ofTheseTargets = true,
                                .onlyTheJournalLeft = onlyTheJournalLeft,
                                .everyEntryAsASaveLeavesIt = forward,
                                .everyPreviousCanGoBack = back};
    };
    struct Case
    {
        const char* name;
        RecoveryFindings found;
        RecoveryStep step;
    } cases[] = {
        {"no journal", {}, RecoveryStep::Sweep},
        {"no journal, whatever else was noted", applicable(J::None), RecoveryStep::Sweep},
        {"a link or a pipe at the journal's name", applicable(J::NotAFile), RecoveryStep::LeaveAlone},
        {"another user's journal", applicable(J::OthersFile), RecoveryStep::LeaveAlone},
        {"a file of the user's that is no journal", {.journal = J::UsersFile}, RecoveryStep::SetAside},
        {"cut off while written in place, nothing set aside",
         {.journal = J::UsersFile, .cutOff = true, .nothingSetAside = true},
         RecoveryStep::DropCutOffJournal},
        {"cut off while written in place, something set aside",
         {.journal = J::UsersFile, .cutOff = true},
         RecoveryStep::SetAside},
        {"whole but naming what no save of these targets makes",
         {.journal = J::UsersFile,
          .whole = true,
          .nothingSetAside = true,
          .onlyTheJournalLeft = true,
          .everyEntryAsASaveLeavesIt = true,
          .everyPreviousCanGoBack = true},
         RecoveryStep::SetAside},
        {"only the journal left", ofTheseTargets(true, true, true), RecoveryStep::ClearJournal},
        {"only the journal left, on a card whose marks went", ofTheseTargets(true, false, false),
         RecoveryStep::ClearJournal},
        {"every entry as a save leaves it", ofTheseTargets(false, true, false), RecoveryStep::RollForward},
        {"both ways open: the new entries were whole", ofTheseTargets(false, true, true),
         RecoveryStep::RollForward},
        {"a staged part gone, the previous entries there", ofTheseTargets(false, false, true),
         RecoveryStep::RollBack},
        {"neither way open", ofTheseTargets(false, false, false), RecoveryStep::SetAside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideRecovery(c.found), c.step) << c.name;
}

TEST(SaveJournalTest, AJournalThatDoesNotMatchTheDiskIsSetAsideAndNothingItNamesIsTouched)
{
    struct Case
    {
        const char* name;
        std::function<void(HandMadeSwap&)> spoil;
    } cases[] = {
        {"a journal naming a file the program did not make",
         [](HandMadeSwap& s) { s.journal.swaps[0].staged = s.folder + "/holiday.jpg"; }},
        {"a journal naming a target of another layout",
         [](HandMadeSwap& s) { s.journal.swaps[1].target = s.folder + "/other.zvd"; }},
        {"a journal reaching out of the folder",
         [](HandMadeSwap& s) { s.journal.swaps[0].staged = s.folder + "/.page.save-Ab12Cd/../../x"; }},
        {"staging of the user's",
         [](HandMadeSwap& s) {
             s.journal.staging.push_back({s.folder + "/holiday.jpg", IdentityOf(s.folder + "/holiday.jpg")});
         }},
        {"the layout replaced by hand",
         [](HandMadeSwap& s) { std::ofstream(s.Path()) << "the user's copy"; }},
        {"the picture folder replaced by hand",
         [](HandMadeSwap& s) {
             fs::rename(s.folder + "/page", s.folder + "/page-was");
             fs::create_directories(s.folder + "/page");
             std::ofstream(s.folder + "/page/a.jpg") << "old picture";
         }},
        {"the staged script replaced",
         [](HandMadeSwap& s) { std::ofstream(s.journal.swaps[1].staged) << "something else"; }},
        {"neither the previous nor the new save whole",
         [](HandMadeSwap& s) {
             fs::remove(s.journal.swaps[1].staged);
             fs::remove(s.journal.swaps[1].target);
         }},
        {"not a journal", [](HandMadeSwap&) {}},
        {"a journal of the format before", [](HandMadeSwap&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/lay";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/holiday.jpg") << "the user's";
        HandMadeSwap swap(folder);
        c.spoil(swap);
        if (std::string(c.name) == "not a journal") {
            std::ofstream(SaveJournalPath(swap.Path())) << "ZAV save journal 1\nswap\t";
        } else if (std::string(c.name) == "a journal of the format before") {
            // Its identities held device and inode numbers alone: not applied.
            std::ofstream(SaveJournalPath(swap.Path()))
                << "ZAV save journal "
                   "2\nswap\t.page.save-Ab12Cd\tpage\t.page.old-Xy34Zw/page\td:1:2:0:0\td:1:3:0:0\n"
                   "leftover\t.page.save-Ab12Cd\td:1:2:0:0\nend\n";
        } else {
            swap.Write();
        }
        const auto withoutMarks = [](SavedContent tree) {
            std::erase_if(tree,
                          [](const auto& e) { return e.first.find(".zav-save-") != std::string::npos; });
            return tree;
        };
        SavedContent before = withoutMarks(ReadTree(folder));
        const std::string record = before.at(".page.zvd.journal");
        before.erase(".page.zvd.journal");
        std::vector<std::string> kept;
        EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), swap.Path(), swap.Targets(), &kept),
                  SaveRecovery::Ignored);
        // Nothing is touched but the record, set aside so that the next save
        // is not held up, and the marks, so that no sweep takes what it names.
        ASSERT_FALSE(kept.empty());
        EXPECT_TRUE(GetFileNameFromPath(kept[0], true).starts_with(".page.zvd.journal.kept-")) << kept[0];
        EXPECT_EQ(ReadFileBytes(kept[0]), record);
        for (const std::string& entry : kept)
            EXPECT_TRUE(fs::exists(entry)) << entry;
        // The user is told of the save's folders, whatever the journal says.
        for (const char* name : {"/.page.save-Ab12Cd", "/.page.old-Xy34Zw"}) {
            if (fs::exists(folder + name)) {
                EXPECT_NE(std::find(kept.begin(), kept.end(), folder + name), kept.end()) << name;
            }
        }
        SavedContent after = ReadTree(folder);
        EXPECT_EQ(
            std::count_if(after.begin(), after.end(),
                          [](const auto& e) { return e.first.find(".zav-save-") != std::string::npos; }),
            0);
        after.erase(GetFileNameFromPath(kept[0], true));
        EXPECT_EQ(after, before);
        // Nor does the next recovery remove any of it.
        EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), swap.Path(), swap.Targets()),
                  SaveRecovery::Nothing);
        after = ReadTree(folder);
        after.erase(GetFileNameFromPath(kept[0], true));
        EXPECT_EQ(after, before);
    }
}

TEST(SaveJournalTest, WhatTheRecoveryDoesWithAJournalItCannotApplyIsInTheProgramsLog)
{
    const QTemporaryDir work;
    const std::string folder = work.path().toStdString() + "/lay";
    fs::create_directories(folder + "/log");
    GetProgramLog().SetFolder(folder + "/log");
    const auto restore = qScopeGuard([] { GetProgramLog().SetFolder(std::string()); });
    std::ofstream(folder + "/page.zvd") << "the layout";
    const std::string journal = SaveJournalPath(folder + "/page.zvd");
    const struct
    {
        const char* what;
        std::function<void()> plant;
        const char* logged;
    } cases[] = {
        {"a link at the journal's name", [&] { fs::create_symlink(folder + "/page.zvd", journal); },
         "left alone: not a file a save writes"},
        {"no journal of this layout", [&] { std::ofstream(journal) << "ZAV save journal 1\nswap\t"; },
         "set aside: not a record of a save of this layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        RecoverCutOffSave(SystemSaveFileSystem(), folder + "/page.zvd",
                          {folder + "/page.zvd", folder + "/page"});
        EXPECT_NE(ReadFileBytes(GetProgramLog().FilePath()).find("save journal " + journal + ": " + c.logged),
                  std::string::npos)
            << ReadFileBytes(GetProgramLog().FilePath());
        fs::remove(journal);
    }
}

TEST(SaveJournalTest, WithoutAJournalOnlyTheSavesOwnMarkedLeftoversBesideTheTargetGo)
{
    const QTemporaryDir work;
    const std::string folder = work.path().toStdString() + "/lay";
    MakeSharedFolder(folder);
    std::ofstream(folder + "/page.usd") << "the layout";
    fs::create_directories(folder + "/.page.save-Ab12Cd/inner");
    MarkAsTheProgramWould(folder + "/.page.save-Ab12Cd");
    std::ofstream(folder + "/.page.save-Ab12Cd.usd") << "staged";
    std::ofstream(folder + "/..page.save-Ab12Cd.usd.0123456789abcdef~") << "half a staged script";
    fs::create_directories(folder + "/.page.old-Xy34Zw/page");
    MarkAsTheProgramWould(folder + "/.page.old-Xy34Zw");
    // Named like the program's, but the user's: no mark, or a copy of a
    // marked folder (whose mark names the folder it was made in).
    fs::create_directories(folder + "/.page.old-backup");
    std::ofstream(folder + "/.page.old-backup/page.usd") << "the user's backup";
    fs::copy(folder + "/.page.old-Xy34Zw", folder + "/.page.old-Cp1234", fs::copy_options::recursive);
    std::ofstream(folder + "/.page.save-Zz9999.usd") << "beside no marked folder";
    std::ofstream(folder + "/..page.usd.journal.0123456789abcdef~") << "half a journal of an older version";
    EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), folder + "/page.usd",
                                {folder + "/page.usd", folder + "/page"}),
              SaveRecovery::Nothing);
    std::vector<std::string> kept{"..page.usd.journal.0123456789abcdef~",
                                  ".other.save-ABCDEF",
                                  ".page.old-Cp1234",
                                  ".page.old-backup",
                                  ".page.save-12345",
                                  ".page.save-Zz9999.usd",
                                  ".page.usd.notes"};
    std::vector<std::string> left = HiddenNamesIn(folder);
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    EXPECT_EQ(ReadFileBytes(folder + "/page.usd"), "the layout");
    EXPECT_EQ(ReadFileBytes(folder + "/.page.old-backup/page.usd"), "the user's backup");
}

TEST(SaveJournalTest, AJournalWrittenInPlaceAndCutOffIsNoRecordAndTheSaveIsUndone)
{
    const std::string text = [] {
        const QTemporaryDir work;
        const HandMadeSwap swap(work.path().toStdString() + "/lay");
        return FormatSaveJournal(swap.journal, swap.folder);
    }();
    for (const std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{19}, text.size() / 2,
                                  text.size() - 2, text.size() - 1}) {
        SCOPED_TRACE(cut);
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/lay";
        const HandMadeSwap swap(folder);
        // Nothing moves before the journal is whole: the previous layout is
        // in place and the staging beside it.
        std::ofstream(SaveJournalPath(swap.Path())) << FormatSaveJournal(swap.journal, folder).substr(0, cut);
        EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), swap.Path(), swap.Targets()),
                  SaveRecovery::RolledBack);
        EXPECT_EQ(ReadTree(folder), swap.Old());
    }
    // A journal spoilt after the moves began is no cut-off write: what was
    // set aside stays, and nothing is removed.
    const QTemporaryDir work;
    const std::string folder = work.path().toStdString() + "/lay";
    const HandMadeSwap swap(folder);
    const SaveSwapEntry& first = swap.journal.swaps[0];
    fs::rename(first.target, first.aside);
    fs::rename(first.staged, first.target);
    std::ofstream(SaveJournalPath(swap.Path())) << text.substr(0, text.size() - 1);
    std::vector<std::string> kept;
    EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), swap.Path(), swap.Targets(), &kept),
              SaveRecovery::Ignored);
    EXPECT_EQ(ReadFileBytes(first.aside + "/a.jpg"), "old picture");
    EXPECT_EQ(ReadFileBytes(swap.journal.swaps[1].staged), "new script");
    EXPECT_NE(std::find(kept.begin(), kept.end(), GetFolderFromPath(first.aside)), kept.end());
}

TEST(SaveJournalTest, ACutOffJournalThatDoesNotGoLeavesTheRecoveryUnfinishedAndTheRecordInPlace)
{
    // Half a journal written in place: the save is undone only once the
    // record is gone, and is told so only then.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "its removal refused" : "another file put at its name once it was read");
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/lay";
        const HandMadeSwap swap(folder);
        const std::string journal = SaveJournalPath(swap.Path());
        const std::string text = FormatSaveJournal(swap.journal, folder);
        std::ofstream(journal) << text.substr(0, text.size() / 2);
        FailingSaveFileSystem files;
        std::string left = text.substr(0, text.size() / 2);
        bool replaced = false;
        if (refused) {
            files.Refuse([&](const TakenStep& step) {
                return step.kind == SaveStep::RemoveJournal && files.Refusals() == 0;
            });
        } else {
            left = "the user's notes";
            // The set-aside folders are looked at after the journal is read
            // and before it is removed.
            files.After(
                [](const TakenStep& step) {
                    return step.kind == SaveStep::Look && step.path.find("/.page.old-") != std::string::npos;
                },
                [&](const TakenStep&) {
                    if (replaced)
                        return;
                    replaced = true;
                    std::ofstream(journal + ".new") << left;
                    fs::rename(journal + ".new", journal);
                });
        }
        EXPECT_EQ(RecoverCutOffSave(files, swap.Path(), swap.Targets()), SaveRecovery::Unfinished);
        EXPECT_EQ(refused ? files.Refusals() == 1 : replaced, true) << "what the case arranged took place";
        EXPECT_EQ(ReadFileBytes(journal), left);
        EXPECT_EQ(ReadFileBytes(folder + "/page.zvd"), "old script");
        EXPECT_EQ(ReadFileBytes(folder + "/page/a.jpg"), "old picture");
    }
}

TEST(SaveJournalTest, AMarkAnyoneCouldHaveMadeIsLeftAloneByTheSweep)
{
    // A folder every user may write, not sticky: what lies there under a
    // staging name is the program's only when the user made it and its mark.
    struct Case
    {
        const char* name;
        std::function<void(const std::string& staging, FailingSaveFileSystem& files)> forge;
    } cases[] = {
        {"a mark named after the folder's device and inode",
         [](const std::string& staging, FailingSaveFileSystem&) {
             struct stat st;
             ASSERT_EQ(::lstat(staging.c_str(), &st), 0);
             std::ofstream(staging + "/.zav-save-" + std::to_string(st.st_dev) + "-" +
                           std::to_string(st.st_ino));
         }},
        {"a mark made for another name",
         [](const std::string& staging, FailingSaveFileSystem&) {
             const std::string token = MarkSaveFolder(SystemSaveFileSystem(), staging + "-elsewhere");
             fs::rename(SaveMarkPath(staging + "-elsewhere", token), SaveMarkPath(staging, token));
         }},
        {"a mark that is a folder",
         [](const std::string& staging, FailingSaveFileSystem&) {
             const std::string token = MarkAsTheProgramWould(staging);
             fs::remove(SaveMarkPath(staging, token));
             fs::create_directory(SaveMarkPath(staging, token));
         }},
        {"a mark that is a link",
         [](const std::string& staging, FailingSaveFileSystem&) {
             const std::string token = MarkAsTheProgramWould(staging);
             fs::remove(SaveMarkPath(staging, token));
             fs::create_symlink("/dev/null", SaveMarkPath(staging, token));
         }},
        {"another user's folder and mark",
         [](const std::string& staging, FailingSaveFileSystem& files) {
             const std::string token = MarkAsTheProgramWould(staging);
             files.owners[staging] = ::geteuid() + 1;
             files.owners[SaveMarkPath(staging, token)] = ::geteuid() + 1;
         }},
        {"another user's mark in the user's folder",
         [](const std::string& staging, FailingSaveFileSystem& files) {
             files.owners[SaveMarkPath(staging, MarkAsTheProgramWould(staging))] = ::geteuid() + 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir work;
        const std::string folder = work.path().toStdString() + "/open";
        fs::create_directories(folder);
        fs::permissions(folder, static_cast<fs::perms>(0777));
        std::ofstream(folder + "/page.usd") << "the layout";
        const std::string staging = folder + "/.page.save-Fg56Hi";
        fs::create_directories(staging + "/inner");
        fs::create_directories(staging + "-elsewhere");
        std::ofstream(staging + "/inner/kept") << "theirs";
        std::ofstream(staging + ".usd") << "theirs too";
        FailingSaveFileSystem files;
        c.forge(staging, files);
        // The program's own, made the program's way, goes: the sweep ran.
        const std::string own = folder + "/.page.old-Jk78Lm";
        fs::create_directories(own);
        MarkAsTheProgramWould(own);
        EXPECT_EQ(RecoverCutOffSave(files, folder + "/page.usd", {folder + "/page.usd", folder + "/page"}),
                  SaveRecovery::Nothing);
        EXPECT_FALSE(fs::exists(own));
        EXPECT_EQ(ReadFileBytes(staging + "/inner/kept"), "theirs");
        EXPECT_EQ(ReadFileBytes(staging + ".usd"), "theirs too");
        EXPECT_EQ(ReadFileBytes(folder + "/page.usd"), "the layout");
    }
}

} // namespace
