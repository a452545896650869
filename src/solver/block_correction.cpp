#include "solver/block_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "grid/grid_index.h"
#include "grid/nested.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/neighbour_options.h"
#include "solver/stencil.h"

namespace {

const char* const kRoutine = "BlockCorrection";
constexpr double kFixed = 1e15;

// Sums of one plane: coefficient sum D, residual R, couplings to the previous (L) and the
// next (U) plane of the pass.
struct PlaneSums {
  double d = 0.0, r = 0.0, l = 0.0, u = 0.0;
};

// Which of the horizontal couplings lie inside the plane and which lead to the neighbour
// planes: a j-plane (a row of columns along i) keeps its east-west couplings inside except at
// its ends, an i-plane its north-south couplings.
enum class Pass { kJ, kI };

// How far a cell moves when its plane is shifted by 1. A free cell moves with its plane. A
// held cell (Cap of 1e15 or more) is set by its own equation, Cap f = sum of a_nb f_nb +
// Csource: where that equation ties it to its neighbours (the surface cell of the total
// pressure, held at a fixed fraction of the cell below so that the pressure falls to zero at
// the water surface), the point solver puts it at that fraction of the shift, and the plane
// is anchored by the rest of the coupling. A held value with no such tie is moved with its
// plane; the point solver sets it back.
double Follows(int c) {
  if (c < 1 || Cap[c] < kFixed) return 1.0;
  const double tie = (Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c]) / Cap[c];
  return tie > 1e-6 ? std::min(tie, 1.0) : 1.0;
}

// Adds the cells of column (i, j) to the plane sums. `inner_low` / `inner_high` tell whether
// the coupling towards the lower / higher index along the plane stays inside the plane. A
// coupling counts with the share by which its neighbour follows a shift (Follows).
void AddColumn(int i, int j, Pass pass, bool inner_low, bool inner_high, PlaneSums& s) {
  const int bottom = ColumnBottomCell(kRoutine, i, j);
  if (bottom < 1) return;
  const double* f = Cf;
  WalkColumnUp(kRoutine, bottom, [&](int c) {
    if (Cap[c] >= kFixed) return;
    const double t = Cat[c] * Follows(Ccellt[c]), b = Cab[c] * Follows(Ccellb[c]);
    const double w = Caw[c] * Follows(Ccellw[c]), e = Cae[c] * Follows(Ccelle[c]);
    const double so = Cas[c] * Follows(Ccells[c]), n = Can[c] * Follows(Ccelln[c]);
    double inner = t + b;
    if (pass == Pass::kJ) {
      if (inner_high) inner += e;
      if (inner_low) inner += w;
      s.l += so;
      s.u += n;
    } else {
      if (inner_high) inner += n;
      if (inner_low) inner += so;
      s.l += w;
      s.u += e;
    }
    s.d += Cap[c] - inner;
    s.r += Csource[c] - Cap[c] * f[c] + Cat[c] * f[Ccellt[c]] + Cab[c] * f[Ccellb[c]] + Caw[c] * f[Ccellw[c]] +
           Cae[c] * f[Ccelle[c]] + Cas[c] * f[Ccells[c]] + Can[c] * f[Ccelln[c]];
  });
}

// Adds v to every cell of column (i, j), held cells by their share (Follows).
void ShiftColumn(int i, int j, double v) {
  const int bottom = ColumnBottomCell(kRoutine, i, j);
  if (bottom < 1 || v == 0.0) return;
  WalkColumnUp(kRoutine, bottom, [&](int c) { Cf[c] += v * Follows(c); });
}

// The Thomas recursion of plane m (1-based; entry 0 holds the zero start, so a pass never
// couples to anything outside its first plane).
void Recurse(int m, const PlaneSums& s) {
  double* P = BlockCorrLine1;
  double* Q = BlockCorrLine2;
  double d = s.d - P[m - 1] * s.l;
  if (std::fabs(d / (s.d + 1e-20)) < 1e-10) d = 1e30;  // a nearly singular plane: no correction
  P[m] = s.u / d;
  Q[m] = (s.l * Q[m - 1] + s.r) / d;
}

// Room for planes 0..count of one pass.
bool LineRoom(int count) {
  if (count + 1 <= BlockCorrLength && BlockCorrLine1 && BlockCorrLine2) return true;
  Log("Error in %s: %d planes do not fit the line buffers of %d entries\n", kRoutine, count, BlockCorrLength);
  EndProcess(-1);
}

// Work buffer of one pass, one entry per plane (the plane sums, the corrections), kept
// between calls.
template <class T>
std::vector<T>& PlaneBuffer(int planes) {
  static std::vector<T> buffer;
  if (static_cast<int>(buffer.size()) < planes) buffer.resize(planes);
  return buffer;
}

bool Usable(const BlockRecord& b) { return b.appendkind == 0 && b.active == 1 && b.gridlevel == 0; }

// Column a of plane `line`: along i in a pass across j, along j in a pass across i.
void PlaneColumn(bool across_j, int line, int a, int* i, int* j) {
  *i = across_j ? a : line;
  *j = across_j ? line : a;
}

// The sums of one plane, its columns first..last in their order.
PlaneSums SumPlane(Pass pass, int line, int first, int last) {
  PlaneSums s;
  for (int a = first; a <= last; ++a) {
    int i, j;
    PlaneColumn(pass == Pass::kJ, line, a, &i, &j);
    AddColumn(i, j, pass, a != first, a != last, s);
  }
  return s;
}

void ShiftPlane(Pass pass, int line, int first, int last, double v) {
  for (int a = first; a <= last; ++a) {
    int i, j;
    PlaneColumn(pass == Pass::kJ, line, a, &i, &j);
    ShiftColumn(i, j, v);
  }
}

// The recursion along the block and the back substitution: the correction of every plane.
void SolveAlongBlock(int planes, const std::vector<PlaneSums>& sums, std::vector<double>& shift) {
  BlockCorrLine1[0] = BlockCorrLine2[0] = 0.0;
  for (int m = 1; m <= planes; ++m) Recurse(m, sums[m - 1]);
  double c = 0.0;
  for (int m = planes; m >= 1; --m) {
    c = c * BlockCorrLine1[m] + BlockCorrLine2[m];
    shift[m - 1] = c;
  }
}

// The limits of the planes of block b in a pass: planes lo..hi, columns first..last along
// each plane.
void PlaneLimits(const BlockRecord& b, Pass pass, int* lo, int* hi, int* first, int* last) {
  const bool across_j = pass == Pass::kJ;
  *lo = across_j ? b.jstart : b.istart;
  *hi = across_j ? b.jend : b.iend;
  *first = across_j ? b.istart : b.jstart;
  *last = across_j ? b.iend : b.jend;
}

// The planes of one block across j (one plane per line j, its columns along i) or across i,
// solved along the block; then each plane's correction is added to its columns.
void Planes(const BlockRecord& b, Pass pass) {
  int lo, hi, first, last;
  PlaneLimits(b, pass, &lo, &hi, &first, &last);
  if (hi < lo || last < first || !LineRoom(hi - lo + 1)) return;
  // The plane sums are independent of each other: on the team each thread sums whole planes,
  // each plane in the same column order as alone, so the sums do not depend on the threads.
  // Only the recursion along the block runs in one thread.
  const int planes = hi - lo + 1;
  std::vector<PlaneSums>& sums = PlaneBuffer<PlaneSums>(planes);
#pragma omp parallel for schedule(static) if (NoThreads > 0)
  for (int line = lo; line <= hi; ++line) sums[line - lo] = SumPlane(pass, line, first, last);
  std::vector<double>& shift = PlaneBuffer<double>(planes);
  SolveAlongBlock(planes, sums, shift);
#pragma omp parallel for schedule(static) if (NoThreads > 0)
  for (int line = lo; line <= hi; ++line) ShiftPlane(pass, line, first, last, shift[line - lo]);
}

// Planes inside a region: every thread of the team calls it. The plane sums and the shifts
// are dealt by the static rule of the loops of Planes, the recursion along the block is made
// by one thread; waits after each of the three. The buffers were sized before the region.
void PlanesInTeam(const BlockRecord& b, Pass pass) {
  int lo, hi, first, last;
  PlaneLimits(b, pass, &lo, &hi, &first, &last);
  if (hi < lo || last < first) return;
  const int planes = hi - lo + 1;
  std::vector<PlaneSums>& sums = PlaneBuffer<PlaneSums>(planes);
  std::vector<double>& shift = PlaneBuffer<double>(planes);
#pragma omp for schedule(static)
  for (int line = lo; line <= hi; ++line) sums[line - lo] = SumPlane(pass, line, first, last);
#pragma omp single
  SolveAlongBlock(planes, sums, shift);
#pragma omp for schedule(static)
  for (int line = lo; line <= hi; ++line) ShiftPlane(pass, line, first, last, shift[line - lo]);
}

int TeamBlocks = 0;

void PerBlock(int nblocks) {
  for (int b = 1; b <= nblocks; ++b)
    if (Usable(BlockTable[b])) {
      CheckBlockColumns(kRoutine, b);
      Planes(BlockTable[b], Pass::kJ);
    }
  for (int b = 1; b <= nblocks; ++b)
    if (Usable(BlockTable[b])) Planes(BlockTable[b], Pass::kI);
}

// The blocks of the combined form: the grid's own blocks (appended column and level blocks
// take no part). They must lie side by side in j, in block order, over one i range, or the
// i-planes would take a column twice.
bool CombinedBlock(const BlockRecord& b) { return b.appendkind == 0 && b.gridlevel == 0; }

void CheckCombinedLayout(int nblocks, int* first_out, int* last_out) {
  int first = 0, last = 0;
  for (int b = 1; b <= nblocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!CombinedBlock(r)) continue;
    CheckBlockColumns(kRoutine, b);
    bool ok = true;
    if (last != 0) {
      const BlockRecord& p = BlockTable[last];
      ok = r.istart == p.istart && r.iend == p.iend && r.jstart > p.jend;
    }
    if (!ok) {
      Log("Error: F 98 = 1 needs blocks side by side in j over one i range; block %d has i %d to %d, j %d to %d\n",
          b, r.istart, r.iend, r.jstart, r.jend);
      EndProcess(1);
    }
    if (first == 0) first = b;
    last = b;
  }
  *first_out = first;
  *last_out = last;
}

void Combined(int nblocks) {
  int first = 0, last = 0;
  CheckCombinedLayout(nblocks, &first, &last);
  if (first == 0) return;
  // 1. The chain of j-planes through the usable blocks.
  int lines = 0;
  for (int b = 1; b <= nblocks; ++b)
    if (Usable(BlockTable[b])) lines += std::max(BlockTable[b].jend - BlockTable[b].jstart + 1, 0);
  if (lines > 0 && LineRoom(lines)) {
    BlockCorrLine1[0] = BlockCorrLine2[0] = 0.0;
    int m = 0;
    for (int b = 1; b <= nblocks; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (!Usable(r)) continue;
      for (int j = r.jstart; j <= r.jend; ++j) {
        PlaneSums s;
        for (int i = r.istart; i <= r.iend; ++i) AddColumn(i, j, Pass::kJ, i != r.istart, i != r.iend, s);
        Recurse(++m, s);
      }
    }
    // 2. Back substitution along the same chain.
    double c = 0.0;
    for (int b = nblocks; b >= 1; --b) {
      const BlockRecord& r = BlockTable[b];
      if (!Usable(r)) continue;
      for (int j = r.jend; j >= r.jstart; --j, --m) {
        c = c * BlockCorrLine1[m] + BlockCorrLine2[m];
        for (int i = r.istart; i <= r.iend; ++i) ShiftColumn(i, j, c);
      }
    }
  }
  // 3. i-planes across all blocks; the outer j boundaries are those of the first and the
  // last block.
  const int istart = BlockTable[first].istart, iend = BlockTable[first].iend;
  const int jlow = BlockTable[first].jstart, jhigh = BlockTable[last].jend;
  const int n = iend - istart + 1;
  if (n < 1 || !LineRoom(n)) return;
  BlockCorrLine1[0] = BlockCorrLine2[0] = 0.0;
  for (int i = istart; i <= iend; ++i) {
    PlaneSums s;
    for (int b = first; b <= last; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (!CombinedBlock(r)) continue;
      for (int j = r.jstart; j <= r.jend; ++j) AddColumn(i, j, Pass::kI, j != jlow, j != jhigh, s);
    }
    Recurse(i - istart + 1, s);
  }
  double c = 0.0;
  for (int i = iend; i >= istart; --i) {
    const int m = i - istart + 1;
    c = c * BlockCorrLine1[m] + BlockCorrLine2[m];
    for (int b = first; b <= last; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (!CombinedBlock(r)) continue;
      for (int j = r.jstart; j <= r.jend; ++j) ShiftColumn(i, j, c);
    }
  }
}

}  // namespace

void BlockCorrection() {
  if (MultiNeighbourGrid()) return;
  // The refined block of F 130 lies inside its coarse block and is joined to it face to face:
  // the planes of the coarse block run into the refined columns and the ring along the block's
  // edge turns its sides toward the coarse grid, so no plane of either block moves as a whole.
  // Summed as if they did, the planes made corrections that diverged every flow within a few
  // iterations (a reach of 1 m cells refined over 6 m x 5 m, straight or with a bank).
  if (RefinedBlockNumber() > 0) {
    LogOnce("block-correction-f130", "The block correction (K 5) is not applied to a grid with the refined block of "
            "F 130\n");
    return;
  }
  if (solver_detail::SecondOrderScheme(EquationNo) && solver_detail::SecondNeighbourArrays()) return;
  if (F98_1 != 0 && F98_1 != 1) {
    LogOnce("block-correction-f98", "F 98 = %d: the block correction knows the forms 0 and 1 only and applies no correction\n",
            F98_1);
    return;
  }
  const int nblocks = CheckedNoBlocks(kRoutine);
  if (F98_1 == 0) PerBlock(nblocks);
  else Combined(nblocks);
}

bool PrepareBlockCorrectionInTeam() {
  if (MultiNeighbourGrid() || RefinedBlockNumber() > 0) return false;
  if (solver_detail::SecondOrderScheme(EquationNo) && solver_detail::SecondNeighbourArrays()) return false;
  if (F98_1 != 0) return false;
  const int nblocks = CheckedNoBlocks(kRoutine);
  for (int b = 1; b <= nblocks; ++b) {
    if (!Usable(BlockTable[b])) continue;
    CheckBlockColumns(kRoutine, b);
    for (const Pass pass : {Pass::kJ, Pass::kI}) {
      int lo, hi, first, last;
      PlaneLimits(BlockTable[b], pass, &lo, &hi, &first, &last);
      if (hi < lo || last < first || !LineRoom(hi - lo + 1)) continue;
      PlaneBuffer<PlaneSums>(hi - lo + 1);
      PlaneBuffer<double>(hi - lo + 1);
    }
  }
  TeamBlocks = nblocks;
  return true;
}

void BlockCorrectionInTeam() {
  for (int b = 1; b <= TeamBlocks; ++b)
    if (Usable(BlockTable[b])) PlanesInTeam(BlockTable[b], Pass::kJ);
  for (int b = 1; b <= TeamBlocks; ++b)
    if (Usable(BlockTable[b])) PlanesInTeam(BlockTable[b], Pass::kI);
}
