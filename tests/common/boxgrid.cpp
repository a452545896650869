/*
 * Builds box grids directly in the global model arrays and keeps those arrays at the fixture's own
 * sizes. A build first makes sure the arrays are allocated and sized for the test model, then
 * clears the grid and its counters, then appends one block. Appending works from the running
 * counts of cells, surfaces, points and blocks, so each block is numbered on from the previous
 * one. The model state is global, so the grid and the control values carry over from one test to
 * the next until a build or a reset replaces them. Fixture errors end the process instead of being
 * returned.
 */
#include "common/boxgrid.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/batch.h"
#include "control/control_table.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

// Goes up at the first preparation and stays up, so the directory change, the exit handler and the
// first allocation happen once per process.
bool prepared = false;
std::string test_dir;

[[noreturn]] void FixtureFailure(const char* what) {
  std::fprintf(stderr, "boxgrid fixture: %s\n", what);
  std::abort();
}

// Has to follow each ApplyControlDefaults here, so that the size variables agree with the arrays
// allocated from the limits.
void SetSizes() {
  const TestModelLimits& l = TestModelLimitsFor();
  inumber = l.inumber;
  jnumber = l.jnumber;
  znumber = l.znumber;
  MaxCeller = l.maxcells;
  MaxFlater = l.maxsurfaces;
  MaxPoints = l.maxpoints;
  NoSizes = l.sizes;
}

// Null arrays are skipped, because some exist only when their option was on at allocation.
template <class T>
void Zero(T* a, int n) {
  if (a)
    for (int k = 0; k < n; ++k) a[k] = T();
}

template <class T>
void Zero2(T** a) {
  if (a)
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) a[i][j] = T();
}

// Clears up to the full capacities, not just the current counts, so that nothing of an earlier,
// larger grid remains behind a smaller one. The arrays must already be allocated with the sizes
// these capacities describe.
void ClearGrid() {
  const int mc = CellCapacity, ms = SurfaceCapacity, mp = PointCapacity;
  for (int* a : {Csurfw, Csurfs, Csurfe, Csurfn, Csurfb, Csurft, Ccellw, Ccells, Ccelle, Ccelln,
                 Ccellb, Ccellt, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7,
                 Cpoint8, Ccelltype, CellColumnOrder, CgroupMark, Ctrekant, Cbedcell, CellNearest,
                 Cnbno_w, Cnbno_e, Cnbno_s, Cnbno_n})
    Zero(a, mc);
  for (double* a : {Cdxdi, Cdxdj, Cdxdk, Cdydi, Cdydj, Cdydk, Cdzdi, Cdzdj, Cdzdk, Cidist, Cjdist,
                    Ckdist, Cxcenter, Cycenter, Czcenter, Cvolume, Careax, Careay, Careaz})
    Zero(a, mc);
  for (int* a : {Fcell1, Fcell2, Fcell11, Fcell22, Ftype1, Ftype2, Fflagflow, Fpoint1, Fpoint2,
                 Fpoint3, Fpoint4, Fsign, Finterface})
    Zero(a, ms);
  for (double* a : {Fheight, Fareas, Fdist1, Fdist2, Fareax, Fareay, Faz, Fvec_x, Fvec_y, Fvec_z})
    Zero(a, ms);
  for (double* a : {Px, Py, Pz}) Zero(a, mp);
  Zero2(xcoord);
  Zero2(ycoord);
  Zero2(ColumnArea);
  Zero2(BedCellOf);
  Zero2(NoCellsColumn);
  Zero2(PointLayers);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      for (int k = 0; k < StructLevels; ++k) zval[i][j][k] = 0.0;
      if (LevelCellTable)
        for (int k = 0; k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
    }
  ResetBlockRecords();
  NoBlocks = NoBlocksGrid = 0;
  NoCells = NoSurfaces = NoPoints = 0;
  NoBedCells = 0;
  NoNestSurf = 0;
  NoLinkedPairs = 0;
}

// Numbers start at 1, which leaves 0 free to mean no surface or no cell. With a capacity of 70000
// the last usable number is 69999. The corner order passed in decides the direction of the normal.
int NewSurface(int c1, int c2, int p1, int p2, int p3, int p4) {
  if (NoSurfaces + 1 > SurfaceCapacity - 1) FixtureFailure("too many surfaces for the test model");
  const int s = ++NoSurfaces;
  Fcell1[s] = c1;
  Fcell2[s] = c2;
  Fpoint1[s] = p1;
  Fpoint2[s] = p2;
  Fpoint3[s] = p3;
  Fpoint4[s] = p4;
  return s;
}

}  // namespace

// Handed out by reference to one static object, so a change made by a test is seen by every later
// call.
TestModelLimits& TestModelLimitsFor() {
  static TestModelLimits limits;
  return limits;
}

const std::string& TestDir() { return test_dir; }

namespace {
void AllocateTestModel();
}  // namespace

void PrepareTestModel() {
  if (prepared) return;
  prepared = true;
  test_dir = MakeTempCase("boxgrid");
  if (chdir(test_dir.c_str()) != 0) FixtureFailure("cannot enter the temporary directory");
  // The directory goes when the test program ends normally (death-test children end with
  // _exit and leave it to their parent).
  std::atexit([] {
    // The error_code form does not throw when a removal fails, which matters in an exit handler,
    // where an escaping exception would terminate the program.
    std::error_code ec;
    std::filesystem::remove_all(test_dir, ec);
  });
  AllocateTestModel();
}

void RestoreTestModel() {
  PrepareTestModel();
  const TestModelLimits& l = TestModelLimitsFor();
  // A case read by an earlier test of the same process allocates only the arrays its own
  // options need: the optional arrays of the test model (the second-order coefficients
  // among them) must be there as well, or the model is allocated again.
  if (StructRows == l.inumber + 2 && StructCols == l.jnumber + 2 && SurfacesPlanes == 8 && CellCapacity >= l.maxcells &&
      Caee && Caww && Cann && Cass && Catt && Cabb)
    return;
  // The control values the test has set stay as they are (a box grid never resets them): the
  // allocation assigns the defaults, so they are kept before it and put back after it, with
  // the G 1 sizes and F 65 capacities of the test model. A time step set before the grid was
  // built went back to its default whenever a case had been read before in the same process.
  struct Kept {
    // Points at the table entry rather than copying its target, so the put-back writes through the
    // entry as it stands after the allocation. Only the one of the three value members that
    // matches the entry's type is used.
    const ControlValue* value;
    double real;
    int integer;
    char character;
  };
  std::vector<Kept> kept;
  for (const DataSetRow* row : ControlRows())
    for (const ControlValue& v : row->values) {
      // An entry without a variable has nothing to keep, and reading through it would dereference
      // null.
      if (!v.target) continue;
      Kept k{&v, 0.0, 0, 0};
      switch (v.type) {
        case ValueType::Int: k.integer = *static_cast<int*>(v.target); break;
        case ValueType::Real: k.real = *static_cast<double*>(v.target); break;
        case ValueType::Char: k.character = *static_cast<char*>(v.target); break;
      }
      kept.push_back(k);
    }
  AllocateTestModel();
  for (const Kept& k : kept) switch (k.value->type) {
      case ValueType::Int: *static_cast<int*>(k.value->target) = k.integer; break;
      case ValueType::Real: *static_cast<double*>(k.value->target) = k.real; break;
      case ValueType::Char: *static_cast<char*>(k.value->target) = k.character; break;
    }
  // Comes last because the loop above may have put back sizes that belong to the loaded case,
  // while the arrays now have those of the test model.
  SetSizes();
}

namespace {

// The options must be on before the two allocation calls, which look at them to decide what to
// create. Afterwards only the arrays remain: the defaults and sizes are assigned a second time.
void AllocateTestModel() {
  ResetArrayPointers();
  ApplyControlDefaults();
  SetSizes();
  // Options that create the optional arrays tests often need; the defaults come back below.
  TimeStep = 1.0;
  F351Option = 1;
  F233Option = 6;
  FreeSurfaceOption = 50;
  F261Option = 1;
  F137Option = 1;
  F147Option2 = 2;
  EquationScheme[1] = 1;  // second-order coefficient arrays (Caee ...)
  NoConstituents = 1;     // water temperature (Cwq row 0)
  F499Option = 1;         // the bed-shear map Bshear
  MultigridOption = 1;    // child lists of the grid and multigrid levels
  F186Option = 1;         // work arrays of the column line solvers (TdmaWork1, TdmaWork2)
  F371Option = 1;         // lowest water levels per bed cell (Bwlevel)
  F404Option = 1;         // the eight planes of Surfaces (averaged bed, slide movement)
  if (AllocateStructuredArrays() != 0) FixtureFailure("structured arrays");
  if (AllocateUnstructuredArrays() < 0) FixtureFailure("unstructured arrays");
  // Allocated here if the options above did not create it; the trailing parentheses set it to
  // zero.
  if (!Czcenter_old) Czcenter_old = new double[CellCapacity]();
  ApplyControlDefaults();
  SetSizes();
}

}  // namespace

// Prepares the model first, so it may be the first fixture call of a test. The grid itself is left
// as it is.
void ResetTestControls() {
  PrepareTestModel();
  ApplyControlDefaults();
  SetSizes();
  LogTruncate();
  PauseFlag = 0;
  ComputingFlag = 0;
  Iter = 0;
}

std::string TestLog() { return ReadFile(test_dir + "/boogie"); }

// With ny = 3, nz = 2, no offsets and firstcell = 1, Cell(2, 1, 1) is 1 + ((1 * 3) + 0) * 2 + 0 =
// 7: the three columns of i = 1 take cells 1 to 6. Indexes are not checked, so one outside the
// block gives a number that belongs elsewhere.
int BoxGrid::Cell(int i, int j, int k) const {
  return firstcell + ((i - 1 - i0) * ny + (j - 1 - j0)) * nz + k - 1;
}

// Each direction has one more point than cells, and k starts at 0. In the same box Point(1, 0, 0)
// is 1 + (1 * 4 + 0) * 3 + 0 = 13.
int BoxGrid::Point(int i, int j, int k) const {
  return firstpoint + ((i - i0) * (ny + 1) + (j - j0)) * (nz + 1) + k;
}

BoxGrid AddBoxBlock(const BoxSpec& spec) {
  PrepareTestModel();
  BoxGrid g;
  g.nx = spec.nx;
  g.ny = spec.ny;
  g.nz = spec.nz;
  g.i0 = spec.i0;
  g.j0 = spec.j0;
  if (spec.nx < 1 || spec.ny < 1 || spec.nz < 1) FixtureFailure("a box needs at least one cell");
  if (spec.i0 < 0 || spec.j0 < 0 || spec.i0 + spec.nx > inumber - 1 || spec.j0 + spec.ny > jnumber - 1 ||
      spec.nz > znumber - 2)
    FixtureFailure("the box does not fit the test model (see TestModelLimits)");
  // Widened before multiplying, so that where long is wider than int a large box is refused below
  // instead of overflowing.
  const long cells = static_cast<long>(spec.nx) * spec.ny * spec.nz;
  const long points = static_cast<long>(spec.nx + 1) * (spec.ny + 1) * (spec.nz + 1);
  // Index 0 is unused, hence the capacity less one. Surfaces are checked one by one in NewSurface.
  if (NoCells + cells > CellCapacity - 1 || NoPoints + points > PointCapacity - 1)
    FixtureFailure("the box does not fit the test model capacities");
  if (NoBlocks + 1 > kBlockTableSize - 1) FixtureFailure("too many blocks");

  g.block = ++NoBlocks;
  // Must be set before Cell and Point are called, since both count from these first numbers.
  g.firstcell = NoCells + 1;
  g.firstpoint = NoPoints + 1;
  g.firstsurface = NoSurfaces + 1;

  auto bed = [&spec](int i, int j) { return spec.bed ? spec.bed(i, j) : spec.zbed; };
  for (int i = spec.i0; i <= spec.i0 + spec.nx; ++i)
    for (int j = spec.j0; j <= spec.j0 + spec.ny; ++j) {
      // The default surface is measured from zbed, not from bed(i, j), so it stays flat over an
      // uneven bed.
      const double surface = spec.top ? spec.top(i, j) : spec.zbed + spec.depth;
      const double x = spec.x0 + (i - spec.i0) * spec.dx;
      const double y = spec.y0 + (j - spec.j0) * spec.dy;
      const double zb = bed(i, j);
      xcoord[i][j] = x;
      ycoord[i][j] = y;
      zval[i][j][1] = zb;
      zval[i][j][znumber] = surface;
      zval[i][j][znumber + 1] = surface;
      PointLayers[i][j] = spec.nz + 1;
      for (int k = 0; k <= spec.nz; ++k) {
        const int p = g.Point(i, j, k);
        Px[p] = x;
        Py[p] = y;
        // The product is a double before the division, so no level is lost to integer rounding:
        // bed 0, surface 1 and nz = 2 give 0, 0.5 and 1.
        Pz[p] = zb + (surface - zb) * k / spec.nz;
      }
    }
  NoPoints += static_cast<int>(points);
  NoCells += static_cast<int>(cells);

  // The ascending order of i, j and k is required: a cell takes its west, south and bottom faces
  // from neighbours that must already have been built.
  for (int i = spec.i0 + 1; i <= spec.i0 + spec.nx; ++i)
    for (int j = spec.j0 + 1; j <= spec.j0 + spec.ny; ++j) {
      zval[i][j][0] = g.Cell(i, j, 1);
      ColumnArea[i][j] = spec.dx * spec.dy;
      NoCellsColumn[i][j] = spec.nz;
      for (int k = 1; k <= spec.nz; ++k) {
        const int c = g.Cell(i, j, k);
        // A neighbour outside the block is 0 even if another block lies there.
        const int west = i > spec.i0 + 1 ? g.Cell(i - 1, j, k) : 0;
        const int east = i < spec.i0 + spec.nx ? g.Cell(i + 1, j, k) : 0;
        const int south = j > spec.j0 + 1 ? g.Cell(i, j - 1, k) : 0;
        const int north = j < spec.j0 + spec.ny ? g.Cell(i, j + 1, k) : 0;
        const int below = k > 1 ? c - 1 : 0;
        const int above = k < spec.nz ? c + 1 : 0;
        Ccellw[c] = west;
        Ccelle[c] = east;
        Ccells[c] = south;
        Ccelln[c] = north;
        Ccellb[c] = below;
        Ccellt[c] = above;
        // Corners 1 to 4 go round the lower level from (i-1, j-1), and 5 to 8 repeat them one
        // level up; slot 0 only fills the place.
        const int cp[9] = {0,
                           g.Point(i - 1, j - 1, k - 1),
                           g.Point(i, j - 1, k - 1),
                           g.Point(i, j, k - 1),
                           g.Point(i - 1, j, k - 1),
                           g.Point(i - 1, j - 1, k),
                           g.Point(i, j - 1, k),
                           g.Point(i, j, k),
                           g.Point(i - 1, j, k)};
        Cpoint1[c] = cp[1];
        Cpoint2[c] = cp[2];
        Cpoint3[c] = cp[3];
        Cpoint4[c] = cp[4];
        Cpoint5[c] = cp[5];
        Cpoint6[c] = cp[6];
        Cpoint7[c] = cp[7];
        Cpoint8[c] = cp[8];
        // A face is made here only at the block's outer side; otherwise the neighbour's face is
        // shared. The default box of 2 x 1 x 2 cells gets 12 east, north and top faces plus 2
        // west, 4 south and 2 bottom ones, 20 in all.
        Csurfw[c] = west ? Csurfe[west] : NewSurface(0, c, cp[1], cp[4], cp[8], cp[5]);
        Csurfs[c] = south ? Csurfn[south] : NewSurface(0, c, cp[1], cp[5], cp[6], cp[2]);
        Csurfb[c] = below ? Csurft[below] : NewSurface(0, c, cp[1], cp[2], cp[3], cp[4]);
        Csurfe[c] = NewSurface(c, east, cp[2], cp[3], cp[7], cp[6]);
        Csurfn[c] = NewSurface(c, north, cp[4], cp[8], cp[7], cp[3]);
        Csurft[c] = NewSurface(c, above, cp[5], cp[6], cp[7], cp[8]);
      }
    }

  g.lastcell = NoCells;
  // Known only now, as NewSurface raised the count during the loop.
  g.lastsurface = NoSurfaces;
  g.lastpoint = NoPoints;
  BlockRecord& r = BlockTable[g.block];
  // Clears what an earlier grid may have left in this record before the fields are filled.
  r = BlockRecord();
  r.istart = spec.i0 + 1;
  r.iend = spec.i0 + spec.nx;
  r.jstart = spec.j0 + 1;
  r.jend = spec.j0 + spec.ny;
  r.firstcell = g.firstcell;
  r.lastcell = g.lastcell;
  r.firstsurface = g.firstsurface;
  r.lastsurface = g.lastsurface;
  r.firstpoint = g.firstpoint;
  r.lastpoint = g.lastpoint;
  r.nlayers = znumber;
  r.active = 1;
  r.visible = 1;
  NoBlocksGrid = NoBlocks;
  NoCellsGrid = NoCells;
  NoSurfacesGrid = NoSurfaces;
  // The ranges cover all blocks so far, not just the new one.
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
  // The lengths, areas and volumes of the new cells are not computed here, so the flag goes down
  // even if the earlier blocks had theirs.
  MetricDone = 0;
  return g;
}

// The arrays are restored before clearing, because ClearGrid writes through their pointers and up
// to their capacities.
BoxGrid BuildBoxGrid(const BoxSpec& spec) {
  RestoreTestModel();
  ClearGrid();
  SaveColumnsFlag = 0;
  RegridFieldsFlag = 0;
  return AddBoxBlock(spec);
}
