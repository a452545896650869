/*
 * Cuts index ranges into contiguous shares for threads and sums doubles across threads without a
 * lock; both pass functions build on DealShare, so a thread gets equally many cells in either
 * direction.
 */
#include "solver/chunks.h"

#include <omp.h>

#include <atomic>

Share DealShare(int n, int threads, int thread) {
  if (n <= 0 || threads <= 0 || thread < 0 || thread >= threads) return {0, 0};
  const int q = n / threads;
  const int r = n % threads;
  // For 10 items and 4 threads q = 2 and r = 2, so threads 0 to 3 begin at 0, 3, 6 and 8 with 3,
  // 3, 2 and 2 items.
  if (thread < r) return {thread * (q + 1), q + 1};
  return {r + thread * q, q};
}

void ChunkCells(int first, int last, int nchunks, int chunk, int* from, int* to) {
  if (nchunks < 1) nchunks = 1;
  // With fewer cells than chunks size is 0, and the last chunk takes the whole range.
  const int size = (last - first + 1) / nchunks;
  *from = first + size * (chunk - 1);
  *to = chunk == nchunks ? last : first + size * chunk - 1;
}

bool ForwardShare(int first, int last, int threads, int thread, int* from, int* to) {
  const Share s = DealShare(last - first + 1, threads, thread);
  *from = first + s.begin;
  *to = first + s.begin + s.count - 1;
  return s.count > 0;
}

bool BackwardShare(int first, int last, int threads, int thread, int* from, int* to) {
  const Share s = DealShare(last - first + 1, threads, thread);
  *from = last - s.begin;
  *to = last - s.begin - s.count + 1;
  return s.count > 0;
}

void AtomicAddDouble(double* total, double value) {
  std::atomic_ref<double> shared(*total);
  double old = shared.load(std::memory_order_relaxed);
  while (!shared.compare_exchange_weak(old, old + value, std::memory_order_relaxed)) {
    // old now holds the value another thread stored; try again with it.
  }
}

int TeamSize() { return omp_get_num_threads(); }
int TeamThread() { return omp_get_thread_num(); }
