/*
 * Gives tests a /tmp folder other users can enter, and runs this same test executable again under
 * another uid. ReachableFolder makes the folder with mkdtemp and removes it, with its contents, on
 * destruction. StartThisProgramAs copies this process's environment, drops the names it will set,
 * adds the new values, then forks and execs.
 */
#include "App/support/AnotherUid.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Matches by the name up to and including '=': the setting "LANG=C" replaces "LANG=en" but not
// "LANGUAGE=x". A setting without '=' matches any entry starting with it.
bool Replaced(std::string_view entry, const std::vector<std::string>& settings)
{
    const auto named = [&](std::string_view setting) {
        const std::size_t equals = setting.find('=');
        return entry.starts_with(
            setting.substr(0, equals == std::string_view::npos ? setting.size() : equals + 1));
    };
    if (named("TMPDIR=") || named("HOME="))
        return true;
    for (const std::string& setting : settings)
        if (named(setting))
            return true;
    return false;
}

} // namespace

ReachableFolder::ReachableFolder(const std::string& tag)
{
    std::string pattern = "/tmp/zav-" + tag + "-XXXXXX";
    // On failure `path` stays empty. mkdtemp makes the folder 0700, so chmod to 0755 lets other
    // users enter it.
    if (::mkdtemp(pattern.data())) {
        path = pattern;
        ::chmod(path.c_str(), 0755);
    }
}

ReachableFolder::~ReachableFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(path, error);
}

pid_t StartThisProgramAs(uid_t uid, const std::string& home, const std::string& filter,
                         const std::vector<std::string>& settings, const std::vector<int>& kept)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!Replaced(*entry, settings))
            environment.push_back(*entry);
    // Leaks of the system's libraries are suppressed there as CTest does here.
    if (!std::getenv("LSAN_OPTIONS"))
        environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZAV_SOURCE_DIR +
                              "/tests/lsan.supp:print_suppressions=0");
    environment.push_back("TMPDIR=" + home + "/tmp");
    environment.push_back("HOME=" + home);
    environment.insert(environment.end(), settings.begin(), settings.end());
    // These pointers point into `environment`'s strings, so those strings must not change before
    // execve; the forked child has its own copy of them.
    std::vector<char*> pointers;
    for (std::string& setting : environment)
        pointers.push_back(setting.data());
    pointers.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    char* arguments[] = {program.data(), filterArgument.data(), nullptr};

    const pid_t started = ::fork();
    // Only the child sees 0; the parent gets the child's pid, or -1 if fork failed.
    if (started == 0) {
        // System calls alone until the new program runs.
        for (const int descriptor : kept)
            ::fcntl(descriptor, F_SETFD, 0);
        // Groups and gid are dropped before the uid, because changing them needs the privilege
        // that setresuid gives up. Any failure ends the child with 127, so no tests run with
        // partly changed ids.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
            ::setresuid(uid, uid, uid) == 0)
            ::execve(program.c_str(), arguments, pointers.data());
        ::_exit(127);
    }
    return started;
}
