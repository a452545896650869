// The chunks of the active cell range that a parallel body works on: max(F 206, 1) chunks
// of a given size, the last one running to LastCell, dealt to the threads of the region
// by the static rule (DealShare). Called outside a region, the calling thread takes them all.
#pragma once

#include <algorithm>

#include "control/params.h"
#include "solver/active_range.h"
#include "solver/chunks.h"

// Number of chunks of the bodies: F 206, or one chunk without threads.
inline int BodyChunkCount() { return NoThreads > 0 ? NoThreads : 1; }

// The chunks (1-based numbers) dealt to thread `thread` of a team of `threads`:
// chunks first .. first + count - 1 of *from and *count.
inline void OwnChunkNumbers(int nchunks, int threads, int thread, int* from, int* count) {
  const Share s = DealShare(nchunks, threads, thread);
  *from = s.begin + 1;
  *count = s.count;
}

// Calls body(chunk, first, last) for every non-empty chunk of FirstCell..LastCell dealt to
// the calling thread, in increasing chunk order. A chunk size that does not fit the range
// (left from a larger range) is cut at LastCell.
template <class Body>
void ForOwnChunks(int chunksize, Body&& body) {
  const int nchunks = BodyChunkCount();
  const int first = FirstCell, last = LastCell;
  int from, count;
  OwnChunkNumbers(nchunks, TeamSize(), TeamThread(), &from, &count);
  for (int k = from; k < from + count; ++k) {
    int a, b;
    ChunkBySize(first, last, nchunks, std::max(chunksize, 0), k, &a, &b);
    b = std::min(b, last);
    if (a <= b) body(k, a, b);
  }
}
