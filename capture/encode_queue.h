// One thread that runs the encoders' jobs in the order they are given, so
// that the program draws its next frame while the last one is encoded: a
// capture then goes as fast as its slowest encoder, not as the sum of the
// program and the encoders. At most `depth` jobs wait; a job that fails
// drops the ones after it, and every later call says so.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class EncodeQueue {
 public:
  // A job returns false when it failed (it keeps its own reason).
  using Job = std::function<bool()>;

  explicit EncodeQueue(size_t depth) : depth_(depth) {
    // Signals stay with the program's own thread, as before the queue.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~EncodeQueue() { Stop(); }
  EncodeQueue(const EncodeQueue&) = delete;
  EncodeQueue& operator=(const EncodeQueue&) = delete;

  // Waits for room, then queues the job. False once a job has failed.
  bool Add(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return failed_ || jobs_.size() < depth_; });
    if (failed_) return false;
    jobs_.push_back(std::move(job));
    work_.notify_one();
    return true;
  }

  // Waits until every queued job has run. False if one failed.
  bool Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return failed_ || (jobs_.empty() && !busy_); });
    return !failed_;
  }

  // Drops what waits, lets the running job end, and ends the thread.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.clear();
      stopping_ = true;
      work_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      const bool done = job();
      lock.lock();
      busy_ = false;
      if (!done) {
        failed_ = true;
        jobs_.clear();
      }
      room_.notify_all();
    }
  }

  const size_t depth_;
  std::mutex mutex_;
  std::condition_variable work_;  // a job or the end for the thread
  std::condition_variable room_;  // room in the queue, or all done
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
