// Small box grids built straight into the model state, for in-process tests of the routines
// that need a grid (geometry, bed cells, fluxes, coefficients, solvers) without the grid
// reader or the grid generator.
//
// Use:
//   BoxSpec spec;                       // 2 x 1 columns, 2 cells each, dx 2, dy 1, depth 1
//   spec.nx = 4; spec.ny = 3; spec.nz = 2;
//   BoxGrid g = BuildBoxGrid(spec);     // a fresh grid: block 1, NoBedCells 0, MetricDone 0
//   metric(); BedMake();                // then the routines under test
//   int c = g.Cell(2, 1, 1);            // cell of column (2, 1), layer 1 (the bottom cell)
//
// The model:
// - PrepareTestModel() runs once per process (BuildBoxGrid calls it): it moves into a fresh
//   temporary directory (so "boogie" and other files land there; TestDir() returns it; it is
//   removed when the test program ends),
//   assigns the control defaults, sets the G 1 sizes and F 65 capacities of TestModelLimits()
//   and allocates the structured and unstructured arrays. For the allocation it switches on
//   the options that create the optional arrays tests often need (transient fields
//   Cxvel_old..., Benergy, Bcolumnaverage, Bdzsurface, Bparent, the interface lists of F 137,
//   Czcenter_old and Ckdist_old, the eight planes of Surfaces, the second-order coefficients Caee ... and the water
//   temperature row Cwq[0], the bed-shear map Bshear) and then restores every control value to
//   its default.
//   Tests change control values after that as they need; BuildBoxGrid does not reset them.
// - Grid points: i = 0 .. nx, j = 0 .. ny (plus i0, j0 offsets), x = x0 + (i - i0) dx,
//   y = y0 + (j - j0) dy. Column (i, j) has the corner points (i-1, j-1), (i, j-1), (i, j),
//   (i-1, j). Levels: bed(i, j) (default zbed) and top(i, j) (default a flat water surface
//   zbed + depth), nz equal layers per grid point.
// - Cells are numbered column by column (i outer, j inner), each column bottom-up, so cell
//   Cell(i, j, k) = first + ((i-1-i0) ny + (j-1-j0)) nz + k - 1. Neighbour tables are full
//   inside the block and 0 at its outer sides, top and bed.
// - Surfaces are shared between neighbours. Their corners follow the order of the grid
//   checks (E: cell corners 2 3 7 6, S: 1 5 6 2, W: 1 4 8 5, N: 4 8 7 3, B: 1 2 3 4,
//   T: 5 6 7 8) with Fcell1 the west / south / lower cell and Fcell2 the east / north / upper
//   cell, so every normal points east, north or up. Outer faces have the missing side 0.
// - Points are shared: one per grid point and level.
// - Structured state: xcoord, ycoord, zval[i][j][0] (bottom cell), [1] bed, [znumber] and
//   [znumber + 1] the water surface, ColumnArea = dx dy, NoCellsColumn, PointLayers.
// - Block record: istart = i0 + 1 .. iend = i0 + nx, jstart = j0 + 1 .. jend = j0 + ny, first
//   and last cell, surface and point, appendkind 0, gridlevel 0, active and visible 1.
// - Counts: NoCells, NoSurfaces, NoPoints, NoBlocks, NoBlocksGrid and the grid copies;
//   NoBedCells = 0, NoNestSurf = 0, NoLinkedPairs = 0, MetricDone = 0, SaveColumnsFlag = 0,
//   RegridFieldsFlag = 0; active ranges (FirstCell ...) over the whole grid.
// AddBoxBlock(spec) appends one more block of its own cells, surfaces and points (not joined
// to the others; place it with i0 / j0 beyond the existing blocks). Discharge groups, fields
// and control values are left as they are.
#pragma once

#include <functional>
#include <string>

struct TestModelLimits {
  int inumber = 42;  // grid points in i and j (G 1): boxes up to 40 columns each way
  int jnumber = 42;
  int znumber = 22;  // vertical levels: up to 20 cells per column
  int maxcells = 20000;
  int maxsurfaces = 70000;
  int maxpoints = 24000;
  int sizes = 1;     // sediment sizes (G 1 4th value): rows of Cconc, Bconc and the bed stack
};

// Returns the limits used by PrepareTestModel (change them before the first grid is built).
TestModelLimits& TestModelLimitsFor();

// Allocates the model once per process (see above). Safe to call again.
void PrepareTestModel();
// Allocates the test model again when an in-process case has replaced it with arrays of its
// own sizes or without the test model's optional arrays (the grid reader of a loaded case);
// nothing when the test model is in place. Every box grid (BuildBoxGrid) starts with it.
void RestoreTestModel();
// The temporary directory the test process works in.
const std::string& TestDir();
// Every control value back to its default (the G 1 sizes and F 65 capacities stay those of
// the test model), and an empty "boogie". Call at the start of each test.
void ResetTestControls();
// The text of "boogie" in the test directory.
std::string TestLog();

struct BoxSpec {
  int nx = 2, ny = 1, nz = 2;
  double dx = 2.0, dy = 1.0, depth = 1.0;
  double x0 = 0.0, y0 = 0.0, zbed = 0.0;
  int i0 = 0, j0 = 0;  // index offset of the block: columns i0+1 .. i0+nx, j0+1 .. j0+ny
  // Bed level at grid point (i, j) (absolute indexes); null: flat at zbed.
  std::function<double(int i, int j)> bed;
  // Top (water surface) level at grid point (i, j); null: flat at zbed + depth.
  std::function<double(int i, int j)> top;
};

struct BoxGrid {
  int block = 1;
  int nx = 0, ny = 0, nz = 0, i0 = 0, j0 = 0;
  int firstcell = 0, lastcell = 0, firstsurface = 0, lastsurface = 0, firstpoint = 0, lastpoint = 0;
  // Cell of column (i, j) (absolute indexes), layer k = 1 .. nz from the bed.
  int Cell(int i, int j, int k) const;
  // Point at grid point (i, j), level k = 0 (bed) .. nz (surface).
  int Point(int i, int j, int k) const;
};

// Clears the grid (topology, geometry, structured tables, blocks, counts) and builds block 1.
BoxGrid BuildBoxGrid(const BoxSpec& spec = BoxSpec());
// Appends a block to the grid built so far.
BoxGrid AddBoxBlock(const BoxSpec& spec);
