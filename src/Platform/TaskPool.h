// A fixed set of worker threads that run queued tasks, first in first out.
// The user-interface thread hands it work that splits into independent parts
// (one picture each, bands of rows) and waits for the parts it needs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class CTaskPool
{
public:
    // No workers at all runs every task on the thread that submits it.
    explicit CTaskPool(unsigned workers);
    // Runs what was queued, then joins the workers.
    ~CTaskPool();
    CTaskPool(const CTaskPool&) = delete;
    CTaskPool& operator=(const CTaskPool&) = delete;

    unsigned WorkerCount() const { return static_cast<unsigned>(m_workers.size()); }

    // Queues `task`; its result (or exception) comes through the future.
    template <class Task> auto Submit(Task task) -> std::future<decltype(task())>
    {
        using Result = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        Enqueue([packaged] { (*packaged)(); });
        return result;
    }

    // Runs body(0) .. body(count - 1) on the workers and the calling thread
    // and returns when all have ended. The caller takes parts too, so a task of
    // this pool may call it without waiting for a worker it occupies.
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    void Enqueue(std::function<void()> task);
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// The processor's cores, at least 1.
unsigned ProcessorCount();
