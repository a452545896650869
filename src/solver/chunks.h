// How the numerical core shares work among the threads of a parallel region:
// cutting a range into chunks, dealing chunks (or cells) to threads, and adding
// per-thread partial sums into one shared total.
#pragma once

// A contiguous share of items handed to one thread: items begin .. begin + count - 1,
// counted from 0.
struct Share {
  int begin;
  int count;
};

// The static dealing rule: n items among T threads, thread t (0 .. T - 1).
// q = n / T, r = n mod T; the first r threads take q + 1 items, the others q.
// Every item is dealt exactly once; threads beyond n get nothing.
Share DealShare(int n, int threads, int thread);

// Chunk i (1-based) of the range first..last cut into nchunks chunks of
// size (last - first + 1) / nchunks, the last chunk taking the remainder.
// Returns the first and last cell of the chunk; *to < *from for an empty chunk.
void ChunkCells(int first, int last, int nchunks, int chunk, int* from, int* to);

// The cells of a thread's share of first..last for an ascending pass.
// Returns false when the thread has no cells.
bool ForwardShare(int first, int last, int threads, int thread, int* from, int* to);
// The mirrored share for a descending pass: the thread whose ascending share is
// first + a .. first + b walks last - a down to last - b. *from is the higher cell.
bool BackwardShare(int first, int last, int threads, int thread, int* from, int* to);

// Adds value to *total with a compare-and-swap loop (the only atomic operation of a
// parallel sum). Safe while other threads add to the same total.
void AtomicAddDouble(double* total, double value);

// Thread count and number of the calling thread inside a parallel region
// (1 and 0 outside of one).
int TeamSize();
int TeamThread();
