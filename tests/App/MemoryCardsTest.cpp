// Which mounted volumes are memory cards, which card a path lies on, and
// where a save may make the missing folders of its path.
#include "App/MemoryCards.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/StagedSave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct VolumeCase
{
    const char* what;
    const char* device;
    bool removable;
    const char* mountPoint;
    bool card;
};

TEST(MemoryCardVolume, TheVolumesADesktopShowsAsRemovable)
{
    const VolumeCase cases[] = {
        {"a USB card reader's partition", "sdb1", true, "/mnt/card", true},
        {"a disk flagged removable, mounted anywhere", "sdc", true, "/srv/import", true},
        {"an SD slot, flag left 0 by the kernel", "mmcblk0p1", false, "/mnt/sd", true},
        {"an SD slot mounted by the desktop", "mmcblk1p1", false, "/media/kim/EOS_DIGITAL", true},
        {"a fixed disk mounted by the desktop", "sda3", false, "/media/kim/Data", true},
        {"a fixed disk under the other desktop folder", "nvme0n1p4", false, "/run/media/kim/Backup", true},
        {"a disk image the desktop mounted", "loop3", false, "/media/kim/CARD_IMAGE", true},
        {"a disk image under the other desktop folder", "loop0", false, "/run/media/kim/img", true},
        {"a loop device mounted elsewhere", "loop7", false, "/mnt/image", false},
        {"a loop device (snap) elsewhere", "loop12", false, "/snap/core/123", false},
        {"a fixed disk", "sda1", false, "/data", false},
        {"a fixed disk at /mnt", "nvme0n1p2", false, "/mnt/backup", false},
        {"the root file system, even on eMMC", "mmcblk0p2", false, "/", false},
        {"the boot partition on eMMC", "mmcblk0p1", false, "/boot/firmware", false},
        {"home on a removable disk", "sdb2", true, "/home", false},
        {"another user's desktop folder", "sda3", false, "/media/lee/Data", false},
        {"the desktop folder itself", "sdb1", false, "/media/kim", false},
        {"deeper than a desktop mount", "sda3", false, "/media/kim/Data/inner", false},
        {"an optical disc, although flagged removable", "sr0", true, "/media/kim/DVD", false},
        {"no block device", "", true, "/media/kim/net", false},
    };
    for (const VolumeCase& c : cases)
        EXPECT_EQ(IsMemoryCardVolume(c.device, c.removable, c.mountPoint, "kim"), c.card) << c.what;
    // Without a user name no folder is the desktop's.
    EXPECT_FALSE(IsMemoryCardVolume("sda3", false, "/media//Data", ""));
    EXPECT_TRUE(IsMemoryCardVolume("sda3", false, "/media/kim/Data/", "kim")) << "a trailing slash";
}

// The block devices of the table below: sdb is a card reader's.
bool TableDisk(const std::string& source, std::string& name)
{
    if (source.rfind("/dev/", 0) != 0)
        return false;
    name = source.substr(5);
    return name.rfind("sdb", 0) == 0;
}

TEST(MemoryCardVolume, TheCardsOfAMountTableWhateverSizeTheirVolumesReport)
{
    // A fusefat card reports 0 blocks, which a listing by size leaves out.
    const std::string table = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                              "proc /proc proc rw,nosuid 0 0\n"
                              "/dev/sdb1 /mnt/reader vfat rw 0 0\n"
                              "fusefat /media/kim/CARD fuse.fusefat rw,nosuid,nodev,allow_other 0 0\n"
                              "/dev/sdc1 /media/kim/EOS\\040DIGITAL fuseblk rw,allow_other 0 0\n"
                              "/dev/loop4 /media/kim/Disk\\134Image ext4 rw 0 0\n"
                              "sshfs#kim@host: /media/kim/share fuse.sshfs rw 0 0\n"
                              "server:/export /media/kim/nfs nfs4 rw 0 0\n"
                              "fusefat /media/lee/CARD fuse.fusefat rw 0 0\n"
                              "/dev/sr0 /media/kim/DVD iso9660 ro 0 0\n"
                              "cut line\n";
    EXPECT_EQ(CardRootsOfMountTable(table, "kim", TableDisk),
              (std::vector<std::string>{"/mnt/reader/", "/media/kim/CARD/", "/media/kim/EOS DIGITAL/",
                                        "/media/kim/Disk\\Image/"}));
}

TEST(MemoryCardVolume, TheCardAPathLiesOn)
{
    const std::vector<std::string> roots{"/media/kim/A/", "/mnt/card/", "/mnt/card/inner/"};
    EXPECT_EQ(CardRootHolding("/media/kim/A/VLUDL/X_0.usm", roots), "/media/kim/A/");
    EXPECT_EQ(CardRootHolding("/media/kim/A", roots), "/media/kim/A/");
    EXPECT_EQ(CardRootHolding("/mnt/card/inner/x.usd", roots), "/mnt/card/inner/") << "the deepest root";
    EXPECT_EQ(CardRootHolding("/media/kim/AB/x.usd", roots), "") << "a name that only starts alike";
    EXPECT_EQ(CardRootHolding("/home/kim/x.usd", roots), "");
    EXPECT_EQ(CardRootHolding("/media/kim/A/x", {}), "");

    EXPECT_EQ(DesktopCardRootOf("/media/kim/CARD/VLUDL/x.usm", "kim"), "/media/kim/CARD/");
    EXPECT_EQ(DesktopCardRootOf("/run/media/kim/CARD/VLUDL/x.usm", "kim"), "/run/media/kim/CARD/");
    EXPECT_EQ(DesktopCardRootOf("/media/lee/CARD/x.usm", "kim"), "");
    EXPECT_EQ(DesktopCardRootOf("/media/kim/", "kim"), "");
    EXPECT_EQ(DesktopCardRootOf("/home/kim/media/kim/x", "kim"), "");
    EXPECT_EQ(DesktopCardRootOf("/media/kim/CARD/x", ""), "");
}

TEST(MemoryCardVolume, ASaveIsOnAMissingCardWhenItsCardIsNotMounted)
{
    const std::vector<std::string> mounted{"/tmp/x/card/"};
    CDocumentCard card;
    card.Remember("/tmp/x/card/VLUDL/PARTY1_0.usm", mounted);
    // Still mounted: an ordinary save.
    EXPECT_EQ(card.MissingCardRoot("/tmp/x/card/VLUDL/PARTY1_0.usm", mounted, "kim"), "");
    // Taken away: the card's paths, and only those, are on a missing card,
    // which was where it was mounted.
    EXPECT_EQ(card.MissingCardRoot("/tmp/x/card/VLUDL/PARTY1_0.usm", {}, "kim"), "/tmp/x/card/");
    EXPECT_EQ(card.MissingCardRoot("/tmp/x/card/OTHER/B.usd", {"/media/kim/B/"}, "kim"), "/tmp/x/card/");
    EXPECT_EQ(card.MissingCardRoot("/tmp/x/cardboard/a.zvd", {}, "kim"), "");
    EXPECT_EQ(card.MissingCardRoot("/home/kim/a.zvd", {}, "kim"), "");
    // A desktop's card place needs no memory of the card.
    EXPECT_EQ(CDocumentCard().MissingCardRoot("/media/kim/CARD/VLUDL/A.usd", {}, "kim"), "/media/kim/CARD/");
    EXPECT_EQ(CDocumentCard().MissingCardRoot("/run/media/kim/CARD/A.usd", {"/media/kim/CARD/"}, "kim"),
              "/run/media/kim/CARD/");
    EXPECT_EQ(CDocumentCard().MissingCardRoot("/media/kim/CARD/VLUDL/A.usd", {"/media/kim/CARD/"}, "kim"),
              "");

    // A path away from any card forgets the card.
    card.Remember("/home/kim/a.zvd", mounted);
    EXPECT_EQ(card.MissingCardRoot("/tmp/x/card/VLUDL/PARTY1_0.usm", {}, "x"), "");
}

TEST(MemoryCardFolders, TheFolderWhereVolumesAreMounted)
{
    const std::vector<std::string_view> folders(std::begin(kVolumeMountFolders),
                                                std::end(kVolumeMountFolders));
    EXPECT_EQ(VolumeMountFolderOf("/media/kim/CARD/VLUDL", folders), "/media");
    EXPECT_EQ(VolumeMountFolderOf("/media", folders), "/media");
    EXPECT_EQ(VolumeMountFolderOf("/run/media/kim/CARD", folders), "/run/media");
    EXPECT_EQ(VolumeMountFolderOf("/mnt/sd/VLUDL", folders), "/mnt");
    EXPECT_EQ(VolumeMountFolderOf("/mediaplayer/x", folders), "");
    EXPECT_EQ(VolumeMountFolderOf("/run/user/1000/x", folders), "");
    EXPECT_EQ(VolumeMountFolderOf("/home/kim/media/x", folders), "");
}

class MissingFolders : public ::testing::Test
{
protected:
    std::string Path(const char* relative) const
    {
        return m_dir.filePath(QString::fromLatin1(relative)).toStdString();
    }
    void MakeFolder(const char* relative) const
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(relative))));
    }

    QTemporaryDir m_dir;
};

TEST_F(MissingFolders, AreMadeWhereVolumesAreMountedOnlyInsideAMountedVolume)
{
    // The test's folder stands for /media: whatever lies in it is on its device.
    MakeFolder("media/kim/OLDCARD");
    MakeFolder("documents");
    const std::string media = Path("media");
    const std::vector<std::string_view> mountFolders{media};
    // A card's mount point that is gone, and the user folder the desktop mounts in.
    EXPECT_FALSE(MayMakeMissingFolders(Path("media/kim/CARD/VLUDL"), mountFolders));
    EXPECT_FALSE(MayMakeMissingFolders(Path("media/other/CARD/VLUDL"), mountFolders));
    // A mount point left behind, its volume gone: the computer's own disk.
    EXPECT_FALSE(MayMakeMissingFolders(Path("media/kim/OLDCARD/VLUDL"), mountFolders));
    // Elsewhere nothing changes.
    EXPECT_TRUE(MayMakeMissingFolders(Path("documents/new/deeper"), mountFolders));
    EXPECT_TRUE(MayMakeMissingFolders(Path("media/kim/CARD/VLUDL"), {}));
    // With the mount folder itself missing, nothing may be made below it.
    EXPECT_FALSE(MayMakeMissingFolders(Path("gone/kim/CARD"), {Path("gone")}));
}

TEST_F(MissingFolders, AreMadeInsideAVolumeMountedThere)
{
    // /dev/shm is a volume of its own inside /dev where the system has one.
    struct stat dev = {};
    struct stat shm = {};
    if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "no volume mounted at /dev/shm";
    EXPECT_TRUE(MayMakeMissingFolders("/dev/shm/zav-no-such-folder/VLUDL", {"/dev"}));
    EXPECT_FALSE(MayMakeMissingFolders("/dev/zav-no-such-folder/VLUDL", {"/dev"}));
}

TEST(MissingFoldersOfASave, AreNotMadeWhereACardWasMounted)
{
    // A user name no desktop mounts for, so that nothing of the machine's is touched.
    const std::string gone = "/media/zav-test-no-such-user-" + std::to_string(::getpid());
    const std::string target = gone + "/CARD/VLUDL/PARTY1_0.usm";
    bool made = false;
    {
        HeldFolders place(SystemSaveFileSystem(), {});
        StagingFolder staging(place);
        made = !staging.Make(target).Stopped();
    }
    const bool left = fs::exists(gone);
    std::error_code ignored;
    fs::remove_all(gone, ignored);
    EXPECT_FALSE(made);
    EXPECT_FALSE(left) << gone << " was made";
}

} // namespace
