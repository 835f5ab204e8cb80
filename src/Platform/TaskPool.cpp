/*
 * Workers sleep on m_wake until a task is queued or the pool is stopping, then take tasks from the
 * front of the queue. ForEach shares one Parts object between the caller and the helper tasks it
 * queues. Each thread draws part indices from an atomic counter, the one finishing the last part
 * wakes the caller, and the first exception raised is rethrown on the caller.
 */
#include "Platform/TaskPool.h"

#include <atomic>
#include <exception>

CTaskPool::CTaskPool(unsigned workers)
{
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

CTaskPool::~CTaskPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CTaskPool::Enqueue(std::function<void()> task)
{
    // With no workers nothing would ever pop the queue, so the task runs inline and a Submit
    // future is ready when Submit returns.
    if (m_workers.empty()) {
        task();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CTaskPool::Work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Only an empty queue ends a worker, so after stopping is set the workers still drain
            // what was queued before the destructor's joins return.
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}

namespace {

// The parts of one ForEach, shared with the helpers it queued: each part is
// taken once, by whichever thread comes first.
struct Parts
{
    std::size_t count = 0;
    const std::function<void(std::size_t)>* body = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr failure;

    void Run()
    {
        // Each index is handed out once; with count 3, fetches of 3 or more end the loop, so a
        // late helper exits without calling body.
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                (*body)(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            // The thread that raises done to count notifies under the mutex, so the caller cannot
            // check the predicate, miss this notify and then sleep.
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void CTaskPool::ForEach(std::size_t count, const std::function<void(std::size_t)>& body)
{
    if (count == 0)
        return;
    // Shared because a queued helper may start after ForEach returned and still reads next and
    // count.
    auto parts = std::make_shared<Parts>();
    parts->count = count;
    parts->body = &body;
    // A helper that starts after every part was taken returns at once, so
    // `body` is never reached after this call has returned.
    const std::size_t helpers = std::min<std::size_t>(m_workers.size(), count - 1);
    for (std::size_t i = 0; i < helpers; ++i)
        Enqueue([parts] { parts->Run(); });
    parts->Run();
    std::unique_lock lock(parts->mutex);
    parts->finished.wait(lock, [&] { return parts->done.load() == count; });
    // Only the first exception is kept; every part has still run by now.
    if (parts->failure)
        std::rethrow_exception(parts->failure);
}

unsigned ProcessorCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown.
    return cores == 0 ? 1 : cores;
}
