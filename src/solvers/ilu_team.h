// Task synchronisation of the incomplete-LU factorisation and its triangular sweeps, and the
// sweeps of a solve run by a team of threads that is already running (the Krylov solvers keep
// one team for a whole run of iterations). Used by the solver files only.
//
// The rows are cut into tasks of consecutive rows (IluFactors::taskstart). A task publishes how
// many of its rows it has finished; a row of another task that reads them waits until they are
// among them (waiting by the rules of spin_wait.h). Every row's arithmetic is that of the sweep in
// row order, so the results do not depend on the number of threads.
#pragma once

#include <omp.h>

#include <atomic>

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

// The ticket counters of the sweeps of one team, shared by its threads. A thread draws tickets
// until it draws one past the last task, so a sweep of nt tasks by a team of m threads draws
// exactly nt + m tickets: every thread counts them (TeamSweeper) and needs no reset of the
// counters between sweeps, only a barrier (which every solve step has between two sweeps).
struct TeamTickets {
  std::atomic<long long> up{0}, down{0};
};

// One thread's side of the sweeps of a team.
struct TeamSweeper {
  TeamTickets* tickets;
  int team = 1;              // threads of the team
  long long drawn_up = 0;    // tickets the team drew before the present sweep
  long long drawn_down = 0;  //
  int pass = 0;              // pass of the last sweep (every thread counts the same)

  // The next task of the forward sweep, in increasing order (0: all handed out).
  int next_up(int nt) {
    const long long k = tickets->up.fetch_add(1, std::memory_order_relaxed) + 1 - drawn_up;
    return k <= nt ? static_cast<int>(k) : 0;
  }
  // The next task of the backward sweep, in decreasing order (0: all handed out).
  int next_down(int nt) {
    const long long k = tickets->down.fetch_add(1, std::memory_order_relaxed) + 1 - drawn_down;
    return k <= nt ? nt + 1 - static_cast<int>(k) : 0;
  }
};

// Passes of the sweeps of a team start after the returned one, with room for `passes` more
// before the counter would leave the range of int (the progress is cleared and the counter
// starts again at 0 when it has not that room), so a pass number never wraps round to one
// whose flags are still in the progress array.
int team_pass_start(long long passes);
// Records the last pass a team used.
void team_pass_end(int pass);

// y := (L*U*Q^-1)^-1 b with the factors f, by the team of the calling thread (every thread of
// the team calls it; one thread alone when it is not in a team), where b(i) = in(i); then
// out(i, y(i)) for every row. in(i) may read and write row i of any vector (it is called once
// per row, before y(i) is written; y may be b's vector). The forward tasks are handed out in
// increasing order and wait only for earlier ones; after a barrier the backward tasks are
// handed out in decreasing order and wait only for later ones: each waits for tasks handed out
// before it and held by running threads, so the earliest unfinished task never waits and no
// task deadlocks. Ends with a barrier of the team: every row of y (and what out wrote) is then
// in place.
template <class In, class Out>
void team_ilu_solve(const IluFactors& f, int n, float* y_, In in, Out out, TeamSweeper& tw) {
  if (n < 1) return;
  if (f.ntasks < 1) {  // no factors: y is left as it is
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) in(i);
    return;
  }
  const bool timer = omp_get_thread_num() == 0;  // the first thread keeps the statistics
  const double t0 = timer ? omp_get_wtime() : 0.0;
  const Sweep sw{f.alu.data(), f.jlu.data(), f.ju.data(), f.uend.data(), y_};
  const int* const ts = f.taskstart.data();  // ts[t - 1]: first row of task t
  const int nt = f.ntasks;
  const bool permute = f.pivoted;
  auto out_now = [&](int i, float v) {
    if (!permute) out(i, v);
  };
  if (tw.team == 1) {
    // One thread: the tasks simply follow each other, nothing to wait for.
    const TaskSync none{};
    for (int t = 1; t <= nt; ++t) forward_task<false>(sw, none, t, ts[t - 1], ts[t] - 1, in);
    for (int t = nt; t >= 1; --t) backward_task<false>(sw, none, t, ts[t - 1], ts[t] - 1, out_now);
  } else {
    const TaskSync fwd = task_sync(f, ++tw.pass);
    for (int t = tw.next_up(nt); t > 0; t = tw.next_up(nt))
      forward_task<true>(sw, fwd, t, ts[t - 1], ts[t] - 1, in);
    tw.drawn_up += nt + tw.team;
#pragma omp barrier
    const TaskSync bwd = task_sync(f, ++tw.pass);
    for (int t = tw.next_down(nt); t > 0; t = tw.next_down(nt))
      backward_task<true>(sw, bwd, t, ts[t - 1], ts[t] - 1, out_now);
    tw.drawn_down += nt + tw.team;
  }
#pragma omp barrier
  if (permute) {
    // Component c of the solution belongs to column perm(c).
    auto& tmp = solver_def.ilu_tmp;
    auto y = [&](int i) -> float& { return y_[i - 1]; };
#pragma omp for schedule(static)
    for (int c = 1; c <= n; ++c) tmp(c) = y(c);
#pragma omp for schedule(static)
    for (int c = 1; c <= n; ++c) y(f.perm(c)) = tmp(c);
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) out(i, y(i));
  }
  if (timer) {
    auto& st = solver_def.stats;
    ++st.trisolves;
    st.trisolve_seconds += omp_get_wtime() - t0;
  }
}

}  // namespace zor::ilu_sync
