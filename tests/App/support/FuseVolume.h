// Volumes whose FUSE driver, not the kernel, says what owners and modes are:
// FAT in an image through fusefat, exFAT mounted for everyone (umask=0, the
// uid of one user), and mirrors of a folder through bindfs (every owner
// shown as one user's, or passed through with attributes that lag) and
// disorderfs. Mounted at `work`/mnt; everything it mounted and attached
// goes when it does.
#pragma once

#include "App/support/ImageVolume.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct FuseVolumeKind
{
    // For test names.
    const char* name;
    enum Driver { FatImage, ExfatForEveryone, MirrorForceUser, Mirror, Disorder } driver;
};

// Every kind above, once.
const std::vector<FuseVolumeKind>& FuseVolumeKinds();

class FuseVolume
{
public:
    // `owner`: the user every entry shows (exFAT's uid=, bindfs's
    // --force-user); the mirrors' folder is made in `work`/share with `shareMode`.
    FuseVolume(const FuseVolumeKind& kind, const std::string& work, uid_t owner, mode_t shareMode = 0755);
    ~FuseVolume();
    FuseVolume(const FuseVolume&) = delete;
    FuseVolume& operator=(const FuseVolume&) = delete;

    // Why it could not be mounted here; empty when it is.
    const std::string& Refusal() const;
    const std::string& MountPoint() const { return m_mountPoint; }
    // The mirrored folder itself (empty for an image).
    const std::string& Share() const { return m_share; }
    // Why the driver cannot keep a renamed folder's entries (this machine's
    // fusefat empties a folder it renames); empty when it keeps them.
    std::string FolderRenameFault() const;

private:
    std::unique_ptr<ImageVolume> m_image;
    ImageVolumeKind m_imageKind{};
    std::string m_options;
    std::string m_mountPoint;
    std::string m_share;
    std::string m_refusal;
    bool m_mounted = false;
};

// Kills the FUSE driver serving the mount at `point`, as a card pulled from
// its reader leaves the mount: every later call there fails with ENOTCONN.
// False when no driver serves it.
bool KillFuseDriverOf(const std::string& point);
