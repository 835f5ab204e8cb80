/*
 * Makes writes fail for the failed-save tests. FullDisk lowers this process's file-size limit to
 * zero, and ReadOnlyFolder takes a folder's write permission away or bind-mounts it read-only;
 * each destructor undoes what its constructor did.
 */
#include "EndToEnd/support/RefusingDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

FullDisk::FullDisk()
{
    // Ignored, so a write past the limit fails with EFBIG rather than the signal ending the test
    // process.
    m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit none = m_saved;
    none.rlim_cur = 0;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
}

FullDisk::~FullDisk()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_previousSignal);
}

ReadOnlyFolder::ReadOnlyFolder(std::string folder) : m_folder(std::move(folder))
{
    if (::geteuid() != 0) {
        if (::chmod(m_folder.c_str(), 0555) == 0)
            m_error = EACCES;
        return;
    }
    if (::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return;
    m_mounted = true;
    // A bind mount stays writable until this remount; if the remount fails, m_error stays zero,
    // yet the destructor still unmounts.
    if (::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        m_error = EROFS;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        EXPECT_EQ(::umount2(m_folder.c_str(), MNT_DETACH), 0) << m_folder;
    else if (m_error != 0)
        ::chmod(m_folder.c_str(), 0755);
}
