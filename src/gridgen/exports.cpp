// Exports of block 1 of the structured grid: the grid-surface family ("koosurf.1", ".2",
// ".cor", ".fin", "koomin.fin", "fracres.cor", "bagger.cor"), the MPI split
// ("koosurf.mpi%d") and the grid-point file "koordina.new" with "koordina.si1".
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "morphology/dredging.h"

namespace {

// A dredging level of this size or below marks a grid point the operation leaves alone.
constexpr double kDredgeLevelSet = 0.01;

struct Range {
  int i0, i1, j0, j1;  // grid lines i0..i1 by j0..j1
};

// Block 1's grid lines, clipped to the [i][j] tables.
bool BlockOneLines(Range* r) {
  // Nothing is written to *r on this path, so a caller has to leave as soon as it gets false.
  if (NoBlocks < 1 || !xcoord) return false;
  const BlockRecord& b = BlockTable[1];
  // Cell i lies between grid lines i - 1 and i, so the block's first line is one below its first
  // cell. Both ends of the range are included in the loops that use it.
  r->i0 = b.istart - 1 < 0 ? 0 : b.istart - 1;
  r->j0 = b.jstart - 1 < 0 ? 0 : b.jstart - 1;
  r->i1 = b.iend < StructRows ? b.iend : StructRows - 1;
  r->j1 = b.jend < StructCols ? b.jend : StructCols - 1;
  return true;
}

// The printed numbers i, j are separate from the table position gi, gj, because the coarse file
// and the MPI parts number their lines from 1 while the values come from the full grid.
void Line(FILE* f, int i, int j, int gi, int gj) {
  std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i, j, xcoord[gi][gj], ycoord[gi][gj], zval[gi][gj][1],
               zval[gi][gj][znumber]);
}

// Refined grid: every point, the midpoints of its lines and the centre of its column.
template <class Value>
void Refined(FILE* f, const Range& r, int nvalues, Value value) {
  for (int I = r.i0; I <= r.i1; ++I)
    for (int J = r.j0; J <= r.j1; ++J) {
      // Writes the plain mean of the listed points. The buffer has four slots, so nvalues must not
      // go above 4.
      auto write = [&](int fi, int fj, std::initializer_list<std::pair<int, int>> pts) {
        double v[4] = {0, 0, 0, 0};
        for (auto [a, b] : pts)
          for (int n = 0; n < nvalues; ++n) v[n] += value(a, b, n);
        const double w = 1.0 / pts.size();
        std::fprintf(f, "%d %d", fi, fj);
        for (int n = 0; n < nvalues; ++n) std::fprintf(f, " %lf", v[n] * w);
        std::fprintf(f, "\n");
      };
      write(2 * I - 1, 2 * J - 1, {{I, J}});
      if (I < r.i1) write(2 * I, 2 * J - 1, {{I, J}, {I + 1, J}});
      if (J < r.j1) write(2 * I - 1, 2 * J, {{I, J}, {I, J + 1}});
      if (I < r.i1 && J < r.j1) write(2 * I, 2 * J, {{I, J}, {I + 1, J}, {I, J + 1}, {I + 1, J + 1}});
    }
}

// Share of size s in the bed cell under column i, j, taken from index 0 of the distribution. A bed
// cell number outside the table, or no table at all, counts as 0 and still enters the mean of the
// caller.
double Fraction0(int i, int j, int s) {
  const int b = BedCellOf[i][j];
  if (b < 0 || b >= BedCellCapacity || !BSedDistrib) return 0.0;
  return BSedDistrib[0][s][b];
}

}  // namespace

void WriteKoosurfFamily() {
  const bool dredging = Flag > 0;
  // The coarse dredging operation needs the dredging records of "bagger".
  if (dredging && DredgeOperations < 0) ComputeDredging();
  Range r;
  if (!BlockOneLines(&r)) return;
  const bool fracres = FracresRead >= 1;
  // Each open is tried only when the one before it succeeded, so after a failure the later
  // pointers are null and the single test below covers them all.
  FILE* k1 = std::fopen("koosurf.1", "w");
  FILE* fin = k1 ? std::fopen("koosurf.fin", "w") : nullptr;
  FILE* kmin = fin ? std::fopen("koomin.fin", "w") : nullptr;
  FILE* cor = kmin ? std::fopen("koosurf.cor", "w") : nullptr;
  FILE* frc = cor && fracres ? std::fopen("fracres.cor", "w") : nullptr;
  FILE* bag = cor && (!fracres || frc) && dredging ? std::fopen("bagger.cor", "w") : nullptr;
  if (!k1 || !fin || !kmin || !cor || (fracres && !frc) || (dredging && !bag)) {
    // Closes whatever did open. Mode "w" has already emptied those files, so an early return here
    // leaves them empty rather than with their former contents.
    for (FILE* f : {k1, fin, kmin, cor, frc, bag})
      if (f) std::fclose(f);
    return;
  }
  for (int i = r.i0; i <= r.i1; ++i)
    for (int j = r.j0; j <= r.j1; ++j) Line(k1, i, j, i, j);
  std::fclose(k1);
  for (int i = r.i0, ci = 1; i <= r.i1; i += 2, ++ci)
    for (int j = r.j0, cj = 1; j <= r.j1; j += 2, ++cj) Line(cor, ci, cj, i, j);
  if (frc) {
    const BlockRecord& b = BlockTable[1];
    for (int i = b.istart, ci = 2; i <= b.iend && i + 1 < StructRows; i += 2, ++ci)
      for (int j = b.jstart, cj = 2; j <= b.jend && j + 1 < StructCols; j += 2, ++cj) {
        // Ends only the run of j for this i; the next pair of columns is still tried.
        if (BedCellOf[i + 1][j + 1] < 1) break;
        std::fprintf(frc, "%d %d", ci, cj);
        for (int s = 1; s <= NoSizes && s < SizeRows; ++s)
          std::fprintf(frc, " %lf", 0.25 * (Fraction0(i, j, s) + Fraction0(i + 1, j, s) +
                                            Fraction0(i, j + 1, s) + Fraction0(i + 1, j + 1, s)));
        std::fprintf(frc, "\n");
      }
  }
  if (bag) {
    // The last operation read, on the grid points of "koosurf.cor".
    const int o = DredgeOperations - 1;
    double start = 0.0, end = 0.0;
    // When this test fails, "bagger.cor" remains as an empty file.
    if (DredgingOperationWindow(o, &start, &end) && o < DredgeCount && DredgeLevel && DredgeFraction) {
      std::fprintf(bag, "T %lf %lf\n", start, end);
      std::fprintf(bag, "F ");
      for (int s = 1; s <= NoSizes; ++s) std::fprintf(bag, "%lf ", DredgeFraction[o][s]);
      std::fprintf(bag, "\n");
      for (int i = r.i0, ci = 1; i <= r.i1; i += 2, ++ci)
        for (int j = r.j0, cj = 1; j <= r.j1; j += 2, ++cj) {
          const double level = DredgeLevel[o][i][j];
          // An infinite level would pass the size test, so it has to be refused separately. Points
          // left out here still advance ci and cj, which keeps the numbers equal to those in
          // "koosurf.cor".
          if (std::isfinite(level) && std::fabs(level) > kDredgeLevelSet)
            std::fprintf(bag, "D %d %d %lf %lf %lf\n", ci, cj, xcoord[i][j], ycoord[i][j], level);
        }
    }
  }
  std::fclose(cor);
  if (frc) std::fclose(frc);
  if (bag) std::fclose(bag);
  Refined(fin, r, 4, [](int i, int j, int n) {
    switch (n) {
      case 0: return xcoord[i][j];
      case 1: return ycoord[i][j];
      case 2: return zval[i][j][1];
      default: return zval[i][j][znumber];
    }
  });
  std::fclose(fin);
  Refined(kmin, r, 3, [](int i, int j, int n) {
    switch (n) {
      case 0: return xcoord[i][j];
      case 1: return ycoord[i][j];
      // Without the surface table the third value is written as 0, so each line keeps its three
      // values.
      default: return Surfaces ? Surfaces[3][i][j] : 0.0;
    }
  });
  std::fclose(kmin);
  // Same points as "koosurf.1" but with i running fastest. It is opened after the others are
  // closed, so a failure here leaves them complete.
  FILE* k2 = std::fopen("koosurf.2", "w");
  if (!k2) return;
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) Line(k2, i, j, i, j);
  std::fclose(k2);
}

// Part p holds grid lines divisionMPI[p - 1] - 1 to divisionMPI[p], so neighbouring parts share
// two lines. With istart 2, iend 101 and four parts, q is 24, the divisions are 25, 49 and 73, and
// the parts run 1..25, 24..49, 48..73 and 72..101.
int WriteKoosurfMpi() {
  const int n = MPIBlocks;
  // The division list holds entries 0..999: more parts than that cannot be split.
  if (n <= 0 || n >= kDivisionMPISize) {
    Log("Error writing MPI koosurf files, %d MPI blocks specified\n\n", n);
    EndProcess(-123);
  }
  Range r;
  if (!BlockOneLines(&r)) return 0;
  const BlockRecord& b = BlockTable[1];
  // Only entry 1 is looked at to tell whether a division was given. The integer division drops a
  // remainder, which the last part takes up because entry n is set to iend.
  if (divisionMPI[1] <= 0) {  // no G 27 data set
    const int q = (b.iend - b.istart) / n;
    for (int k = 1; k <= n - 1; ++k) divisionMPI[k] = static_cast<int>(static_cast<double>(q) * k) + 1;
  }
  divisionMPI[0] = 2;
  divisionMPI[n] = b.iend;
  // All parts are checked before the first file is opened, so a bad division ends the run without
  // a partly written set.
  for (int p = 1; p <= n; ++p) {
    if (divisionMPI[p - 1] - 1 < 0 || divisionMPI[p] >= StructRows) {
      Log("Error writing MPI koosurf files, part %d runs outside the grid (%d..%d)\n\n", p,
          divisionMPI[p - 1] - 1, divisionMPI[p]);
      EndProcess(-123);
    }
  }
  for (int p = 1; p <= n; ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "koosurf.mpi%d", p);
    FILE* f = std::fopen(name, "w");
    if (!f) {
      // A part that cannot be written leaves the split incomplete: a failure, not a normal end.
      char text[96];
      std::snprintf(text, sizeof text, "cannot open file %s ", name);
      SetStatusText(text);
      Log("Error: cannot open file '%s' for writing\n", name);
      EndProcess(-3);
    }
    // The i numbers restart at 1 in every part, while the j numbers stay those of the whole grid.
    for (int i = divisionMPI[p - 1] - 1, li = 1; i <= divisionMPI[p]; ++i, ++li)
      for (int j = r.j0; j <= r.j1; ++j) Line(f, li, j, i, j);
    std::fclose(f);
  }
  return 0;
}

void WriteKoordinaNew() {
  Range r;
  if (!BlockOneLines(&r)) return;
  char name[64];
  if (MPIBlocks > 0)
    std::snprintf(name, sizeof name, "koorina.mpi%d.new", MPIBlocks);
  else
    std::snprintf(name, sizeof name, "koordina.new");
  FILE* f = std::fopen(name, "w");
  if (!f) return;
  // Always six fields: the grid reader takes six per line, the water level included.
  for (int i = r.i0; i <= r.i1; ++i)
    for (int j = r.j0; j <= r.j1; ++j) Line(f, i, j, i, j);
  std::fclose(f);
  // Five fields here, without the water level. This file is reached only when the first one could
  // be opened.
  FILE* s = std::fopen("koordina.si1", "w");
  if (!s) return;
  for (int i = r.i0; i <= r.i1; ++i)
    for (int j = r.j0; j <= r.j1; ++j)
      std::fprintf(s, "%d %d %lf %lf %lf\n", i, j, xcoord[i][j], ycoord[i][j], zval[i][j][1]);
  std::fclose(s);
}
