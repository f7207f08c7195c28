#include "tools/korvasim/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace {

// Every job of a batch waits for all the others, as the devices of one
// request waiting out their erases do: the batch only ends when the jobs run
// side by side. The second, larger batch reuses the threads and adds more.
TEST(WorkerPool, RunsEveryJobOfABatchAtTheSameTime) {
    WorkerPool pool;
    for (int count : {8, 3, 20}) {
        std::latch all_started(count);
        std::atomic<int> ran{0};
        std::vector<std::function<void()>> jobs(count, [&] {
            all_started.arrive_and_wait();
            ++ran;
        });
        pool.run(jobs);
        EXPECT_EQ(ran, count);
    }
}

}  // namespace
