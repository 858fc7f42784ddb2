// The team executor of the solvers: one team of threads, in one parallel region, for work that
// needs its threads together many times: a run of Krylov iterations (GMRES or BiCGSTAB, with
// the start loop of SOLVE), an incomplete factorisation, or a triangular solve by itself.
//
// Every thread of the team runs the same body. It shares the cell loops out (static schedule),
// forms the team's sums (detail::TeamSum: the fixed chunks of par_sum.h, so that every thread
// holds the same bits, those of par_sum's sums on any number of threads), and works through the
// tasks of rows of the incomplete factors in the order the team hands them out. Every thread
// computes the small scalar arithmetic of the solver itself from the same sums, so all take the
// same decisions. The sweep driver of the factors (ilu_solve below) is the only one: the Krylov
// solvers call it from their teams, the triangular solve by itself (ilu_lib.h) from a team of
// its own. Used by the solver files only.
#pragma once

#include <omp.h>

#include <atomic>
#include <limits>

#include "base/cost_timer.h"
#include "solvers/ilu_tasks.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"

namespace zor {

class SolverTeam {
 public:
  // Runs body(team) by every thread of one team: a parallel region of `threads` threads when
  // `parallel` holds, else the calling thread alone. `passes` bounds the passes of the task
  // progress that the body starts (a factorisation starts one, a sweep two: forward and back).
  template <class Body>
  static void run(bool parallel, int threads, long long passes, Body body) {
    Tickets tickets;
    const int pass0 = passes_begin(passes);
    int pass1 = pass0;
#pragma omp parallel num_threads(threads) if (parallel)
    {
      SolverTeam team(tickets, omp_get_thread_num(), omp_get_num_threads(), pass0);
      body(team);
      if (team.first()) pass1 = team.pass_;
    }
    solver_def.ilu_pass = pass1;
  }
  // The same on the run's threads.
  template <class Body>
  static void run(bool parallel, long long passes, Body body) {
    run(parallel, omp_get_max_threads(), passes, body);
  }

  int thread() const { return thread_; }
  bool first() const { return thread_ == 0; }

  // The team's sums: every thread calls them with the same arguments and receives the result.
  detail::TeamSum sum;

  // f(i) for i = lo..hi, shared out among the team; the team waits for all at the end, or goes
  // on without waiting.
  template <class F>
  void loop(int lo, int hi, F f) {
#pragma omp for schedule(static)
    for (int i = lo; i <= hi; ++i) f(i);
  }
  template <class F>
  void loop_nowait(int lo, int hi, F f) {
#pragma omp for schedule(static) nowait
    for (int i = lo; i <= hi; ++i) f(i);
  }
  void barrier() {
#pragma omp barrier
  }

  // f(t) for the tasks t = 1..nt, handed out one at a time in increasing (tasks_up) or
  // decreasing (tasks_down) order: a thread draws another task only when it has finished the
  // one it holds. OpenMP's dynamic schedule does not promise to hand out iterations in order;
  // these counters do, and that order keeps the tasks free of deadlock: a task waits only for
  // tasks handed out before it (smaller ones going up, larger going down), each held by a
  // running thread until it is finished, so the earliest unfinished task never waits.
  // A thread draws tickets until it draws one past the last task, so a hand-out of nt tasks to
  // a team of m threads draws exactly nt + m tickets: every thread counts them and the counters
  // need no reset, only a barrier between two hand-outs of the same direction.
  template <class F>
  void tasks_up(int nt, F f) {
    for (;;) {
      const long long k = tickets_->up.fetch_add(1, std::memory_order_relaxed) + 1 - drawn_up_;
      if (k > nt) break;
      f(static_cast<int>(k));
    }
    drawn_up_ += nt + size_;
  }
  template <class F>
  void tasks_down(int nt, F f) {
    for (;;) {
      const long long k = tickets_->down.fetch_add(1, std::memory_order_relaxed) + 1 - drawn_down_;
      if (k > nt) break;
      f(nt + 1 - static_cast<int>(k));
    }
    drawn_down_ += nt + size_;
  }

  // A new pass of the task progress of the factors f; every thread of the team starts it.
  ilu_sync::TaskSync new_pass(const IluFactors& f) { return ilu_sync::task_sync(f, ++pass_); }

  // y := (L*U*Q^-1)^-1 b with the factors f, by the team (every thread calls it), where
  // b(i) = in(i); then out(i, y(i)) for every row. in(i) may read and write row i of any vector
  // (it is called once per row, before y(i) is written; y may be b's vector). The forward tasks
  // are handed out in increasing order and wait only for earlier ones; after a barrier the
  // backward tasks are handed out in decreasing order and wait only for later ones. Ends with a
  // barrier of the team: every row of y (and what out wrote) is then in place. Without factors
  // (none made yet) y is left as it is.
  template <class In, class Out>
  void ilu_solve(const IluFactors& f, int n, float* y_, In in, Out out) {
    if (n < 1) return;
    if (f.ntasks < 1) {
      loop(1, n, [&](int i) { in(i); });
      return;
    }
    using ilu_sync::backward_task;
    using ilu_sync::forward_task;
    const bool timer = first();  // the first thread keeps the statistics
    const CostScope timed(solver_def.stats.trisolve_seconds, timer);
    const ilu_sync::Sweep sw{f.alu.data(), f.jlu.data(), f.ju.data(), f.uend.data(), y_};
    const int* const ts = f.taskstart.data();  // ts[t - 1]: first row of task t
    const int nt = f.ntasks;
    const bool permute = f.pivoted;
    auto out_now = [&](int i, float v) {
      if (!permute) out(i, v);
    };
    if (size_ == 1) {
      // One thread: the tasks simply follow each other, nothing to wait for.
      const ilu_sync::TaskSync none{};
      for (int t = 1; t <= nt; ++t) forward_task<false>(sw, none, t, ts[t - 1], ts[t] - 1, in);
      for (int t = nt; t >= 1; --t)
        backward_task<false>(sw, none, t, ts[t - 1], ts[t] - 1, out_now);
    } else {
      const ilu_sync::TaskSync fwd = new_pass(f);
      tasks_up(nt, [&](int t) { forward_task<true>(sw, fwd, t, ts[t - 1], ts[t] - 1, in); });
      barrier();
      const ilu_sync::TaskSync bwd = new_pass(f);
      tasks_down(nt,
                 [&](int t) { backward_task<true>(sw, bwd, t, ts[t - 1], ts[t] - 1, out_now); });
    }
    barrier();
    if (permute) {
      // Component c of the solution belongs to column perm(c).
      auto& tmp = solver_def.ilu_tmp;
      auto y = [&](int i) -> float& { return y_[i - 1]; };
      loop(1, n, [&](int c) { tmp(c) = y(c); });
      loop(1, n, [&](int c) { y(f.perm(c)) = tmp(c); });
      loop(1, n, [&](int i) { out(i, y(i)); });
    }
    if (timer) ++solver_def.stats.trisolves;
  }

 private:
  // The ticket counters of a team, shared by its threads.
  struct Tickets {
    std::atomic<long long> up{0}, down{0};
  };

  SolverTeam(Tickets& tickets, int thread, int size, int pass)
      : tickets_(&tickets), thread_(thread), size_(size), pass_(pass) {}

  // Passes of a team start after the returned one, with room for `passes` more before the
  // counter would leave the range of int (the progress is cleared and the counter starts again
  // at 0 when it has not that room), so a pass number never wraps round to one whose flags are
  // still in the progress array.
  static int passes_begin(long long passes) {
    auto& sd = solver_def;
    if (sd.ilu_pass > std::numeric_limits<int>::max() - passes) {
      sd.taskdone.fill(0);
      sd.ilu_pass = 0;
    }
    return sd.ilu_pass;
  }

  Tickets* tickets_;
  int thread_, size_;
  long long drawn_up_ = 0, drawn_down_ = 0;  // tickets the team drew before the present hand-out
  int pass_;                                 // the last pass started (every thread counts the same)
};

}  // namespace zor
