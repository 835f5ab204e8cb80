// The one pool of worker threads for picture work: decoding pictures and
// writing their working copies while a layout opens, encoding frame pictures
// while it saves, and bands of rows of large masked drawings. Sized to the
// processor's cores; its tasks stop at a stop request of the thread that
// handed them over, as that thread's own reads would.
#pragma once

#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/JpegWorkers.h"
#include "Platform/TaskPool.h"

#include <cstddef>
#include <functional>
#include <future>

CTaskPool& PicturePool();
// Replaces the pool by one of `workers` threads, for tests that compare one
// worker with many; with 0 each task runs at once on the thread that hands it
// over, one after another. Only while no task runs.
void SetPicturePoolWorkers(unsigned workers);
// Back to a pool sized to the processor's cores.
void ResetPicturePool();

// Queues `task` on the picture pool; it observes the caller's continue flag.
template <class Task> auto SubmitPictureTask(Task task) -> std::future<decltype(task())>
{
    return PicturePool().Submit([owner = ThisThreadContinueFlag(), task = std::move(task)]() mutable {
        const ObservedContinueFlag observe(owner);
        return task();
    });
}

// body(0) .. body(count - 1) on the pool and the calling thread; see CTaskPool::ForEach.
void ForEachOnPicturePool(std::size_t count, const std::function<void(std::size_t)>& body);

// The picture pool as the codec's workers: ForEachOnPicturePool, on whatever
// pool is in place when the codec asks.
IJpegWorkers& PictureWorkers();
