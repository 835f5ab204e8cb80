// For tests of steps that must return at once where a careless open would
// wait for good (a FIFO opened as a file waits for a writer). When the step
// has not returned within the patience, the watchdog opens the write end of
// each FIFO it was given, which lets a waiting open or read go on, and
// records that it had to; a test asserts Fired() is false. Should the step
// still hang, the program ends naming it, so the test fails and never hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class HangWatchdog
{
public:
    HangWatchdog(std::string what, std::vector<std::string> fifos,
                 std::chrono::milliseconds patience = std::chrono::seconds(5))
        : m_what(std::move(what)), m_fifos(std::move(fifos)), m_patience(patience),
          m_thread([this] { Watch(); })
    {
    }
    ~HangWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    // Whether the step outlasted the patience.
    bool Fired() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fired;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, m_patience, [this] { return m_done; }))
            return;
        m_fired = true;
        // Until the step returns, in case it opens the next FIFO only now.
        for (int round = 0; round < 50; ++round) {
            for (const std::string& fifo : m_fifos) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }))
                return;
        }
        std::fprintf(stderr, "%s: still waiting after the watchdog let its FIFOs go; ending the program\n",
                     m_what.c_str());
        std::_Exit(EXIT_FAILURE);
    }

    std::string m_what;
    std::vector<std::string> m_fifos;
    std::chrono::milliseconds m_patience;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};
