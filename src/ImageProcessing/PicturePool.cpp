/*
 * Keeps one lazily built task pool behind a mutex, lets it be swapped for one of another size, and
 * runs parallel loops on it in which each part observes the calling thread's continue flag.
 */
#include "ImageProcessing/PicturePool.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_poolMutex;
std::unique_ptr<CTaskPool> g_pool;

} // namespace

CTaskPool& PicturePool()
{
    std::lock_guard lock(g_poolMutex);
    // Built on first use with ProcessorCount() workers.
    if (!g_pool)
        g_pool = std::make_unique<CTaskPool>(ProcessorCount());
    return *g_pool;
}

void SetPicturePoolWorkers(unsigned workers)
{
    auto replacement = std::make_unique<CTaskPool>(workers);
    std::unique_ptr<CTaskPool> old;
    {
        std::lock_guard lock(g_poolMutex);
        // The old pool is moved out under the lock but destroyed only when the function returns,
        // after the lock has been released.
        old = std::move(g_pool);
        g_pool = std::move(replacement);
    }
}

void ForEachOnPicturePool(std::size_t count, const std::function<void(std::size_t)>& body)
{
    const ContinueFlagHandle owner = ThisThreadContinueFlag();
    PicturePool().ForEach(count, [&](std::size_t part) {
        const ObservedContinueFlag observe(owner);
        body(part);
    });
}

IJpegWorkers& PictureWorkers()
{
    class CPictureWorkers : public IJpegWorkers
    {
    public:
        unsigned WorkerCount() const override { return PicturePool().WorkerCount(); }
        void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) override
        {
            ForEachOnPicturePool(count, body);
        }
    };
    // A single static adapter whose calls fetch PicturePool() each time, so it follows any
    // replacement.
    static CPictureWorkers workers;
    return workers;
}

void ResetPicturePool()
{
    SetPicturePoolWorkers(ProcessorCount());
}
