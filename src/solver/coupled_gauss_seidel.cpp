#include "solver/coupled_gauss_seidel.h"

#include <algorithm>
#include <vector>

#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "model/run_start.h"
#include "solver/stencil.h"
#include "solver/sweep_lines.h"

using solver_detail::SecondNeighbourArrays;
using solver_detail::SecondOrderScheme;

namespace {

constexpr int kVariables = 5;

// The update of cell p for all five variables. The neighbour numbers and the coefficients
// are read once; a missing neighbour (number 0) reads element 0 of the variable. `read(m, q)`
// gives the value of variable m in cell q that the update reads.
template <bool Twelve, class Read>
[[gnu::always_inline]] inline void UpdateCell(int p, double* const* f, const double* const* inv,
                                              const double* const* src, Read read) {
  const int e = Ccelle[p], w = Ccellw[p], n = Ccelln[p], s = Ccells[p], t = Ccellt[p], b = Ccellb[p];
  const double ae = Cae[p], aw = Caw[p], an = Can[p], as = Cas[p], at = Cat[p], ab = Cab[p];
  int ee = 0, ww = 0, nn = 0, ss = 0, tt = 0, bb = 0;
  double aee = 0.0, aww = 0.0, ann = 0.0, ass = 0.0, att = 0.0, abb = 0.0;
  if constexpr (Twelve) {
    ee = Ccelle[e];
    ww = Ccellw[w];
    nn = Ccelln[n];
    ss = Ccells[s];
    tt = Ccellt[t];
    bb = Ccellb[b];
    aee = Caee[p];
    aww = Caww[p];
    ann = Cann[p];
    ass = Cass[p];
    att = Catt[p];
    abb = Cabb[p];
  }
  for (int m = 0; m < kVariables; ++m) {
    double sum = ae * read(m, e) + aw * read(m, w) + an * read(m, n) + as * read(m, s) + at * read(m, t) +
                 ab * read(m, b);
    if constexpr (Twelve)
      sum += aee * read(m, ee) + aww * read(m, ww) + ann * read(m, nn) + ass * read(m, ss) + att * read(m, tt) +
             abb * read(m, bb);
    f[m][p] = (sum + src[m][p]) * inv[m][p];
  }
}

// The sweeps in the cell order (a grid without lines).
template <bool Twelve>
void CellOrderSweeps(int first, int last, int sweeps, double* const* f, const double* const* inv,
                     const double* const* src) {
  auto direct = [f](int m, int q) { return f[m][q]; };
  for (int it = 0; it < sweeps; ++it) {
    for (int p = first; p <= last; ++p) UpdateCell<Twelve>(p, f, inv, src, direct);
    for (int p = last; p >= first; --p) UpdateCell<Twelve>(p, f, inv, src, direct);
  }
}

// The sweeps line by line in the order of the single-variable serial sweeps (MirrorSweepLines:
// the lines j of a block from both banks towards the middle), so that a bed and its mirror
// image across the channel make the same updates. Taken in the cell order, every pass started
// at the j = 1 bank, and what the passes leave unsolved leaned to that bank on a bed and to the
// other one on its image.
template <bool Twelve>
void LineOrderSweeps(const std::vector<SweepLine>& lines, int sweeps, double* const* f, const double* const* inv,
                     const double* const* src) {
  thread_local std::vector<double> kept;
  size_t longest = 0;
  for (const SweepLine& r : lines) longest = std::max(longest, static_cast<size_t>(r.to - r.from + 1));
  if (kept.size() < kVariables * longest) kept.resize(kVariables * longest);
  double* old = kept.data();
  // A line's five variables before it is updated, for the line after it that reads them.
  auto keep = [&](const SweepLine& r) {
    const size_t n = static_cast<size_t>(r.to - r.from + 1);
    for (int m = 0; m < kVariables; ++m)
      for (int p = r.from; p <= r.to; ++p) old[m * n + static_cast<size_t>(p - r.from)] = f[m][p];
  };
  auto pass = [&](const SweepLine& r, const SweepLine* partner, bool forward) {
    auto run = [&](auto read) {
      if (forward)
        for (int p = r.from; p <= r.to; ++p) UpdateCell<Twelve>(p, f, inv, src, read);
      else
        for (int p = r.to; p >= r.from; --p) UpdateCell<Twelve>(p, f, inv, src, read);
    };
    if (!partner) {
      run([f](int m, int q) { return f[m][q]; });
      return;
    }
    const int a = partner->from, b = partner->to;
    const size_t n = static_cast<size_t>(b - a + 1);
    run([f, old, a, b, n](int m, int q) { return q >= a && q <= b ? old[m * n + static_cast<size_t>(q - a)] : f[m][q]; });
  };
  const int count = static_cast<int>(lines.size());
  for (int it = 0; it < sweeps; ++it) {
    for (int x = 0; x < count; ++x) {
      if (x + 1 < count && lines[x + 1].partner == x) keep(lines[x]);
      pass(lines[x], lines[x].partner >= 0 ? &lines[lines[x].partner] : nullptr, true);
    }
    for (int x = count - 1; x >= 0; --x) {
      if (lines[x].partner >= 0) {
        keep(lines[x]);
        pass(lines[x], nullptr, false);
        pass(lines[lines[x].partner], &lines[x], false);
        x = lines[x].partner;
        continue;
      }
      pass(lines[x], nullptr, false);
    }
  }
}

template <bool Twelve>
void Sweeps(int first, int last, int sweeps) {
  double* f[kVariables];
  const double* inv[kVariables];
  const double* src[kVariables];
  for (int m = 0; m < kVariables; ++m) {
    f[m] = Cf5[m];
    inv[m] = Cap5[m];
    src[m] = Csourcem[m];
  }
  thread_local std::vector<SweepLine> lines;
  if (MirrorSweepLines(first, last, &lines)) LineOrderSweeps<Twelve>(lines, sweeps, f, inv, src);
  else CellOrderSweeps<Twelve>(first, last, sweeps, f, inv, src);
}

}  // namespace

int CoupledFiveSolve = 0;

namespace {
const RunStartReset kFreshRun([] {
  CoupledFiveSolve = 0;
});
}  // namespace

bool CoupledFiveArraysExist() {
  if (!Cf5 || !Cap5 || !Csourcem || CsourcemRows < kVariables) return false;
  for (int m = 0; m < kVariables; ++m)
    if (!Cf5[m] || !Cap5[m] || !Csourcem[m]) return false;
  return true;
}

void SolveCoupledFiveGaussSeidel(int first, int last, int sweeps) {
  if (sweeps <= 0 || first > last || !CoupledFiveArraysExist()) return;
  // F 137 only switches the second-neighbour terms on; without their arrays the six-point
  // stencil is the one that can be evaluated.
  const bool wanted = SecondOrderScheme(EquationNo) || MultiNeighbourGrid();
  const bool twelve = wanted && SecondNeighbourArrays();
  if (wanted && !twelve)
    LogOnce("coupled-second-order", "Warning: the coupled solver asks for twelve neighbours, but the second-neighbour "
                                    "coefficients do not exist; solved with six neighbours\n");
  if (twelve) Sweeps<true>(first, last, sweeps);
  else Sweeps<false>(first, last, sweeps);
}
