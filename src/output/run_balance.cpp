// The balance of a run from the state it writes. Each figure is taken from the final arrays the
// writers put into the files (face fluxes, cell volumes of the grid as its levels make it,
// concentrations, bed levels and the accumulated-movement plane), never from the sums the
// algorithms keep along the way; only what crosses the grid's boundary over time is booked step
// by step, because no written state holds it.
#include "output/run_balance.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "control/params.h"
#include "flow/driver_state.h"
#include "flow/nested_boundary.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "solver/residual.h"
#include "sediment/sediment_state.h"

namespace {

// Where a cell lies: its block and the grid column (i, j) it belongs to.
struct CellPlace {
  int block = 0;
  int i = 0;
  int j = 0;
};

bool ComputationalBlock(const BlockRecord& r) { return r.gridlevel == 0 && r.appendkind == 0 && r.special == 0; }

bool ColumnInTables(int i, int j) {
  return zval && i >= 0 && j >= 0 && i <= inumber + 1 && j <= jnumber + 1 && i < StructRows && j < StructCols;
}

bool CellOk(int c) { return c >= 1 && c <= NoCells; }
bool SurfaceOk(int s) { return s >= 1 && s <= NoSurfaces; }

// Every cell of the computational blocks with its block and column, from the columns of the
// grid (bottom cell in zval[i][j][0], the cells above it in order).
std::vector<CellPlace> PlaceCells() {
  std::vector<CellPlace> place(static_cast<size_t>(std::max(NoCells, 0)) + 1);
  if (!zval || !Ccellt) return place;
  for (int n = 1; n <= NoBlocks && n < kBlockTableSize; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r)) continue;
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        if (!ColumnInTables(i, j)) continue;
        int c = static_cast<int>(zval[i][j][0]);
        for (int steps = 0; CellOk(c) && steps <= znumber + 2; ++steps) {
          if (place[c].block == 0) place[c] = {n, i, j};
          c = Ccellt[c];
        }
      }
  }
  return place;
}

// Water entering cell c through surface s (kg/s); the flux is positive from Fcell1 to Fcell2.
double InflowThrough(int s, int c) { return Fcell2[s] == c ? Fflux[s] : -Fflux[s]; }


// A face between the grid and the world outside it: one side a counted cell, the other none or
// a cell of a block that does not count. Returns the counted cell, 0 for any other face.
int BoundaryCell(int s, const std::vector<CellPlace>& place, bool main_blocks_only) {
  auto counted = [&](int c) {
    if (!CellOk(c) || place[c].block == 0) return false;
    return !main_blocks_only || BlockTable[place[c].block].level == 0;
  };
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  const bool in1 = counted(c1), in2 = counted(c2);
  if (in1 == in2) return 0;
  return in1 ? c1 : c2;
}

bool VerticalFaceOf(int s, int c) { return (Csurft && Csurft[c] == s) || (Csurfb && Csurfb[c] == s); }

// The plan area of the columns, the mean of a point plane over each column's four corners.
double PlaneVolume(double** plane, bool bed_level) {
  if (!ColumnArea || !zval) return 0.0;
  double v = 0.0;
  for (int n = 1; n <= NoBlocks && n < kBlockTableSize; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r) || r.level != 0) continue;
    for (int i = std::max(r.istart, 1); i <= r.iend; ++i)
      for (int j = std::max(r.jstart, 1); j <= r.jend; ++j) {
        if (!ColumnInTables(i, j) || !ColumnInTables(i - 1, j - 1)) continue;
        double sum = 0.0;
        for (int di = -1; di <= 0; ++di)
          for (int dj = -1; dj <= 0; ++dj) sum += bed_level ? zval[i + di][j + dj][1] : plane[i + di][j + dj];
        v += ColumnArea[i][j] * 0.25 * sum;
      }
  }
  return v;
}

double BedVolume() { return PlaneVolume(nullptr, true); }
double MovementPlaneVolume() {
  if (!Surfaces || SurfacesPlanes < 2 || !Surfaces[1]) return 0.0;
  return PlaneVolume(Surfaces[1], false);
}

// The water of a main block's column (m3): its plan area times the mean wet depth of its four
// corners, from the levels of the grid points, as the level files hold them (an update still
// waiting for its turn is not in them).
double ColumnWater(int i, int j) {
  double d = 0.0;
  for (int p = i - 1; p <= i; ++p)
    for (int q = j - 1; q <= j; ++q) d += std::max(zval[p][q][znumber] - zval[p][q][1], 0.0);
  return 0.25 * d * ColumnArea[i][j];
}

template <class Fn>
void ForMainColumns(Fn fn) {
  if (!zval || !ColumnArea) return;
  for (int n = 1; n <= NoBlocks && n < kBlockTableSize; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r) || r.level != 0) continue;
    for (int i = std::max(r.istart, 1); i <= r.iend; ++i)
      for (int j = std::max(r.jstart, 1); j <= r.jend; ++j)
        if (ColumnInTables(i, j) && ColumnInTables(i - 1, j - 1)) fn(i, j);
  }
}

// Water in the main blocks (kg).
double WaterInGrid() {
  double w = 0.0;
  ForMainColumns([&](int i, int j) { w += ColumnWater(i, j); });
  return 1000.0 * w;
}

// The plan area of the columns that hold water.
double WetArea() {
  double a = 0.0;
  ForMainColumns([&](int i, int j) {
    if (ColumnWater(i, j) > 0.0) a += ColumnArea[i][j];
  });
  return a;
}

double SuspendedMass(int s) {
  if (!Cconc || !Cvolume || s < 0 || s >= SizeRows) return 0.0;
  double m = 0.0;
  for (int c = 1; c <= NoCells; ++c) m += Cconc[s][c] * Cvolume[c] * 1000.0 * SedimentDensity;
  return m;
}

// The bed-layer stack's content of size s (kg), as the fraction restart holds it: every layer
// of the layered bed at its own solid fraction, the two layers of the bed without layers at F 26.
double StackMass(int s) {
  if (!BSedDistrib || !Barea) return 0.0;
  const bool layered = LayeredMorphology() && BlayerTop;
  double m = 0.0;
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= (layered ? std::clamp(BlayerTop[b], 0, NoLayers) : std::min(1, LayerRows - 1)); ++l)
      m += Barea[b] * BSedDistrib[l][0][b] * BSedDistrib[l][s][b] *
           (layered && Bsolidfraction ? Bsolidfraction[l][b] : SolidFraction) * SedimentDensity * 1000.0;
  return m;
}

// The discharge of group g now (l/s): the series or the fixed value.
double GroupNow(int g) {
  const double q = GroupDischarge[g];
  return q != 0.0 ? q : DischargeGroups[g].discharge;
}

bool GroupActive(int g) {
  const DischargeGroup& grp = DischargeGroups[g];
  return grp.surfaces > 0 && std::fabs(GroupNow(g)) > 1e-20;
}

// The group each surface belongs to (0 none). The groups' water does not pass as a face flux:
// the flow takes it into the cells beside their faces, so a group face is booked with its share
// of the group's discharge, not with its flux.
std::vector<int> GroupOfSurface() {
  std::vector<int> group(static_cast<size_t>(std::max(NoSurfaces, 0)) + 1, 0);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    for (int k = 0; k < std::min(std::max(grp.surfaces, 0), kGroupMaxSurfaces); ++k) {
      const int s = grp.surf[k];
      if (SurfaceOk(s) && group[s] == 0) group[s] = g;
    }
  }
  return group;
}

// The restart files a later run reads, and the names the state of a run that fails its balance
// goes to.
struct KeptFile {
  const char* name;
  const char* failed;
};
constexpr KeptFile kKeptFiles[] = {{"result.end", "result.csh"},
                                   {"resultb", "resultb.csh"},
                                   {"bedres.t", "bedres.csh"},
                                   {"fracres.new", "fracres.csh"},
                                   {"con2res.new", "con2res.csh"}};

std::string KeptName(const char* name) { return std::string(name) + ".before-run"; }

// Keeps each restart file that is there as the run starts under a second name (a link: the
// writers replace a file by renaming a whole new one over it, so the old one stays as it was).
void KeepRestartFiles() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const KeptFile& k : kKeptFiles) {
    const std::string kept = KeptName(k.name);
    fs::remove(kept, ec);
    if (!fs::is_regular_file(k.name, ec)) continue;
    fs::create_hard_link(k.name, kept, ec);
    if (ec) fs::copy_file(k.name, kept, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      fs::remove(kept, ec);
      LogOnce("balance keep", "The balance cannot keep '%s' aside: a failed balance would leave the run's own\n", k.name);
    }
  }
}

// A run that holds: the kept files go. A failed run: each restart file the run wrote moves to
// its failure name and the kept one comes back. Returns the names the failed state went to and
// the names that keep the state from before the run.
void SettleRestartFiles(bool failed, std::string* written, std::string* restored) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const KeptFile& k : kKeptFiles) {
    const std::string kept = KeptName(k.name);
    const bool had = fs::is_regular_file(kept, ec);
    if (failed && fs::is_regular_file(k.name, ec) && !(had && fs::equivalent(k.name, kept, ec))) {
      fs::rename(k.name, k.failed, ec);
      if (!ec) *written += std::string(written->empty() ? "" : ", ") + "'" + k.failed + "'";
      if (had) {
        fs::rename(kept, k.name, ec);
        if (!ec) *restored += std::string(restored->empty() ? "" : ", ") + "'" + k.name + "'";
      }
    }
    fs::remove(kept, ec);
  }
}

// The bulk volume of the layered bed's stacks (m3): what the grid's bed stands on, whatever the
// packing of each layer.
double StackVolume() {
  if (!BSedDistrib || !Barea || !BlayerTop || !LayeredMorphology()) return 0.0;
  double v = 0.0;
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) v += Barea[b] * BSedDistrib[l][0][b];
  return v;
}

struct RunRecord {
  int kind = 0;             // BalanceRunKind, 0 when no run is judged
  bool transient = false;
  bool started = false;     // the transient start is taken
  double water_start = 0.0;
  double water_booked = 0.0;  // kg through the boundary faces
  // The same in its parts (kg): the groups' discharge in and out, the boundary faces' net flux,
  // and what the held levels set into the grid and took out of it.
  double groups_in = 0.0, groups_out = 0.0, faces_net = 0.0, held_in = 0.0, held_out = 0.0;
  // The sections of a transient run of the flux level change, over the run (kg): the water
  // through each grid line of each block, and what entered each column line from outside the
  // block; the water of each column line at the start (m3).
  bool sections = false;
  double section_seconds = 0.0;
  std::vector<double> cutI, cutJ, extI, extJ, rowI_start, rowJ_start;
  std::vector<double> surface_start;  // the grid points' levels at the first step of a transient water run
  double pending_dt = 0.0;    // the step under way
  // A sediment run books its water step by step too: what the boundary faces, groups and held
  // levels let in over each morphology step, and what the bed moved out of the water (kg): a bed
  // that rises under a level displaces the water over it, which is not water lost.
  bool sediment_water = false;
  double bed_displaced = 0.0;
  std::vector<double> level_before, bed_before;  // the grid points before the step's bed change
  std::vector<double> dispI, dispJ;  // m3 the bed displaced from each column line
  bool step_pending = false;
  int steps = 0;              // time steps begun
  int sediment_steps = 0;     // sediment time steps booked
  double bed_start = 0.0;
  double plane_start = 0.0;
  double plane_cleared = 0.0;  // what cleared planes held
  std::vector<double> susp_start, stack_start, inflow_start, out, taken_out;
  std::vector<double> clipped_start, left_out_start;  // what the two-layer update had left out (kg)
  std::vector<double> made_start;  // what the concentration correction (F 448) had put into the suspension (kg)
  double edge_start = 0.0;  // what the outflow-edge rules had booked out of the bed (kg)
  double settle_start = 0.0;  // m3 the stack rules had moved the grid to the stacks besides the bed change
  double settle_edge_start = 0.0;  // m3 of that move a restart took back at the edge points as bed put back
  double bed_taken_out = 0.0;  // m3 of bed the dredging to levels took out
  double stack_volume_start = 0.0;
  bool failed = false;
  double run_start_clock = 0.0;  // wall clock at the run's start
  double seconds = 0.0;          // spent on the balance
};

// Adds the wall-clock time of its scope to the balance's cost.
struct BalanceClock {
  explicit BalanceClock(double* sum) : sum(sum), start(omp_get_wtime()) {}
  ~BalanceClock() { *sum += omp_get_wtime() - start; }
  double* sum;
  double start;
};

RunRecord gRun;
bool gFailedOnce = false;
const RunStartReset kFreshRun([] {
  gRun = RunRecord();
  gFailedOnce = false;
});

// The water the grid's boundary faces let in over the step (kg/s), the top and bottom faces of
// the columns aside: water enters and leaves a column through its sides. The groups' discharge
// in and out and the other faces' net flux apart, for the budget "boogie" shows.
struct BoundaryWater {
  double groups_in = 0.0, groups_out = 0.0, faces = 0.0;
  double Net() const { return groups_in - groups_out + faces; }
};

BoundaryWater BoundaryInflow() {
  const std::vector<CellPlace> place = PlaceCells();
  const std::vector<int> group = GroupOfSurface();
  BoundaryWater w;
  for (int g = 1; g <= 9; ++g) {
    if (!GroupActive(g)) continue;
    const double q = DischargeGroups[g].inflow == 1 ? GroupNow(g) : -GroupNow(g);
    if (q > 0.0) w.groups_in += q;
    else w.groups_out -= q;
  }
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (group[s] != 0) continue;
    const int c = BoundaryCell(s, place, true);
    if (c == 0 || VerticalFaceOf(s, c)) continue;
    w.faces += InflowThrough(s, c);
  }
  return w;
}

// The transient sections are judged for the flux level change (F 36 5 and its form in the inner
// loop), which moves each column by the water its sides carry, and for the levels of F 323 2,
// which raise or lower every grid point by a tenth of the pressure head around it, not by water
// carried: the water of a reach may hold while its levels move it from one part to another. On
// a drawn bend of 21 x 6 points (3.89 m3/s in and out, 100 s of F 36 21 with F 323 2 from its
// steady surface) the water held within 0.40 m3 of 765 m3 and the run ended 0 while the columns
// upstream of section i = 12 took up 28 m3 that its faces never let pass (7.2 % of the inflow
// over the run). The surface-cell rules (F 36 1, 11 to 19) judge their own sections as they
// run; the driver's other level methods keep no water volume and are held by the water balance
// (on the option sweep's drawn beds their sections stayed within 0.8 % over their runs).
bool LevelsOfPressureHeads() { return F323_1 == 2; }
bool TransientSectionsJudged() {
  return FreeSurfaceOption > 0 &&
         (SurfaceMethodIs(kFluxLevels) || SurfaceMethodIs(kFluxLevelsInInnerLoop) || LevelsOfPressureHeads());
}

size_t SectionSlots(int stride) { return static_cast<size_t>(std::min(NoBlocks, kBlockTableSize - 1) + 1) * stride; }

// Adds value(i, j) of each column of each computational block to its column line by i (rowI)
// and by j (rowJ), per block.
template <class Value>
void AddByColumnLine(Value&& value, std::vector<double>* rowI, std::vector<double>* rowJ) {
  const int ni = inumber + 2, nj = jnumber + 2;
  for (int n = 1; n <= NoBlocks && n < kBlockTableSize; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r)) continue;
    for (int i = std::max(r.istart, 1); i <= r.iend; ++i)
      for (int j = std::max(r.jstart, 1); j <= r.jend; ++j) {
        if (!ColumnInTables(i, j) || !ColumnInTables(i - 1, j - 1) || i >= ni || j >= nj) continue;
        const double w = value(i, j);
        (*rowI)[static_cast<size_t>(n) * ni + i] += w;
        (*rowJ)[static_cast<size_t>(n) * nj + j] += w;
      }
  }
}

// The water of each column line (m3): by i (rowI) and by j (rowJ), per block.
void ColumnLineWater(std::vector<double>* rowI, std::vector<double>* rowJ) {
  const int ni = inumber + 2, nj = jnumber + 2;
  rowI->assign(SectionSlots(ni), 0.0);
  rowJ->assign(SectionSlots(nj), 0.0);
  if (!zval || !ColumnArea) return;
  AddByColumnLine(ColumnWater, rowI, rowJ);
}

// Books the step's water through each grid line of each block and what entered each column line
// from outside its block (kg), over dt: a group's discharge shared among its faces by their area,
// into the column of the cell beside each; any other boundary face by its flux.
void BookSections(const std::vector<CellPlace>& place, double dt) {
  const int ni = inumber + 2, nj = jnumber + 2;
  if (gRun.cutI.size() != SectionSlots(ni) || gRun.cutJ.size() != SectionSlots(nj)) return;
  const std::vector<int> group = GroupOfSurface();
  auto counted = [&](int c) { return CellOk(c) && place[c].block != 0; };
  std::vector<double> area(10, 0.0);
  for (int s = 1; s <= NoSurfaces; ++s)
    if (group[s] != 0 && (counted(Fcell1[s]) || counted(Fcell2[s]))) area[group[s]] += Fareas[s];
  auto book = [&](const CellPlace& p, double kg) {
    if (p.i >= ni || p.j >= nj) return;
    gRun.extI[static_cast<size_t>(p.block) * ni + p.i] += kg;
    gRun.extJ[static_cast<size_t>(p.block) * nj + p.j] += kg;
  };
  // A nested block takes its water from its parent as a source of its edge cells, not through a
  // face flux: that water enters the block's columns as inflow (its sections read 97 % off the
  // inflow while its levels stood on the parent's within 1 mm).
  std::vector<double> entry(static_cast<size_t>(std::max(NoSurfaces, 0)) + 1, 0.0);
  AddNestedEntryFluxes(entry);
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Finterface && Finterface[s] == 1) continue;
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const CellPlace p1 = counted(c1) ? place[c1] : CellPlace{}, p2 = counted(c2) ? place[c2] : CellPlace{};
    if (p1.block != 0 && p1.block == p2.block) {
      const size_t n = static_cast<size_t>(p1.block);
      if (p1.i != p2.i) {
        const double f = (p2.i > p1.i ? Fflux[s] : -Fflux[s]) * dt;
        for (int L = std::min(p1.i, p2.i); L < std::max(p1.i, p2.i) && L < ni; ++L) gRun.cutI[n * ni + L] += f;
      }
      if (p1.j != p2.j) {
        const double f = (p2.j > p1.j ? Fflux[s] : -Fflux[s]) * dt;
        for (int L = std::min(p1.j, p2.j); L < std::max(p1.j, p2.j) && L < nj; ++L) gRun.cutJ[n * nj + L] += f;
      }
      continue;
    }
    if (const int g = group[s]; g != 0) {
      const int c = p1.block != 0 ? c1 : c2;
      if (!counted(c) || !GroupActive(g) || !(area[g] > 0.0)) continue;
      const double q = DischargeGroups[g].inflow == 1 ? GroupNow(g) : -GroupNow(g);
      book(place[c], q * Fareas[s] / area[g] * dt);
      continue;
    }
    for (const int c : {c1, c2}) {
      if (!counted(c)) continue;
      const double kg = (VerticalFaceOf(s, c) ? 0.0 : InflowThrough(s, c)) + (c == c2 ? entry[s] : -entry[s]);
      if (kg != 0.0) book(place[c], kg * dt);
    }
  }
}

void BookPendingStep() {
  if (!gRun.step_pending) return;
  const BoundaryWater w = BoundaryInflow();
  gRun.water_booked += gRun.pending_dt * w.Net();
  gRun.groups_in += gRun.pending_dt * w.groups_in;
  gRun.groups_out += gRun.pending_dt * w.groups_out;
  gRun.faces_net += gRun.pending_dt * w.faces;
  if (gRun.sections) {
    BookSections(PlaceCells(), gRun.pending_dt);
    gRun.section_seconds += gRun.pending_dt;
  }
  gRun.step_pending = false;
}

bool OwnFace(int c, int s) {
  for (int* faces : {Csurfw, Csurfs, Csurfe, Csurfn, Csurfb, Csurft})
    if (faces && faces[c] == s) return true;
  return false;
}

// The faces of a join of two blocks under F 348, each with the one cell that has it among its
// own faces (the cell across is only linked to it); 0 for every other face.
std::vector<int> JoinOwners(const std::vector<CellPlace>& place) {
  std::vector<int> owner(static_cast<size_t>(std::max(NoSurfaces, 0)) + 1, 0);
  if (F348Option <= 0) return owner;
  for (int s = 1; s <= NoSurfaces; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (!CellOk(a) || !CellOk(b) || place[a].block == 0 || place[b].block == 0 || place[a].block == place[b].block)
      continue;
    const bool own_a = OwnFace(a, s), own_b = OwnFace(b, s);
    if (own_a != own_b) owner[s] = own_a ? a : b;
  }
  return owner;
}

std::string Where(int block, char line, int index) {
  char text[96];
  std::snprintf(text, sizeof text, "block %d, section %c = %d", block, line, index);
  return text;
}

// Steady water: each grid line across each block is a section; the water through it must be
// what entered the block's part upstream of it through the block's boundary faces, and the
// groups' faces must carry their discharge.
BalanceRow SteadySections(const std::vector<CellPlace>& place) {
  BalanceRow row;
  row.name = "water sections";
  row.unit = "%";
  double inflow = 0.0;
  for (int g = 1; g <= 9; ++g)
    if (GroupActive(g) && DischargeGroups[g].inflow == 1 && GroupNow(g) > 0.0) inflow += GroupNow(g);
  const std::vector<int> group = GroupOfSurface();
  if (!(inflow > 1e-12)) {
    row.detail = "no inflow group carries water";
    return row;
  }
  row.computed = true;
  // The balance judges what the residuals do not show: a section may be off by as much as the
  // continuity residual the run converged with lets all its cells together be (the residual is
  // the sum of the cells' defects over its reference, 10 l/s plus the inflow).
  const double residual = 100.0 * MaxResidual[4].load() * ReferenceFlux[4] / inflow;
  row.limit = std::max(MultiNeighbourGrid() ? 0.5 : 0.1, std::isfinite(residual) ? residual : 0.0);
  // Per block and line: the flux across it (in the direction of growing index) and the water
  // entering each column line from outside the block.
  const int ni = inumber + 2, nj = jnumber + 2;
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  std::vector<double> cutI(static_cast<size_t>(blocks + 1) * ni, 0.0), cutJ(static_cast<size_t>(blocks + 1) * nj, 0.0);
  std::vector<double> extI(cutI.size(), 0.0), extJ(cutJ.size(), 0.0);
  auto book = [&](const CellPlace& p, double q) {
    extI[p.block * ni + p.i] += q;
    extJ[p.block * nj + p.j] += q;
  };
  // The groups' water passes no face flux: the flow takes it into the cells it marks for the
  // group (beside the group's faces), by the inflow profile or whatever the outflow lets go. Such
  // a cell is given what its other faces carry, and each inflow group is judged as a whole
  // against its discharge below; the sections judge every other cell.
  // Where a refined block meets the grid around it, and at the corners of its edge, two faces
  // join the same two cells (each cell's own), both carrying the flux: each pair of cells is
  // counted once. Counted twice, the water entering the block and the flow round its corners
  // made every F 130 run end -13 with sections 22 to 89 % off while each held.
  // Where two blocks meet under F 348 each side keeps its own faces, each linked to a cell
  // across, and both sides carry the common total: a face of the join is the water leaving (or
  // entering) its own cell's block only, as that cell's continuity has it. Booked into the cells
  // of both sides, the join was counted twice (twice the inflow entering block 2, and every run
  // of two joined blocks ended -13 while each grid line carried its inflow).
  const std::vector<int> owner = JoinOwners(place);
  std::vector<char> duplicate(static_cast<size_t>(NoSurfaces) + 1, 0);
  {
    std::unordered_set<long long> pairs;
    for (int s = 1; s <= NoSurfaces; ++s) {
      if (Finterface && Finterface[s] == 1) continue;
      if (owner[s] != 0) continue;
      const int a = Fcell1[s], b = Fcell2[s];
      if (!CellOk(a) || !CellOk(b)) continue;
      const long long key = static_cast<long long>(std::min(a, b)) * (static_cast<long long>(NoCells) + 1) + std::max(a, b);
      if (!pairs.insert(key).second) duplicate[s] = 1;
    }
  }
  std::vector<double> other(static_cast<size_t>(NoCells) + 1, 0.0);
  std::vector<int> cell_group(other.size(), 0);
  for (int c = 1; c <= NoCells; ++c)
    if (CgroupMark && CgroupMark[c] != 0 && std::abs(CgroupMark[c]) <= 9) cell_group[c] = std::abs(CgroupMark[c]);
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Finterface && Finterface[s] == 1) continue;
    if (duplicate[s]) continue;
    for (const int c : {Fcell1[s], Fcell2[s]}) {
      if (!CellOk(c)) continue;
      if (owner[s] != 0 && owner[s] != c) continue;
      if (group[s] != 0) {
        if (cell_group[c] == 0) cell_group[c] = group[s];
      } else {
        other[c] += InflowThrough(s, c);
      }
    }
  }
  // The water a nested block takes in from its parent passes no face flux: the last pressure
  // correction put it into the edge cells' continuity (kg/s, positive into the block), and it
  // is what entered the block there.
  std::vector<double> nested(static_cast<size_t>(NoSurfaces) + 1, 0.0);
  if (NestSurface && NestCell && NestFlux)
    for (int m = 1; m <= NoNestSurf && m < NestCapacity; ++m)
      if (NestSurface[m] >= 1 && NestSurface[m] <= NoSurfaces && CellOk(NestCell[m]) &&
          (Fcell1[NestSurface[m]] == 0 || Fcell2[NestSurface[m]] == 0))
        nested[NestSurface[m]] += NestedEntryMassFlux(m);
  std::vector<double> group_water(10, 0.0);
  for (int s = 1; s <= NoSurfaces; ++s) {
    // A face of several neighbours carries the sum of its sub-faces, which are counted.
    if (Finterface && Finterface[s] == 1) continue;
    if (duplicate[s]) continue;
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const CellPlace p1 = CellOk(c1) ? place[c1] : CellPlace{}, p2 = CellOk(c2) ? place[c2] : CellPlace{};
    if (p1.block != 0 && p1.block == p2.block) {
      // A face between columns apart in i and in j (the corners of a refined block's edge)
      // crosses the lines between them in both directions.
      const int n = p1.block;
      if (p1.i != p2.i) {
        const double f = p2.i > p1.i ? Fflux[s] : -Fflux[s];
        for (int L = std::min(p1.i, p2.i); L < std::max(p1.i, p2.i); ++L) cutI[n * ni + L] += f;
      }
      if (p1.j != p2.j) {
        const double f = p2.j > p1.j ? Fflux[s] : -Fflux[s];
        for (int L = std::min(p1.j, p2.j); L < std::max(p1.j, p2.j); ++L) cutJ[n * nj + L] += f;
      }
      continue;
    }
    if (group[s] != 0) continue;
    for (int side = 0; side < 2; ++side) {
      const int c = side == 0 ? c1 : c2;
      const CellPlace& p = side == 0 ? p1 : p2;
      if (owner[s] != 0 && owner[s] != c) continue;
      if (p.block != 0 && cell_group[c] == 0) book(p, InflowThrough(s, c) + nested[s]);
    }
  }
  for (int c = 1; c <= NoCells; ++c) {
    if (cell_group[c] == 0 || place[c].block == 0) continue;
    book(place[c], -other[c]);
    if (BlockTable[place[c].block].level == 0) group_water[cell_group[c]] += -other[c];
  }
  double worst = -1.0;
  auto judge_lines = [&](int n, char line, int first, int last, const std::vector<double>& cut,
                         const std::vector<double>& ext, int stride) {
    double upstream = 0.0;
    for (int L = first; L < last; ++L) {
      upstream += ext[n * stride + L];
      const double d = cut[n * stride + L] - upstream;
      const double rel = 100.0 * std::fabs(d) / inflow;
      if (rel > worst) {
        worst = rel;
        row.figure = 100.0 * d / inflow;
        row.where = Where(n, line, L);
        char text[200];
        std::snprintf(text, sizeof text, "carries %.3f l/s where %.3f l/s entered upstream of it, inflow %.3f l/s",
                      cut[n * stride + L], upstream, inflow);
        row.detail = text;
      }
    }
  };
  for (int n = 1; n <= blocks; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r)) continue;
    judge_lines(n, 'i', r.istart, r.iend, cutI, extI, ni);
    judge_lines(n, 'j', r.jstart, r.jend, cutJ, extJ, nj);
  }
  for (int g = 1; g <= 9; ++g) {
    if (!GroupActive(g) || DischargeGroups[g].inflow != 1 || !(GroupNow(g) > 0.0)) continue;
    const double d = group_water[g] - GroupNow(g);
    const double rel = 100.0 * std::fabs(d) / inflow;
    if (rel > worst) {
      worst = rel;
      row.figure = 100.0 * d / inflow;
      row.where = "discharge group " + std::to_string(g);
      char text[200];
      std::snprintf(text, sizeof text, "its cells pass on %.3f l/s of its %.3f l/s", group_water[g], GroupNow(g));
      row.detail = text;
    }
  }
  if (worst < 0.0) {
    row.computed = false;
    row.detail = "no section across a block";
  }
  return row;
}

// The sections of a transient run of the flux level change: over the run, the water through
// each grid line of each block against what entered the block upstream of it less what the
// columns upstream of it gained, from the levels at the first step to those written. A level
// rule that keeps its water between the sections closes it at any time, from rest too, whatever
// the flow does; 2 % of the inflow is what the surface-cell rules are held to. F 36 5 on a channel
// of 58 m x 6 m (0.2 m3/s in, 1.5 m3/s out, 60 s of 1 s steps) lost the 78 m3 that left from every
// column while its sections carried 0.96 to 0.98 of the inflow on every line: the water balance
// held and the run ended 0.
BalanceRow TransientSections() {
  BalanceRow row;
  row.name = "water sections";
  row.unit = "%";
  if (!gRun.sections) return row;
  const double seconds = gRun.section_seconds;
  double inflow = 0.0;  // kg/s
  for (int g = 1; g <= 9; ++g)
    if (GroupActive(g) && DischargeGroups[g].inflow == 1 && GroupNow(g) > 0.0) inflow += GroupNow(g);
  if (!(seconds > 0.0) || !(inflow > 1e-12)) {
    row.detail = !(seconds > 0.0) ? "no time step was computed" : "no inflow group carries water";
    return row;
  }
  std::vector<double> rowI, rowJ;
  ColumnLineWater(&rowI, &rowJ);
  if (rowI.size() != gRun.rowI_start.size() || rowJ.size() != gRun.rowJ_start.size() ||
      gRun.cutI.size() != rowI.size() || gRun.cutJ.size() != rowJ.size()) {
    row.detail = "the grid's lines changed within the run";
    return row;
  }
  row.computed = true;
  // What a right answer keeps: 2 % of the inflow, or 1 mm over the wet area over the run, the
  // allowance of the water balance, where the inflow is a token one.
  row.limit = std::max(2.0, 100.0 * 1e-3 * WetArea() * 1000.0 / seconds / inflow);
  const int ni = inumber + 2, nj = jnumber + 2;
  double worst = -1.0;
  auto judge = [&](int n, char line, int first, int last, const std::vector<double>& cut, const std::vector<double>& ext,
                   const std::vector<double>& now, const std::vector<double>& start, const std::vector<double>& disp,
                   int stride) {
    double brought = 0.0, gained = 0.0;
    for (int L = std::max(first, 1); L < last && L < stride; ++L) {
      const size_t k = static_cast<size_t>(n) * stride + L;
      brought += ext[k];
      gained += 1000.0 * (now[k] - start[k] + (k < disp.size() ? disp[k] : 0.0));
      const double d = (cut[k] - brought + gained) / seconds;  // kg/s
      if (std::fabs(d) / inflow * 100.0 <= worst) continue;
      worst = std::fabs(d) / inflow * 100.0;
      row.figure = 100.0 * d / inflow;
      row.where = Where(n, line, L);
      char text[300];
      std::snprintf(text, sizeof text,
                    "over the %.1f s of the run it carries %.4f m3/s where the inflow and outflow upstream of it bring "
                    "%.4f m3/s and the columns upstream of it gained %.4f m3/s; inflow %.4f m3/s",
                    seconds, cut[k] / seconds / 1000.0, brought / seconds / 1000.0, gained / seconds / 1000.0,
                    inflow / 1000.0);
      row.detail = text;
    }
  };
  // A nested block's levels are its parent's, whose columns hold the reach's water; its own
  // columns store none, and its flow is judged with the parent's.
  for (int n = 1; n <= NoBlocks && n < kBlockTableSize; ++n) {
    const BlockRecord& r = BlockTable[n];
    if (!ComputationalBlock(r) || r.level > 0) continue;
    judge(n, 'i', r.istart, r.iend, gRun.cutI, gRun.extI, rowI, gRun.rowI_start, gRun.dispI, ni);
    judge(n, 'j', r.jstart, r.jend, gRun.cutJ, gRun.extJ, rowJ, gRun.rowJ_start, gRun.dispJ, nj);
  }
  if (worst < 0.0) {
    row.computed = false;
    row.detail = "no section across a block";
  }
  // Where the groups let in what they let out and the flow's continuity converges the rule keeps
  // its sections to rounding (1e-7 %); where its flow's continuity has not converged the faces'
  // water is off too (a channel of 7 x 3 columns from rest, 3 to 3.6 m3/s in and out, 30 s:
  // 42 % with 10 inner iterations, 5.2 % with 30, 2.0 % with 100), which the figure shows,
  // printed. Where the groups let in and out different amounts the flow's faces do not carry
  // the difference (its continuity holds each cell under a lid), and the levels take it from
  // every column alike to keep the volume: such a run ended 0 with a surface that fell alike over
  // the reach, where a drawdown travels from the outlet (58 m x 6 m, 0.2 m3/s in and 1.5 m3/s
  // out, 60 s: -593 % at the line before the outflow column; 168 m x 9 m, 4.2 in and 5.0 out,
  // 120 s: -18.0 % with 30 inner iterations and with 100). Such a run stops with the method, the
  // line and the figure, as the surface-cell rules stop on theirs.
  const double net = std::fabs(gRun.groups_in - gRun.groups_out) / seconds;  // kg/s
  if (row.computed && LevelsOfPressureHeads()) {
    // Its levels are no balance of the columns, whatever the flow's faces carry: judged as they
    // are, groups equal or not.
    if (std::fabs(row.figure) > row.limit) {
      row.detail +=
          "; F 323 2 raises or lowers every level by a tenth of the pressure head around it, not by the water the "
          "columns' sides carry: its levels moved water between the sections that the flow's faces did not carry. "
          "Take a balance method (F 36 11 to 19, F 36 16 for a start) without F 323 2 for a transient run";
      row.exit_code = -1;
    }
    return row;
  }
  if (row.computed && !(net > 0.01 * row.limit * inflow))
    row.unjudged = std::fabs(row.figure) < row.limit
                       ? "holds (printed, not judged)"
                       : "off, printed, not judged: the groups let in what they let out, and the flow's faces did "
                         "not keep its continuity";
  if (row.computed && row.unjudged.empty()) {
    char text[600];
    std::snprintf(text, sizeof text,
                  "; F 36 = %d does not keep the discharge of the sections: the discharge groups let in %.4f m3/s "
                  "and out %.4f m3/s over the run, and its levels take the difference from every column alike while "
                  "the flow's faces do not carry it. Take a balance method (F 36 11 to 19, F 36 16 for a start), or "
                  "let the groups let in what they let out",
                  SurfaceMethod(), gRun.groups_in / seconds / 1000.0, gRun.groups_out / seconds / 1000.0);
    row.detail += text;
    row.exit_code = -1;
  }
  return row;
}

BalanceRow TransientWater(const std::vector<CellPlace>& place) {
  BalanceRow row;
  row.name = "water volume";
  row.unit = "m3";
  if (!gRun.started) {
    row.detail = "no time step was computed";
    return row;
  }
  const double now = WaterInGrid();
  row.where = "the grid";
  // A level that is no finite number makes the grid's water none: the row said it could not be
  // computed and the run ended 0. It fails, naming the points.
  if (!std::isfinite(now)) {
    std::set<std::pair<int, int>> points;
    ForMainColumns([&](int i, int j) {
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q)
          if (!std::isfinite(zval[p][q][znumber]) || !std::isfinite(zval[p][q][1])) points.insert({p, q});
    });
    const int at_i = points.empty() ? 0 : points.begin()->first, at_j = points.empty() ? 0 : points.begin()->second;
    row.computed = true;
    row.figure = now / 1000.0;
    row.limit = 1e-3 * gRun.water_start / 1000.0;
    char text[240];
    std::snprintf(text, sizeof text,
                  "the level or bed of %d grid points is no finite number (the first at grid point %d %d) at %.3f s, "
                  "%.4f m3 at the start: the levels no longer belong to a flow",
                  static_cast<int>(points.size()), at_i, at_j, stimet.load(), gRun.water_start / 1000.0);
    row.detail = text;
    return row;
  }
  // A grid that held water at the start, or that the groups or held levels let water into or out
  // of, is judged when it ends empty too: all of its water gone is what the books must show.
  if (!(now > 0.0) && !(gRun.water_start > 0.0) && gRun.water_booked == 0.0) {
    row.detail = "the grid holds no water";
    return row;
  }
  row.computed = true;
  // Under a moving bed the water the bed displaced left the grid without crossing a face.
  const double d = (now - gRun.water_start - gRun.water_booked + gRun.bed_displaced) / 1000.0;
  row.figure = d;
  // The driver's level methods other than the flux level change (below) drift where the others
  // keep the water to rounding: they are held to 0.1 % of the water alone. The 1 mm over the wet
  // area, for the rules that keep it, let F 36 10 on a channel 150 m x 10 m (5 m3/s, 120 s from
  // its steady flow) end 0 with 1.351 m3 of 1 000 m3 made (0.135 %; the floor 1.5 m3).
  const bool drifts = TimeStep > 1e-8 && SurfaceDriverMethod() && !SurfaceMethodIs(kFluxLevels) &&
                      !SurfaceMethodIs(kFluxLevelsInInnerLoop);
  const double water = now > 0.0 ? now : gRun.water_start;  // an empty grid: the water it held
  row.limit = drifts ? 1e-3 * water / 1000.0 : std::max(1e-3 * water / 1000.0, 1e-3 * WetArea());
  // F 36 10 moves its reference level by the pressure head of the reference column's bottom cell
  // at every update, and the pressure has no fixed zero: what a transient run of it makes or loses
  // hangs on where that constant goes, not on the bed alone, and a bed and its mirror image drift
  // apart (the option sweep's drawn beds: 0.466 and 0.488 m3 of 469 m3 in 56 s, against a limit of
  // 0.469 m3, so the bed ended 0 and its image -13; 7.19 and 2.37 m3 of 954 m3 in 92 s). A share
  // of the water as its limit cut such pairs apart. Its transient runs are held to 1e-6 of the
  // water, which a run whose levels kept the water holds and which its drift fails on every image.
  if (drifts && SurfaceMethodIs(kReferenceBackwater)) row.limit = 1e-6 * water / 1000.0;
  char text[240];
  std::snprintf(text, sizeof text,
                "holds %.4f m3 at %.3f s, %.4f m3 at the start, and %.4f m3 came in net through its groups, boundary faces and held levels",
                now / 1000.0, stimet.load(), gRun.water_start / 1000.0, gRun.water_booked / 1000.0);
  row.detail = text;
  if (gRun.sediment_water) {
    char moved[200];
    std::snprintf(moved, sizeof moved, ", less the %.4f m3 the bed change displaced under the levels of the flow",
                  gRun.bed_displaced / 1000.0);
    row.detail += moved;
  }
  // What the grid gained against what came in and went out, in its parts, printed whether the
  // row holds or not. A held level ("timei" D or N with G 6) sets its grid line back to the
  // level after the columns moved: the water that sets is let in (or out) through the outlet
  // beside the outflow group's own discharge, which the flow's faces do not carry. The row
  // counts it, so the row alone closed while a held outlet level had let in 0.2 % of the water
  // (channel 168 m x 9 m, 4.2 m3/s in and out, F 36 11 300 s from its steady surface: 1.85 m3
  // of 911 m3), and "boogie" showed no figure of it.
  {
    const double gained = (now - gRun.water_start) / 1000.0, held = (gRun.held_in - gRun.held_out) / 1000.0;
    char budget[480];
    std::snprintf(budget, sizeof budget,
                  "water budget: the grid gained %+.4f m3 (%.4f m3 at the start, %.4f m3 at %.3f s); the groups let "
                  "in %.4f m3 and out %.4f m3, the boundary faces %+.4f m3 net, the held levels let in %.4f m3 and "
                  "took out %.4f m3 (net %+.4f m3, %.3f %% of the water)",
                  gained, gRun.water_start / 1000.0, now / 1000.0, stimet.load(), gRun.groups_in / 1000.0,
                  gRun.groups_out / 1000.0, gRun.faces_net / 1000.0, gRun.held_in / 1000.0, gRun.held_out / 1000.0,
                  held, 100.0 * held / (water / 1000.0));
    row.budget = budget;
    if (gRun.sediment_water) {
      char bed[160];
      std::snprintf(bed, sizeof bed, "; the bed change displaced %+.4f m3 of it under the levels of the flow over %d morphology steps",
                    gRun.bed_displaced / 1000.0, gRun.steps);
      row.budget += bed;
    }
  }
  // The driver's level methods other than the flux level change put the levels where the flow's
  // pressure (or a backwater equation from a reference level) puts them, not where the water the
  // groups bring puts them: their transient water drifts (F 36 10 on a channel 168 m x 9 m with
  // 4.2 m3/s in and out gained 1.3 m3 in 60 s and 1.6 m3 in 120 s, F 36 30 3.7 m3 in 120 s),
  // and the line that names the failed balance says which method moved the levels.
  // F 323 2 hands every update of the driver to the relaxed pressure-to-level update, so F 36
  // moved nothing there (F 36 21 with F 323 2 on a channel 40 m x 6 m gained 1.50 m3 of 240 m3
  // in 120 s and the line blamed F 36 21).
  if (drifts && F323_1 == 2) {
    row.detail += "; F 323 2 raises or lowers every level by a tenth of the pressure head of the top cells around "
                  "it, measured from zero, not by the water the discharge groups bring, so its transient levels do "
                  "not keep the water: take F 36 5 or F 36 16 without F 323 2 for a transient run";
  } else if (drifts) {
    char method[400];
    std::snprintf(method, sizeof method,
                  "; F 36 = %d moves the levels to where the flow's pressure or a backwater equation puts them, not by "
                  "the water the discharge groups bring, so its transient levels do not keep the water: take F 36 5 or "
                  "F 36 16 for a transient run",
                  SurfaceMethod());
    row.detail += method;
  }
  return row;
}

// What the two-layer update of F 37 1 and 2 left out of size s, for the line of its row where that
// makes a part of the row's figure: the rule that did it, named.
std::string LayerLeftOutText(int s, double figure) {
  if (static_cast<size_t>(s) >= gRun.clipped_start.size()) return {};
  const double clipped = SizeLayerClipped[s] - gRun.clipped_start[s];
  const double left = SizeLayerLeftOut[s] - gRun.left_out_start[s];
  const double part = 0.1 * std::fabs(figure) + 1e-9;
  std::string text;
  char line[480];
  if (std::fabs(clipped) > part) {
    std::snprintf(line, sizeof line,
                  "; %.4g kg of it is size %d eroded beyond what the active layer held of it, which the two-layer "
                  "bed of F 37 %d clips at 0 under F 255 %d and takes from neither layer, so the suspension gained "
                  "it and the bed never lost it (\"Defect from erosion under non-movable bed\")",
                  -clipped, s, FlagTSC, BedChangeAlgorithm);
    text += line;
  }
  if (std::fabs(left) > part) {
    std::snprintf(line, sizeof line,
                  "; %.4g kg of it is size %d's bed change that the two-layer update of F 37 %d left out of the "
                  "active and inactive layers",
                  -left, s, FlagTSC);
    text += line;
  }
  return text;
}

// What the continuity correction of F 448 put into the suspension of size s (or took out of it),
// for the line of its row: the step table's defect it closes holds what the bed's books left out
// as well as what the suspension lost.
std::string CorrectionText(int s, double made) {
  if (F448Option <= 0 || made == 0.0) return {};
  char line[480];
  std::snprintf(line, sizeof line,
                ", and the concentration correction of F 448 %d %s %.4g kg of size %d %s the suspension over the "
                "run to close the step table's defect, mass that came through no boundary and left no bed (the "
                "row books it as made by the correction): F 448 0 leaves the suspension the mass the sediment "
                "equations and the bed change gave it",
                F448Option, made < 0.0 ? "took" : "put", std::fabs(made), s, made < 0.0 ? "out of" : "into");
  return line;
}

// The books the run kept step by step, the table "boogie" prints after each step ("Size  Inflow
// (kg) Outflow ..."), judged as the written state is: a table that counts out what did not leave
// shows a defect the state does not have, or hides one it has. Its outflow once counted the
// outflow groups' discharge where the flow brought less to the outlet (the step after F 255 4
// moved the grid: size 2 of three stood -0.0089 kg off, 0.71 % of its largest term, while the
// written state closed to 1.5e-10 kg) and the run ended 0.
BalanceRow StepTableRow(int s, double state_defect) {
  BalanceRow row;
  row.name = "step table size " + std::to_string(s);
  row.unit = "kg";
  row.computed = true;
  const double in = SizeInflowMass[s], out = SizeOutflowMass[s];
  const double susp = SizeSuspendedMass[s] - SizeSuspendedStart[s], bed = SizeBedLayerChange[s];
  row.figure = in - out - susp - bed;
  row.limit = 1e-3 * std::max({std::fabs(in), std::fabs(out), std::fabs(susp), std::fabs(bed)}) + 1e-6;
  row.where = "size " + std::to_string(s) + " in the step table";
  char text[320];
  std::snprintf(text, sizeof text,
                "the step table books in %.4g kg, out %.4g kg, suspension change %.4g kg, bed layer change %.4g kg, "
                "where the written state's balance of the size stands %.4g kg off",
                in, out, susp, bed, state_defect);
  row.detail = text;
  return row;
}

std::vector<BalanceRow> SedimentRows() {
  std::vector<BalanceRow> rows;
  const double per_m3 = SedimentDensity * 1000.0 * SolidFraction;
  // The bed as the grid holds it; where the grid's bed is held (it has not moved at all), the
  // accumulated-movement plane of the bed restart.
  // The first step of the stack rules (F 255 4 and 5) takes the grid to the levels of the layer
  // stacks; what that moves besides the bed change is no bed change of the run (on a restart, the
  // points an outflow edge rule of the run before had set apart from the stacks).
  const double moved = BedVolume() - gRun.bed_start;
  const double grid_change = moved - (StackSettleVolume - gRun.settle_start);
  const double plane_change = MovementPlaneVolume() + gRun.plane_cleared - gRun.plane_start;
  const bool held = moved == 0.0;
  const double bed_change = held ? plane_change : grid_change;
  // The dredging to levels takes bed out of the model alone: booked as sediment leaving (the
  // outflow-edge rules' moves, booked on the same line, are taken out of the books below).
  const double edge = BedOutflowMoveDefect - gRun.edge_start + gRun.bed_taken_out * per_m3;
  // The outflow edge rules move grid points where no sediment moved them. F 222 1 (the default)
  // keeps the outflow edge from filling: under F 37 1, the only coupling whose outflow columns
  // carry an outflow flux, it lowers every outer corner of an outflow column that the sediment
  // raised above the column's water less its depth (1 to 15 % of the bed change of a 50-step run
  // on drawn beds). F 222 2 sets the outer corners of the inflow and outflow columns back to their
  // start bed at every step, F 222 3 every corner of the outflow columns: what that takes away or
  // puts back was booked as sediment gone out or come in, though none did (4.6 to 28 % of the bed
  // change on three banked reaches with feed, 40 % and more without). No rule's move is booked: the grid's
  // bed is judged against the sediment's change, so a run whose edge rule moved more than the
  // balance allows ends with the balance failed, the volume and the rule.
  // (A restart under F 222 2 or 3 puts back at the edge what the rule of the run before had set
  // there at its last step, on the same line: booked as bed put back, as no move of this run's rule.)
  const double put_back = (StackSettleEdgeVolume - gRun.settle_edge_start) * per_m3;
  const double edge_rule = BedOutflowMoveDefect - gRun.edge_start + put_back;
  const bool edge_unbooked = F222_1 >= 1 && F222_1 <= 3;
  double booked = -(edge - (edge_unbooked ? edge_rule : 0.0)) / per_m3;  // m3 of bed the sediment left in the grid
  for (int s = 1; s <= NoSizes; ++s) {
    BalanceRow row;
    row.name = "sediment size " + std::to_string(s);
    row.unit = "kg";
    if (static_cast<size_t>(s) >= gRun.susp_start.size()) {
      rows.push_back(row);
      continue;
    }
    const double in = SizeInflowMass[s] - gRun.inflow_start[s];
    // What left through the faces, and what a rule took out of the bed (dredging; the edge
    // rules for a single size, whose bed is the grid's).
    const double single = NoSizes == 1 && !LayeredMorphology() ? edge : 0.0;
    const double out = gRun.out[s] + gRun.taken_out[s] + single;
    const double susp = SuspendedMass(s) - gRun.susp_start[s];
    // What the continuity correction of F 448 scaled into (or out of) the suspension came through
    // no boundary and left no bed: booked as made by the correction, so that it neither closes a
    // defect of the bed's books nor opens one in the bed it did not move.
    const double made = static_cast<size_t>(s) < gRun.made_start.size() ? SizeCorrectionMass[s] - gRun.made_start[s] : 0.0;
    booked += (in + made - (out - single) - susp) / per_m3;
    // The bed: the layer stack where the bed keeps its composition, the bed itself for a single
    // size.
    const double bed = NoSizes == 1 && !LayeredMorphology() ? bed_change * per_m3 : StackMass(s) - gRun.stack_start[s];
    const double through = std::max({std::fabs(in), std::fabs(out), std::fabs(susp), std::fabs(bed)});
    row.computed = true;
    row.figure = in + made - out - susp - bed;
    row.limit = 1e-3 * through + 1e-6;
    row.where = "size " + std::to_string(s);
    char text[240];
    std::snprintf(text, sizeof text, "in %.4g kg, out %.4g kg, suspension change %.4g kg, bed change %.4g kg", in, out,
                  susp, bed);
    row.detail = text + CorrectionText(s, made) + LayerLeftOutText(s, row.figure);
    rows.push_back(row);
    if (gRun.sediment_steps > 0) rows.push_back(StepTableRow(s, row.figure));
  }
  // The layered bed books its change in the bulk volume of its stacks, at the packing of each
  // layer; the bed without layers at F 26.
  if (LayeredMorphology() && BlayerTop)
    booked = StackVolume() - gRun.stack_volume_start - (edge - (edge_unbooked ? edge_rule : 0.0)) / per_m3;
  BalanceRow bed;
  bed.name = "bed volume";
  bed.unit = "m3";
  bed.computed = true;
  bed.figure = bed_change - booked;
  bed.limit = 5e-3 * std::fabs(booked) + 1e-5;
  bed.where = held ? "the accumulated bed movement (the grid's bed is held)" : "the grid's bed";
  char text[240];
  std::snprintf(text, sizeof text,
                "changed by %.6g m3 (accumulated movement %.6g m3), the sediment booked into the bed makes %.6g m3",
                bed_change, plane_change, booked);
  bed.detail = text;
  // What the edge rule did, for the line of a failed row: each point's move counted whatever
  // its sign, so that a rise at the inflow and a lowering at the outflow do not cancel.
  const double gross = edge_unbooked ? BedOutflowMoveGross / per_m3 : 0.0;
  std::string rule;
  if (edge_unbooked && (edge_rule != 0.0 || gross > 0.0)) {
    char text_rule[560];
    const double share = 100.0 / std::max(std::fabs(booked), 1e-30);
    if (F222_1 == 1)
      std::snprintf(text_rule, sizeof text_rule,
                    "the outflow edge rule F 222 1 (the default) lowered the outflow edge by %.6g m3 (%.4g kg, %.3g %% "
                    "of the booked change) where %s, and no sediment left for it: F 222 0 %s",
                    edge_rule / per_m3, edge_rule, share * edge_rule / per_m3,
                    RestartOtherBedRule.empty() ? "the sediment had deposited"
                                                : "the sediment had deposited or the grid of the restart files stood "
                                                  "above the level it keeps",
                    RestartOtherBedRule.empty() ? "keeps the deposit in the grid's bed" : "leaves that bed in the grid");
    else
      std::snprintf(text_rule, sizeof text_rule,
                    "the outflow edge rule F 222 %d set %s back to their start bed at every step, taking %.6g m3 out "
                    "of the grid's bed and putting %.6g m3 into it (%.3g %% of the booked change), which no sediment "
                    "carried out or in: F 222 0 leaves the bed there to the sediment",
                    F222_1,
                    F222_1 == 2 ? "the outer corners of the inflow and outflow columns" : "every corner of the outflow columns",
                    0.5 * (gross + edge_rule / per_m3), 0.5 * (gross - edge_rule / per_m3), share * gross);
    rule = text_rule;
    if (edge_rule != 0.0) bed.detail += "; " + rule;
  }
  if (!RestartOtherBedRule.empty()) bed.detail += "; " + RestartOtherBedRule;
  rows.push_back(bed);
  // The edge rule's own volume, judged by itself: in and out counted apart, and without the
  // 1e-5 m3 the bed volume allows for what rounds in the rules' sums, for the rule's volume is
  // known to its last digit (a rule that lowered 0.52 % of the bed change passed by that room).
  if (gross > 0.0) {
    BalanceRow moved_by_rule;
    moved_by_rule.name = "outflow edge";
    moved_by_rule.unit = "m3";
    moved_by_rule.computed = true;
    moved_by_rule.figure = gross;
    moved_by_rule.limit = 5e-3 * std::fabs(booked) + 1e-9;
    moved_by_rule.where = "the points the outflow edge rule F 222 " + std::to_string(F222_1) + " moved";
    moved_by_rule.detail = rule;
    rows.push_back(moved_by_rule);
  }
  // Where the grid's bed moves, the accumulated-movement plane of the bed restart holds the same
  // change, but for what F 222 1 lowers at the outflow edge (it leaves the plane as it is; the
  // resets of F 222 2 and 3 go on the plane).
  if (!held) {
    const double edge_move = F222_1 == 1 ? -(BedOutflowMoveDefect - gRun.edge_start) / per_m3 : 0.0;
    BalanceRow plane;
    plane.name = "bed movement";
    plane.unit = "m3";
    plane.computed = true;
    plane.figure = plane_change - (grid_change - edge_move);
    plane.limit = 5e-3 * std::fabs(grid_change) + 1e-5;
    plane.where = "the accumulated-movement plane";
    std::snprintf(text, sizeof text,
                  "adds up to %.6g m3 where the grid's bed changed by %.6g m3, %.6g m3 of it by the lowering of "
                  "F 222 1, which the plane leaves out",
                  plane_change, grid_change, edge_move);
    plane.detail = text;
    rows.push_back(plane);
  }
  return rows;
}

// A row fails at its limit or beyond it (the limit itself is already more than a right answer
// keeps; the factor only keeps a defect of exactly the limit from passing on its last bit).
std::vector<BalanceRow> Judged(std::vector<BalanceRow> rows) {
  for (BalanceRow& r : rows) r.failed = r.computed && r.judged && !(std::fabs(r.figure) < r.limit * (1.0 - 1e-9));
  return rows;
}

bool FailedRunAlready() { return ErrorBreak.load() != 0 || FlowStopReason == kFlowStopDiverged || FlowStopReason == kFlowStopContinuity; }

// A transient run with a moving water surface that diverges: the flow's own message names the
// iterations and the residual, not the level method that moved the grid under it nor the grid
// it diverged on (a channel started 0.44 m deep parallel to its bed, its first grid one cell a
// column, diverged at the second step of F 36 16 with only the flow's message, where F 36 5 ended
// the same start 0).
void NameSurfaceMethodOfDivergence() {
  if (FlowStopReason != kFlowStopDiverged || !gRun.transient || FreeSurfaceOption <= 0) return;
  int columns = 0;
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellb && Ccellb[c] == 0) columns += 1;
  // The advice leaves out the method the run takes.
  const bool flux = SurfaceMethodIs(kFluxLevels);
  Log("Error: the transient run of F 36 = %d diverged in its time step %d (%.3f seconds of %.3f s steps; largest "
      "residual %.3g) on a grid of %d cells over %d water columns (%.1f a column). Shorten the time step (F 33)%s "
      "start from a steady surface (F 36 2 or 30)%s\n",
      SurfaceMethod(), gRun.steps, stimet.load(), TimeStep, ResMax, NoCells, columns,
      columns > 0 ? static_cast<double>(NoCells) / columns : 0.0, flux ? " or" : ",", flux ? "" : " or take F 36 5");
}

// The water the bed moved out of the grid (in, where it fell) since the last look, under the
// levels of that look: each corner's wet depth under its level then, with its bed now against its
// bed then. The levels' own moves are the flow's and the water row judges them against what came
// in and went out; a level a rule moved with the bed is not booked either. Taken after each
// step's flow, after its bed change and at the end, so the grid's water from one look to the next
// is the flow's part plus the bed's part, whichever of the two moved the grid's bed.
void BookBedMoves() {
  if (!zval || StructRows <= 0 || StructCols <= 0) return;
  auto at = [](int i, int j) { return static_cast<size_t>(i) * StructCols + j; };
  const size_t n = static_cast<size_t>(StructRows) * StructCols;
  if (gRun.level_before.size() == n) {
    auto column = [&](int i, int j) {
      double d = 0.0;
      for (int p = i - 1; p <= i; ++p)
        for (int q = j - 1; q <= j; ++q) {
          const double level = gRun.level_before[at(p, q)];
          d += std::max(level - gRun.bed_before[at(p, q)], 0.0) - std::max(level - zval[p][q][1], 0.0);
        }
      return 0.25 * d * ColumnArea[i][j];
    };
    double displaced = 0.0;
    ForMainColumns([&](int i, int j) { displaced += column(i, j); });
    if (std::isfinite(displaced)) gRun.bed_displaced += 1000.0 * displaced;
    // The same by column line, for the sections of the flux level change: the water the bed
    // displaced left the columns upstream of a line without crossing it.
    const int ni = inumber + 2, nj = jnumber + 2;
    if (gRun.sections && gRun.dispI.size() == SectionSlots(ni) && gRun.dispJ.size() == SectionSlots(nj))
      AddByColumnLine(
          [&](int i, int j) {
            const double w = column(i, j);
            return std::isfinite(w) ? w : 0.0;
          },
          &gRun.dispI, &gRun.dispJ);
  }
  gRun.level_before.assign(n, 0.0);
  gRun.bed_before.assign(n, 0.0);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      gRun.level_before[at(i, j)] = zval[i][j][znumber];
      gRun.bed_before[at(i, j)] = zval[i][j][1];
    }
}

// The sections' book at the start of the run: the water of each column line now, and nothing yet
// through the grid lines or from outside the block.
void StartSectionBook() {
  ColumnLineWater(&gRun.rowI_start, &gRun.rowJ_start);
  gRun.cutI.assign(gRun.rowI_start.size(), 0.0);
  gRun.extI.assign(gRun.rowI_start.size(), 0.0);
  gRun.cutJ.assign(gRun.rowJ_start.size(), 0.0);
  gRun.extJ.assign(gRun.rowJ_start.size(), 0.0);
}

}  // namespace

void BalanceRunStarts(BalanceRunKind kind) {
  gRun = RunRecord{};
  gRun.run_start_clock = omp_get_wtime();
  BalanceClock clock(&gRun.seconds);
  if (MPIBlocks == 0) KeepRestartFiles();
  gRun.kind = kind;
  gRun.transient = kind == kBalanceWaterRun && TimeStep > 1e-8;
  if (kind == kBalanceSedimentRun) {
    // The flow of each morphology step is a time step of the flow: its water is judged as a
    // transient water run's, from the grid's water at the start. A held flow (F 68 2) computes
    // none: it keeps the flow and the levels of its restart files, whatever discharges the groups
    // or "timei" give, and its water is not judged (a series of 0.12 m3/s in and 0.08 out would
    // fail a row for water no flow was asked to carry).
    gRun.sediment_water = Hydrostatic != 2;
    gRun.started = gRun.sediment_water;
    gRun.water_start = WaterInGrid();
    gRun.sections = gRun.sediment_water && TransientSectionsJudged();
    if (gRun.sections) {
      StartSectionBook();
      gRun.dispI.assign(gRun.rowI_start.size(), 0.0);
      gRun.dispJ.assign(gRun.rowJ_start.size(), 0.0);
    }
    BookBedMoves();
    gRun.bed_start = BedVolume();
    gRun.plane_start = MovementPlaneVolume();
    const size_t n = static_cast<size_t>(std::max(NoSizes, 0)) + 1;
    gRun.susp_start.assign(n, 0.0);
    gRun.stack_start.assign(n, 0.0);
    gRun.inflow_start.assign(n, 0.0);
    gRun.out.assign(n, 0.0);
    gRun.taken_out.assign(n, 0.0);
    gRun.clipped_start.assign(n, 0.0);
    gRun.left_out_start.assign(n, 0.0);
    gRun.made_start.assign(n, 0.0);
    gRun.edge_start = BedOutflowMoveDefect;
    gRun.settle_start = StackSettleVolume;
    gRun.settle_edge_start = StackSettleEdgeVolume;
    gRun.stack_volume_start = StackVolume();
    for (int s = 1; s <= NoSizes; ++s) {
      gRun.susp_start[s] = SuspendedMass(s);
      gRun.stack_start[s] = StackMass(s);
      gRun.inflow_start[s] = SizeInflowMass[s];
      gRun.clipped_start[s] = SizeLayerClipped[s];
      gRun.left_out_start[s] = SizeLayerLeftOut[s];
      gRun.made_start[s] = SizeCorrectionMass[s];
    }
  }
}

bool TransientStartLevel(int i, int j, double* z) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return false;
  const size_t k = static_cast<size_t>(i) * StructCols + j;
  if (gRun.surface_start.size() != static_cast<size_t>(StructRows) * StructCols) return false;
  *z = gRun.surface_start[k];
  return true;
}

void BalanceTimeStepBegins() {
  if (gRun.kind != kBalanceWaterRun || !gRun.transient) return;
  BalanceClock clock(&gRun.seconds);
  if (!gRun.started) {
    gRun.started = true;
    gRun.water_start = WaterInGrid();
    if (zval && StructRows > 0 && StructCols > 0) {
      gRun.surface_start.assign(static_cast<size_t>(StructRows) * StructCols, 0.0);
      for (int i = 0; i < StructRows; ++i)
        for (int j = 0; j < StructCols; ++j) gRun.surface_start[static_cast<size_t>(i) * StructCols + j] = zval[i][j][znumber];
    }
    gRun.sections = TransientSectionsJudged();
    if (gRun.sections) {
      StartSectionBook();
    }
  }
  BookPendingStep();
  gRun.steps += 1;
  gRun.pending_dt = TimeStep;
  gRun.step_pending = true;
}

void BalanceWaterLetIn(double m3) {
  const bool books = (gRun.kind == kBalanceWaterRun && gRun.transient) || (gRun.kind == kBalanceSedimentRun && gRun.sediment_water);
  if (!books || !std::isfinite(m3)) return;
  gRun.water_booked += 1000.0 * m3;
  if (m3 > 0.0) gRun.held_in += 1000.0 * m3;
  else gRun.held_out -= 1000.0 * m3;
}

void BalanceSedimentStepEnds() {
  if (gRun.kind != kBalanceSedimentRun) return;
  BalanceClock clock(&gRun.seconds);
  if (gRun.sediment_water) {
    gRun.pending_dt = TimeStep;
    gRun.step_pending = true;
    BookPendingStep();
    BookBedMoves();
    gRun.steps += 1;
  }
  if (!Cconc) return;
  gRun.sediment_steps += 1;
  const std::vector<CellPlace> place = PlaceCells();
  const std::vector<int> group = GroupOfSurface();
  // The water an outflow group takes from a cell is what the cell's other faces bring into it
  // (the group's faces carry no flux of their own), shared by the area of its outflow faces.
  std::vector<double> cell_in(static_cast<size_t>(NoCells) + 1, 0.0), out_area(cell_in.size(), 0.0);
  auto outflow_face = [&](int s) {
    const int g = group[s];
    return g != 0 && (DischargeGroups[g].inflow != 1 || GroupNow(g) < 0.0);
  };
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (outflow_face(s)) {
      const int c = CellOk(Fcell1[s]) ? Fcell1[s] : Fcell2[s];
      if (CellOk(c)) out_area[c] += Fareas[s];
      continue;
    }
    if (CellOk(Fcell1[s])) cell_in[Fcell1[s]] -= Fflux[s];
    if (CellOk(Fcell2[s])) cell_in[Fcell2[s]] += Fflux[s];
  }
  // What leaves carries the concentration of the cell it leaves.
  auto leave = [&](int c, double q) {
    for (int k = 1; k <= NoSizes && static_cast<size_t>(k) < gRun.out.size(); ++k)
      gRun.out[k] += q * Cconc[k][c] * SedimentDensity * TimeStep;
  };
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (outflow_face(s)) {
      const int c = CellOk(Fcell1[s]) ? Fcell1[s] : Fcell2[s];
      if (CellOk(c) && out_area[c] > 0.0 && cell_in[c] > 0.0) leave(c, cell_in[c] * Fareas[s] / out_area[c]);
      continue;
    }
    if (group[s] != 0) continue;
    const int c = BoundaryCell(s, place, true);
    if (c == 0 || VerticalFaceOf(s, c)) continue;
    const double q = InflowThrough(s, c);
    if (q < 0.0) leave(c, -q);
  }
}

void BalanceBedChangeBegins() {
  if (gRun.kind != kBalanceSedimentRun || !gRun.sediment_water) return;
  BalanceClock clock(&gRun.seconds);
  BookBedMoves();
}

void BalanceBedChangeEnds() {
  if (gRun.kind != kBalanceSedimentRun || !gRun.sediment_water) return;
  BalanceClock clock(&gRun.seconds);
  BookBedMoves();
}

void BalanceSedimentTakenOut(int s, double kg) {
  if (gRun.kind == kBalanceSedimentRun && s >= 1 && static_cast<size_t>(s) < gRun.taken_out.size()) gRun.taken_out[s] += kg;
}

void BalanceBedTakenOut(double m3) {
  if (gRun.kind == kBalanceSedimentRun && std::isfinite(m3)) gRun.bed_taken_out += m3;
}

void BalancePlaneCleared() {
  if (gRun.kind == kBalanceSedimentRun) gRun.plane_cleared += MovementPlaneVolume();
}

std::vector<BalanceRow> ComputeBalanceRows() {
  std::vector<BalanceRow> rows;
  if (gRun.kind == kBalanceWaterRun) {
    const std::vector<CellPlace> place = PlaceCells();
    if (gRun.transient) {
      BookPendingStep();
      rows.push_back(TransientWater(place));
      if (gRun.sections) rows.push_back(TransientSections());
    } else {
      BalanceRow r = SteadySections(place);
      r.judged = FlowStopReason == kFlowStopConverged;
      rows.push_back(r);
      return Judged(rows);
    }
  } else if (gRun.kind == kBalanceSedimentRun) {
    if (gRun.sediment_water) {
      BookBedMoves();
      rows.push_back(TransientWater(PlaceCells()));
      if (gRun.sections) rows.push_back(TransientSections());
    }
    for (BalanceRow& r : SedimentRows()) rows.push_back(r);
  }
  for (BalanceRow& r : rows) r.judged = r.unjudged.empty();
  return Judged(rows);
}

void BalanceRunAbandoned() {
  if (gRun.kind == 0) return;
  std::string written, restored;
  SettleRestartFiles(false, &written, &restored);
  gRun.kind = 0;
}

int BalanceRunEnds() {
  if (gRun.kind == 0) return 0;
  // A run with a failure of its own has written its state as a failed computation.
  if (FailedRunAlready()) {
    NameSurfaceMethodOfDivergence();
    BalanceRunAbandoned();
    return 0;
  }
  const double end_start = omp_get_wtime();
  std::vector<BalanceRow> rows = ComputeBalanceRows();
  gRun.seconds += omp_get_wtime() - end_start;
  if (DebugLetter == 'P')
    Log("Balance: %.6f s of the run's %.6f s\n", gRun.seconds, omp_get_wtime() - gRun.run_start_clock);
  Log("Balance of the written state      defect          limit     where\n");
  const BalanceRow* failed = nullptr;
  for (BalanceRow& r : rows) {
    if (!r.computed) {
      Log("%-18s cannot be computed: %s\n", r.name.c_str(), r.detail.c_str());
      continue;
    }
    const std::string unjudged = r.unjudged.empty() ? "not judged (the run did not converge)" : r.unjudged;
    const char* verdict = !r.judged ? unjudged.c_str() : r.failed ? "FAILS" : "holds";
    Log("%-18s %14.6g %-3s %11.4g %-3s %s: %s\n", r.name.c_str(), r.figure, r.unit.c_str(), r.limit, r.unit.c_str(),
        r.where.c_str(), verdict);
    if (!r.budget.empty()) Log("  %s\n", r.budget.c_str());
    if (r.failed && !failed) failed = &r;
  }
  gRun.kind = 0;
  std::string written, restored;
  SettleRestartFiles(failed != nullptr, &written, &restored);
  if (!failed) return 0;
  gFailedOnce = true;
  std::string files = "; the run's state is in " + (written.empty() ? std::string() : written + " and ") +
                      "the visualisation files it writes";
  files += restored.empty() ? ", no restart file of an earlier state was replaced"
                            : "; " + restored + " keep" + (restored.find(',') == std::string::npos ? "s" : "") +
                                  " the state from before the run";
  Log("Balance failed: %s %.6g %s (limit %.4g %s) at %s: %s%s\n", failed->name.c_str(), failed->figure,
      failed->unit.c_str(), failed->limit, failed->unit.c_str(), failed->where.c_str(), failed->detail.c_str(),
      files.c_str());
  SetStatusText("Balance failed");
  return failed->exit_code != 0 ? failed->exit_code : kBalanceExitCode;
}

bool BalanceFailed() { return gFailedOnce; }
