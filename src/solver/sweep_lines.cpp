#include "solver/sweep_lines.h"

#include <algorithm>

#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/neighbour_options.h"

namespace {

int LineOf(int c) {
  const int b = Cbedcell[c];
  return b > 0 ? Bkooj[b] : -1;
}

// The first cells of the blocks, in order. A block placed beyond the j range of the one before
// it (a refined or a second block) numbers its lines on from there, so its first line does not
// fall below the last line of the block before it.
std::vector<int> BlockStarts() {
  std::vector<int> starts;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.firstcell > 0 && r.lastcell >= r.firstcell) starts.push_back(r.firstcell);
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

// The lines of first..last in the order of the sweep: within each run of lines whose j does
// not fall and which stays in one block, from both ends towards the middle. Cells without a
// column keep the numbering's order.
void FormLines(int first, int last, std::vector<SweepLine>* out) {
  out->clear();
  const std::vector<int> starts = BlockStarts();
  // Whether cell q opens a block of its own.
  auto opens = [&](int q) { return std::binary_search(starts.begin(), starts.end(), q); };
  int p = first;
  while (p <= last) {
    if (LineOf(p) < 0) {
      out->push_back({p, p, -1});
      ++p;
      continue;
    }
    // One run: the lines of non-decreasing j.
    std::vector<SweepLine> run;
    std::vector<int> js;
    int q = p;
    while (q <= last) {
      const int j = LineOf(q);
      if (j < 0 || (!js.empty() && (j < js.back() || opens(q)))) break;
      if (js.empty() || j != js.back()) {
        run.push_back({q, q, -1});
        js.push_back(j);
      } else {
        run.back().to = q;
      }
      ++q;
    }
    const int n = static_cast<int>(run.size());
    for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
      out->push_back(run[lo]);
      if (lo == hi) break;
      SweepLine second = run[hi];
      if (js[hi] - js[lo] <= 2) second.partner = static_cast<int>(out->size()) - 1;
      out->push_back(second);
    }
    p = q;
  }
}

}  // namespace

bool MirrorSweepLines(int first, int last, std::vector<SweepLine>* out) {
  out->clear();
  if (MultiNeighbourGrid() || !Cbedcell || !Bkooj) return false;
  FormLines(first, last, out);
  return true;
}
