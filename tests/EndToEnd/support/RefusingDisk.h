// Disks and folders that refuse what the program writes, as the system
// refuses it, for the tests of failed saves.
#pragma once

#include <string>
#include <sys/resource.h>

// A disk that takes no more bytes, as this process sees it while it lives:
// every write fails as on a full disk (EFBIG, the signal ignored).
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousSignal)(int) = nullptr;
};

// A folder nothing can be written into while it lives: its write permission
// taken away, or, for the superuser (whom permissions do not stop), the
// folder bind-mounted read-only over itself. Made() is false where neither
// is possible (the superuser without the right to mount).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::string folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Made() const { return m_error != 0; }
    // What the system answers a write there: EACCES or EROFS.
    int Error() const { return m_error; }

private:
    std::string m_folder;
    int m_error = 0;
    bool m_mounted = false;
};
