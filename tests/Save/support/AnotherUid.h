// For the tests that run parts of themselves as other users: a folder those
// users can reach, this test program started afresh under another uid, and
// another user's process that acts in a shared folder when asked.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A folder other users can reach: not under the test's own temporary folder,
// which is this user's alone. Empty path where none could be made.
struct ReachableFolder
{
    // `tag` names the folder in /tmp, so that a leftover tells whose it was.
    // `inMemory`: in /dev/shm where that is a shared folder, for a test whose
    // thousands of saves would otherwise wait on the disk's syncs.
    explicit ReachableFolder(const std::string& tag, bool inMemory = false);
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

// Another user acting beside the test: a process of its own running as
// another uid, which takes requests of one fixed size through a pipe and
// answers each with one byte. It is forked from this program, which has
// threads, so what it runs uses system calls alone. Killed and reaped when
// this goes; while this lives a process that ended early shows as a failed
// request, not as SIGPIPE.
class OtherUserProcess
{
public:
    // Forks the process, which becomes `uid` (groups too) and runs `serve`
    // with its ends of the pipes; it ends when `serve` returns, when it could
    // not become `uid`, or with this program.
    OtherUserProcess(uid_t uid, const std::function<void(int requests, int answers)>& serve);
    // The pipes of a process another program started and stops.
    OtherUserProcess(int requests, int answers);
    ~OtherUserProcess();
    OtherUserProcess(const OtherUserProcess&) = delete;
    OtherUserProcess& operator=(const OtherUserProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // "VARIABLE=REQUESTS,ANSWERS", and the descriptors to keep, for a program
    // started with the pipes (StartThisProgramAs); it finds them again with
    // HandedPipes.
    std::string PipesSetting(const std::string& variable) const;
    std::vector<int> Pipes() const { return {m_requests, m_answers}; }
    static bool HandedPipes(const char* variable, int& requests, int& answers);

    // Sends the request and waits for its answer at most `milliseconds` (-1:
    // as long as it takes); true when the process answered that it did it.
    bool Ask(const void* request, std::size_t size, int milliseconds = -1);

    // For `serve`: reads one whole request, false once the pipe ended; and
    // answers it, false when the answer could not be given.
    static bool ReadRequest(int requests, void* request, std::size_t size);
    static bool Answer(int answers, bool done);

private:
    void IgnorePipeSignal();

    struct sigaction m_pipeAction
    {
    };
    pid_t m_pid = -1;
    int m_requests = -1;
    int m_answers = -1;
};
