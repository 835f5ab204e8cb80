// For the tests that run parts of themselves as other users: a folder those
// users can reach, and this test program started afresh under another uid.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A folder other users can reach: not under the test's own temporary folder,
// which is this user's alone. Empty path where none could be made.
struct ReachableFolder
{
    // `tag` names the folder in /tmp, so that a leftover tells whose it was.
    explicit ReachableFolder(const std::string& tag);
    ~ReachableFolder();
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;
    std::string path;
};

// Starts this test program afresh as `uid` (a fork of it, which has threads,
// might wait on a lock for good), running the tests `filter` picks, with HOME
// and TMPDIR under `home` and `settings` ("NAME=value") in place of this
// program's own of those names. The descriptors `kept` stay open in it.
// Returns its pid, or -1.
pid_t StartThisProgramAs(uid_t uid, const std::string& home, const std::string& filter,
                         const std::vector<std::string>& settings, const std::vector<int>& kept);
