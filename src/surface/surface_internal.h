// Helpers shared by the free-surface routines: the blocks that take part, the cells of a
// column, the cell behind a surface of a discharge group, and the halts of the driver.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"

namespace surfacework {

// Slot of Timings that holds the entry time of the surface update (F 1 P).
constexpr int kSurfaceTimingSlot = 31;
// F 36 10: the reference level lowered by the pressure head of the reference column's bottom
// cell, and the backwater levels from it.
void ReferenceBackwater();

// A block takes part in the level algorithms and corrections when it is computed
// (gridlevel 0) and its G 26 flag is 1.
inline bool TakesPart(int b) { return b >= 1 && b < 100 && BlockTable[b].gridlevel == 0 && G26Flags[b] == 1; }
// A block that gets cells of its own in the computation (not excluded, not appended).
inline bool Computed(int b) { return BlockTable[b].gridlevel == 0 && BlockTable[b].appendkind == 0; }

// Bottom cell of column (i, j), 0 for a dry column (checked against the cell count).
inline int Bottom(int i, int j) { return ColumnBottomCell("surface", i, j); }
// Top cell of the column of cell c (c itself when nothing lies above; 0 stays 0).
int Top(int c);
// Level of the top face of cell c.
inline double TopLevel(int c) { return Czcenter[c] + Ckdist[c]; }
// Cell of a listed surface of a discharge group: Fcell1, or Fcell2 when Fcell1 is 0; 0 for a
// surface number outside the grid.
int GroupSurfaceCell(int s);
// Number of listed surfaces of a discharge group, within its table.
inline int GroupSurfaces(const DischargeGroup& d) {
  return d.surfaces < 0 ? 0 : (d.surfaces > kGroupMaxSurfaces ? kGroupMaxSurfaces : d.surfaces);
}
// The grid points (i, j) of the sides of every discharge group's listed surfaces: the inflow
// and outflow lines, whose levels the boundary rules set; sorted.
std::vector<std::pair<int, int>> GroupSidePoints();
// The column of an outlet cell: its bottom cell B and the grid indexes of B's bed cell.
// False when the cell is not a top cell or its column has no bed cell.
bool OutletColumn(int cell, int* bottom, int* i, int* j);

// Water level, its copy and the bed level of grid point (i, j).
inline double& Z(int i, int j) { return zval[i][j][znumber]; }
inline double& Zc(int i, int j) { return zval[i][j][znumber + 1]; }
inline double Zb(int i, int j) { return zval[i][j][1]; }

// Critical depth (m) of a discharge per width q (m2/s).
inline double CriticalDepth(double q) { return std::cbrt(q * q / 9.81); }
// A bed of this slope along the flow is milder than the critical slope of q when Strickler's
// normal depth lies above the critical depth; a bed that does not fall counts as mild.
inline bool MildBed(double q, double strickler, double slope) {
  return !(slope > 0.0) || std::pow(q / (strickler * std::sqrt(slope)), 0.6) > CriticalDepth(q);
}

// The bottom cells of the four columns around grid point (i, j), at (i, j), (i, j + 1),
// (i + 1, j + 1) and (i + 1, j): those still missing taken from their neighbours' side
// neighbours, so that a point on a block edge also sees the columns of the next block.
// Element 0 of the neighbour tables is 0, so a missing cell stays missing.
inline void FillPointColumns(int& sw, int& nw, int& ne, int& se) {
  if (nw && !sw) sw = Ccells[nw];
  if (!sw && se) sw = Ccellw[se];
  if (sw && !nw) nw = Ccelln[sw];
  if (!nw && ne) nw = Ccellw[ne];
  if (nw && !ne) ne = Ccelle[nw];
  if (!ne && se) ne = Ccelln[se];
  if (sw && !se) se = Ccelle[sw];
  if (!se && ne) se = Ccells[ne];
}
// Froude number of the column of cell c (0 for no cell or no bed cell).
inline double ColumnFroude(int c) {
  const int b = c >= 1 && c <= NoCells ? Cbedcell[c] : 0;
  return b >= 1 && b <= NoBedCells && Bfroude ? Bfroude[b] : 0.0;
}

// Calls f(i, j) for every grid point (istart - 1 .. iend, jstart - 1 .. jend) of the blocks
// that take part.
template <class F>
void ForTakingPartPoints(F&& f) {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) f(i, j);
  }
}
// Calls f(i, j, p) for every column (istart .. iend, jstart .. jend) of the blocks that take
// part that has a bottom cell p.
template <class F>
void ForTakingPartColumns(F&& f) {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!TakesPart(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int p = Bottom(i, j);
        if (p >= 1) f(i, j, p);
      }
  }
}

// Grid point (i, j) inside the block's points (istart - 1 .. iend, jstart - 1 .. jend).
inline bool PointInBlock(const BlockRecord& r, int i, int j) {
  return i >= r.istart - 1 && i <= r.iend && j >= r.jstart - 1 && j <= r.jend;
}

// The computed block that owns column (i, j); 0 when none does.
int BlockOfColumn(int i, int j);
// The grid lines a rule reaches (ilo .. ihi, jlo .. jhi) must lie inside the points of the
// block of column (i, j); otherwise the rule is skipped there, said once in the log.
bool LinesInside(int i, int j, int ilo, int ihi, int jlo, int jhi, const char* rule);

// Before a regeneration of the grid: U, V, W, pressure, k and epsilon of cells first .. last
// copied into their old-time arrays (a transient run), from which the bed-cell build carries
// them over, and the bed cells of the present grid built when none exist yet.
void KeepFieldsAsOld(int first, int last);
// After a regeneration of the grid: CinvAp cleared unless every column kept its cells under
// their numbers (old_cells is the cell count before).
void ClearStaleMomentumCoefficients(int old_cells);
// The regeneration of the grid after the surface-cell and column-change updates: the fields
// of cells firstCell .. lastCell copied into their old-time arrays, the grid generated anew
// (or only the slide block rebuilt), geometry, bed cells, fluxes, the multigrid levels when
// asked, and RegridPending set.
void RegridForLevels(int firstCell, int lastCell, bool slideBlock, bool multigrid);

// Levels that ran away: a depth beyond ten times the largest depth of the start (at least
// 0.1 m) stops the run with exit code -1 before the grid is built on it or a result written;
// `method` names the level method in the message. The start's depth is taken at the first call
// of a process, or by NoteStartDepth before the first step.
void StopOnRunawayLevels(const char* method);
void NoteStartDepth();
// The pressure rule (F 36 1) under the surface condition of the pressure correction (F 181,
// which F 36 1 sets): the top cell's pressure beyond its share of the pressure below is the
// pressure at the surface, and no iteration of the flow changes it.
bool SurfacePressureHeld();
// The balance rules of the surface cells (F 36 11, 12, 16, 18) step the surface waves forward
// and back once a time step: a step at which a wave crosses more columns than that holds
// (wave number sqrt(g h) dt sqrt(1/dx^2 + 1/dy^2) of the start's wet columns above 2.4) is
// refused with exit code 1, naming the method, the number, its limit and the longest step that
// holds. Every surface-cell rule moved by the flow (F 36 11 to 19) refuses a block 1 whose widest
// line of columns holds two wet columns across: the point between them is seen by neither column.
void RefuseStepBeyondWaveLimit();
// The water of block r (m3) from its grid-point levels: each column's plan area times the mean
// depth of its corners, a corner below its bed counting as dry, as the cells of the grid hold it.
double WaterOfBlock(const BlockRecord& r);
// The speed sqrt(g h) of a surface wave in the deepest wet column of block r, h its deepest
// corner, as the wave limit measures each column (m/s; 0 without water); that depth in *depth.
double FastestSurfaceWave(const BlockRecord& r, double* depth);
// Holds the water of block r at `volume` by one level shift of its wet grid points (a point
// within the least depth of F 403 of its bed takes it in full and may fall dry).
void HoldBlockWater(const BlockRecord& r, double volume);

// The cross sections of a reach that a standard step of the energy equation runs over, line 0
// the line it starts from and the lines after it one by one up the flow.
class StepSections {
 public:
  virtual ~StepSections() = default;
  // Whether line n belongs to the reach.
  virtual bool Has(int n) const = 0;
  // Distance from line n - 1 to line n.
  virtual double Spacing(int n) const = 0;
  // The lowest bed of line n.
  virtual double Lowest(int n) const = 0;
  // The level at which line n, its water at one level, passes Q at its critical depth; false
  // where none does.
  virtual bool CriticalLevel(int n, double Q, double* level) const = 0;
  // Wetted area A and Strickler conveyance K (the sum of its panels' a r^(2/3)) of line n with
  // its water at level z.
  virtual void Conveyance(int n, double z, double* A, double* K) const = 0;
};
// A standard step of the energy equation for discharge Q from the level z0 at line 0: z + Q^2 /
// (2 g A^2) rising from line to line by the mean of both lines' friction slopes Q^2 / K^2 times
// their distance, each line at one level across, on its subcritical branch. The level of each
// line from line 0 on; the levels stop at the first line where the step finds no subcritical
// level (a sill the flow passes at or below its critical depth).
std::vector<double> StandardStep(const StepSections& lines, double Q, double z0);

// Halts the worker for good at PauseFlag `flag`, copying `text` into the status line every
// 100000 passes. A batch run has no window to look at the halt, so it ends with exit code
// `batch_code` instead; so does a halt reached on the window thread, which must not wait.

}  // namespace surfacework
