// The set-up and the end of a morphology run.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "control/control_table.h"
#include "control/params.h"
#include "control/side_files.h"
#include "control/timei.h"
#include "flow/driver_state.h"
#include "grid/bedmake.h"
#include "grid/grid_services.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/file_write.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "model/slope_options.h"
#include "morphology/bed_change.h"
#include "morphology/bed_change_variants.h"
#include "morphology/morphology_internal.h"
#include "output/interpol.h"
#include "output/restart_files.h"
#include "output/timeseries.h"
#include "sediment/cohesion.h"
#include "sediment/sediment_inflow.h"
#include "sediment/sediment_state.h"
#include "sediment/suspended.h"
#include "sediment/transport_formulas.h"
#include "solver/pressure_state.h"

namespace morphology {

RunState Run;
const RunStartReset kFreshRun([] {
  Run = RunState();
});

bool EveryStep(double n) {
  return n != 0.0 && std::fabs(std::fmod(static_cast<double>(Iter.load()), n)) < 0.001;
}

namespace {

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

double CornerMean(double** plane, int i, int j) {
  const int i0 = Clamp(i - 1, 0, inumber + 1), i1 = Clamp(i, 0, inumber + 1);
  const int j0 = Clamp(j - 1, 0, jnumber + 1), j1 = Clamp(j, 0, jnumber + 1);
  return 0.25 * (plane[i1][j1] + plane[i0][j1] + plane[i0][j0] + plane[i1][j0]);
}

size_t FarthestFromStartBed(bool held, const std::function<bool(int, int, double)>& counted, double* gap) {
  const size_t n = BedresPointPosition.size();
  size_t worst = n;
  *gap = 0.0;
  for (size_t k = 0; k < n; ++k) {
    if (BedresPointPosition[k] < 0) continue;
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    const double d = zval[i][j][1] - Surfaces[0][i][j] - (held ? 0.0 : Surfaces[1][i][j]);
    if (!counted(i, j, d)) continue;
    if (worst == n || std::fabs(d) > std::fabs(*gap)) {
      worst = k;
      *gap = d;
    }
  }
  return worst;
}

double CornerBedLevel(int i, int j) {
  const int i0 = Clamp(i - 1, 0, inumber + 1), i1 = Clamp(i, 0, inumber + 1);
  const int j0 = Clamp(j - 1, 0, jnumber + 1), j1 = Clamp(j, 0, jnumber + 1);
  return 0.25 * (zval[i1][j1][1] + zval[i0][j1][1] + zval[i0][j0][1] + zval[i1][j0][1]);
}

namespace {

bool ComputingBlock(const BlockRecord& r) { return r.appendkind == 0 && r.gridlevel == 0; }

int Blocks() { return std::min(NoBlocks, kBlockTableSize - 1); }

// Calls each(i, j, b) for every column of the computing blocks that has a bed cell.
template <class F>
void ForColumns(F&& each) {
  for (int n = 1; n <= Blocks(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputingBlock(r)) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, inumber); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, jnumber); ++j) {
        const int b = BedCellOf[i][j];
        if (b >= 1 && b <= NoBedCells) each(i, j, b);
      }
  }
}

void CreateEmpty(const char* name, const char* error) {
  FILE* f = std::fopen(name, "w");
  if (!f) LogAndExit(-1, "%s", error);
  std::fclose(f);
}

void CreateWithHeader(const char* name, const char* header, const char* error) {
  FILE* f = std::fopen(name, "w");
  if (!f) LogAndExit(-1, "%s", error);
  std::fputs(header, f);
  std::fclose(f);
}

bool RestartBed() { return FracresRead != 0 || F306Option > 0 || AlldataLoaded != 0; }

double Thick(int l, int b) { return BSedDistrib[l][0][b]; }

// The solid fraction of a layer from the spread of log2 of the diameters (F 264 -1).
double SpreadSolidFraction(int l, int b) {
  double m = 0.0;
  for (int s = 1; s <= NoSizes; ++s) m += BSedDistrib[l][s][b] * std::log2(SedimentSize[s]);
  double v = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double d = std::log2(SedimentSize[s]) - m;
    v += BSedDistrib[l][s][b] * d * d;
  }
  const double f = 0.64 + 0.06 * v;
  return std::clamp(f, 0.05, 0.99);
}

// The bed-layer stack of one column (rules 1 to 13 of the initialisation).
void InitColumn(int i, int j, int b) {
  const int top = NoLayers - 1;
  Bedmove[b] = 0.0;
  if (LayeredMorphology() && Blayerflag) Blayerflag[b] = 0;
  if (LayeredMorphology() && BlayerLimit) BlayerLimit[b] = 0;
  // The cohesion update measures the erosion from the lowest movable level (the initial bed
  // where the column has no cell).
  if (CohesionOption > 4 && Bcohesion2)
    Bcohesion2[b] = zval[i][j][0] >= 1.0 ? CornerMean(Surfaces[3], i, j) : CornerMean(Surfaces[0], i, j);
  if (F277Option > 0 && Bdefect) Bdefect[b] = 0.0;
  BlayerTop[b] = top;
  const double h = CornerBedLevel(i, j) - CornerMean(Surfaces[3], i, j);
  const bool fresh = !RestartBed();
  if (fresh) {
    const double t1 = std::min(std::max(h, 0.0), Run.maxgrain);
    BSedDistrib[1][0][b] = t1;
    BSedDistrib[0][0][b] = std::max(h - t1, 0.0);
    for (int l = 0; l <= 1; ++l)
      for (int s = 1; s <= NoSizes; ++s) BSedDistrib[l][s][b] = NFractions[0][s];
    if (F285Option == 3) {
      if (F285Bed1) F285Bed1[b] = 0.0;
      if (F285Bed2) F285Bed2[b] = 0.0;
    }
  }
  if ((LayeredMorphology() || BedChangeAlgorithm == 3) && Bbedlevel) Bbedlevel[b] = CornerBedLevel(i, j);
  if (fresh && NoLayers > 2) {
    const double t0 = BSedDistrib[0][0][b], t1 = BSedDistrib[1][0][b];
    BSedDistrib[top][0][b] = t1;
    for (int s = 1; s <= NoSizes; ++s) BSedDistrib[top][s][b] = NFractions[0][s];
    for (int l = 0; l <= NoLayers - 2; ++l) {
      BSedDistrib[l][0][b] = t0 / (NoLayers - 1);
      for (int s = 1; s <= NoSizes; ++s) BSedDistrib[l][s][b] = NFractions[0][s];
    }
  }
  if (LayeredMorphology() && AlldataLoaded) {
    for (int l = top; l >= 1; --l) {
      BlayerTop[b] = l;
      if (Thick(l, b) < 1e-20)
        BSedDistrib[l][0][b] = 0.0;
      else
        break;
    }
  }
  // A stack read back from a run's own layers ("fracres"): erosion that reached below a top
  // layer left the consumed layers above the new top with no thickness and the mix they last
  // held, and a merge left the row it vacated empty. The file does not hold the top's index: it
  // is the highest layer that holds sediment. Left at the highest row, the first step took a
  // consumed layer's mix for the active layer's, and the first deposit on the seemingly full
  // stack merged two lower layers to make room: the continued run left the run it came from.
  if (LayeredMorphology() && FracresRead && F443Option != 1 && !AlldataLoaded) {
    BlayerTop[b] = 0;
    for (int l = top; l >= 1; --l)
      if (Thick(l, b) > 0.0) {
        BlayerTop[b] = l;
        break;
      }
  }
  if (LayeredMorphology() && F443Option == 1 && FracresRead) {
    const double d = std::max(h, 0.0);
    BlayerTop[b] = Run.maxgrain <= d ? top : 0;
    const double t = std::min(d, Run.maxgrain);
    BSedDistrib[top][0][b] = t;
    if (d > t)
      for (int l = top - 1; l >= 0; --l) BSedDistrib[l][0][b] = (d - t) / (NoLayers - 1);
  }
  if (NoLayers > 2 && F458_1 > 0)
    for (int l = BlayerTop[b]; l >= 0; --l)
      for (int s = 1; s <= NoSizes; ++s) BSedDistrib[l][s][b] = NFractions[0][s];
  // The packing of each layer from the fractions it holds, once every layer has them (the
  // fresh stack above gives the upper layers theirs): a layer packed by other fractions than
  // its own is repacked by the first bed update, which moves the bed with no sediment moving.
  if (LayeredMorphology() && Bsolidfraction) {
    for (int l = 0; l <= NoLayers; ++l) Bsolidfraction[l][b] = SolidFraction;
    if (SolidFractionModel == -1)
      for (int l = top; l >= 0; --l) Bsolidfraction[l][b] = SpreadSolidFraction(l, b);
  }
  if (FracresRead && DebugLetter == 'D' && Thick(top, b) > Run.maxgrain) {
    Log("Warning in reading fracres file. Top layer larger then coarsest\n");
    Log("grain size at i,j=%d %d\n", i, j);
    Log("Top layer size fracres: %lf, maxgrain: %lf\n\n", Thick(top, b), Run.maxgrain);
  }
  if (Thick(1, b) < 0.0) LogAndExit(-44, "Error, startup, negative bed layer at i,j=%d %d\n", i, j);
  if (RestartBed()) {
    double S = 0.0;
    for (int l = 0; l < NoLayers; ++l) S += Thick(l, b);
    if (std::fabs(h - S) / (S + h + 0.01) > 0.1) {
      if (F310_1 == 0) {
        Log("\nError for cell no. %d, i = %d, j = %d: The sediment thickness computed\n", b, i, j);
        Log("from the difference between the grid bed level and the koordina file\n");
        Log("is %lf meters. The sum of the thickness of the bed sediment layers is %lf meters\n", h, S);
        Log("The reason for the error is lack of correspondence between the information\n");
        Log("in the files: fracres, bedres, koomin and the unstruc/koordina.\n");
        Log("The problem can be solved by using F 310 1 or 2 in the control file\n");
        Log("If you are reading an alldata file, a fix in this file was done on the 3rd July 2020\n\n");
        EndProcess(-8);
      }
      if (F310_1 == 1) {
        if (h > S) {
          BSedDistrib[0][0][b] += h - S;
        } else {
          for (int l = 0; l < NoLayers && S >= 1e-10; ++l) {
            const double excess = S - h;
            if (Thick(l, b) < excess) {
              S -= Thick(l, b);
              BSedDistrib[l][0][b] = 0.0;
            } else {
              BSedDistrib[l][0][b] -= excess;
              break;
            }
          }
        }
      }
    }
  }
}

// True when "bedres" gave a level to every grid point and some point it gave carries an
// accumulated bed movement: the files of a run whose bed moved (a flow run's "bedres" moves none).
bool BedresHoldsAMovedBed() {
  const size_t n = BedresPointPosition.size();
  if (n != static_cast<size_t>(StructRows) * StructCols) return false;
  for (size_t k = 0; k < n; ++k)
    if (BedresPointPosition[k] >= 0 && Surfaces[1][k / StructCols][k % StructCols] != 0.0) return true;
  return false;
}

// How far the mean of the layer stacks around each point of "bedres" stands from the grid there
// (0 where "bedres" gave no level or the point has no stack around it), by point k = i x columns + j.
std::vector<double> StackGaps() {
  std::vector<double> gap(BedresPointPosition.size(), 0.0);
  for (size_t k = 0; k < gap.size(); ++k) {
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    double level;
    if (BedresPointPosition[k] < 0 || i > StructRows - 2 || j > StructCols - 2 || !StackPointLevel(i, j, &level)) continue;
    gap[k] = level - zval[i][j][1];
  }
  return gap;
}

struct PointGap {
  double value = 0.0;
  int i = 0, j = 0;
};

// The largest of the gaps by size, with its point; the edge points an outflow edge rule sets apart
// left out when asked.
PointGap LargestGap(const std::vector<double>& gap, bool leave_out_edge_band) {
  PointGap worst;
  for (size_t k = 0; k < gap.size(); ++k) {
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    if (leave_out_edge_band && OutflowEdgeBandPoint(i, j)) continue;
    if (std::fabs(gap[k]) > std::fabs(worst.value)) worst = {gap[k], i, j};
  }
  return worst;
}

// Under F 255 4 and 5 the grid is the mean of the layer stacks around each point. The "bedres" of
// a sediment run under them holds those means, and the stacks of that run are in its "fracres":
// stacks built afresh from the grid of "bedres" (no "fracres", F 306 or "alldata"; the N data sets
// fill each to its column's mean of corners) give means of the means, and the first step moves the
// bed with no sediment moving. On bed A restarted after 15 of 30 steps under F 37 1 and F 255 4
// the points moved by up to 5.25 cm; the run then ended 0 about 5 cm off the uninterrupted run, or
// -13 where its outflow edge rule lowered what the move had raised. A "bedres" of a flow run (no
// bed moved) starts the stacks as a fresh bed does, and runs.
void RefuseStacklessRestart() {
  if ((BedChangeAlgorithm != 4 && BedChangeAlgorithm != 5) || RestartBed() || !Surfaces || SurfacesPlanes < 2) return;
  if (!BedresHoldsAMovedBed()) return;
  const auto [largest, wi, wj] = LargestGap(StackGaps(), false);
  if (std::fabs(largest) <= 1e-6) return;
  Log("Error in the restart files: F 255 %d takes the bed from the layer stacks, and '%s' holds the bed of a "
      "sediment run (its bed movement is not 0), but no 'fracres' was read (task O) to give this run the stacks of "
      "that run. Stacks built from the grid of '%s' and the N data sets would move the bed at the first step by up "
      "to %.4f m (point (%d, %d)) with no sediment moving, and the run would not continue the run that wrote the "
      "files. Restart with the 'fracres.new' of that run (written with the 16th value of F 329 set to 1) as "
      "'fracres' and an O before the S in F 2\n\n",
      BedChangeAlgorithm, BedresPointFile.c_str(), BedresPointFile.c_str(), std::fabs(largest), wi, wj);
  RecordCheck("F 255", {BedChangeAlgorithm})
      .Rule(false, "F 255 4 and 5 restarted from the 'bedres' of a sediment run only with its 'fracres' (task O)")
      .Refuse(-8);
}

// The columns of the discharge groups, by grid point k = i x columns + j of the column: 1 a
// column whose bottom cell has a face in an inflow group, 2 in an outflow group (3 both).
std::vector<int> GroupColumns() {
  std::vector<int> kind(static_cast<size_t>(StructRows) * StructCols, 0);
  std::vector<int> cell_kind(static_cast<size_t>(std::max(NoCells, 0)) + 1, 0);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    const int faces = std::clamp(grp.surfaces, 0, kGroupMaxSurfaces);
    for (int k = 0; k < faces; ++k) {
      const int f = grp.surf[k];
      if (f < 1 || f > NoSurfaces) continue;
      const int c = Fcell1[f] >= 1 ? Fcell1[f] : Fcell2[f];
      if (c >= 1 && c <= NoCells) cell_kind[static_cast<size_t>(c)] |= grp.inflow == 1 ? 1 : 2;
    }
  }
  for (int i = 1; i < StructRows; ++i)
    for (int j = 1; j < StructCols; ++j) {
      const int c = static_cast<int>(zval[i][j][0]);
      if (c >= 1 && c <= NoCells) kind[static_cast<size_t>(i) * StructCols + j] = cell_kind[static_cast<size_t>(c)];
    }
  return kind;
}

// Which edge rules can set grid point (i, j) apart from where the sediment put it: bit 1 << r for
// F 222 r. F 222 1 lowers the outer corners of outflow columns on a block's edge, F 222 2 sets
// back the outer corners of the inflow and outflow columns there, F 222 3 every corner of the
// outflow columns.
int RulesSettingPoint(const std::vector<int>& kind, int i, int j) {
  int rules = 0;
  for (int n = 1; n <= Blocks(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputingBlock(r)) continue;
    for (int ci = i; ci <= i + 1; ++ci)
      for (int cj = j; cj <= j + 1; ++cj) {
        if (ci < r.istart || ci > r.iend || cj < r.jstart || cj > r.jend) continue;
        const int k = kind[static_cast<size_t>(ci) * StructCols + cj];
        if (!k) continue;
        if (k & 2) rules |= 1 << 3;
        // Point (i, j) is on the outer side of column (ci, cj) when it lies on the block's edge line.
        const bool outer = (ci == r.iend && i == ci) || (ci == r.istart && i == ci - 1) ||
                           (cj == r.jend && j == cj) || (cj == r.jstart && j == cj - 1);
        if (!outer) continue;
        rules |= 1 << 2;
        if (k & 2) rules |= 1 << 1;
      }
  }
  return rules;
}

// A movement in metres with the digits that show it: four decimals from 0.1 mm up, two
// significant digits below (a move of 3e-5 m read "0.0000 m").
std::string Metres(double m) {
  char text[40];
  std::snprintf(text, sizeof text, std::fabs(m) >= 1e-4 ? "%.4f" : "%.2g", m);
  return text;
}

// F 222 2 and 3 set their points back to the start bed, and put the reset on the bed-movement
// plane: where the grid follows the plane (F 255 0 to 3) their points stand where the plane says,
// at the start bed with no accumulated movement, while the sediment moved the points beside them.
// A run under a rule that does not set those points continues from there with the sediment moving
// them (bed A, F 37 3 and F 255 1, 15 steps under F 222 2 and 15 under F 222 1 or 3: exit 0 with
// no word). The log says so when every point only the writer's rule sets stands so and a point
// next to them moved.
void NoteRestartOfAnotherResetRule(const std::vector<int>& kind) {
  constexpr double kDigits = 2e-6, kMoved = 1e-5;
  const int own = F222_1;
  for (int w = 2; w <= 3; ++w) {
    if (w == own) continue;
    int count = 0;
    bool held = true;
    double moved = 0.0;
    int mi = 0, mj = 0;
    std::vector<char> set(static_cast<size_t>(StructRows) * StructCols, 0);
    for (int i = 0; i < StructRows - 1; ++i)
      for (int j = 0; j < StructCols - 1; ++j) {
        const size_t k = static_cast<size_t>(i) * StructCols + j;
        if (BedresPointPosition[k] < 0) continue;
        // F 222 2: the outer corners of inflow columns, which no other rule sets; F 222 3: the
        // corners of outflow columns off the block's edge, which no other rule sets. (The outer
        // corners of the outflow columns are set by every rule, F 222 1 lowering them only.)
        const int rules = RulesSettingPoint(kind, i, j);
        if (rules != (1 << w)) continue;
        set[k] = 1;
        ++count;
        held = held && std::fabs(Surfaces[1][i][j]) <= kDigits && std::fabs(zval[i][j][1] - Surfaces[0][i][j]) <= kDigits;
      }
    if (count < 2 || !held) continue;
    for (int i = 1; i < StructRows - 1; ++i)
      for (int j = 1; j < StructCols - 1; ++j) {
        const size_t k = static_cast<size_t>(i) * StructCols + j;
        if (set[k] || BedresPointPosition[k] < 0) continue;
        bool beside = false;
        for (int di = -1; di <= 1; ++di)
          for (int dj = -1; dj <= 1; ++dj) beside = beside || set[static_cast<size_t>(i + di) * StructCols + j + dj];
        if (beside && std::fabs(Surfaces[1][i][j]) > std::fabs(moved)) {
          moved = Surfaces[1][i][j];
          mi = i;
          mj = j;
        }
      }
    if (std::fabs(moved) <= kMoved) continue;
    Log("Warning: the restart files do not say which options they were written under, but the %d grid points of '%s' "
        "that F 222 %d sets back (%s) stand at their start bed with no accumulated bed movement, where the sediment "
        "moved the points beside them (up to %s m, point (%d, %d)), as F 222 %d keeps them; the rule of this run, "
        "F 222 %d, does not set them back, and the sediment moves them from the first step: the run continues neither "
        "the run that wrote the files nor a run under F 222 %d from the start. Restart with the F 222 of that run to "
        "continue it\n",
        count, BedresPointFile.c_str(), w,
        w == 2 ? "the outer corners of the inflow columns" : "the corners of the outflow columns inside the block",
        Metres(std::fabs(moved)).c_str(), mi, mj, w, own, own);
    return;
  }
}

// The restart files do not record the options they were written under. What they show of them:
// an outflow edge rule (F 222 1 to 3) sets the edge points apart from where the sediment put
// them (the start bed plus the accumulated bed movement, or under F 255 4 and 5 the mean of the
// stacks around the point), and leaves every other point there. A run under F 222 0 keeps those
// points where the rule left them: it continues neither the run that wrote the files nor a run
// under F 222 0 from the start (bed A, F 37 2, 15 steps under F 222 2 and 15 under F 222 0: 3.3
// mm off either at the inflow line, exit 0 with no word). The log says so. A run under another
// rule than the one that set the points apart does the same where its rule sets none of them:
// the files of F 222 2 (which sets the inflow edge back too) restarted under F 222 1 or 3 kept
// the inflow edge where F 222 2 had left it (bed A, F 37 3 and F 255 1, exit 0 with no word), and
// the inner corners of the outflow columns that F 222 3 sets stay where it left them under
// F 222 1 and 2.
// The outflow edge rule F 222 1 acts where the outflow columns carry the outflow's water, under
// F 37 1 alone, and lowers the outer corners of those columns that deposition raised above their
// column's water less its depth, with no sediment leaving for it. A run under F 37 2 or 3 (or
// F 222 0) leaves that deposit in the grid, and its restart files hold it; continued under F 37 1
// with F 222 1, the first step took all of it out of the model and the bed balance counted it
// against the continued run's own change, with nothing said before the run ended -13 (the sweep's
// bed sediment883000 with a bank, a dry line and three sizes: 25 steps under F 37 2 and 25 under
// F 37 1 with F 255 0 or 1, 0.000398 m3 above that level at two points, 0.613 kg lowered at the
// first step, 50.7 % of the continued run's bed change; the files of 25 steps under F 37 1 leave
// no point there, 0.018 kg at the first step). The files of a run under F 37 1 with F 222 1 leave
// none above it (the rule brought them down at the run's last step), so such points are the
// deposit of a run under another rule. Under F 255 4 and 5 every step takes the edge points back
// to the layer stacks before the rule lowers them again, whatever run wrote the files, and the
// continued run ends as the files of F 37 1 would have it (0.000702 against 0.000696 m3).
void NoteRestartBeforeTheEdgeLowering() {
  if (F222_1 != 1 || !MassBalanceCoupling() || BedChangeAlgorithm == 2 || BedChangeAlgorithm == 4 ||
      BedChangeAlgorithm == 5)
    return;
  if (BedresPointPosition.size() != static_cast<size_t>(StructRows) * StructCols) return;
  constexpr double kDigits = 1e-6;  // m, well beyond the digits of "bedres" and "result"
  const EdgeLowering e = LowerableOutflowEdge();
  if (!(e.largest > kDigits)) return;
  Log("Warning: the restart files do not say which options they were written under, but %d outer corner%s of the "
      "outflow columns in '%s' stand%s above %s column's water less its depth (up to %s m, point (%d, %d); %.6g m3 of "
      "bed, %.4g kg), where no run under F 37 1 with the outflow edge rule F 222 1 leaves them: the run that wrote "
      "the files left its outflow edge to the sediment (F 37 2 or 3, or F 222 0). The rule of this run, F 222 1, "
      "lowers %s at its first step with no sediment leaving the model for it, and the bed balance counts that "
      "against this run's own bed change. Restart with the F 37 and F 222 of that run to continue it, or take "
      "F 222 0 to keep that bed\n",
      e.points, e.points == 1 ? "" : "s", BedresPointFile.c_str(), e.points == 1 ? "s" : "", e.points == 1 ? "its" : "their",
      Metres(e.largest).c_str(), e.i, e.j, e.volume, e.volume * 1000.0 * SedimentDensity * SolidFraction,
      e.points == 1 ? "it" : "them");
}

void NoteRestartOfAnotherEdgeRule() {
  if (F222_1 < 0 || F222_1 > 3 || !Surfaces || SurfacesPlanes < 2) return;
  const size_t n = BedresPointPosition.size();
  if (n != static_cast<size_t>(StructRows) * StructCols) return;
  constexpr double kDigits = 2e-6;  // the levels of "bedres" hold 14 decimals, the plane six
  const std::vector<int> kind = GroupColumns();
  const int own = F222_1;
  // The points apart that this run's rule sets none of, with the rule that would have set each.
  int writer_rules = 0;
  auto departure = [&](bool stacks, double* edge, int* count, int* wi, int* wj) {
    double inside = 0.0;
    *edge = 0.0;
    *count = 0;
    writer_rules = 0;
    for (size_t k = 0; k < n; ++k) {
      if (BedresPointPosition[k] < 0) continue;
      const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
      double ref = Surfaces[0][i][j] + Surfaces[1][i][j];
      if (stacks && (i > StructRows - 2 || j > StructCols - 2 || !StackPointLevel(i, j, &ref))) continue;
      const double d = zval[i][j][1] - ref;
      // A corner of a column on the block's lateral edge, which no outflow edge rule sets, is
      // judged as a point inside (a level edited there was named as an edge rule's point).
      const int rules = OutflowEdgeBandPoint(i, j) ? RulesSettingPoint(kind, i, j) : 0;
      if (rules == 0) {
        inside = std::max(inside, std::fabs(d));
      } else if (std::fabs(d) > kDigits) {
        if (own != 0 && (rules & (1 << own))) continue;
        ++*count;
        writer_rules |= rules;
        if (std::fabs(d) > std::fabs(*edge)) {
          *edge = d;
          *wi = i;
          *wj = j;
        }
      }
    }
    return inside <= kDigits && *count > 0;
  };
  double edge = 0.0;
  int count = 0, wi = 0, wj = 0;
  const bool stacks = (BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5) && RestartBed();
  const bool plane = departure(false, &edge, &count, &wi, &wj);
  if (!plane && !stacks) NoteRestartOfAnotherResetRule(kind);
  if (!plane && !(stacks && departure(true, &edge, &count, &wi, &wj))) return;
  // Under the stack rules the first step takes those points back to the stacks, and nothing sets
  // them apart again: the run goes on as a run under F 222 0 would (bed A, F 37 3 and F 255 5, 15
  // steps under F 222 2 and 15 under F 222 0: 0.05 mm off the 30 steps under F 222 0, 6.0 mm off
  // those under F 222 2). Without them the points stay where the rule left them.
  if (own == 0) {
    Log("Warning: the restart files do not say which options they were written under, but %d edge points of '%s' "
        "stand apart from where the sediment put them (up to %.4f m, point (%d, %d)) as an outflow edge rule (F 222 1 "
        "to 3) sets them, and every other point stands there. This run has F 222 0 %s. Restart with the F 222 of "
        "that run to continue it\n",
        count, BedresPointFile.c_str(), std::fabs(edge), wi, wj,
        plane ? "and keeps those points where the rule left them: it continues neither the run that wrote the files "
                "nor a run under F 222 0 from the start"
              : "and its first step takes those points back to the stacks, where no rule sets them apart again: it "
                "goes on as a run under F 222 0, not as the run that wrote the files");
    return;
  }
  std::string writers;
  for (int r = 1; r <= 3; ++r)
    if (r != own && (writer_rules & (1 << r))) writers += (writers.empty() ? "F 222 " : " or ") + std::to_string(r);
  if (writers.empty()) writers = "another outflow edge rule";
  Log("Warning: the restart files do not say which options they were written under, but %d edge points of '%s' "
      "stand apart from where the sediment put them (up to %.4f m, point (%d, %d)) as %s sets them, and every other "
      "point stands there; the rule of this run, F 222 %d, sets none of them (F 222 1 lowers the outer corners of the "
      "outflow columns, F 222 2 sets back those of the inflow and outflow columns, F 222 3 every corner of the "
      "outflow columns). This run %s. Restart with the F 222 of that run to continue it\n",
      count, BedresPointFile.c_str(), std::fabs(edge), wi, wj, writers.c_str(), own,
      plane ? "keeps those points where that rule left them: it continues neither the run that wrote the files nor a "
              "run under its own F 222 from the start"
            : "takes those points back to the stacks at its first step, where its rule does not set them apart again: "
              "it goes on as a run under its own F 222, not as the run that wrote the files");
}

// The files of a run under F 255 4 or 5 read with their "fracres": that run leaves its grid at the
// mean of the layer stacks around each point (away from the block's edge band, where the lateral
// edge lines and the outflow edge rules take other moves), and its first step took the points of
// the start bed there, off the start bed plus the accumulated movement that the plane holds
// (0.21 m at the bank top of bed A). `off` is the largest such gap away from the edge band.
struct StackRuleFiles {
  bool shown = false;
  double off = 0.0;
  int i = 0, j = 0;
};

// The first step of F 255 4 and 5 takes each point of the start bed to the mean of the levels of
// the columns around it (each the mean of its corners), weighed by their plan areas, and leaves
// that move off the plane: the files of such a run hold it as their grid less the start bed and
// the plane, whether or not their "fracres" is read with them (within 5e-7 m on bed A, where the
// files of the other rules stand 0.12 m off it).
double FirstStackMove(int i, int j) {
  double sum = 0.0, area = 0.0;
  for (int ci = i; ci <= i + 1; ++ci)
    for (int cj = j; cj <= j + 1; ++cj) {
      if (ci < 1 || cj < 1 || ci >= StructRows || cj >= StructCols) continue;
      const int b = BedCellOf[ci][cj];
      if (b < 1 || b > NoBedCells || !(Barea[b] > 0.0)) continue;
      sum += Barea[b] * CornerMean(Surfaces[0], ci, cj);
      area += Barea[b];
    }
  return area > 0.0 ? sum / area - Surfaces[0][i][j] : 0.0;
}

StackRuleFiles FilesOfAStackRule() {
  StackRuleFiles s;
  if (AlldataLoaded || !Surfaces || SurfacesPlanes < 4 || !BedresHoldsAMovedBed()) return s;
  const size_t n = BedresPointPosition.size();
  if (n != static_cast<size_t>(StructRows) * StructCols) return s;
  constexpr double kDigits = 2e-6;  // the levels of "bedres" hold 14 decimals, the plane six
  const bool at_stacks = RestartBed() && std::fabs(LargestGap(StackGaps(), true).value) <= kDigits;
  bool first_move = true;
  for (size_t k = 0; k < n; ++k) {
    if (BedresPointPosition[k] < 0) continue;
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    if (OutflowEdgeBandPoint(i, j)) continue;
    const double d = zval[i][j][1] - Surfaces[0][i][j] - Surfaces[1][i][j];
    first_move = first_move && std::fabs(d - FirstStackMove(i, j)) <= 5e-6;
    if (std::fabs(d) > std::fabs(s.off)) s = {false, d, i, j};
  }
  s.shown = (at_stacks || first_move) && std::fabs(s.off) > 1e-4;
  return s;
}

// A run under F 255 0 to 3 (or F 68 2) from the files of a run under F 255 4 or 5: the grid of
// "bedres" stands at the mean of the layer stacks, not where this run's rule leaves it. Under a
// rule that moves the grid by the columns' moves the run goes on from those levels, and the
// outflow edge rule F 222 1 lowers the edge points that the stack means left above the level it
// keeps (bed A, F 37 1, 15 steps under F 255 4 then 15 under F 255 0: -13 with 0.0052 m3, 66 % of
// the booked change, lowered at the outflow edge and a line that named F 222 1 alone, after a
// line that took the 116 points the stack means had moved for levels changed by hand). Under F
// 255 2 the grid is held where the files left it (bed A, F 37 2, F 255 5 then F 255 2: exit 0,
// the bed 3.1 mm off the uninterrupted run under F 255 5 and the moved grid 0.21 m off the start
// bed that a run under F 255 2 holds, with no word). The log says so, and a failed bed balance
// names it. Returns whether the files are such.
bool NoteRestartOfAStackRulesFiles() {
  if (BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5) return false;
  const StackRuleFiles s = FilesOfAStackRule();
  if (!s.shown) return false;
  const bool moves = GridBedMoves();
  const std::string rule = Hydrostatic == 2 ? "F 68 2" : "F 255 " + std::to_string(BedChangeAlgorithm);
  Log("Warning: the restart files do not say which options they were written under, but the grid of '%s' stands "
      "as a run under F 255 4 or 5 leaves it, at the mean of its layer stacks away from the block's edges: point (%d, "
      "%d) stands %.4f m off its start bed plus its accumulated bed movement (that run's first step took it to the "
      "stack means off the plane), where a run under F 255 0, 1 or 3 leaves every point and a run under F 255 2 or F "
      "68 2 holds it at its start bed. This run (%s) %s: it "
      "continues neither the run that wrote the files nor a run under %s from the start. Restart with the F 255 and "
      "F 68 of that run to continue it\n",
      BedresPointFile.c_str(), s.i, s.j, std::fabs(s.off), rule.c_str(),
      moves ? (F222_1 == 1 ? "moves the grid from these levels by its columns' bed moves, and its outflow edge rule "
                             "F 222 1 may lower outflow edge points that the stack means left above the level the "
                             "rule keeps, which no sediment carries out"
                           : "moves the grid from these levels by its columns' bed moves")
            : "holds the grid where the files left it and books its movement on the plane only",
      rule.c_str());
  RestartOtherBedRule = "the restart files were written under F 255 4 or 5 (their grid is the mean of its layer "
                        "stacks, see the warning at the start of the run) and this run has " +
                        rule + ": restart with the F 255 and F 68 of that run to continue it";
  return true;
}

// Where the grid moves by the columns' bed moves (F 255 0, 1 and 3), a run leaves every point of
// "bedres" at its start bed plus its accumulated bed movement, but for the points an outflow edge
// rule sets. A point that stands elsewhere was put there by no rule the files record: a level
// changed by hand. The run takes the grid as the file gives it, so the change is in the bed it
// starts from and in no book (bed A, F 37 2 and F 255 0: a dry bank point raised by 0.1 m ended 0
// with no word, where F 255 4 and 5 refuse the file with the point's line). The log names the
// point, its line and what it is.
void NoteHandEditedPoints() {
  if (!Surfaces || SurfacesPlanes < 2 || AlldataLoaded || BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5 ||
      BedresPointFile.empty())
    return;
  const size_t n = BedresPointPosition.size();
  if (n != static_cast<size_t>(StructRows) * StructCols) return;
  constexpr double kDigits = 2e-6;  // the levels of "bedres" hold 14 decimals, the plane six
  const std::vector<int> kind = GroupColumns();
  // A bed change that holds the grid (F 255 2, F 68 2) leaves every point at its start bed: a dry
  // point raised there by hand was taken as given with no word (bed A, F 37 2, 15 steps under
  // F 255 2, point (5, 1) raised by 0.1 m: exit 0). Files of the other kind of rule (every point
  // at its start bed plus the movement under a rule that holds the grid, at its start bed under
  // one that moves it) are a restart across the rules, said apart, and no levels changed by hand.
  const bool held = !GridBedMoves();
  bool other_kind = true;
  for (size_t k = 0; k < n && other_kind; ++k) {
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    other_kind = BedresPointPosition[k] < 0 || OutflowEdgeBandPoint(i, j) ||
                 std::fabs(zval[i][j][1] - Surfaces[0][i][j] - (held ? Surfaces[1][i][j] : 0.0)) <= kDigits;
  }
  if (other_kind) return;
  int count = 0;
  double gap = 0.0;
  const size_t worst = FarthestFromStartBed(
      held,
      [&](int i, int j, double d) {
        if (std::fabs(d) <= kDigits || (OutflowEdgeBandPoint(i, j) && RulesSettingPoint(kind, i, j) != 0)) return false;
        ++count;
        return true;
      },
      &gap);
  if (worst == n || std::fabs(gap) <= 1e-4) return;
  const int i = static_cast<int>(worst / StructCols), j = static_cast<int>(worst % StructCols);
  const char* what = OutflowEdgeBandPoint(i, j)
                         ? "a corner of a column on the block's lateral edge, which no outflow edge rule (F 222) sets"
                         : "a point inside the block, which no rule sets apart";
  const double water = zval[i][j][znumber];
  const char* const its = count == 1 ? "its" : "their";
  const std::string rule = Hydrostatic == 2 ? "F 68 2" : "F 255 " + std::to_string(BedChangeAlgorithm);
  if (held)
    Log("Warning: %d grid point%s of '%s' stand%s apart from %s start bed, where a bed change that holds the grid "
        "(F 255 2 or F 68 2) leaves every point that no outflow edge rule sets: point (%d, %d), line %ld, stands "
        "%.4f m %s (%.6f m where the run left %.6f m, with an accumulated bed movement of %.6f m on the plane; %s, "
        "%s). No rule of a run puts it there: a level changed by hand. This run (%s) holds the grid as the file gives "
        "it: the change is in the bed it starts from and is booked as no bed change\n",
        count, count == 1 ? "" : "s", BedresPointFile.c_str(), count == 1 ? "s" : "", its, i, j,
        LineOfPosition(BedresPointFile.c_str(), BedresPointPosition[worst]), std::fabs(gap),
        gap > 0.0 ? "above" : "below", zval[i][j][1], Surfaces[0][i][j], Surfaces[1][i][j], what,
        zval[i][j][1] >= water ? "dry" : "under the water", rule.c_str());
  else
    Log("Warning: %d grid point%s of '%s' stand%s apart from %s start bed plus %s accumulated bed movement, where a "
        "run leaves every point that no outflow edge rule sets: point (%d, %d), line %ld, stands %.4f m %s (%.6f m "
        "where the run left %.6f + %.6f m; %s, %s). No rule of a run puts it there: a level changed by hand. This run "
        "(%s) takes the grid as the file gives it: the change is in the bed it starts from and is booked as no "
        "bed change\n",
        count, count == 1 ? "" : "s", BedresPointFile.c_str(), count == 1 ? "s" : "", its, its, i, j,
        LineOfPosition(BedresPointFile.c_str(), BedresPointPosition[worst]), std::fabs(gap),
        gap > 0.0 ? "above" : "below", zval[i][j][1], Surfaces[0][i][j], Surfaces[1][i][j], what,
        zval[i][j][1] >= water ? "dry" : "under the water", rule.c_str());
}

// A run under F 255 4 or 5 leaves its grid at the mean of the layer stacks around each point
// (but for the edge points of an outflow edge rule). The grid of a sediment run under another
// F 255 is not: read with its "fracres" under F 255 4 or 5, the first step brings every point to
// the mean of the stacks around it, a move of no sediment that holds the volume (bed A, 15 steps
// under F 37 3 and F 255 1, then 15 under F 255 5: points moved by up to 0.2103 m, the bed 0.21 m
// off the 30 steps under F 255 1, exit 0 with only the line of the first step's move). The log
// says that the files were written under another rule.
void NoteRestartOfAnotherStackRule() {
  if ((BedChangeAlgorithm != 4 && BedChangeAlgorithm != 5) || !RestartBed() || AlldataLoaded || !Surfaces ||
      SurfacesPlanes < 2)
    return;
  if (!BedresHoldsAMovedBed()) return;
  const std::vector<double> gap = StackGaps();
  const auto [largest, wi, wj] = LargestGap(gap, true);
  // A level changed by hand moves the volume too, and the first step refuses it with its line.
  double volume = 0.0, area = 0.0;
  for (int i = 1; i < StructRows; ++i)
    for (int j = 1; j < StructCols; ++j) {
      double d = 0.0;
      for (const auto& [a, c] : {std::pair{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}})
        d += gap[static_cast<size_t>(a) * StructCols + c];
      volume += ColumnArea[i][j] * 0.25 * d;
      area += ColumnArea[i][j];
    }
  if (std::fabs(largest) <= 1e-4 || std::fabs(volume) > 1e-5 + 1e-6 * area) return;
  Log("Warning: the restart files do not say which options they were written under, but the grid of '%s' is not "
      "the mean of its layer stacks, as a run under F 255 4 or 5 leaves it: point (%d, %d) stands %.4f m off that "
      "mean. The files were written under another F 255; this run (F 255 %d) brings every point to the mean of the "
      "stacks around it at its first step, with no sediment moving, and continues neither that run nor a run under "
      "F 255 %d from the start. Restart with the F 255 of that run to continue it\n",
      BedresPointFile.c_str(), wi, wj, std::fabs(largest), BedChangeAlgorithm, BedChangeAlgorithm);
}

// A bed change that holds the grid (F 255 2, or F 68 2) leaves every point of "bedres" at the
// start bed and books the movement on the accumulated-movement plane alone; one that moves the
// grid leaves each point at the start bed plus that plane. Restarted under the other kind, the
// run takes the grid where the files left it: files of F 255 2 restarted under F 255 0 lost the
// first part's bed change from the grid (bed A, F 37 2, 15 + 15 steps: the grid rose 0.0081 m3
// where the books held 0.0154 m3, 3.3 mm off the uninterrupted run at the bank, exit 0 with no
// word), and files of F 255 0 under F 255 2 started from a grid that had moved already. The
// outflow edge band is left out: the edge rules of F 222 set it apart from both.
void NoteRestartOfAnotherPlaneRule() {
  if (!Surfaces || SurfacesPlanes < 2 || AlldataLoaded) return;
  const size_t n = BedresPointPosition.size();
  if (n != static_cast<size_t>(StructRows) * StructCols) return;
  constexpr double kDigits = 2e-6;  // the levels of "bedres" hold 14 decimals, the plane six
  double moved = 0.0, off_start = 0.0, off_moved = 0.0;
  int mi = 0, mj = 0;
  for (size_t k = 0; k < n; ++k) {
    if (BedresPointPosition[k] < 0) continue;
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    if (OutflowEdgeBandPoint(i, j)) continue;
    const double plane = Surfaces[1][i][j], level = zval[i][j][1];
    if (std::fabs(plane) > std::fabs(moved)) {
      moved = plane;
      mi = i;
      mj = j;
    }
    off_start = std::max(off_start, std::fabs(level - Surfaces[0][i][j]));
    off_moved = std::max(off_moved, std::fabs(level - Surfaces[0][i][j] - plane));
  }
  if (std::fabs(moved) <= 1e-5) return;
  const bool moves = GridBedMoves();
  const char* rule = Hydrostatic == 2 ? "F 68 2" : "F 255 2";
  if (moves && off_start <= kDigits)
    Log("Warning: the restart files do not say which options they were written under, but every grid point of "
        "'%s' stands at its start bed while its accumulated bed movement reaches %.4f m (point (%d, %d)), as a bed "
        "change that holds the grid (F 255 2 or F 68 2) leaves them. This run (F 255 %d) moves the grid from these "
        "levels: the bed change of the run that wrote the files is on the plane only and not in the grid, and the "
        "run continues neither that run nor a run under F 255 %d from the start. Restart with the F 255 and F 68 "
        "of that run to continue it\n",
        BedresPointFile.c_str(), std::fabs(moved), mi, mj, BedChangeAlgorithm, BedChangeAlgorithm);
  else if (!moves && off_moved <= kDigits && off_start > 1e-5)
    Log("Warning: the restart files do not say which options they were written under, but the grid points of '%s' "
        "stand at their start bed plus their accumulated bed movement (up to %.4f m, point (%d, %d)), as a bed "
        "change that moves the grid leaves them. This run (%s) holds the grid where the files left it and books "
        "its movement on the plane only: it continues neither that run nor a run under %s from the start. Restart "
        "with the F 255 and F 68 of that run to continue it\n",
        BedresPointFile.c_str(), std::fabs(moved), mi, mj, rule, rule);
}

// F 37 1 and 2 keep the top layer of the two-layer bed at the active thickness (F 106, else the
// largest grain; less only where the column holds less above its lowest movable level): the
// exchange with the water takes and gives through it and the layer below makes up its thickness.
// F 37 3 lets its top layer thin by erosion and thicken by deposit. Their files differ in that
// alone when F 134 is 2: read under the other rule, the run went on from them with no word (bed A,
// F 255 5, 15 steps under F 37 3 then 15 under F 37 2: top layers of 7.8e-5 m and of none that F 37
// 2 never brings back to 0.05 m, the bed 0.84 mm off the 30 steps under F 37 3 and 0.71 mm off
// those under F 37 2; F 37 2 then F 37 3 0.03 mm off the run under F 37 3). The books hold either
// way; the log says which rule the files show.
void NoteRestartOfAnotherLayerRule() {
  // F 443 1 reads the fractions alone and sets the top layer's thickness anew.
  if (!FracresRead || AlldataLoaded || F443Option == 1 || NoLayers != 2 || !BSedDistrib || !Surfaces ||
      SurfacesPlanes < 4)
    return;
  const bool layered = LayeredMorphology();
  int worked = 0, off = 0, wi = 0, wj = 0;
  double gap = 0.0, thick = 0.0, active_of_worst = 0.0;
  double thinnest = HUGE_VAL, thickest = 0.0;  // of the top layers judged
  ForColumns([&](int i, int j, int b) {
    // A column that holds less than an active layer above its lowest movable level has a thinner
    // one under every rule.
    const double h = CornerBedLevel(i, j) - CornerMean(Surfaces[3], i, j);
    const double active = Run.maxgrain;
    if (!(h > 2.0 * active)) return;
    thinnest = std::min(thinnest, Thick(1, b));
    thickest = std::max(thickest, Thick(1, b));
    bool changed = false;
    for (int s = 1; s <= NoSizes; ++s) changed = changed || std::fabs(BSedDistrib[1][s][b] - NFractions[0][s]) > 1e-6;
    worked += changed;
    const double d = Thick(1, b) - active;
    if (std::fabs(d) <= 1e-6 * Run.maxgrain + 1e-12) return;
    ++off;
    if (std::fabs(d) > std::fabs(gap)) {
      gap = d;
      wi = i;
      wj = j;
      thick = Thick(1, b);
      active_of_worst = active;
    }
  });
  if (!layered && off > 0) {
    // The two-layer update works on an active layer of its thickness: on top layers that F 37 3's
    // erosion had emptied, F 37 1 raised the bed of bed A by 2.83 m3 in 10 steps for 7.6 kg fed and
    // ended -77 with the channel shut (on a gentle bank -13, millions of kg off its books; F 255 1).
    // Each top layer is made up to the active
    // thickness from the layer below it, or gives what it holds beyond it to that layer, as the
    // two-layer update does at each step: each size's mass and the bed level stay.
    ForColumns([&](int i, int j, int b) {
      const double h = CornerBedLevel(i, j) - CornerMean(Surfaces[3], i, j);
      const double active = Run.maxgrain, t1 = Thick(1, b), t0 = Thick(0, b);
      if (!(h > 2.0 * active) || std::fabs(t1 - active) <= 1e-6 * active + 1e-12) return;
      if (t1 < active) {
        const double d = std::min(active - t1, t0);
        for (int s = 1; s <= NoSizes; ++s)
          BSedDistrib[1][s][b] = (t1 * BSedDistrib[1][s][b] + d * BSedDistrib[0][s][b]) / (t1 + d);
        BSedDistrib[1][0][b] = t1 + d;
        BSedDistrib[0][0][b] = t0 - d;
      } else {
        const double d = t1 - active;
        for (int s = 1; s <= NoSizes; ++s)
          BSedDistrib[0][s][b] = (t0 * BSedDistrib[0][s][b] + d * BSedDistrib[1][s][b]) / (t0 + d);
        BSedDistrib[0][0][b] = t0 + d;
        BSedDistrib[1][0][b] = active;
      }
    });
    // Top layers all of one thickness are the active layers of a run under another F 106.
    if (thickest - thinnest <= 1e-9 * thickest)
      Log("Warning: the restart files do not say which options they were written under, but every top layer of "
          "'fracres' is %.6g m thick where the active layer of this run is %.6g m (F 106, else the largest grain), "
          "as a run under F 37 1 or 2 with another F 106 leaves them. This run (F 37 %d) makes up each top layer to "
          "its active thickness from the layer below it, or gives that layer what it holds beyond it, each size's "
          "mass and the bed level kept: it continues neither the run that wrote the files nor a run under its own "
          "F 106 from the start. Restart with the F 106 of that run to continue it\n",
          thickest, Run.maxgrain, FlagTSC);
    else
      Log("Warning: the restart files do not say which options they were written under, but %d top layer%s of "
          "'fracres' %s not of the active thickness that F 37 1 and 2 keep (the column at point (%d, %d) holds %.3g "
          "m where the active layer is %.3g m), as F 37 3 leaves a top layer that erosion thinned or a deposit "
          "thickened. This run (F 37 %d) makes up each top layer to its active thickness from the layer below it, "
          "or gives that layer what it holds beyond it, each size's mass and the bed level kept: it continues "
          "neither the run that wrote the files nor a run under F 37 %d from the start. Restart with the F 37 of "
          "that run to continue it\n",
          off, off == 1 ? "" : "s", off == 1 ? "is" : "are", wi, wj, thick, active_of_worst, FlagTSC, FlagTSC);
  } else if (layered && off == 0 && worked > 0)
    Log("Warning: the restart files do not say which options they were written under, but every top layer of "
        "'fracres' has the active thickness (%.3g m) while %d of them hold other fractions than the N data sets, as "
        "F 37 1 and 2 leave them, where F 37 3 thins a top layer by erosion and thickens it by a deposit. This run "
        "(F 37 3) takes those active layers for its top layers: it continues neither the run that wrote the files "
        "nor a run under F 37 3 from the start. Restart with the F 37 of that run to continue it\n",
        Run.maxgrain, worked);
}

// F 310 2: the lowest movable level follows the restart stack.
void LowestLevelFromStack() {
  for (int n = 1; n <= Blocks(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputingBlock(r)) continue;
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, inumber); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, jnumber); ++j) {
        double T = 0.0;
        int count = 0;
        for (int di = 0; di <= 1; ++di)
          for (int dj = 0; dj <= 1; ++dj) {
            const int b = BedCellOf[i + di][j + dj];
            if (b < 1 || b > NoBedCells) continue;
            for (int l = 0; l < NoLayers; ++l) T += Thick(l, b);
            ++count;
          }
        Surfaces[3][i][j] = zval[i][j][1] - T / (count + 1e-10);
      }
  }
}

void FormulaLine() {
  if (F111Option != 0) {
    Log("Using sediment transport formula in DLL\n\n");
    return;
  }
  // The reference concentration of van Rijn and its variants only under F 10 R.
  if (const char* line = EquilibriumFormulaLine(SedimentFormula)) {
    Log("%s\n", line);
    return;
  }
  switch (F84Option) {
    case 0: Log("Using van Rijns suspended load formula\n\n"); break;
    case 1: Log("Using van Rijns bed load formula\n\n"); break;
    case 2: Log("Using van Rijns suspended and bed load formulas\n\n"); break;
    case 3: Log("Using Wu's sediment transport formula\n\n"); break;
    case 5: Log("Using Mayer-Peter and M\xC3\xBCllers sediment transport formula\n\n"); break;
    case 6: Log("Using Engelund-Hansens sediment transport formula\n\n"); break;
    case 7: Log("Using Hillebrands sediment transport formulas\n\n"); break;
    case 8: Log("Using Engelund-Hansens formula modified for critical shear\n\n"); break;
    case 9: Log("Using Engelund-Hansens formula modified for d50 and critical shear\n\n"); break;
    case 11: Log("Using Engelund-Hansens formula modified for d50\n\n"); break;
    default: break;
  }
}

// Mass of each size in the bed-layer stack of the active bed cells.
void BedMassStart() {
  for (int s = 1; s <= NoSizes; ++s) {
    double m = 0.0;
    for (int b = std::max(FirstBedCell, 1); b <= std::min(LastBedCell, NoBedCells); ++b) {
      if (!LayeredMorphology()) {
        m += (Thick(0, b) * BSedDistrib[0][s][b] + Thick(1, b) * BSedDistrib[1][s][b]) * Barea[b] * SolidFraction *
             1000.0 * SedimentDensity;
      } else {
        for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l)
          m += Barea[b] * Thick(l, b) * BSedDistrib[l][s][b] * (Bsolidfraction ? Bsolidfraction[l][b] : SolidFraction) *
               SedimentDensity * 1000.0;
      }
    }
    SizeBedMassStart[s] = m;
  }
}

}  // namespace

void SetUpRun() {
  // 1. Resets.
  if (!AlldataLoaded) stimet = 0.0;
  StartGroupWaterCount();
  ResetSedimentAccounts();
  ResetOutflowEdgeMoves();
  NoteGridLevels();
  ResetSedimentInflowNotes();
  RestartOtherBedRule.clear();
  PrepareSedimentState();
  FirstCell = FirstSurface = FirstBedCell = 1;
  LastCell = NoCells;
  LastSurface = NoSurfaces;
  LastBedCell = NoBedCells;
  Run = RunState{};
  Run.saved_cf = Cf;
  // 2. Cross-section rows.
  if (F522Option1 > 0) {
    CreateEmpty("barcelona", "Error writing 'barcelona' file\n\n");
    CreateEmpty("barcelona_wl", "Error writing 'barcelona_wl' file\n\n");
  }
  // 3. Active blocks.
  for (int n = 1; n <= Blocks(); ++n) BlockTable[n].active = BlockTable[n].gridlevel == 0 ? 1 : 0;
  if (DebugLetter == 'D' && SurfaceMethodIs(kConveyanceLevels)) Log("Manning-Stricklers value of %lf is used\n", Strickler);
  // 4.
  if (F56_1 >= 203 && F56_1 <= 206 && NoBlocks >= 1 && BlockTable[1].jend - BlockTable[1].jstart > 0)
    LogAndExit(1, "Error for F 56 203-206: is only coded for a 2D case\n\n");
  // 5., 6.
  if (TimeStep < 1e-15) Log("A time step (F 33) is needed in the control file to compute sediment transport (F 37)\n\n");
  if (SedimentComputed()) Run.marks[0] = omp_get_wtime();
  // 7. Series files of the run.
  if (F368Given) {
    CreateWithHeader("braided",
                     "Time, BIactive1, BIactive2, BIactive3,   BItotal,  BIcell,  BIdepth, sinuosity, sidesfrac\n\n",
                     "Error in opening braided file\n\n");
    if (F378_1 > 0) CreateWithHeader("thalweg", "Thalweg file, time, x, y, z\n\n", "Error in opening thalweg file\n\n");
  }
  if (F174Option3 > 1 || F377Option > 0 || F464Option > 0) CreateEmpty("outconc", "Error in opening outconc file\n\n");
  if (DebugLetter == 'D' && InspaceOption > 0)
    CreateWithHeader("inconc.res", "Time (sec), inflow (kg) for different sizes\n\n", "Error in opening inconc file\n\n");
  if (DebugLetter == 'H') {
    FILE* f = std::fopen("bootime", "w");
    if (!f) OpenFailedExit("bootime");
    std::fclose(f);
    Run.bootimeo = std::fopen("bootimeo", "r");
    if (!Run.bootimeo) SetStatusText("have not open file 'bootimeo' ");
  }
  // 8.
  Run.maxgrain = LayerThickness > 0.0 ? LayerThickness : 0.0;
  if (!(LayerThickness > 0.0))
    for (int s = 1; s <= NoSizes; ++s) Run.maxgrain = std::max(Run.maxgrain, SedimentSize[s]);
  Run.groups = 1;
  for (int n = 1; n <= std::min(G25Count, kBlockTableSize - 1); ++n) Run.groups = std::max(Run.groups, G25Flags[n]);
  // A grid just generated (task Y) has no cell volumes yet: the start volume and mass need them.
  {
    double v = 0.0;
    for (int c = 1; c <= NoCells; ++c) v += Cvolume[c];
    if (NoCells > 0 && !(v > 0.0)) metric();
  }
  // 9. Suspended mass at the start (negative and undefined concentrations count as 0).
  for (int s = 1; s <= NoSizes && s < SizeRows; ++s) {
    double m = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
      if (!(Cconc[s][c] >= 0.0)) Cconc[s][c] = 0.0;
      if (Cconc_old && !(Cconc_old[s][c] >= 0.0)) Cconc_old[s][c] = 0.0;
      m += Cconc[s][c] * Cvolume[c] * 1000.0 * SedimentDensity;
    }
    SizeSuspendedStart[s] = m;
  }
  // 10.
  sumConcGridMove();
  BedMake();
  LastBedCell = NoBedCells;
  // 12. Input checks.
  if (!FracresRead && NCount <= 0 && F306Option == 0 && !AlldataLoaded) {
    Log("Error in input data: it is necessary to specify the grain size distribution\n");
    Log("on the bed. This is done with an N data set in the control file or with a \n");
    Log("fracres file read with the F 2 O option\n\n");
    RecordCheck("N", {std::to_string(NCount) + " data sets"})
        .Rule(false, "the sizes of the bed from N data sets, a \"fracres\" of task O or F 306")
        .Refuse(-8);
  }
  if (WaterOnly()) {
    Log("In KORVU 2 you have to specify a value on the F 37 data set \n");
    Log("in the control file to compute sediment transport\n\n");
    RecordCheck("F 37", {SedimentComputation()}).Value(1, Range(1, 3)).Refuse(-9);
  }
  // The layer-thickness check moves the bed change per size, which only the layered bed keeps.
  if (F414Option > 0 && !LayeredMorphology())
    RecordCheck("F 414, F 37", {F414Option, SedimentComputation()})
        .Rule(false, "F 414 above 0 only with F 37 3")
        .Refuse(1, "Error in control file: F 414 is only used in combination with the F 37 3 data set\n\n");
  // F 78 5 to 9 solve every size with coefficients of its own on all six sides: those arrays
  // belong to the layered bed and exist only with it, so without it there is nothing to solve in.
  if (SizeSlopeTerms() && !LayeredMorphology()) {
    Log("Error in control file: F 78 %d solves each size with coefficients of its own, which only the "
        "layered bed of F 37 3 has; F 37 is %d here\n\n", F78Option, SedimentComputation());
    RecordCheck("F 78, F 37", {F78Option, SedimentComputation()}).Rule(false, "F 78 5 to 9 only with F 37 3").Refuse(1);
  }
  // The side-slope forms (F 78 2 to 4, 21 to 29, 31 to 39) add their terms to the equations of
  // the layered bed's loop (F 37 3) alone: under F 37 1 and 2 they move nothing, and a run with
  // F 78 2 0.6 or 31 0.6 gave the results of the run without it, without a word.
  if (!LayeredMorphology() && (SideSlopeTransport1() || SideSlopeTransport2Form() || SideSlopeTransport3Form()))
    LogOnce("side-slope forms without layers",
            "Note: F 78 %d is a side-slope transport of the layered bed of F 37 3; under F 37 %d it moves no sediment "
            "down the side slopes and the results are those of the run without it (its factor %g is not used). For "
            "the side-slope transport use F 37 3 with F 78 %d\n",
            F78Option, SedimentComputation(), F78Value, F78Option);
  if (NoTimeoRecords > 0) {
    FILE* f = std::fopen("timeo", "w");
    if (!f) LogAndExit(-3, "cannot open file 'timeo' \n");
    std::fclose(f);
  }
  // 13. to 15.
  if (TimeStep < 1e-8) {
    Log("Error in control file. To do a transient sediment computation you have\n");
    Log("to include a time step in the control file, for example by using the \n");
    Log("F 33 data set\n\n");
    RecordCheck("F 33", {TimeStep, NoInnerIter}).Value(1, AtLeast(1e-8)).Refuse(-7);
  }
  if (NoSizes > 49) LogAndExit(1, "Error- Increase nsm in utsc and recompile\n");
  if (F277Option == 2 && F453_1 == 0)
    RecordCheck("F 277, F 453", {F277Option, F453_1})
        .Rule(false, "F 277 2 only with F 453 above 0")
        .Refuse(-5, "Error in control file: If you use F 277 2, you also have to use F 453 with an integer above zero\n");
  // The bed change divides by the solid fraction of the deposits.
  if (!(SolidFraction > 0.0)) {
    Log("Error in control file: F 26 (solid fraction of the bed) must be above 0 for a sediment "
        "computation, it is %lf\n", SolidFraction);
    RecordCheck("F 26", {SolidFraction}).Value(1, Above(0)).Refuse(1);
  }
  // The slide-body velocity divides by the second value of F 236.
  if (SlideOption == 3 && F236Value2 == 0.0)
    RecordCheck("F 236", {SlideOption, F236Value2})
        .Rule(false, "2nd other than 0 with 1st 3")
        .Refuse(1, "Error in control file: F 236 3 needs a second value on the F 236 data set other than 0\n\n");
  // 16. to 18.
  Log("Relaxation: %lf %lf %lf %lf\n", Relaxation[1], Relaxation[4], Relaxation[5], Relaxation[6]);
  FormulaLine();
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.discharge > 1e-20)
      Log("Discharge group %d: Discharge = %lf, Area = %lf, surfaces = %d\n", g, grp.discharge, grp.area, grp.surfaces);
  }
  // 19.
  if (CohesionOption > 0 && InitCohesion() == -20) {
    Log("\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n");
    EndProcess(-5);
  }
  // 20. Bed-layer stack, mass start values.
  ForColumns(InitColumn);
  RefuseStacklessRestart();
  NoteRestartOfAnotherEdgeRule();
  // The files of the stack rules say what F 222 1 makes of their edge points themselves.
  if (!NoteRestartOfAStackRulesFiles()) {
    NoteHandEditedPoints();
    NoteRestartBeforeTheEdgeLowering();
  }
  NoteRestartOfAnotherLayerRule();
  NoteRestartOfAnotherStackRule();
  NoteRestartOfAnotherPlaneRule();
  if (F310_1 == 2 && RestartBed()) LowestLevelFromStack();
  if (F417Option > 0 && Bsizevalue)
    for (int s = 0; s <= NoSizes; ++s)
      for (int b = 0; b <= NoBedCells; ++b) Bsizevalue[s][b] = 0.0;
  BedMassStart();
  Run.start_volume = 0.0;
  for (int c = 1; c <= NoCells; ++c) Run.start_volume += Cvolume[c];
  // 21. Header lines.
  Log("\n ***** In morphology_tsc **********\n\n");
  Log("FlagTSC = %d, Hydrostatic = %d, NoBlocks = %d, iterGlobalMax = %d\n", SedimentComputation(), Hydrostatic, NoBlocks,
      iterGlobalMax);
  Log("Volume of geometry: %20.14e qubic meters\n", Run.start_volume);
  Log("Bed concentration flags: %d %d %d %d %d %d\n", F30_1, F30_2, F30_3, F30_4, F30_5, F30_6);
  if (DebugLetter == 'D' && G29_1 > 0) {
    double v = 0.0;
    for (int i = std::max(G29_1, 1); i <= std::min(G29_2, inumber); ++i)
      for (int j = std::max(G29_3, 1); j <= std::min(G29_4, jnumber); ++j) {
        const int b = BedCellOf[i][j];
        if (b >= 1 && b <= NoBedCells) v += (CornerBedLevel(i, j) - CornerMean(Surfaces[3], i, j)) * Barea[b];
      }
    Log("G 29 data set sediment thickness: %lf m3\n", v);
  }
  // 22.
  if (F30_1 == 2)
    for (int b = std::max(FirstBedCell, 1); b <= std::min(LastBedCell, NoBedCells); ++b)
      for (int s = 0; s <= NoSizes; ++s) BSedDistrib[1][s][b] = 0.0;
}

void EndRun() {
  SetStatusText("Sediment calculation finished");
  if (DebugLetter == 'B') {
    Log("\n2D cell, 3D cell, Bedmove (m), 1/2 cell height (m), Bed shear (Pa), sediment transp. (kg/s/m)\n");
    for (int b = std::max(FirstBedCell, 1); b <= std::min(LastBedCell, NoBedCells); ++b) {
      const int c = Bcellb[b];
      if (c < 1 || c > NoCells) continue;
      double q = 0.0;
      int x = c;
      for (int steps = 0; x >= 1 && x <= NoCells && steps <= znumber + 2; ++steps, x = Ccellt[x]) {
        double sum = 0.0;
        for (int s = 1; s <= NoSizes; ++s) sum += Cconc[s][x];
        q += kQuartzDensity * 2.0 * std::hypot(Cxvel[x], Cyvel[x]) * sum * Ckdist[x];
      }
      Log("%8d %8d %16lg %12lf %16lg %16lg\n", b, c, Bedmove[b], Ckdist[c], 300.0 * Ckinen[c], q);
    }
  }
  Log("Time: %lf seconds\n", stimet.load());
  Log("Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg\n", BedchangeMassTotal, InflowMassTotal,
      OutflowMassTotal);
  Log("BedMoveDefAbs+Move: %lg %lg (kg)\n", BedMoveDefectAbs, BedMoveDefect);
  Log("Bed outflow move defect: %lf (kg)\n", BedOutflowMoveDefect);
  Log("Susp. volume change defect: %lg (kg)\n", SuspVolumeChangeDefect);
  for (int k = 0; k < 20; ++k)
    if (TrekantDefectCount[k] > 0) Log("NoErrorsTrekant[%d]=%d\n", k, TrekantDefectCount[k]);
  Log("Grid size: Cells: %d, Surfaces: %d, Points: %d\n", NoCells, NoSurfaces, NoPoints);
  if (G29_1 > 0) {
    double v = 0.0;
    for (int i = std::max(G29_1, 1); i <= std::min(G29_2, inumber); ++i)
      for (int j = std::max(G29_3, 1); j <= std::min(G29_4, jnumber); ++j) {
        const int b = BedCellOf[i][j];
        if (b >= 1 && b <= NoBedCells) v += Surfaces[1][i][j] * Barea[b];
      }
    Log("G 29 data set deposited volume: %lf m3\n", v);
  }
  if (WriteCon2res() == 0) {
    Log("Have written con2res file \n");
  } else {
    // The restart file of the concentrations is lost: a failed write, never a normal end.
    Log("Could not write con2res file \n");
    Log("%s\n", GetStatusText().c_str());
    EndProcess(-3);
  }
  LogTimeSeriesAverages();
  double V = 0.0, slides = 0.0, slides_abs = 0.0;
  for (int n = 1; n <= Blocks(); ++n) {
    const BlockRecord& r = BlockTable[n];
    if (r.gridlevel != 0 || r.special != 0) continue;
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, inumber); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, jnumber); ++j) {
        V += ColumnArea[i][j] * (CornerBedLevel(i, j) - CornerMean(Surfaces[0], i, j));
        if (SlideOption > 0) {
          slides += ColumnArea[i][j] * CornerMean(Surfaces[6], i, j);
          slides_abs += ColumnArea[i][j] * std::fabs(4.0 * CornerMean(Surfaces[6], i, j)) / 4.0;
        }
      }
  }
  Log("Total change in bed levels: %e qubic meters or %e kg\n", V, V * kQuartzDensity * SolidFraction);
  if (SlideOption > 0)
    Log("Total volume change due to slides: %e m3. Absolute change: %e m3\n", slides, slides_abs);
  LogMeasuredComparison();
  if (DebugLetter == 'P')
    Log("Time: Watersolve: %lf, Sediments: %lf, Slides: %lf, Grid: %lf, Surface: %lf, SlideVert: %lf\n", Run.water_time,
        Run.sediment_time, Run.slide_time, 0.0, 0.0, 0.0);
  SetWriteReasonText("Written from end of morphology");
  WriteOutputFiles();
  if (Run.bootimeo) {
    std::fclose(Run.bootimeo);
    Run.bootimeo = nullptr;
  }
  SedimentRunning = 0;
}

}  // namespace morphology
