// A volume of another system's kind (exFAT, NTFS) made in an image file,
// attached to a loop device and mounted through its FUSE driver with the
// options a test names, as a card reader or a USB drive mounts it: every
// entry shows one owner and mode 0777 (or the mask's), and a mode change
// does nothing. Everything it attached and mounted goes when it does.
#pragma once

#include <string>
#include <vector>

struct ImageVolumeKind
{
    // For test names: "exfat", "ntfs".
    const char* name;
    // The program that makes the volume in the image, its arguments before
    // the image's path, and the driver that mounts it.
    const char* make;
    std::vector<std::string> makeArguments;
    const char* mount;
    // Mount options ("" for the driver's defaults).
    const char* options;
    // For test names: "Default", "Umask022".
    const char* optionsName;
};

// exFAT and NTFS, each with the driver's defaults and with umask=022.
const std::vector<ImageVolumeKind>& ImageVolumeKinds();

class ImageVolume
{
public:
    // Makes a volume of `sizeMegabytes` in an image under `work` and mounts it
    // at `work`/mnt.
    ImageVolume(const ImageVolumeKind& kind, const std::string& work, int sizeMegabytes = 64);
    ~ImageVolume();
    ImageVolume(const ImageVolume&) = delete;
    ImageVolume& operator=(const ImageVolume&) = delete;

    // Why it could not be mounted here; empty when it is.
    const std::string& Refusal() const { return m_refusal; }
    const std::string& MountPoint() const { return m_mountPoint; }

private:
    bool Run(const std::string& program, const std::vector<std::string>& arguments,
             std::string* out = nullptr);

    std::string m_image;
    std::string m_mountPoint;
    std::string m_device;
    bool m_mounted = false;
    std::string m_refusal;
};
