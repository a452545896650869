#include "flow/grid_level_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <string>
#include <vector>

#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "grid/appended_blocks.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/nested.h"
#include "model/process.h"
#include "model/capacity.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "solver/active_range.h"
#include "solver/gauss_seidel.h"

namespace {

// The fields carried between the levels, in this order.
double* const* Fields(int k) {
  static double** const fields[] = {&Cxvel, &Cyvel, &Czvel, &Cpres, &Ckinen, &Cepsilon};
  return fields[k];
}
constexpr int kFieldCount = 6;
constexpr int kKinen = 4, kEpsilon = 5;

bool Cell(int c) { return c >= 1 && c <= NoCells; }

// The water column above level-1 bottom cell c, bottom to top (bounded walk).
template <class Fn>
void ColumnUp(int c, Fn fn) {
  for (int n = 0; Cell(c) && n <= znumber + 2; ++n, c = Ccellt[c]) fn(c);
}

// Restriction of field f at level cell c of level L: column mean (L = 2) or quarter sum.
double Restricted(const double* f, int c, int level) {
  if (level == 2) {
    double sum = 0.0;
    int n = 0;
    ColumnUp(ChildLists[c][1], [&](int k) {
      sum += f[k];
      ++n;
    });
    return n > 0 ? sum / n : f[c];
  }
  double sum = 0.0;
  for (int k = 1; k <= 4; ++k)
    if (Cell(ChildLists[c][k])) sum += f[ChildLists[c][k]];
  return 0.25 * sum;
}

// Cells covered by level cell c of level L.
template <class Fn>
void Covered(int c, int level, Fn fn) {
  if (level == 2) {
    ColumnUp(ChildLists[c][1], fn);
    return;
  }
  for (int k = 1; k <= 4; ++k)
    if (Cell(ChildLists[c][k])) fn(ChildLists[c][k]);
}

bool LevelUsable(int level, int* first, int* last) {
  const int b = GridLevelBlock(level);
  if (b == 0 || !ChildLists || (level >= 3 && ChildListWidth < 5)) return false;
  *first = std::max(1, BlockTable[b].firstcell);
  *last = std::min(BlockTable[b].lastcell, NoCells);
  return true;
}

// The computational grid's last block: the last block of the grid itself (no level, no
// column or multigrid block).
int LevelOneBlock() {
  for (int b = std::min(NoBlocks, kBlockTableSize - 1); b >= 1; --b)
    if (BlockTable[b].gridlevel == 0 && BlockTable[b].appendkind == 0) return b;
  return 0;
}

void SelectLevel(int level) {
  CurrentGridLevel = level;
  const int b = level == 1 ? LevelOneBlock() : GridLevelBlock(level);
  BlockID = b;
  if (b == 0) return;
  const BlockRecord& r = BlockTable[b];
  FirstCell = level == 1 ? 1 : r.firstcell;
  FirstSurface = level == 1 ? 1 : r.firstsurface;
  LastCell = r.lastcell;
  LastSurface = r.lastsurface;
}

// The columns a coarse cell stands on: its block and its ranges of grid lines i and j.
struct ColumnSpan {
  int block = 0, i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};

// The column spans of the cells of level 2 (by cell number from the level's first cell).
std::vector<ColumnSpan> LevelTwoSpans(int first, int last) {
  std::vector<ColumnSpan> spans(static_cast<size_t>(std::max(last - first + 1, 0)));
  for (int bl = 1; bl <= NoBlocksGrid && bl < kBlockTableSize; ++bl) {
    const BlockRecord& r = BlockTable[bl];
    if (!appended::GridBlock(r)) continue;
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) {
        const int n = appended::LevelCell(i, j, 1);
        if (n >= first && n <= last) spans[static_cast<size_t>(n - first)] = {bl, i, i, j, j};
      }
  }
  return spans;
}

// The span of cell c of level L (2 and above): the union of its children's.
ColumnSpan SpanOf(int c, int level, const std::vector<ColumnSpan>& two, int first_two) {
  if (level <= 2) {
    const int k = c - first_two;
    return k >= 0 && k < static_cast<int>(two.size()) ? two[static_cast<size_t>(k)] : ColumnSpan{};
  }
  ColumnSpan out;
  for (int m = 1; m <= 4; ++m) {
    if (!Cell(ChildLists[c][m])) continue;
    const ColumnSpan s = SpanOf(ChildLists[c][m], level - 1, two, first_two);
    if (s.block == 0) continue;
    if (out.block == 0) {
      out = s;
      continue;
    }
    out.i0 = std::min(out.i0, s.i0);
    out.i1 = std::max(out.i1, s.i1);
    out.j0 = std::min(out.j0, s.j0);
    out.j1 = std::max(out.j1, s.j1);
  }
  return out;
}

// The linear solves of a coarse level sweep its cells grid line i by grid line i, on each
// line from both banks at once (a cell and the cell of the mirrored span in one group), an
// order that is its own mirror image across the channel. The solver's own order runs from
// the first grid line j: a coarse level makes a few outer steps only, far from converged, so
// a bed and its mirror image passed down different changes, and where the bed holds two
// steady flows they ended on different ones.
void SetLevelSweepOrder(int level) {
  int first, last;
  ClearGroupSweeps();
  if (level < 2 || !LevelUsable(level, &first, &last) || last < first) return;
  int first_two, last_two;
  if (!LevelUsable(2, &first_two, &last_two)) return;
  const std::vector<ColumnSpan> two = LevelTwoSpans(first_two, last_two);
  std::vector<PairedCell> placed;
  std::vector<int> loose;
  for (int c = first; c <= last; ++c) {
    const ColumnSpan s = SpanOf(c, level, two, first_two);
    if (s.block == 0) {
      loose.push_back(c);
      continue;
    }
    const BlockRecord& r = BlockTable[s.block];
    placed.push_back({s.block, s.i0, std::min(s.j0 - r.jstart, r.jend - s.j1), c});
  }
  SetPairedGroupSweeps(first, last, std::move(placed), loose);
}

// The cell of level L that holds level-1 cell c, 0 where the level has none.
int LevelCellOf(int c, int level) {
  for (int l = 1; l < level && Cell(c); ++l) c = ChildLists[c][0];
  return Cell(c) ? c : 0;
}

// A share as a percentage, rounding noise of the sums to 0 and 100.
double Percent(double share) { return std::round(1e8 * std::clamp(share, 0.0, 1.0)) * 1e-6; }

// The lines of block r along i (along) or j beyond the last whole group of `step` lines, which
// have no cell on a coarse level: "its last grid line j = 10" and the verb that follows it
// (one for a line, another for several).
std::string LastLines(const BlockRecord& r, bool along, int step, const char* one, const char* several) {
  const int start = along ? r.istart : r.jstart, end = along ? r.iend : r.jend, n = end - start + 1;
  const int from = start + n / step * step;
  const char d = along ? 'i' : 'j';
  char lines[80];
  if (from == end) std::snprintf(lines, sizeof lines, "its last grid line %c = %d%s", d, end, one);
  else std::snprintf(lines, sizeof lines, "its last grid lines %c = %d to %d%s", d, from, end, several);
  return lines;
}

// Level L (3 and above) joins the columns of a block in groups of s = 2^(L - 2) lines along i
// and along j from the block's first lines on; where a count of lines is not a multiple of s,
// the last lines have no cell on that level. A discharge group brings in or lets out its
// discharge on a level by the share of its faces' area that the level keeps, so where the last
// lines hold different shares of the outflow's faces and of the inflow's (the whole outflow where
// the last line across the reach is the outlet; a little more or less where the outlet is deeper
// than the inlet and the last line along the reach lies beside them), the level's water does not
// balance and no outer step can keep its continuity (the run stopped at the first step with
// "Error in continuity"). The run stops before its first step and says which level, block and
// lines, the shares and what to take instead, naming the lines along i first, which a bed and its
// mirror image across the channel share. Last lines that take the same share of the inflow and
// of the outflow, or none (a bank line), leave the level without those columns, and the run goes
// on.
void RefuseLevelsWithoutTheirLastLines() {
  const int levels = NoGridLevels;
  if (levels < 3 || !ChildLists || ChildListWidth < 5) return;
  int first_two, last_two;
  if (!LevelUsable(2, &first_two, &last_two)) return;
  const std::vector<ColumnSpan> two = LevelTwoSpans(first_two, last_two);
  // The discharges the groups set, l/s: in and out. A group that lets out what comes in (no
  // discharge of its own) leaves the balance to the solver: no check then.
  double in = 0.0, out = 0.0;
  for (int g = 1; g < kDischargeGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.surfaces <= 0) continue;
    if (!(std::fabs(grp.discharge) > 1e-20)) {
      if (grp.inflow != 1) return;
      continue;
    }
    if (grp.inflow == 1 && grp.discharge > 0.0) in += grp.discharge;
    else out += std::fabs(grp.discharge);
  }
  if (!(in > 0.0) || !(out > 0.0)) return;
  for (int level = 3; level <= levels; ++level) {
    if (GridLevelBlock(level) == 0) continue;
    const int step = 1 << (level - 2);
    // The discharge the level loses in and out, and the first face lost in a last line (along
    // i before along j).
    double lost_in = 0.0, lost_out = 0.0;
    int tail = 0, tail_along = 0, tail_group = 0;
    ColumnSpan tail_at;
    for (int g = 1; g < kDischargeGroups; ++g) {
      const DischargeGroup& grp = DischargeGroups[g];
      const int faces = std::min(grp.surfaces, kGroupMaxSurfaces);
      if (faces <= 0 || !(std::fabs(grp.discharge) > 1e-20)) continue;
      const bool inflow = grp.inflow == 1 && grp.discharge > 0.0;
      double area = 0.0, lost = 0.0;
      for (int k = 0; k < faces; ++k) {
        const int f = grp.surf[k];
        if (f < 1 || f > NoSurfaces) continue;
        area += Fareas[f];
        const int c = Fcell1[f] > 0 ? Fcell1[f] : Fcell2[f];
        const int column = LevelCellOf(c, 2);
        if (column < first_two || column > last_two || LevelCellOf(c, level) > 0) continue;
        lost += Fareas[f];
        const ColumnSpan at = two[static_cast<size_t>(column - first_two)];
        if (at.block == 0 || !(Fareas[f] > 0.0)) continue;
        const BlockRecord& r = BlockTable[at.block];
        for (int along = 1; along >= tail_along; --along) {
          const int start = along ? r.istart : r.jstart, end = along ? r.iend : r.jend, n = end - start + 1;
          if (n % step == 0 || (along ? at.i0 : at.j0) < start + n / step * step) continue;
          if (tail == 0 || along > tail_along) {
            tail = along ? 1 : 2;
            tail_along = along;
            tail_group = g;
            tail_at = at;
          }
          break;
        }
      }
      if (area > 0.0) (inflow ? lost_in : lost_out) += std::fabs(grp.discharge) * lost / area;
    }
    if (tail == 0 || !(std::fabs(lost_out - lost_in) > 1e-6 * in)) continue;
    const BlockRecord& r = BlockTable[tail_at.block];
    const bool along = tail_along == 1;
    const int n = along ? r.iend - r.istart + 1 : r.jend - r.jstart + 1;
    const char d = along ? 'i' : 'j';
    const std::string lines = LastLines(r, along, step, " has", " have");
    Log("Error for F 152 in control: grid level %d (F 152 %d) joins the columns of block %d in groups of %d grid "
        "lines along i and j from the block's first lines on, and the block has %d grid lines %c, not a multiple of "
        "%d: %s no cell on level %d (first the column (%d, %d) of discharge group %d), so that level would take in "
        "%.6g %% of the inflow and let out %.6g %% of the outflow, %.6g l/s that no outer step could balance. Take "
        "F 152 %d, or a grid whose blocks have a multiple of %d grid lines in i and in j where water enters or "
        "leaves them\n",
        level, levels, tail_at.block, step, n, d, step, lines.c_str(), level, tail_at.i0, tail_at.j0, tail_group,
        Percent(1.0 - lost_in / in), Percent(1.0 - lost_out / out), std::fabs(lost_in - lost_out), level - 1, step);
    SetStatusText("Error for F 152 in control  ");
    EndProcess(1);
  }
}

// Where a level runs without the last lines of a block (the lines the refusal above lets go on:
// a bank line, or one that takes the same share of the inflow and of the outflow), the user is
// told which: without its last line across the reach the level leaves out the columns beside
// one bank, beside the other on the bed's mirror image, so the level is not its own mirror
// image and a bed that holds two steady flows can end on different ones.
void NoteLevelsWithoutTheirLastLines() {
  const int levels = NoGridLevels;
  if (levels < 3 || !ChildLists || ChildListWidth < 5) return;
  for (int level = 3; level <= levels; ++level) {
    if (GridLevelBlock(level) == 0) continue;
    const int step = 1 << (level - 2);
    for (int bl = 1; bl <= NoBlocksGrid && bl < kBlockTableSize; ++bl) {
      const BlockRecord& r = BlockTable[bl];
      if (!appended::GridBlock(r)) continue;
      for (int along = 1; along >= 0; --along) {
        const int start = along ? r.istart : r.jstart, end = along ? r.iend : r.jend, n = end - start + 1;
        if (n < 1 || n % step == 0) continue;
        const char d = along ? 'i' : 'j';
        const std::string lines = LastLines(r, along != 0, step, "", "");
        Log("Note: F 152: grid level %d runs without %s of block %d (%d grid lines %c, not a multiple of %d), "
            "whose columns have no cell on that level; %s\n",
            level, lines.c_str(), bl, n, d, step,
            along ? "the level keeps the lines along the reach alike on a bed and its mirror image across it"
                  : "they lie beside one bank of the bed and beside the other on its mirror image across the "
                    "channel, so the level is not its own mirror image");
      }
    }
  }
}

// The coarse levels' sweep order serves their solves only.
struct LevelSweepOrderEnd {
  ~LevelSweepOrderEnd() { ClearGroupSweeps(); }
};

}  // namespace

int GridLevelBlock(int level) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (BlockTable[b].gridlevel == level && BlockTable[b].appendkind == 0) return b;
  return 0;
}

void RestrictToLevel(int level) {
  int first, last;
  if (!LevelUsable(level, &first, &last)) return;
  for (int k = 0; k < kFieldCount; ++k) {
    double* f = *Fields(k);
    if (!f) continue;
    for (int c = first; c <= last; ++c) f[c] = Restricted(f, c, level);
  }
}

void ProlongFromLevel(int level) { ProlongChange(level, nullptr); }

namespace {

// The fields of level L's cells as a pass found them (one row per field).
void TakeStart(int level, LevelFields* start) {
  start->clear();
  int first, last;
  if (!LevelUsable(level, &first, &last)) return;
  start->resize(kFieldCount);
  for (int k = 0; k < kFieldCount; ++k) {
    const double* f = *Fields(k);
    if (f) (*start)[k].assign(f + first, f + last + 1);
  }
}

}  // namespace

void ProlongChange(int level, const LevelFields* start, bool flow_only) {
  int first, last;
  if (!LevelUsable(level, &first, &last)) return;
  for (int k = 0; k < (flow_only ? kKinen : kFieldCount); ++k) {
    double* f = *Fields(k);
    if (!f) continue;
    const bool kept = start && static_cast<int>(start->size()) == kFieldCount &&
                      static_cast<int>((*start)[k].size()) == last - first + 1;
    for (int c = first; c <= last; ++c) {
      const double d = f[c] - (kept ? (*start)[k][c - first] : Restricted(f, c, level));
      Covered(c, level, [&](int fine) {
        f[fine] += d;
        if (k == kKinen) f[fine] = std::max(f[fine], F138_1);
        if (k == kEpsilon) f[fine] = std::max(f[fine], 1e-15);
      });
    }
  }
}

void WaterSolveLevels() {
  RefuseGridWithoutWater();
  const int levels = NoGridLevels;
  bool built = false;
  if (levels >= 2 && GridLevelBlock(2) == 0) {
    BuildGridLevels();
    // The level cells need their geometry before the first solve.
    MetricDone = 0;
    metric();
    built = true;
  }
  RefuseLevelsWithoutTheirLastLines();
  if (built) NoteLevelsWithoutTheirLastLines();
  if (FluxesInitialised == 1)
    for (int level = 2; level <= levels; ++level) {
      SelectLevel(level);
      RestrictToLevel(level);
    }
  const int passes = SedimentComputed() ? 20 : iterGlobalMax;
  const bool steady = !(TimeStep > 1e-8);
  // The iteration number of the log counts the outer steps of all levels and passes: the
  // default driver adds one per step when grid levels are set.
  if (WaterOnly()) Iter = 0;
  // Once a flow field exists (from the start of the call), each coarse level passes down its
  // own change (with what it received from the level above), not its difference from the
  // mean of the finer level: the two grids' discretisations keep those apart even when both
  // have converged, and that difference, added again pass after pass, kept the finer level
  // from converging.
  // The coarse levels solve in the first pass only: they give level 1 its start. A later
  // pass would start them from level 1's restricted field, and their change, which moves
  // towards the coarse grid's own solution, undid level 1's steps (on a channel of 100k cells
  // level 1, 300 outer steps short of convergence after the first pass, then needed four
  // passes and 1179 outer steps where the default driver needs 283).
  std::vector<LevelFields> start(static_cast<size_t>(std::max(levels, 1) + 1));
  bool converged = false;
  // A steady run's passes end once level 1 has made the K 1 outer steps that the default
  // driver would make: every pass gives level 1 up to 300 more, so a flow that does not
  // converge would otherwise run K 1 passes of them (600 000 outer steps for K 1 2000).
  int fineTotal = 0;
  const LevelSweepOrderEnd sweep_order_end;
  for (int r = 1; r <= passes; ++r) {
    converged = false;
    int all = 0, fine = 0;
    for (int level = 2; r == 1 && level <= levels; ++level) {
      if (FluxesInitialised == 1) TakeStart(level, &start[level]);
      else start[level].clear();
    }
    for (int level = r == 1 ? levels : 1; level >= 1; --level) {
      SelectLevel(level);
      if (level >= 2 && BlockID == 0) continue;
      SetLevelSweepOrder(level);
      // The outer steps of the level: the iteration number counts them (the step on which the
      // solution converged included); in the morphology loop the driver's own count, which
      // starts from 0 again when the driver starts without fluxes.
      const int before = WaterOnly() ? Iter.load() : (FluxesInitialised == 0 ? 0 : StatStepCount);
      WaterSolveMultiblock();
      // A level that diverged has said so and written its plan file: the run stops there, as
      // under the default driver. The passes had gone on, each diverging again and writing
      // another plan file (2 000 of them, 1.7 GB, on a reach with a grid line 1 cm under the
      // water, K 1 2000).
      if (ErrorBreak != 0 || FlowStopReason == kFlowStopDiverged) {
        SelectLevel(1);
        return;
      }
      const int steps = (WaterOnly() ? Iter.load() : StatStepCount) - before;
      all += steps;
      if (level == 1) {
        fine = steps;
        converged = FlowStopReason == kFlowStopConverged;
      } else if (steps > 0) {
        // A level that made no step (its start field already carried the discharge) passes
        // nothing down.
        // k and epsilon of a coarse cell are wall-layer values of a cell that spans the whole
        // depth, not the depth mean of a profile: their change would replace the finer
        // level's turbulence profile (on the example channel level 1 then needed 300 outer
        // steps in place of 273), so only the flow is carried down.
        ProlongChange(level, &start[level], true);
      }
    }
    if (WaterOnly()) Log("Grid levels: pass %d, %d outer iterations on all levels, %d on level 1\n", r, all, fine);
    // A converged steady solve would only be repeated by further passes.
    if (steady && converged) break;
    fineTotal += fine;
    if (steady && WaterOnly() && fineTotal >= iterGlobalMax && r < passes) {
      Log("Grid levels: level 1 has not converged after %d outer steps in %d passes (K 1 %d); the passes stop there\n",
          fineTotal, r, iterGlobalMax);
      break;
    }
  }
  SelectLevel(1);
  if (!converged) FinishFlowRun(Iter.load(), ResMax);
}
