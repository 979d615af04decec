// Small pieces both hosts share.
#pragma once

// Ends the program with status 130 when Ctrl+C was pressed.
void CheckInterrupt();

// A loop that keeps polling the port without presenting is waiting for a
// key. Counts the polls since the last present (or wait); past `limit` in a
// row the program counts as idle.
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

// Whether a row of the text page (or the whole page) shows only blanks.
bool TextRowBlank(int row);
bool TextPageBlank();
