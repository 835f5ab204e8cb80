/*
 * Runs parts of a test as another user: each helper forks, drops to the target uid with raw system
 * calls only, and talks back through inherited descriptors. ReachableFolder gives a place both
 * users can open. StartThisProgramAs re-executes the test binary under that uid, with HOME, TMPDIR
 * and the caller's settings replacing the inherited ones. OtherUserProcess keeps a forked child
 * serving fixed-size requests over one pipe and one-byte answers over another, and ignores SIGPIPE
 * while it lives.
 */
#include "Save/support/AnotherUid.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool Replaced(std::string_view entry, const std::vector<std::string>& settings)
{
    // A setting's name is matched with its '=' so that "HOME=" does not also match "HOMEDIR=…"; a
    // setting without '=' is matched whole.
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

// Groups and all three uids and gids, with system calls alone.
bool BecomeUser(uid_t uid)
{
    // The order matters: once the uid is dropped the process may no longer change its groups or
    // gids, so those go first.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

} // namespace

ReachableFolder::ReachableFolder(const std::string& tag, bool inMemory)
{
    struct stat shm;
    // /dev/shm is used only when it is a folder that everyone may write to and that has the sticky
    // bit, as /tmp is.
    const bool memory =
        inMemory && ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && (shm.st_mode & 01777) == 01777;
    std::string pattern = std::string(memory ? "/dev/shm" : "/tmp") + "/zav-" + tag + "-XXXXXX";
    // mkdtemp makes the folder 0700; the chmod opens it to other users. On failure `path` stays
    // empty.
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
    // The environment is built before the fork, so the child does no allocation; names that are
    // replaced are dropped here and added again at the end.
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
    std::vector<char*> pointers;
    for (std::string& setting : environment)
        pointers.push_back(setting.data());
    pointers.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    char* arguments[] = {program.data(), filterArgument.data(), nullptr};

    const pid_t started = ::fork();
    // The child clears FD_CLOEXEC only on `kept`, so those descriptors alone survive execve; a
    // failed change of user or a failed execve both end in exit code 127.
    if (started == 0) {
        // System calls alone until the new program runs.
        for (const int descriptor : kept)
            ::fcntl(descriptor, F_SETFD, 0);
        if (BecomeUser(uid))
            ::execve(program.c_str(), arguments, pointers.data());
        ::_exit(127);
    }
    // The parent gets -1 when the fork failed.
    return started;
}

OtherUserProcess::OtherUserProcess(uid_t uid, const std::function<void(int requests, int answers)>& serve)
{
    // SIGPIPE is ignored before any pipe exists, so a write to a child that has ended returns an
    // error instead of killing the test.
    IgnorePipeSignal();
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // System calls alone from here: a lock another thread held stays held.
        ::close(requests[1]);
        ::close(answers[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Exit code 3 tells a failed change of user apart from a `serve` that returned.
        if (!BecomeUser(uid))
            ::_exit(3);
        serve(requests[0], answers[1]);
        ::_exit(0);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    m_requests = requests[1];
    m_answers = answers[0];
}

// No process is owned here: m_pid stays -1, so the destructor only closes the pipes.
OtherUserProcess::OtherUserProcess(int requests, int answers) : m_requests(requests), m_answers(answers)
{
    IgnorePipeSignal();
}

OtherUserProcess::~OtherUserProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        // The child is reaped even when waitpid is interrupted, so no zombie is left.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_requests >= 0)
        ::close(m_requests);
    if (m_answers >= 0)
        ::close(m_answers);
    ::sigaction(SIGPIPE, &m_pipeAction, nullptr);
}

void OtherUserProcess::IgnorePipeSignal()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &m_pipeAction);
}

// For example, with descriptors 5 and 6 and "PIPES" this gives "PIPES=5,6".
std::string OtherUserProcess::PipesSetting(const std::string& variable) const
{
    return variable + "=" + std::to_string(m_requests) + "," + std::to_string(m_answers);
}

bool OtherUserProcess::HandedPipes(const char* variable, int& requests, int& answers)
{
    const char* pipes = std::getenv(variable);
    return pipes && std::sscanf(pipes, "%d,%d", &requests, &answers) == 2;
}

bool OtherUserProcess::Ask(const void* request, std::size_t size, int milliseconds)
{
    if (::write(m_requests, request, size) != static_cast<ssize_t>(size))
        return false;
    pollfd wait{m_answers, POLLIN, 0};
    char answer = 0;
    // A timeout, an ended pipe (read returns 0) or any byte other than 'y' all count as not done.
    return ::poll(&wait, 1, milliseconds) > 0 && ::read(m_answers, &answer, 1) == 1 && answer == 'y';
}

bool OtherUserProcess::ReadRequest(int requests, void* request, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        // A pipe may hand a request over in pieces, so the read is repeated until it is whole; end
        // of file or an error gives false.
        const ssize_t n = ::read(requests, static_cast<char*>(request) + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool OtherUserProcess::Answer(int answers, bool done)
{
    const char answer = done ? 'y' : 'n';
    return ::write(answers, &answer, 1) == 1;
}
