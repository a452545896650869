// The groundwater table on the soil block. Each soil column lies under the river column
// `off` grid lines lower in j (off = jend of the soil block - jend of the block before it).
// The unknown is the groundwater level, on the bottom cell P of the soil column; the
// conduction between columns is the hydraulic conductivity (F 262 second value) times the
// mean side-face area of the soil column over the distance to the neighbour, the storage
// term the plan area over the time step.
#include "surface/groundwater.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "surface/level_equations.h"

namespace {

// A level fixed at the water surface of the river column above: a diagonal far above every
// conduction coefficient.
constexpr double kFixedLevel = 1e30;
// Columns whose diagonal is above this are fixed and keep their level in the sweeps.
constexpr double kFixedThreshold = 1e10;
// Start level of every column without "wlinit" when the soil block is not block 2.
constexpr double kDefaultStartLevel = 1.1;
// Steps per call when the groundwater is coupled with the flow (F 262 2).
constexpr int kCoupledSteps = 20;
// A transient groundwater run moves the water surface every this many steps.
constexpr int kSurfaceEvery = 100;
// At most this many "wlinit" lines per cell of the grid are read.
constexpr int kWlinitLinesPerCell = 5;

int wlinitState = 0;  // 0 not tried, 1 read, -1 missing
bool startDone = false;
// The levels the groundwater is solved for and those of the step before, kept from one call
// to the next; the warning of a zero time step, given once a run.
std::vector<double> OwnLevel, OwnPrevious;
bool ZeroStepLogged = false;

const RunStartReset kFreshRun([] {
  wlinitState = 0;
  startDone = false;
  OwnLevel.clear();
  OwnPrevious.clear();
  ZeroStepLogged = false;
});

// The groundwater levels are solved in buffers of their own: Cf and Cf_old stay aimed at the
// field of the flow equation they served, whose values the groundwater must not overwrite.
class OwnUnknown {
 public:
  OwnUnknown() : cf_(Cf), old_(Cf_old) { Aim(); }
  ~OwnUnknown() { Restore(); }
  void Aim() {
    const size_t n = static_cast<size_t>(CellCapacity > 0 ? CellCapacity : 1);
    if (OwnLevel.size() < n) OwnLevel.assign(n, 0.0);
    if (OwnPrevious.size() < n) OwnPrevious.assign(n, 0.0);
    Cf = OwnLevel.data();
    Cf_old = OwnPrevious.data();
  }
  void Restore() {
    Cf = cf_;
    Cf_old = old_;
  }

 private:
  double* cf_;
  double* old_;
};

struct GroundwaterBlock {
  int number = 0;  // 0: none flagged
  int off = 0;
};

GroundwaterBlock FindBlock() {
  GroundwaterBlock g;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (BlockTable[b].special == 1) g.number = b;
  if (g.number > 1) g.off = BlockTable[g.number].jend - BlockTable[g.number - 1].jend;
  return g;
}

bool InTables(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }

// Bed cell of column (i, j), 0 when it has none.
int BedCell(int i, int j) {
  if (!InTables(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity ? b : 0;
}

// Bottom cell P of column (i, j), 0 when it has none.
int BottomCell(int i, int j) {
  const int b = BedCell(i, j);
  if (b == 0 || !Bcellb) return 0;
  const int c = Bcellb[b];
  return c >= 1 && c <= NoCells ? c : 0;
}

// The column (i, j) has cells (its bottom-cell number in zval[i][j][0]).
bool HasCells(int i, int j) { return InTables(i, j) && zval[i][j][0] >= 1; }

template <class F>
void ForColumns(const BlockRecord& r, F f) {
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart; i <= r.iend; ++i) f(i, j);
}

double CornerMean(int i, int j, int k) {
  return 0.25 * (zval[i][j][k] + zval[i - 1][j][k] + zval[i][j - 1][k] + zval[i - 1][j - 1][k]);
}

void NoGroundwaterBlock() {
  Log("Error in groundwater computation: groundwater grid not generated\n");
  Log("Data sets F ??? are missing in your control file\n\n");
  EndProcess(-9);
}

// The level of a soil column goes to the river column above it too.
void SetLevel(const GroundwaterBlock& g, int i, int j, double level) {
  if (const int b = BedCell(i, j)) Bgroundwater[b] = level;
  if (const int m = BedCell(i, j - g.off)) Bgroundwater[m] = level;
}

double SideArea(int surfP, int surfU) { return 0.5 * (Fareas[surfP] + Fareas[surfU]); }

// Storage per column: its plan area over the time step, guarded against a zero step.
double StorageRate(int i, int j) {
  if (TimeStep > 0.0) return ColumnArea[i][j] / TimeStep;
  if (!ZeroStepLogged) {
    ZeroStepLogged = true;
    Log("Warning: groundwater computation with a zero time step; the storage term is left out\n");
  }
  return 0.0;
}

double BottomFaceRate(int P) {
  const int s = Csurfb[P];
  return TimeStep > 0.0 && s > 0 ? Faz[s] / TimeStep : 0.0;
}

void Sweep(const BlockRecord& r, bool forward, bool lastOfStep) {
  auto at = [&](int i, int j) {
    const int P = BottomCell(i, j);
    // A column under a wet river column keeps the water level it was given exactly.
    if (P == 0 || Cap[P] >= kFixedLevel) return;
    double sum = Csource[P];
    if (Ccelle[P] > 0) sum += Cf[Ccelle[P]] * Cae[P];
    if (Ccellw[P] > 0) sum += Cf[Ccellw[P]] * Caw[P];
    if (Ccelln[P] > 0) sum += Cf[Ccelln[P]] * Can[P];
    if (Ccells[P] > 0) sum += Cf[Ccells[P]] * Cas[P];
    if (Cap[P] != 0.0) Cf[P] = sum / Cap[P];
    if (lastOfStep && Cap[P] < kFixedThreshold) {
      const int b = BedCell(i, j);
      Cf_old[P] = Bgroundwater[b];
      Csource[P] = (0.5 * Bgroundwater[b] + 0.5 * Cf[P]) * BottomFaceRate(P);
    }
  };
  if (forward) {
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) at(i, j);
  } else {
    for (int j = r.jend; j >= r.jstart; --j)
      for (int i = r.iend; i >= r.istart; --i) at(i, j);
  }
}

// Why the water surface cannot follow the flow every 100 steps of a transient run; nullptr
// when it can.
const char* SurfaceHeldReason() {
  // Without a computed flow there are no pressures for the water surface to follow: it would
  // be moved from an empty field and the river emptied with it.
  if (FluxesInitialised == 0) return "no flow has been computed on this grid (task W or R before G)";
  // A lid moves only by its reference column (G 6); without one it has no level to measure the
  // pressures against (the flow moved no level either).
  if (RigidLid() && RefCellNo <= 0) return "the lid (F 36 0) has no reference column (G 6)";
  return nullptr;
}

}  // namespace

void ReadWlinit() {
  FILE* f = OpenOptional("wlinit", "r", 1);
  if (!f) {
    SetStatusText("have not used 'wlinit' file ");
    for (int b = 1; b <= NoBedCells; ++b) Bgroundwater[b] = kDefaultStartLevel;
    wlinitState = -1;
    return;
  }
  const long limit = static_cast<long>(kWlinitLinesPerCell) * NoCells;
  int used = 0;
  char line[512];
  for (long n = 0; n < limit && std::fgets(line, sizeof line, f); ++n) {
    int i = 0, j = 0;
    double level = 0.0;
    if (std::sscanf(line, "%d %d %lf", &i, &j, &level) != 3) {
      // A blank line carries nothing; any other line that does not hold the three values is
      // a record cut short or a value that does not convert.
      if (std::strspn(line, " \t\r\n") == std::strlen(line)) continue;
      std::fclose(f);
      line[std::strcspn(line, "\r\n")] = '\0';
      RefuseRecord(ScanSource{"wlinit", 1}, n + 1, "'%s' does not hold i, j and a level", line);
    }
    if (!std::isfinite(level)) {
      std::fclose(f);
      Log("Error in wlinit file, line %ld: the level %lf is not a number\n\n", n + 1, level);
      EndProcess(1);
    }
    if (i <= 0 || i >= inumber || j <= 0 || j >= jnumber) continue;
    const int b = BedCell(i, j);
    if (b == 0) continue;
    Bgroundwater[b] = level;
    ++used;
  }
  std::fclose(f);
  Log("Have read %d water level points from wlinit file\n", used);
  wlinitState = 1;
}

void GroundwaterCoefficients(int) {
  const GroundwaterBlock g = FindBlock();
  OwnUnknown unknown;
  if (g.number == 0 || !Bgroundwater) EndProcess(-8);
  const BlockRecord& r = BlockTable[g.number];
  ForColumns(r, [&](int i, int j) {
    const int P = BottomCell(i, j);
    if (P == 0) return;
    Cf[P] = Cf_old[P] = Bgroundwater[BedCell(i, j)];
  });
  Fareas[0] = 0.0;
  const double K = F262_2;
  ForColumns(r, [&](int i, int j) {
    const int P = BottomCell(i, j);
    if (P == 0) return;
    const int U = Ccellt[P] > 0 && Ccellt[P] <= NoCells ? Ccellt[P] : 0;
    auto rate = [&](double area, double halfLength) {
      return halfLength > 0.0 ? K * area / halfLength : 0.0;
    };
    Cas[P] = j > r.jstart ? rate(SideArea(Csurfs[P], U ? Csurfs[U] : 0), Cjdist[P]) : 0.0;
    Can[P] = j < r.jend ? rate(SideArea(Csurfn[P], U ? Csurfn[U] : 0), Cjdist[P]) : 0.0;
    Caw[P] = i > r.istart ? rate(SideArea(Csurfw[P], U ? Csurfw[U] : 0), Cidist[P]) : 0.0;
    Cae[P] = i < r.iend ? rate(SideArea(Csurfe[P], U ? Csurfe[U] : 0), Cidist[P]) : 0.0;
    const double storage = StorageRate(i, j);
    Cap[P] = Cas[P] + Can[P] + Caw[P] + Cae[P] + storage;
    Csource[P] = Cf_old[P] * storage;
  });
  // The river above: a wet column holds the groundwater at its water surface; under dry
  // land the level stays at or below the ground (the top of the soil column).
  ForColumns(r, [&](int i, int j) {
    const int P = BottomCell(i, j);
    if (P == 0) return;
    const int jm = j - g.off;
    if (!HasCells(i, jm)) {
      int G = P;
      for (int k = 0; Ccellt[G] > 0 && Ccellt[G] <= NoCells && k <= znumber + 2; ++k) G = Ccellt[G];
      const double ground = Czcenter[G] + Ckdist[G];
      const int b = BedCell(i, j);
      const double level = std::fmin(Bgroundwater[b], ground);
      Bgroundwater[b] = level;
      Cf[G] = Cf_old[G] = level;
      Csource[G] = level * StorageRate(i, j);
      if (const int m = BedCell(i, jm)) Bgroundwater[m] = std::fmin(Bgroundwater[m], ground);
    } else {
      int T = static_cast<int>(zval[i][jm][0]);
      for (int k = 0; Ccellt[T] > 0 && Ccellt[T] <= NoCells && k <= znumber + 2; ++k) T = Ccellt[T];
      const double w = Czcenter[T] + Ckdist[T];
      Cap[P] = kFixedLevel;
      Csource[P] = w * kFixedLevel;
      Cf[P] = w;
    }
  });
}

void ComputeGroundwater() {
  SetRoutineText(" Groundwater ");
  const int steps = GroundwaterOption == 1 ? iterGlobalMax : kCoupledSteps;
  if (!Bgroundwater || !Bslidelevel) {
    Log("Error in groundwater computation: the groundwater arrays were not made (F 262)\n\n");
    EndProcess(-9);
  }
  const bool first = !startDone;
  if (first && wlinitState == 0) ReadWlinit();
  GroundwaterBlock g = FindBlock();
  if (g.number == 0) NoGroundwaterBlock();
  const BlockRecord& r = BlockTable[g.number];
  OwnUnknown unknown;
  if (first) {
    startDone = true;
    if (wlinitState == -1 && g.number == 2 && BlockTable[2].special == 1)
      ForColumns(r, [&](int i, int j) {
        if (const int b = BedCell(i, j)) Bgroundwater[b] = CornerMean(i, j - g.off, znumber);
      });
    ForColumns(r, [&](int i, int j) {
      if (const int b = BedCell(i, j)) Bslidelevel[b] = CornerMean(i, j - g.off, 1);
    });
  }
  // The plan areas of the soil columns: the generator computes the areas before it appends
  // the soil block, so they are refreshed on every call.
  ComputeCellAreas2D();
  GroundwaterCoefficients(0);
  bool surfaceHeld = false;
  for (int s = 1; s <= steps; ++s) {
    const BlockRecord& blk = BlockTable[g.number];
    for (int j = blk.jend; j >= blk.jstart; --j)
      for (int i = blk.iend; i >= blk.istart; --i) {
        const int P = BottomCell(i, j);
        if (P == 0 || Cap[P] >= kFixedThreshold) continue;
        const double level = Bgroundwater[BedCell(i, j)];
        Cf_old[P] = level;
        Csource[P] = level * BottomFaceRate(P);
      }
    for (int sweep = 0; sweep < NoInnerIter; ++sweep) {
      Sweep(blk, true, false);
      Sweep(blk, false, true);
    }
    ForColumns(blk, [&](int i, int j) {
      if (const int P = BottomCell(i, j)) SetLevel(g, i, j, Cf[P]);
    });
    if (GroundwaterOption != 1) continue;
    stimet += TimeStep;
    const char* held = s % kSurfaceEvery == 0 ? SurfaceHeldReason() : nullptr;
    if (held) {
      if (!surfaceHeld)
        Log("Task G: %s, so the water surface stays where it is; it is not moved every %d groundwater steps\n", held,
            kSurfaceEvery);
      surfaceHeld = true;
    } else if (s % kSurfaceEvery == 0) {
      // The water surface moves and the grid, the soil block with it, is generated anew.
      unknown.Restore();
      SurfaceSolverSwitch();
      unknown.Aim();
      g = FindBlock();
      if (g.number == 0) NoGroundwaterBlock();
      GroundwaterCoefficients(0);
      PauseCheckpointWithText(3, "PauseFlag = 3");
      if (PauseFlag.load() == 100) PauseFlag = 3;
      if (PauseFlag.load() == 101) PauseFlag = 1;
    }
  }
  PauseCheckpointWithText(3, "PauseFlag = 3");
  SetRoutineText("End groundwater");
}
