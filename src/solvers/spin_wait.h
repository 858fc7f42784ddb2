// Waiting of one thread for another without the OpenMP runtime: the threads of a task of rows
// of the incomplete factors (src/solvers) and the members of a wave row's sweep team
// (src/wave) wait for a flag that another thread of the same team sets.
//
// The rules, the same for every wait:
//   - the writer only stores its flag (release); it never signals, so no wake-up can be lost;
//   - the waiter only reads the flag (acquire): it spins for kSpinFor, then naps, 2, 4, 8 ...
//     microseconds up to kLongestNap between two looks.
// A wait on a quiet machine is short (the rows of a neighbouring task, the cells of a
// neighbouring block being finished on another core) and ends while spinning. When the threads
// outnumber the free cores, the thread waited for may have lost its core: spinning on, or merely
// yielding (which leaves the waiter runnable and the scheduler picks it again), would take the
// core the other thread needs for a whole time slice at every wait, and a sweep holds thousands
// of waits. Napping leaves the core free; a thread that is not bound to its core can then be
// moved there. Each nap lasts at least the timer slack, some 50 us.
// Why these times: the waits of the many short solves of a step (a sediment class's
// concentration on 250 000 cells takes a few milliseconds on 8 threads) last longer than 50 us
// often enough that napping after 50 us made them 20 % slower on a quiet machine, while 1 ms of
// spinning keeps them as fast as pure spinning, and 8 threads on 2 busy cores still take about
// as long a step as one thread there; a late look costs at most one nap, and a longer cap
// (1 ms) made the 8-thread step on a loaded machine 2 to 4 times slower.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace zor::spin_wait {

inline constexpr std::chrono::microseconds kSpinFor{1000};
inline constexpr std::chrono::microseconds kLongestNap{100};

// Tells the processor that this is a spin-wait (it then leaves the core's resources to the
// other hardware thread and does not flood the memory system with loads).
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() holds, by the rules above.
template <class Ready>
void until(Ready ready) {
  if (ready()) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  for (int spins = 1;; ++spins) {
    relax();
    if (ready()) return;
    if (spins % 64 == 0 && Clock::now() - t0 > kSpinFor) break;
  }
  for (std::chrono::microseconds nap{2};; nap = std::min(2 * nap, kLongestNap)) {
    std::this_thread::sleep_for(nap);
    if (ready()) return;
  }
}

// Sets a flag that other threads wait on (int or long long).
template <class T>
void post(T& flag, T value) {
  std::atomic_ref<T>(flag).store(value, std::memory_order_release);
}
// The value of such a flag.
template <class T>
T look(T& flag) {
  return std::atomic_ref<T>(flag).load(std::memory_order_acquire);
}

// Waits until `size` threads have come to this point, on two counters of their own (each best on
// a cache line of its own): the arrivals and the generation. The last to arrive clears the
// arrivals and moves the generation on, which lets the others go.
inline void barrier(int& arrivals, int& generation, int size) {
  if (size <= 1) return;
  std::atomic_ref<int> count(arrivals), gen(generation);
  const int g = gen.load(std::memory_order_acquire);
  if (count.fetch_add(1, std::memory_order_acq_rel) == size - 1) {
    count.store(0, std::memory_order_relaxed);
    gen.fetch_add(1, std::memory_order_acq_rel);
    return;
  }
  until([&] { return gen.load(std::memory_order_acquire) != g; });
}

}  // namespace zor::spin_wait
