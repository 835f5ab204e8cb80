// The pool runs every task once, hands results and failures back through the
// futures, and lets a task share its own work out without waiting for a
// worker it occupies.
#include "Platform/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Zero workers is among the counts, so Submit must still run each task when the pool has no worker
// thread. All 50 futures are read only after every submission, so tasks may finish in any order.
TEST(TaskPoolTest, EveryTaskRunsOnceAndItsResultComesBack)
{
    for (unsigned workers : {0u, 1u, 4u}) {
        SCOPED_TRACE(workers);
        CTaskPool pool(workers);
        EXPECT_EQ(pool.WorkerCount(), workers);
        std::vector<std::future<int>> results;
        for (int i = 0; i < 50; ++i)
            results.push_back(pool.Submit([i] { return i * i; }));
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * i);
        // The return type is written out as int because a body that only throws would otherwise
        // deduce void. The exception must come back to the caller through get().
        auto failing = pool.Submit([]() -> int { throw std::runtime_error("no"); });
        EXPECT_THROW(failing.get(), std::runtime_error);
    }
}

TEST(TaskPoolTest, ForEachTakesEachPartOnceAndPassesAFailureOn)
{
    for (unsigned workers : {0u, 1u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        CTaskPool pool(workers);
        // 97 is prime, so no worker count above 1 divides it evenly. A count of exactly 1 in every
        // slot shows that no part is skipped or taken twice where the work is split.
        std::vector<std::atomic<int>> seen(97);
        pool.ForEach(seen.size(), [&](std::size_t i) { seen[i].fetch_add(1); });
        for (const auto& count : seen)
            EXPECT_EQ(count.load(), 1);
        // Only part 7 throws, yet ForEach must rethrow that failure to its own caller.
        EXPECT_THROW(pool.ForEach(10,
                                  [](std::size_t i) {
                                      if (i == 7)
                                          throw std::runtime_error("part");
                                  }),
                     std::runtime_error);
        // A count of zero must not call the body even once; FAIL() marks the test failed if it
        // does.
        pool.ForEach(0, [](std::size_t) { FAIL(); });
    }
}

TEST(TaskPoolTest, ATaskSharingItsWorkOutFinishesWithItsOnlyWorkerBusy)
{
    CTaskPool pool(1);
    auto outer = pool.Submit([&pool] {
        std::atomic<int> sum{0};
        // The only worker is busy running the outer task. If ForEach waited for that worker, this
        // test would hang rather than fail.
        pool.ForEach(20, [&](std::size_t i) { sum.fetch_add(static_cast<int>(i)); });
        return sum.load();
    });
    // The sum of 0 through 19 is 19 * 20 / 2 = 190.
    EXPECT_EQ(outer.get(), 190);
}

TEST(TaskPoolTest, QueuedTasksStillRunWhenThePoolEnds)
{
    std::atomic<int> ran{0};
    {
        CTaskPool pool(2);
        for (int i = 0; i < 30; ++i)
            pool.Submit([&ran] { ran.fetch_add(1); });
    }
    // The pool is destroyed at the end of the inner block, and `ran` is read right after. A count
    // of 30 therefore shows that the destructor ran every queued task before returning.
    EXPECT_EQ(ran.load(), 30);
}

} // namespace
