// The asynchronous task runtime: a fixed set of worker threads taking tasks in order of
// arrival. Nobody waits for a task; a task answers its caller itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskPool {
 public:
  explicit TaskPool(unsigned workers);
  // Stops taking tasks, lets the running ones end and drops the ones still queued.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::jthread> workers_;
};
