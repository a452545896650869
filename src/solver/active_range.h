// Active ranges: the contiguous cells and surfaces that every assembly and solver loop
// covers, and the chunks into which the parallel versions of the assembly cut them.
#pragma once

#include <omp.h>

#include <algorithm>

#include "solver/chunks.h"

// FirstCell, LastCell, FirstSurface, LastSurface, CellChunkSize, SurfaceChunkSize.
#include "model/shared_values.h"

// The water-flow rule: the whole grid, the blocks flagged by G 25, or every block but an
// appended slide or groundwater block (the last one). Nothing changes with F 152 set.
void SetActiveRange();

// With NoThreads (F 206) above 0: CellChunkSize = (LastCell - FirstCell + 1) / NoThreads and
// SurfaceChunkSize likewise (integer division). Nothing changes otherwise.
void SetChunkSizes();

// Chunk `chunk` (1 .. nchunks) of first .. last cut into chunks of `size` elements: it covers
// first + (chunk - 1) size .. first + chunk size - 1, the last chunk running to `last`.
// *to < *from for an empty chunk.
void ChunkBySize(int first, int last, int nchunks, int size, int chunk, int* from, int* to);

// Runs body(from, to) once per chunk of first .. last (nchunks chunks of `size`), the chunks
// dealt statically to the T threads of one OpenMP parallel region: q = nchunks / T, r =
// nchunks mod T, thread t < r takes chunks t(q+1)+1 .. t(q+1)+q+1, any other thread
// tq+r+1 .. tq+r+q. No lock is taken: the body must write only what belongs to its sub-range.
// ForEachChunkInTeam deals them to the team of the region it is called in, with no wait at
// the end.
template <class Body>
void ForEachChunkInTeam(int first, int last, int nchunks, int size, Body&& body) {
  if (nchunks < 1) nchunks = 1;
  // The chunks are dealt like cells: q = nchunks / T each, one more to the first r threads.
  const Share share = DealShare(nchunks, omp_get_num_threads(), omp_get_thread_num());
  for (int k = share.begin + 1; k <= share.begin + share.count; ++k) {
    int from, to;
    ChunkBySize(first, last, nchunks, size, k, &from, &to);
    if (from <= to) body(from, to);
  }
}

template <class Body>
void ForEachChunk(int first, int last, int nchunks, int size, Body&& body) {
#pragma omp parallel
  ForEachChunkInTeam(first, last, nchunks, size, body);
}

// Runs loop(from, to) over the chunks of first .. last (chunk length `chunk`, each chunk cut
// at `last` in case the length was left from a larger range) as ForEachChunk does; once over
// the whole range when nchunks < 1.
template <class Loop>
void RunChunked(int first, int last, int nchunks, int chunk, Loop&& loop) {
  if (nchunks < 1) {
    loop(first, last);
    return;
  }
  ForEachChunk(first, last, nchunks, std::max(chunk, 0), [&](int from, int to) {
    if (to > last) to = last;
    if (from <= to) loop(from, to);
  });
}
