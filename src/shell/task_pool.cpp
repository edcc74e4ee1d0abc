/*
 * Each worker loops, taking the front task of the shared deque under the mutex and running it
 * outside the lock.
 */
#include "shell/task_pool.h"

TaskPool::TaskPool(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

TaskPool::~TaskPool() {
  for (auto& worker : workers_) worker.request_stop();
  // Destroying each jthread joins it, so a running task finishes first.
  workers_.clear();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::work(std::stop_token stop) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // The wait returns false once stop is requested, ending the worker even with tasks still
      // queued.
      if (!ready_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}
