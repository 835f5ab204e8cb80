/*
 * Places entries owned by someone else, or of a kind a save must not open, at the paths a test
 * names.
 */
#include "App/support/PlantedEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

// When not running as root this does nothing. lchown changes a link itself, not its target.
void GiveToAnotherUser(const std::string& path)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

void PlantLinkOfAnotherUser(const std::string& at, const std::string& target)
{
    std::filesystem::create_symlink(target, at);
    GiveToAnotherUser(at);
}

void PlantPipe(const std::string& at)
{
    // The 0666 mode is further reduced by the process umask.
    ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0) << at;
}
