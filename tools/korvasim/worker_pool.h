// Runs a batch of jobs at the same time on threads that outlive the batch:
// a request to many devices would otherwise spend more on starting and
// ending a thread per device than on the devices themselves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs every job, each on a thread of its own (a job may wait on a device
    // for long), and returns when all are done. A lone job runs on the caller.
    void run(const std::vector<std::function<void()>>& jobs);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    std::vector<const std::function<void()>*> pending_;
    size_t unfinished_ = 0;
    size_t idle_ = 0;
    bool ending_ = false;
};
