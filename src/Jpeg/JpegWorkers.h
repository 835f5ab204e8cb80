// The threads the codec may spread one picture's work over (bands of rows,
// restart intervals decoded apart, the turned blocks): its caller's, handed
// in, so that the codec starts no threads of its own and a picture's parts run
// where the caller's other picture work runs.
#pragma once

#include "Platform/TaskPool.h"

#include <cstddef>
#include <functional>

class IJpegWorkers
{
public:
    virtual ~IJpegWorkers() = default;
    // Threads besides the calling one.
    virtual unsigned WorkerCount() const = 0;
    // body(0) .. body(count - 1) on the workers and the calling thread;
    // returns when all have ended.
    virtual void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) = 0;
};

// The workers of a pool the caller owns.
class CJpegPoolWorkers : public IJpegWorkers
{
public:
    explicit CJpegPoolWorkers(CTaskPool& pool) : m_pool(pool) {}
    unsigned WorkerCount() const override { return m_pool.WorkerCount(); }
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) override
    {
        m_pool.ForEach(count, body);
    }

private:
    CTaskPool& m_pool;
};
