// The CPU time the window's thread spends in the renderer's calls, for the window's --stats.
#pragma once

#include <time.h>

#include <cstdint>

// The CPU time this thread has used (ns).
inline int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Adds the thread's CPU time from its making to its end to a sum.
class CpuTimer {
 public:
  explicit CpuTimer(int64_t& sum) : sum_(sum), start_(ThreadCpuNs()) {}
  ~CpuTimer() { sum_ += ThreadCpuNs() - start_; }
  CpuTimer(const CpuTimer&) = delete;
  CpuTimer& operator=(const CpuTimer&) = delete;

 private:
  int64_t& sum_;         // where the time goes
  const int64_t start_;  // the thread's CPU time at the start (ns)
};
