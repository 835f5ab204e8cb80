// Memory cards: which mounted volumes count as cards and which card a path
// lies on (where a save may make missing folders: Save/MountFolders).
#pragma once

#include "Save/MountFolders.h"

#include <string>
#include <string_view>
#include <vector>

// "Card not found": a card's registration with no card there, and the same
// for a save, in a save's words.
inline constexpr int kCardNotFoundText = 3419;
inline constexpr int kCardNotFoundForSaveText = 3421;

// Whether a mounted volume is a memory card: the volumes a desktop shows as
// removable. `deviceName` is the kernel's name of its block device ("sdb1",
// "mmcblk0p1", "loop3"; empty when it has none), `removable` its disk's
// removable flag. Cards are desktop mounts (directly inside /media/USER or
// /run/media/USER, disk images included), SD/MMC devices and disks flagged
// removable; never an optical disc, a loop device mounted elsewhere or a
// volume mounted where the system keeps its own files.
bool IsMemoryCardVolume(std::string_view deviceName, bool removable, std::string_view mountPoint,
                        std::string_view userName);

// The roots of the mounted memory cards, each ending in "/".
std::vector<std::string> MountedRemovableRoots();
// The same from the text of a mount table (/proc/self/mounts: source, mount
// point with octal escapes, type, options), for `userName`. A volume counts
// whatever its size says: a FUSE driver may report 0 blocks. A FUSE
// volume's source names no block device; one of a card's drivers counts by
// its type, never a network share's. `removableDisk` tells a block device's
// kernel name and removable flag ("" for a source that is none).
std::vector<std::string> CardRootsOfMountTable(std::string_view table, std::string_view userName,
                                               bool (*removableDisk)(const std::string& source,
                                                                     std::string& deviceName));

// The user whose desktop mounts the cards.
std::string CurrentUserName();

// The root (ending in "/") of the card among `roots` that holds the path;
// empty when none does.
std::string CardRootHolding(std::string_view path, const std::vector<std::string>& roots);

// The place a desktop mounts the volume that would hold the path
// ("/media/USER/NAME/" or "/run/media/USER/NAME/"); empty elsewhere.
std::string DesktopCardRootOf(std::string_view path, std::string_view userName);

// The card a document's file lies on, kept from when the card was mounted,
// so that a save after the card was taken away is told apart from a save to
// an ordinary folder.
class CDocumentCard
{
public:
    void Remember(std::string_view path, const std::vector<std::string>& mountedRoots);
    // Where the card that should hold the path was mounted (ending in "/")
    // when that card is not among the mounted ones: the card remembered, or a
    // desktop's card place. Empty when the path lies on no missing card.
    std::string MissingCardRoot(std::string_view path, const std::vector<std::string>& mountedRoots,
                                std::string_view userName) const;

private:
    std::string m_root;
};

// What "card not found" names below its text: the folder the card was
// mounted at, which tells the user which card to put back, then the file.
std::string MissingCardLines(std::string_view cardRoot, std::string_view file);

// The system's reason when the volume holding the path is gone from under
// it (a card pulled, its driver ended: ENOTCONN, EIO, ENODEV), looked at on
// the path and its folder; 0 while it can be reached. What a save took for
// an entry in the way is then the pull, not a name taken.
int PulledVolumeReason(const std::string& path);
