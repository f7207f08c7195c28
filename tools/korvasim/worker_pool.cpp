/*
 * Runs batches of jobs side by side on threads kept between batches. Caller and workers share the
 * queue and the counters under mutex_. run() queues a batch and sleeps until unfinished_ reaches
 * zero.
 */
#include "tools/korvasim/worker_pool.h"

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::run(const std::vector<std::function<void()>>& jobs) {
    if (jobs.size() == 1) {
        jobs[0]();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // One idle thread per job, so that no job waits behind another's device.
    while (idle_ < jobs.size()) {
        threads_.emplace_back([this] { work(); });
        ++idle_;
    }
    // Only pointers are queued; they stay valid because run() does not return before the last job
    // is done.
    for (const std::function<void()>& job : jobs) pending_.push_back(&job);
    unfinished_ = jobs.size();
    wake_.notify_all();
    done_.wait(lock, [this] { return unfinished_ == 0; });
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
        if (ending_) return;
        const std::function<void()>* job = pending_.back();
        pending_.pop_back();
        --idle_;
        lock.unlock();
        (*job)();
        lock.lock();
        ++idle_;
        if (--unfinished_ == 0) done_.notify_one();
    }
}
