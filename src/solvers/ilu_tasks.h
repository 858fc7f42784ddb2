// The tasks of rows of the incomplete-LU factorisation and of its triangular sweeps: their
// progress, and the rows of one task of a sweep. The team executor (solver_team.h) hands the
// tasks out and drives the sweeps. Used by the solver files only.
//
// The rows are cut into tasks of consecutive rows (IluFactors::taskstart). A task publishes how
// many of its rows it has finished; a row of another task that reads them waits until they are
// among them (waiting by the rules of spin_wait.h). Every row's arithmetic is that of the sweep in
// row order, so the results do not depend on the number of threads.
#pragma once

#include "solvers/solver_def.h"
#include "solvers/spin_wait.h"

namespace zor::ilu_sync {

// A task publishes its progress every kPublishRows rows and at its end. Publishing in batches
// keeps the reader some rows behind the writer, so the two seldom share a cache line that is
// being written.
inline constexpr int kPublishRows = 32;

// Progress of the tasks of one pass (a factorisation or one sweep).
struct TaskSync {
  long long* done;  // element 8t - 8: progress of task t
  const int* taskstart;
  const int* rowtask;
  long long pass;  // the pass, shifted into the upper half

  void publish(int t, int count) const { spin_wait::post(done[8 * (t - 1)], pass | count); }
  // Waits until task t has finished `count` rows; returns the number it has finished.
  int wait(int t, int count) const {
    long long& flag = done[8 * (t - 1)];
    const long long want = pass | count;
    long long seen = 0;
    spin_wait::until([&] {
      seen = spin_wait::look(flag);
      return seen >= want;
    });
    return static_cast<int>(seen - pass);
  }
};

// What one thread has already seen of another task's progress, so that a row whose reads are
// covered by it needs no look at the shared progress.
struct SeenProgress {
  int task = 0;
  int count = 0;
  // Going forward, row j is finished once its task has finished its rows up to j.
  void forward(const TaskSync& sync, int j) {
    const int t = sync.rowtask[j - 1];
    const int need = j - sync.taskstart[t - 1] + 1;
    if (t == task && need <= count) return;
    count = sync.wait(t, need);
    task = t;
  }
  // Going back, row j is finished once its task has finished its rows from its last down to j.
  void backward(const TaskSync& sync, int j) {
    const int t = sync.rowtask[j - 1];
    const int need = sync.taskstart[t] - j;
    if (t == task && need <= count) return;
    count = sync.wait(t, need);
    task = t;
  }
};

// The progress of the tasks of one pass (a factorisation or one sweep) in solver_def.taskdone.
inline TaskSync task_sync(const IluFactors& f, int pass) {
  return {solver_def.taskdone.data(), f.taskstart.data(), f.rowtask.data(),
          static_cast<long long>(pass) << 32};
}

// The forward and backward sweeps of task t, rows first..last. Arrays are raw pointers to
// element 1 (index - 1), held in locals so that the tasks' memory ordering does not make the
// compiler reload them for every entry. in(i) gives the right-hand side of row i (the forward
// sweep reads it once, before it writes y(i)); out(i, v) receives the final value v of row i.
// With kWait, a row first waits for the rows of other tasks it reads, in a loop of its own, so
// that the arithmetic loop runs unhindered; the task publishes its progress as it goes.
struct Sweep {
  const float* alu;
  const int* jlu;
  const int* ju;
  const int* uend;
  float* y;
};

template <bool kWait, class In>
void forward_task(const Sweep s, const TaskSync& sync, int t, int first, int last, In in) {
  SeenProgress seen;
  for (int i = first; i <= last; ++i) {
    const int kbeg = s.jlu[i - 1], kend = s.ju[i - 1];
    if constexpr (kWait) {
      for (int k = kbeg; k < kend; ++k)
        if (s.jlu[k - 1] < first) seen.forward(sync, s.jlu[k - 1]);
    }
    float v = in(i);
    for (int k = kbeg; k < kend; ++k) v -= s.alu[k - 1] * s.y[s.jlu[k - 1] - 1];
    s.y[i - 1] = v;
    if constexpr (kWait) {
      const int count = i - first + 1;
      if (count % kPublishRows == 0 || i == last) sync.publish(t, count);
    }
  }
}

// Within a task the rows lie one after the other, so row i's U entries end where row i+1
// begins; only the task's last row needs its end from uend.
template <bool kWait, class Out>
void backward_task(const Sweep s, const TaskSync& sync, int t, int first, int last, Out out) {
  SeenProgress seen;
  for (int i = last; i >= first; --i) {
    const int kbeg = s.ju[i - 1], kend = i < last ? s.jlu[i] : s.uend[i - 1];
    if constexpr (kWait) {
      for (int k = kbeg; k < kend; ++k)
        if (s.jlu[k - 1] > last) seen.backward(sync, s.jlu[k - 1]);
    }
    float v = s.y[i - 1];
    for (int k = kbeg; k < kend; ++k) v -= s.alu[k - 1] * s.y[s.jlu[k - 1] - 1];
    const float yi = s.alu[i - 1] * v;
    s.y[i - 1] = yi;
    out(i, yi);
    if constexpr (kWait) {
      const int count = last - i + 1;
      if (count % kPublishRows == 0 || i == first) sync.publish(t, count);
    }
  }
}

}  // namespace zor::ilu_sync
