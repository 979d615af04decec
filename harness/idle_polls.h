// A loop that keeps polling the port without presenting is waiting for a
// key. Counts the polls since the last present (or wait); past `limit` in a
// row the program counts as idle. Every host uses it to stop spinning.
#pragma once

class IdlePolls {
 public:
  explicit IdlePolls(int limit) : limit_(limit) {}
  // One more poll; true once the polls pass the limit.
  bool Poll() { return ++count_ > limit_; }
  void Reset() { count_ = 0; }

 private:
  int limit_;
  int count_ = 0;
};
