// The one classification of an entry and its folder: every folder mode a
// user meets, every owner, every kind of entry, on volumes that keep
// permissions and on those that keep none; each row says what is allowed.
#include "Platform/Trust.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user the table is for, root, and another user.
constexpr uid_t kUser = 1000;
// kUser is the user the trust is judged for, and root is uid 0. kAnother is any uid that is
// neither of these.
constexpr uid_t kAnother = 2000;

// These are plain enums, so SCOPED_TRACE prints them as numbers: User 0, Root 1, Another 2, and
// File 0, Folder 1, Link 2.
enum Owner { User, Root, Another };
enum Kind { File, Folder, Link };
// Keeps becomes true and KeepsNone false as TrustOf's third argument.
enum Volume { Keeps, KeepsNone };

uid_t UidOf(Owner owner)
{
    // Root maps to uid 0, the uid the system gives root.
    return owner == User ? kUser : owner == Root ? 0 : kAnother;
}

// The answers as four letters, each or '-': F follow (a link), A act on,
// R remove, O the save may own it.
std::string Answers(const Trust& t)
{
    // The letters always come in the order F, A, R, O. For example, "-AR-" means acted on and
    // removed, but neither followed nor the save's own.
    return std::string(t.follow ? "F" : "-") + (t.actOn ? "A" : "-") + (t.remove ? "R" : "-") +
           (t.saveMayOwn ? "O" : "-");
}

// Value-initialisation zeroes every other field, so a row varies only the type, the mode bits and
// the owner.
struct stat Status(mode_t type, unsigned mode, uid_t owner)
{
    struct stat st
    {
    };
    st.st_mode = type | mode;
    st.st_uid = owner;
    return st;
}

mode_t TypeOf(Kind kind)
{
    // These are file-type bits, which Status ORs with the permission bits.
    return kind == File ? S_IFREG : kind == Folder ? S_IFDIR : S_IFLNK;
}

// Shared folders, sticky or with the group's bits, are root's, as /tmp and a
// group's folder are; the others the user's.
uid_t FolderOwnerFor(unsigned mode)
{
    // Only the sticky bit decides the owner here. Modes 01770, 03770 and 01777 give a folder of
    // root; 0755, 0700, 0770 and 0777 give a folder of kUser.
    return (mode & S_ISVTX) != 0 ? 0 : kUser;
}

TEST(TrustTest, EachEntryOwnerKindFolderModeAndVolumeAllowsWhatItsRowSays)
{
    // The table has 2 volumes × 7 folder modes × 3 owners × 3 kinds = 126 rows. F appears only for
    // links of User or Root on a volume that keeps modes. On a volume keeping none, every row
    // reads "-ARO".
    const struct
    {
        Volume volume;
        unsigned folderMode;
        Owner owner;
        Kind kind;
        const char* allowed;
    } rows[] = {
        {Keeps, 0755, User, File, "-ARO"},           {Keeps, 0755, User, Folder, "-ARO"},
        {Keeps, 0755, User, Link, "FARO"},           {Keeps, 0755, Root, File, "-ARO"},
        {Keeps, 0755, Root, Folder, "-ARO"},         {Keeps, 0755, Root, Link, "FARO"},
        {Keeps, 0755, Another, File, "-AR-"},        {Keeps, 0755, Another, Folder, "-AR-"},
        {Keeps, 0755, Another, Link, "--R-"},        {Keeps, 0700, User, File, "-ARO"},
        {Keeps, 0700, User, Folder, "-ARO"},         {Keeps, 0700, User, Link, "FARO"},
        {Keeps, 0700, Root, File, "-ARO"},           {Keeps, 0700, Root, Folder, "-ARO"},
        {Keeps, 0700, Root, Link, "FARO"},           {Keeps, 0700, Another, File, "-AR-"},
        {Keeps, 0700, Another, Folder, "-AR-"},      {Keeps, 0700, Another, Link, "--R-"},
        {Keeps, 0770, User, File, "-ARO"},           {Keeps, 0770, User, Folder, "-ARO"},
        {Keeps, 0770, User, Link, "FARO"},           {Keeps, 0770, Root, File, "-AR-"},
        {Keeps, 0770, Root, Folder, "-AR-"},         {Keeps, 0770, Root, Link, "FAR-"},
        {Keeps, 0770, Another, File, "-AR-"},        {Keeps, 0770, Another, Folder, "-AR-"},
        {Keeps, 0770, Another, Link, "--R-"},        {Keeps, 01770, User, File, "-ARO"},
        {Keeps, 01770, User, Folder, "-ARO"},        {Keeps, 01770, User, Link, "FARO"},
        {Keeps, 01770, Root, File, "-AR-"},          {Keeps, 01770, Root, Folder, "-AR-"},
        {Keeps, 01770, Root, Link, "FAR-"},          {Keeps, 01770, Another, File, "----"},
        {Keeps, 01770, Another, Folder, "----"},     {Keeps, 01770, Another, Link, "----"},
        {Keeps, 03770, User, File, "-ARO"},          {Keeps, 03770, User, Folder, "-ARO"},
        {Keeps, 03770, User, Link, "FARO"},          {Keeps, 03770, Root, File, "-AR-"},
        {Keeps, 03770, Root, Folder, "-AR-"},        {Keeps, 03770, Root, Link, "FAR-"},
        {Keeps, 03770, Another, File, "----"},       {Keeps, 03770, Another, Folder, "----"},
        {Keeps, 03770, Another, Link, "----"},       {Keeps, 0777, User, File, "-ARO"},
        {Keeps, 0777, User, Folder, "-ARO"},         {Keeps, 0777, User, Link, "FARO"},
        {Keeps, 0777, Root, File, "-AR-"},           {Keeps, 0777, Root, Folder, "-AR-"},
        {Keeps, 0777, Root, Link, "FAR-"},           {Keeps, 0777, Another, File, "-AR-"},
        {Keeps, 0777, Another, Folder, "-AR-"},      {Keeps, 0777, Another, Link, "--R-"},
        {Keeps, 01777, User, File, "-ARO"},          {Keeps, 01777, User, Folder, "-ARO"},
        {Keeps, 01777, User, Link, "FARO"},          {Keeps, 01777, Root, File, "-AR-"},
        {Keeps, 01777, Root, Folder, "-AR-"},        {Keeps, 01777, Root, Link, "FAR-"},
        {Keeps, 01777, Another, File, "----"},       {Keeps, 01777, Another, Folder, "----"},
        {Keeps, 01777, Another, Link, "----"},       {KeepsNone, 0755, User, File, "-ARO"},
        {KeepsNone, 0755, User, Folder, "-ARO"},     {KeepsNone, 0755, User, Link, "-ARO"},
        {KeepsNone, 0755, Root, File, "-ARO"},       {KeepsNone, 0755, Root, Folder, "-ARO"},
        {KeepsNone, 0755, Root, Link, "-ARO"},       {KeepsNone, 0755, Another, File, "-ARO"},
        {KeepsNone, 0755, Another, Folder, "-ARO"},  {KeepsNone, 0755, Another, Link, "-ARO"},
        {KeepsNone, 0700, User, File, "-ARO"},       {KeepsNone, 0700, User, Folder, "-ARO"},
        {KeepsNone, 0700, User, Link, "-ARO"},       {KeepsNone, 0700, Root, File, "-ARO"},
        {KeepsNone, 0700, Root, Folder, "-ARO"},     {KeepsNone, 0700, Root, Link, "-ARO"},
        {KeepsNone, 0700, Another, File, "-ARO"},    {KeepsNone, 0700, Another, Folder, "-ARO"},
        {KeepsNone, 0700, Another, Link, "-ARO"},    {KeepsNone, 0770, User, File, "-ARO"},
        {KeepsNone, 0770, User, Folder, "-ARO"},     {KeepsNone, 0770, User, Link, "-ARO"},
        {KeepsNone, 0770, Root, File, "-ARO"},       {KeepsNone, 0770, Root, Folder, "-ARO"},
        {KeepsNone, 0770, Root, Link, "-ARO"},       {KeepsNone, 0770, Another, File, "-ARO"},
        {KeepsNone, 0770, Another, Folder, "-ARO"},  {KeepsNone, 0770, Another, Link, "-ARO"},
        {KeepsNone, 01770, User, File, "-ARO"},      {KeepsNone, 01770, User, Folder, "-ARO"},
        {KeepsNone, 01770, User, Link, "-ARO"},      {KeepsNone, 01770, Root, File, "-ARO"},
        {KeepsNone, 01770, Root, Folder, "-ARO"},    {KeepsNone, 01770, Root, Link, "-ARO"},
        {KeepsNone, 01770, Another, File, "-ARO"},   {KeepsNone, 01770, Another, Folder, "-ARO"},
        {KeepsNone, 01770, Another, Link, "-ARO"},   {KeepsNone, 03770, User, File, "-ARO"},
        {KeepsNone, 03770, User, Folder, "-ARO"},    {KeepsNone, 03770, User, Link, "-ARO"},
        {KeepsNone, 03770, Root, File, "-ARO"},      {KeepsNone, 03770, Root, Folder, "-ARO"},
        {KeepsNone, 03770, Root, Link, "-ARO"},      {KeepsNone, 03770, Another, File, "-ARO"},
        {KeepsNone, 03770, Another, Folder, "-ARO"}, {KeepsNone, 03770, Another, Link, "-ARO"},
        {KeepsNone, 0777, User, File, "-ARO"},       {KeepsNone, 0777, User, Folder, "-ARO"},
        {KeepsNone, 0777, User, Link, "-ARO"},       {KeepsNone, 0777, Root, File, "-ARO"},
        {KeepsNone, 0777, Root, Folder, "-ARO"},     {KeepsNone, 0777, Root, Link, "-ARO"},
        {KeepsNone, 0777, Another, File, "-ARO"},    {KeepsNone, 0777, Another, Folder, "-ARO"},
        {KeepsNone, 0777, Another, Link, "-ARO"},    {KeepsNone, 01777, User, File, "-ARO"},
        {KeepsNone, 01777, User, Folder, "-ARO"},    {KeepsNone, 01777, User, Link, "-ARO"},
        {KeepsNone, 01777, Root, File, "-ARO"},      {KeepsNone, 01777, Root, Folder, "-ARO"},
        {KeepsNone, 01777, Root, Link, "-ARO"},      {KeepsNone, 01777, Another, File, "-ARO"},
        {KeepsNone, 01777, Another, Folder, "-ARO"}, {KeepsNone, 01777, Another, Link, "-ARO"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << (row.volume == Keeps ? "keeps" : "keeps none") << " " << std::oct << row.folderMode
                     << std::dec << " owner " << row.owner << " kind " << row.kind);
        // A volume keeping none shows one mode for all: the row's says nothing there.
        const Trust t = TrustOf(Status(TypeOf(row.kind), 0777, UidOf(row.owner)),
                                Status(S_IFDIR, row.folderMode, FolderOwnerFor(row.folderMode)),
                                row.volume == Keeps, kUser);
        EXPECT_EQ(Answers(t), row.allowed);
        // othersMayChange is expected on every KeepsNone row. On Keeps rows it is expected when
        // the folder has a group or other write bit (mask 022): 0770, 01770, 03770, 0777 and 01777
        // set it, while 0755 and 0700 do not.
        EXPECT_EQ(t.othersMayChange, row.volume == KeepsNone || (row.folderMode & 022) != 0);
    }
}

// Every row here has a folder of kAnother, and othersMayChange is expected even at 0755 and 01755.
// There, no group or other write bit is set; the folder's owner alone makes it changeable by
// others.
TEST(TrustTest, AFolderOfAnotherOrdinaryUserIsOneOthersChangeAndTheirEntriesInItAreNeverTheSaves)
{
    const struct
    {
        unsigned folderMode;
        Owner owner;
        Kind kind;
        const char* allowed;
    } rows[] = {
        // Sticky: the system keeps the folder owner's entries to them.
        {01755, Another, File, "----"},
        {01755, Another, Link, "----"},
        {01755, User, File, "-ARO"},
        {01755, Root, File, "-AR-"},
        // Not sticky: acted on, never the save's own.
        {0755, Another, Folder, "-AR-"},
        {0755, Root, Link, "FAR-"},
    };
    // In these rows, O appears only for the user's own file in the sticky folder. Compare "-AR-"
    // for root's file there with "----" for the file of the folder's owner.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::oct << row.folderMode << std::dec << " owner " << row.owner
                                        << " kind " << row.kind);
        const Trust t = TrustOf(Status(TypeOf(row.kind), 0777, UidOf(row.owner)),
                                Status(S_IFDIR, row.folderMode, kAnother), true, kUser);
        EXPECT_EQ(Answers(t), row.allowed);
        EXPECT_TRUE(t.othersMayChange);
    }
}

// systemLetsRemove is false only when the folder is sticky and the user is neither the entry's
// owner, the folder's owner nor root. Traced over the rows: row one fails all three; rows two,
// three and four pass through entry owner, folder owner and root in turn; row five is not sticky.
TEST(TrustTest, TheSystemLetsAnEntryOfAStickyFolderGoOnlyForItsOwnerTheFoldersOrRoot)
{
    const struct
    {
        unsigned folderMode;
        uid_t folderOwner;
        uid_t entryOwner;
        uid_t user;
        bool lets;
    } rows[] = {
        {01777, 0, kAnother, kUser, false},    {01777, 0, kUser, kUser, true},
        {01777, kUser, kAnother, kUser, true}, {01777, 0, kAnother, 0, true},
        {0777, 0, kAnother, kUser, true},
    };
    for (const auto& row : rows) {
        // The entry mode 0644 has no bearing here; the answer turns on the sticky bit and the
        // three uids.
        const Trust t = TrustOf(Status(S_IFREG, 0644, row.entryOwner),
                                Status(S_IFDIR, row.folderMode, row.folderOwner), true, row.user);
        // The row's fields are printed on failure because the rows carry no name.
        EXPECT_EQ(t.systemLetsRemove, row.lets)
            << std::oct << row.folderMode << std::dec << " " << row.folderOwner << " " << row.entryOwner
            << " " << row.user;
    }
    // Where the volume keeps no modes, the sticky bit it shows is no protection.
    EXPECT_FALSE(TrustOf(Status(S_IFREG, 0777, kAnother), Status(S_IFDIR, 01777, 0), false, kUser).sticky);
}

TEST(TrustTest, AVolumeOfTheSystemsOwnKeepsPermissionsAndItsOwnerIsThisUser)
{
    ScratchFolder scratch;
    const std::string folder = scratch.Path();
    // The folder is opened with O_DIRECTORY so that KeepsPermissionsAt receives a handle to a
    // folder, not a path.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The test expects the scratch folder to lie on a volume that keeps permissions.
    EXPECT_TRUE(KeepsPermissionsAt(fd));
    struct stat st;
    // fstat on the same handle reads the owner of exactly the folder just judged.
    ASSERT_EQ(::fstat(fd, &st), 0);
    // A folder the test process just made is expected to count as the User's.
    EXPECT_EQ(OwnerOf(st), EntryOwner::User);
    ::close(fd);
}

TEST(TrustTest, OnlyLocalVolumesTheKernelKeepsPermissionsOnKeepThem)
{
    // By statfs's number: FUSE shows one number for `fuse` and `fuseblk`,
    // whatever device, owners and modes its driver shows.
    const struct
    {
        const char* volume;
        long kind;
        // Only the four local kinds ext4, xfs, tmpfs and btrfs are expected to keep permissions.
        // Every removable, FUSE and network kind listed is expected not to.
        bool keeps;
    } rows[] = {
        {"ext4", 0xEF53L, true},
        {"xfs", 0x58465342L, true},
        {"tmpfs", 0x01021994L, true},
        {"btrfs", 0x9123683EL, true},
        {"vfat", 0x4d44L, false},
        {"exfat", 0x2011BAB0L, false},
        {"ntfs", 0x5346544EL, false},
        {"ntfs3", 0x7366746EL, false},
        {"fuse, fuseblk (fusefat, exfat-fuse, ntfs-3g, bindfs, disorderfs)", 0x65735546L, false},
        {"nfs", 0x6969L, false},
        {"smbfs", 0x517BL, false},
        {"smb2", 0xFE534D42L, false},
        {"cifs", 0xFF534D42L, false},
        {"9p", 0x01021997L, false},
        {"ceph", 0x00C36400L, false},
        {"afs", 0x6B414653L, false},
        {"coda", 0x73757245L, false},
    };
    // Each kind is passed as the long that statfs gives, and the volume's name is streamed so a
    // failing row says which one it was.
    for (const auto& row : rows)
        EXPECT_EQ(VolumeKindKeepsPermissions(row.kind), row.keeps) << row.volume;
}

TEST(TrustTest, AFolderWhoseModeTheUserCannotChangeKeepsNoneAndAnyOtherRefusalIsAFailure)
{
    const struct
    {
        int error;
        // keepsNone true means the folder is treated as one on a volume that keeps no modes, and
        // the save goes on. False means the refusal ends the save.
        bool keepsNone;
    } rows[] = {
        // The driver has no mode change (fusefat), the user is not the owner
        // the volume shows (a card mounted for everyone with another's uid),
        // the volume refuses modes.
        {ENOSYS, true},
        {EPERM, true},
        {EOPNOTSUPP, true},
        // A card pulled, a full or read-only volume: the save ends with it.
        {EIO, false},
        {ENOTCONN, false},
        {ENODEV, false},
        {EROFS, false},
        {EACCES, false},
        {ENOSPC, false},
    };
    // The raw errno value is printed on failure, because the rows carry no name.
    for (const auto& row : rows)
        EXPECT_EQ(ModeRefusalKeepsNone(row.error), row.keepsNone) << row.error;
}

} // namespace
