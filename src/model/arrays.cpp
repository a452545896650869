// Creation of the model arrays. Every table is one zero-filled block behind row tables, made
// once per run and never freed or moved; pointers taken once stay valid until the process ends.
#include "model/arrays.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "model/params.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/nested_options.h"
#include "model/slope_options.h"
#include "model/neighbour_options.h"

namespace {

constexpr double kPointerBytes = 8.0;  // a row-table entry counts as 8 bytes
constexpr int kMaxLevels = 4997;       // the vertical distribution table holds 5000 levels
constexpr double kTransientStep = 1e-8;
constexpr double kLevelNotSet = -1000.0;

size_t Dim(long long n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// Element count of a block; false when the product does not fit (the request then fails
// like any other request for memory, never with a wrapped-around size).
bool Product(std::initializer_list<size_t> dims, size_t elementSize, size_t& count) {
  size_t n = 1, bytes = 0;
  for (size_t d : dims)
    if (__builtin_mul_overflow(n, d, &n)) return false;
  if (__builtin_mul_overflow(n, elementSize, &bytes)) return false;
  count = n;
  return true;
}

// The machine's memory in bytes (0 when it cannot be told). With memory overcommitted the
// system hands out far more than exists and the run would only fail, or grind through swap for
// minutes, when the arrays are first cleared: a request beyond the physical memory is refused
// at once instead.
double MemoryBudget = 0.0;  // SetArrayMemoryBudget; 0: the machine's memory

double PhysicalBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  const double machine = pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 0.0;
  return MemoryBudget > 0.0 && (machine <= 0.0 || MemoryBudget < machine) ? MemoryBudget : machine;
}

// True when `more` bytes fit beside the `bytes` already made; otherwise says what the arrays
// would need.
bool WithinMemory(double more, double bytes) {
  const double physical = PhysicalBytes();
  if (physical <= 0.0 || bytes + more <= physical) return true;
  Log("The arrays of the F 65 and G 1 sizes would need more than %.0lf Mbytes, more than the %.0lf Mbytes of "
      "memory of this machine\n",
      (bytes + more) * 1e-6, physical * 1e-6);
  return false;
}

template <class T>
T* ZeroBlock(size_t n) {
  return static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
}

// True when every block was made; otherwise frees those that were and returns false.
template <class... P>
bool AllMade(P*... blocks) {
  if ((... && (blocks != nullptr))) return true;
  (std::free(blocks), ...);
  return false;
}

// Points the `count` entries of a row table at successive rows of `stride` elements.
template <class T>
void LinkRows(T** table, size_t count, T* below, size_t stride) {
  for (size_t r = 0; r < count; ++r) table[r] = below + r * stride;
}

template <class T>
bool New1(T*& p, size_t n, double& bytes) {
  if (!WithinMemory(static_cast<double>(n) * sizeof(T), bytes)) return false;
  T* block = ZeroBlock<T>(n);
  if (!block) return false;
  p = block;
  bytes += static_cast<double>(n) * sizeof(T);
  return true;
}

// [a][b]: row r starts at element r x b of the block.
template <class T>
bool New2(T**& p, size_t a, size_t b, double& bytes) {
  size_t n = 0;
  if (!Product({a, b}, sizeof(T), n)) return false;
  if (!WithinMemory(static_cast<double>(n) * sizeof(T), bytes)) return false;
  T* block = ZeroBlock<T>(n);
  T** rows = ZeroBlock<T*>(a);
  if (!AllMade(block, rows)) return false;
  LinkRows(rows, a, block, b);
  p = rows;
  bytes += static_cast<double>(n) * sizeof(T) + static_cast<double>(a) * kPointerBytes;
  return true;
}

// [a][b][c]: a top table of a pointers into a middle table of a x b row pointers.
template <class T>
bool New3(T***& p, size_t a, size_t b, size_t c, double& bytes) {
  size_t n = 0, ab = 0;
  if (!Product({a, b, c}, sizeof(T), n) || !Product({a, b}, sizeof(T*), ab)) return false;
  if (!WithinMemory(static_cast<double>(n) * sizeof(T), bytes)) return false;
  T* block = ZeroBlock<T>(n);
  T** mid = ZeroBlock<T*>(ab);
  T*** top = ZeroBlock<T**>(a);
  if (!AllMade(block, mid, top)) return false;
  LinkRows(mid, ab, block, c);
  LinkRows(top, a, mid, b);
  p = top;
  bytes += static_cast<double>(n) * sizeof(T) + static_cast<double>(ab + a) * kPointerBytes;
  return true;
}

template <class T>
bool New4(T****& p, size_t a, size_t b, size_t c, size_t d, double& bytes) {
  size_t n = 0, abc = 0, ab = 0;
  if (!Product({a, b, c, d}, sizeof(T), n) || !Product({a, b, c}, sizeof(T*), abc) ||
      !Product({a, b}, sizeof(T*), ab))
    return false;
  if (!WithinMemory(static_cast<double>(n) * sizeof(T), bytes)) return false;
  T* block = ZeroBlock<T>(n);
  T** rows = ZeroBlock<T*>(abc);
  T*** mid = ZeroBlock<T**>(ab);
  T**** top = ZeroBlock<T***>(a);
  if (!AllMade(block, rows, mid, top)) return false;
  LinkRows(rows, abc, block, d);
  LinkRows(mid, ab, rows, c);
  LinkRows(top, a, mid, b);
  p = top;
  bytes += static_cast<double>(n) * sizeof(T) +
           static_cast<double>(abc + ab + a) * kPointerBytes;
  return true;
}

// Step 1 of both allocators: the log must be writable before anything is made (an empty
// Log ends the run with -3 otherwise).
void RequireLog() { Log("%s", ""); }

int StructuredOutOfMemory(double bytes) {
  Log("Allocated %lf Mbyte when out of memory\n", bytes * 1e-6);
  return -1;
}

double UnstructuredOutOfMemory(double bytes) { return StructuredOutOfMemory(bytes); }

}  // namespace

void SetArrayMemoryBudget(double bytes) { MemoryBudget = bytes > 0.0 ? bytes : 0.0; }

int AllocateStructuredArrays() {
  RequireLog();
  SetStatusText("Initializing arrays");

  const size_t I = Dim(inumber + 2LL), J = Dim(jnumber + 2LL), K = Dim(znumber + 2LL);
  if (I > INT_MAX || J > INT_MAX || K > INT_MAX) return StructuredOutOfMemory(0.0);
  if (StructRows == 0) {
    StructRows = static_cast<int>(I);
    StructCols = static_cast<int>(J);
    StructLevels = static_cast<int>(K);
  } else if (inumber + 2 > StructRows || jnumber + 2 > StructCols || znumber + 2 > StructLevels) {
    // The tables exist and cannot grow: a larger grid would be written outside them.
    Log("Error: the grid of G 1 (%d %d %d) is larger than the arrays made for %d %d %d\n",
        inumber, jnumber, znumber, StructRows - 2, StructCols - 2, StructLevels - 2);
    return -1;
  }

  double bytes = 0.0;
  bool ok = true;
#define S1(p, n) \
  if (ok && !(p)) ok = New1(p, n, bytes);
#define S2(p, a, b) \
  if (ok && !(p)) ok = New2(p, a, b, bytes);
#define S3(p, a, b, c) \
  if (ok && !(p)) ok = New3(p, a, b, c, bytes);

  S2(xcoord, I, J);
  S2(ycoord, I, J);
  S3(zval, I, J, K);
  S2(EllipticP, I, J);
  S2(EllipticQ, I, J);
  if (ok && !Surfaces) {
    // The soil block of the groundwater table keeps its slide level in plane 5 and clears plane 7.
    const int planes = (SlideOption != 0 || F404Option != 0 || GroundwaterOption > 0) ? 8 : 5;
    ok = New3(Surfaces, Dim(planes), I, J, bytes);
    if (ok) SurfacesPlanes = planes;
  }
  S2(ColumnArea, I, J);
  S2(Croughness2D, I, J);
  const size_t R = std::max(I, J), C = std::max(J, K);
  if (ok && !NodeValue) {
    ok = New2(NodeValue, R, C, bytes);
    if (ok) {
      NodeRows = static_cast<int>(R);
      NodeCols = static_cast<int>(C);
    }
  }
  S3(NodeMark, R, C, 3);
  S2(BedCellOf, I, J);
  S2(RegionFlag, I, J);
  if (F488Option > 0) S2(ColumnFirstCell, I, J);
  S2(ColumnFirstCell_old, I, J);
  if (NestedCouplingChosen() || F238Option > 2) S3(ParentPoint, I, J, 2);
  if (F425Option > 0) S2(F425Mark, I, J);
  if (F358Option1 > 0) {
    const size_t a = Dim(F358Option2 + 2LL), b = Dim(F358Option4 + 2LL);
    S2(F358Table1, a, b);
    S2(F358Table2, a, b);
    S2(F358Table3, a, b);
    S2(F358Table4, a, b);
  }
  if (MaxNo > 0) {
    // A table made by an earlier call keeps its size: the recorded count stays that of the
    // tables as they are.
    const size_t n = Dim(MaxNo);
    const bool made = !DredgeLevel;
    S3(DredgeLevel, n, I, J);
    S1(DredgeValue, n);
    S2(DredgeFraction, n, Dim(NoSizes + 1LL));
    if (ok && made) DredgeCount = MaxNo;
  }
  if (F143Option > 0) {
    S2(F143Sum1, I, J);
    S2(F143Sum2, I, J);
    S2(F143Count1, I, J);
    S2(F143Count2, I, J);
    S2(F143Count3, I, J);
  }
#undef S1
#undef S2
#undef S3
  if (!ok) return StructuredOutOfMemory(bytes);

  if (znumber > kMaxLevels) {
    Log("Error - increase zdistrib array, nz = %d\n", znumber + 2);
    EndProcess(-2);
  }
  Log("Have allocated %12.2lf Mbytes structured arrays\n", bytes * 1e-6);

  if (F294_1 > 0) {
    const size_t m = Dim(F294_1 + 2LL);
    double uncounted = 0.0;
    if (!InspaceTable) {
      if (!New3(InspaceTable, m, 20, 20, uncounted)) return StructuredOutOfMemory(bytes);
      InspaceCapacity = static_cast<int>(m);
    }
    if (!InspaceTime && !New1(InspaceTime, m, uncounted)) return -1;
  }

  // The margin row inumber+1 and column jnumber+1 are left as they are.
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) RegionFlag[i][j] = 0;

  SetStatusText("Initiation of arrays o.k");
  return 0;
}

double AllocateUnstructuredArrays() {
  RequireLog();
  SetStatusText("Initializing arrays");
  if (Csurfe) EndProcess(-1);  // the arrays exist already: they are made once per run

  const size_t MC = Dim(MaxCeller), MF = Dim(MaxFlater), MP = Dim(MaxPoints);
  const size_t NB = Dim(inumber + 3LL) * Dim(jnumber + 3LL);
  const size_t I = Dim(inumber + 2LL), J = Dim(jnumber + 2LL), K = Dim(znumber + 2LL);
  const size_t sizes = Dim(NoSizes + 1LL), layers = Dim(NoLayers + 1LL);
  // Indices are ints: a table whose elements cannot all be numbered is never made.
  if (MC > INT_MAX || MF > INT_MAX || MP > INT_MAX || NB > INT_MAX)
    return UnstructuredOutOfMemory(0.0);
  // The slide step (F 326) runs the flow with a time step of its own, also in a steady case.
  const bool transient = TimeStep > kTransientStep || (SlideOption > 0 && F326_2 > 0);
  const bool secondOrder = EquationScheme[1] == 1 || EquationScheme[3] == 1 || F63_1 == 1 ||
                           EquationScheme[8] == 1;

  CellCapacity = static_cast<int>(MC);
  SurfaceCapacity = static_cast<int>(MF);
  PointCapacity = static_cast<int>(MP);
  BedCellCapacity = static_cast<int>(NB);
  SizeRows = static_cast<int>(sizes);
  LayerRows = static_cast<int>(layers);

  double bytes = 0.0;
  // A single array that cannot be made returns -1 without a message; a table logs first.
#define U1(p, n) \
  if (!(p) && !New1(p, n, bytes)) return -1.0;
#define U2(p, a, b) \
  if (!(p) && !New2(p, a, b, bytes)) return UnstructuredOutOfMemory(bytes);
#define U3(p, a, b, c) \
  if (!(p) && !New3(p, a, b, c, bytes)) return UnstructuredOutOfMemory(bytes);
#define U2_ALWAYS(p, a, b) \
  if (!New2(p, a, b, bytes)) return UnstructuredOutOfMemory(bytes);

  // Cell topology.
  U1(Csurfw, MC);
  U1(Csurfs, MC);
  U1(Csurfe, MC);
  U1(Csurfn, MC);
  U1(Csurfb, MC);
  U1(Csurft, MC);
  U1(Ccellw, MC);
  U1(Ccells, MC);
  U1(Ccelle, MC);
  U1(Ccelln, MC);
  U1(Ccellb, MC);
  U1(Ccellt, MC);
  U1(Cpoint1, MC);
  U1(Cpoint2, MC);
  U1(Cpoint3, MC);
  U1(Cpoint4, MC);
  U1(Cpoint5, MC);
  U1(Cpoint6, MC);
  U1(Cpoint7, MC);
  U1(Cpoint8, MC);
  U1(Ccelltype, MC);
  U1(CellColumnOrder, MC);
  U1(Clevelmap, MC);
  if (F65Limit4 > 1) {
    U1(Csurfacelist, MC);
    U1(CellNearest, MC);
  }
  U1(CgroupMark, MC);
  U1(Cmark, MC);
  U1(Ctrekant, MC);
  if (F114Option == 20) {
    U1(Ccelle2, MC);
    U1(Ccellw2, MC);
    U1(Ccells2, MC);
    U1(Ccelln2, MC);
  }
  U1(Cbedcell, MC);

  // Several neighbours on one side of a cell at non-matching block interfaces.
  if (MultiNeighbourGrid()) {
    const size_t k = Dim(znumber);
    InterfaceWidth = znumber;
    U1(Cnbno_w, MC);
    U1(Cnbno_e, MC);
    U1(Cnbno_s, MC);
    U1(Cnbno_n, MC);
    U2(Cnbcell_e, MC, k);
    U2(Cnbcell_w, MC, k);
    U2(Cnbcell_s, MC, k);
    U2(Cnbcell_n, MC, k);
    U2(Cae_k, MC, k);
    U2(Caw_k, MC, k);
    U2(Cas_k, MC, k);
    U2(Can_k, MC, k);
    if (secondOrder) {
      U2(Caee_k, MC, k);
      U2(Caww_k, MC, k);
      U2(Cass_k, MC, k);
      U2(Cann_k, MC, k);
    }
  }

  // Cell geometry.
  U1(Cdxdi, MC);
  U1(Cdxdj, MC);
  U1(Cdxdk, MC);
  U1(Cdydi, MC);
  U1(Cdydj, MC);
  U1(Cdydk, MC);
  U1(Cdzdi, MC);
  U1(Cdzdj, MC);
  U1(Cdzdk, MC);
  U1(Cidist, MC);
  U1(Cjdist, MC);
  U1(Ckdist, MC);
  U1(Cxcenter, MC);
  U1(Cycenter, MC);
  U1(Czcenter, MC);
  U1(Cvolume, MC);
  U1(Careax, MC);
  U1(Careay, MC);
  U1(Careaz, MC);
  U1(Croughness, MC);
  if (F115Option > 0) U1(Cporosity, MC);
  if (F147Option2 == 0) U1(Czcenter_old, MC);
  if (F147Option2 == 2) U1(Ckdist_old, MC);

  // Cell fields.
  U1(Cxvel, MC);
  U1(Cyvel, MC);
  U1(Czvel, MC);
  U1(Cpres, MC);
  U1(Ckinen, MC);
  U1(Cepsilon, MC);
  U1(Cgamma, MC);
  U1(Cgammav, MC);
  U1(CbaroclinicI, MC);
  U1(CbaroclinicJ, MC);
  if (TurbDensFlag == 5) U1(Cdamping, MC);
  if (F153Option == 1) {
    U1(CresU, MC);
    U1(CresV, MC);
    U1(CresW, MC);
    U1(Cpres_res, MC);
    U1(CresK, MC);
    U1(CresEps, MC);
  }
  if (SlideOption > 0 || F248_1 > 0) {
    U1(Cslidecount, MC);
    U1(Cslideratio, MC);
  }
  if (F248_1 > 0) U2(Csoilstress, 13, MC);
  if (transient) {
    U1(Cxvel_old, MC);
    U1(Cyvel_old, MC);
    U1(Czvel_old, MC);
    U1(Cpres_old, MC);
    U1(Ckinen_old, MC);
    U1(Cepsilon_old, MC);
    U1(Cextra_old, MC);
    if (F208Option > 0) {
      U1(Cxvel_older, MC);
      U1(Cyvel_older, MC);
      U1(Czvel_older, MC);
    }
  }

  // Equation arrays.
  U1(Cap, MC);
  U1(Cae, MC);
  U1(Caw, MC);
  U1(Cas, MC);
  U1(Can, MC);
  U1(Cat, MC);
  U1(Cab, MC);
  U1(Csource, MC);
  U1(CinvAp, MC);
  U1(Cf, MC);
  U1(Cf_old, MC);
  U1(Cf_new, MC);
  U1(CinvApSolver, MC);
  if (secondOrder || SecondNeighbourCoefficients()) {
    U1(Caee, MC);
    U1(Caww, MC);
    U1(Cass, MC);
    U1(Cann, MC);
    U1(Catt, MC);
    U1(Cabb, MC);
  }
  if (RelaxedInverseKept()) {
    U1(CinvApRelax, MC);
    if (!SimplecCoupling()) {
      U1(F171Work1, MC);
      U1(F171Work2, MC);
      U1(F171Work3, MC);
    }
  }
  // Every column and block line solver that can run: epsilon by columns (F 186), the nested
  // coupling of F 261 = 18, the surface block solver (F 343 = 2) and the smoothing after the
  // multigrid correction (F 344 1 and 2).
  const bool columnSolvers = F186Option > 0 || NestedCouplingIs(kNestedBoundaryMean) || F343Option == 2 ||
                             (MultigridCorrections() && (F344_1 == 1 || F344_1 == 2));
  if (columnSolvers) {
    U1(TdmaWork1, MC);
    U1(TdmaWork2, MC);
  }

  // Per size and per constituent.
  U2(Cconc, sizes, MC);
  if (transient) U2(Cconc_old, sizes, MC);
  const bool perSizeCoefficients = NoSizes > 1 || LayeredMorphology();
  if (perSizeCoefficients) {
    U2(Catm, sizes, MC);
    U2(Cabm, sizes, MC);
    U2(Capm, sizes, MC);
  }
  // The five-variable solver keeps its sources in Csourcem when the sizes leave room for 5 rows.
  size_t sourcemRows = 0;
  if (FastWaterSolver() && NoSizes <= 4)
    sourcemRows = 5;
  else if (perSizeCoefficients && (SegregatedWaterSolver() || NoSizes > 4))
    sourcemRows = sizes;
  if (sourcemRows > 0) {
    U2(Csourcem, sourcemRows, MC);
    CsourcemRows = static_cast<int>(sourcemRows);
  }
  if (LayeredMorphology() && SizeSlopeCoefficientsKept()) {
    U2(Caem, sizes, MC);
    U2(Canm, sizes, MC);
    U2(Casm, sizes, MC);
    U2(Cawm, sizes, MC);
  }
  if (NoConstituents > 0) {
    ConstituentRows = NoConstituents;
    U2(Cwq, Dim(NoConstituents), MC);
    if (transient) U2(Cwq_old, Dim(NoConstituents), MC);
  }

  // Five-variable solver.
  if (FastWaterSolver()) {
    U2_ALWAYS(Cap5, 5, MC);
    U2_ALWAYS(Cf5, 5, MC);
  }

  // Shallow-water solver: only the first array of each group is tested for null.
  if (F311Option > 0) {
    if (!ShallowCell1) {
      U2_ALWAYS(ShallowCell1, 3, MC);
      U2_ALWAYS(ShallowCell2, 3, MC);
      U2_ALWAYS(ShallowCell3, 3, MC);
    }
    if (!ShallowFace1) {
      U2_ALWAYS(ShallowFace1, 4, MF);
      U2_ALWAYS(ShallowFace2, 4, MF);
    }
  }

  // Surfaces.
  U1(Fcell1, MF);
  U1(Fcell2, MF);
  U1(Fcell11, MF);
  U1(Fcell22, MF);
  U1(Ftype1, MF);
  U1(Ftype2, MF);
  U1(Fflagflow, MF);
  U1(Fpoint1, MF);
  U1(Fpoint2, MF);
  U1(Fpoint3, MF);
  U1(Fpoint4, MF);
  U1(Fsign, MF);
  U1(Finterface, MF);
  U1(Fflux, MF);
  U1(Fbaroclinic, MF);
  U1(Fheight, MF);
  U1(Fareas, MF);
  U1(Fdist1, MF);
  U1(Fdist2, MF);
  U1(Fareax, MF);
  U1(Fareay, MF);
  U1(Faz, MF);
  U1(Fvec_x, MF);
  U1(Fvec_y, MF);
  U1(Fvec_z, MF);

  // Points.
  U1(Px, MP);
  U1(Py, MP);
  U1(Pz, MP);
  U1(PointList1, MP);
  U1(PointList2, MP);
  U1(PointList3, MP);

  // Nested-block boundary lists.
  const size_t NM = Dim(F65Limit4);
  NestCapacity = static_cast<int>(NM);
  U2(NestParent, NM, 4);
  U1(NestSide, NM);
  U1(NestSurface, NM);
  U1(NestCell, NM);
  U1(NestBlock, NM);
  U3(NestVector, NM, 4, 3);
  U2(NestWeight, NM, 4);
  U1(NestFlux, NM);

  // Grid levels and grid generation.
  if (NoGridLevels > 0 || MultigridCorrections()) {
    // The multigrid levels write four children per cell whatever F 152 says.
    const size_t width = NoGridLevels == 2 && !MultigridCorrections() ? 2 : 5;
    U2(ChildLists, MC, width);
    ChildListWidth = static_cast<int>(width);
  }
  const size_t L = std::max({I, J, K});
  BlockCorrLength = static_cast<int>(L);
  U1(BlockCorrLine1, L);
  U1(BlockCorrLine2, L);
  LinkedPairCapacity = F65Limit5 > 0 ? F65Limit5 : 0;
  U2(LinkedPairs, Dim(F65Limit5), 2);
  U2(NoCellsColumn, I, J);
  U2(PointLayers, I, J);
  U2(PointLayersMin, I, J);
  U2(PointLayers2, I, J);
  U2(PointMark, I, J);
  U2(SigmaLevelCount, I, J);
  // One entry per grid level: the F 152 levels, and the multigrid levels, whose count grows
  // with the natural logarithm of the longest block side (at most the G 1 size).
  const int multigridLevels =
      static_cast<int>(std::log(static_cast<double>(std::max(inumber, jnumber) + 2))) + 3;
  const size_t depth =
      Dim(std::max({znumber, MultigridLevelLimit(), NoGridLevels, multigridLevels}) + 2LL);
  LevelTableDepth = static_cast<int>(depth);
  U3(LevelCellTable, I, J, depth);
  if (GridAlgorithm == 14 || GridAlgorithm == 15) U3(F64CellMap3D, I, J, K);
  if (GridAlgorithm == 9) {
    U2(F64Grid9Table1, I, J);
    U2(F64Grid9Table2, I, J);
    U2(F64Grid9Table3, I, J);
  }
  if (F394Option > 1000) {
    U2(PondMark1, I, J);
    U2(PondMark2, I, J);
  }
  if (F488Option > 0) {
    U2(U2ColumnCells, I, J);
    U2(U2Table1, I, J);
    U2(U2Table2, I, J);
    U2(U2Table3, I, J);
    U2(U2Table4, I, J);
    U2(U2Table5, I, J);
    U2(U2Level1, I, J);
    U2(U2Level2, I, J);
    U2(U2Table6, I, J);
  }
  // The near-bed k maximum of F 189 writes the shear map as well as the methods of F 499.
  if (F499Option > 0 || F189Option > 0) U2(Bshear, I, J);

  // Bed cells.
  U1(Bcellb, NB);
  U1(Bcellt_old, NB);
  U1(Bflag, NB);
  U1(Bnocells, NB);
  U1(Bnocells_old, NB);
  U1(Bkooi, NB);
  U1(Bkooj, NB);
  U1(BlayerTop, NB);
  if (F339Option > 0) U1(Bregridmark, NB);
  if (NestedCouplingChosen() || F238Option > 2) U1(Bparent, NB);
  if (F394Option > 0) U1(Bponds, NB);
  if (LayeredMorphology()) U1(Blayerflag, NB);
  if (LayeredMorphology()) U1(BlayerLimit, NB);
  U1(Bdepth, NB);
  U1(Bdepth_old, NB);
  U1(Bslopediff, NB);
  U1(Bformheight, NB);
  U1(Broughness, NB);
  U1(Bd90, NB);
  U1(Bshearstress, NB);
  U1(Bfroude, NB);
  U1(Bedmove, NB);
  U1(Bsedbalance, NB);
  U1(Barea, NB);
  const bool bedLayers = BedChangeAlgorithm > 1 || LayeredMorphology() || SlideOption > 0;
  if (bedLayers) U1(Bbedlevel, NB);
  if (SlideOption > 0 || F248_1 > 0 || GroundwaterOption > 0) {
    U1(Bslidelevel, NB);
    U1(Bslidework1, NB);
    U1(Bslidework2, NB);
  }
  if (F233Option == 6 || F233Option == 7) U1(Bcolumnaverage, NB);
  if (SurfaceMethodIs(kColumnChangeLevels) || F271Option > 0) U1(Bdzsurface, NB);
  if (SurfaceMethodIs(kColumnChangeLevels)) U1(Bsurfacework, NB);
  if (GroundwaterOption > 0) U1(Bgroundwater, NB);
  if (F274Option > 0) {
    U1(Bbedangle1, NB);
    U1(Bbedangle2, NB);
    U1(Bbedangle3, NB);
    U1(Bbedangle4, NB);
  }
  if (F277Option > 0) U1(Bdefect, NB);
  if (F351Option > 0) U1(Benergy, NB);
  bool levelsCreated = false;
  if (F371Option > 0) {
    levelsCreated = !Bwlevel;
    U1(Bwlevel, NB);
    U1(Bwlevel2, NB);
  }
  if (F285Option == 3) {
    U1(F285Bed1, NB);
    U1(F285Bed2, NB);
  }
  if (F433Option > 0) U1(Bfractionsum, NB);
  if (TurbDensFlag > 0) {
    U1(ColumnTimeScale, NB);
    U1(ColumnDepth, NB);
    U1(ColumnUnitFlux, NB);
  }
  if (bedLayers) U2(Bsolidfraction, layers, NB);
  const bool cohesion = CohesionOption > 0 || F330Count > 0;
  if (cohesion) U2(Bcohesion, layers, NB);
  if (cohesion && CohesionOption > 4) U1(Bcohesion2, NB);
  const bool distribCreated = !BSedDistrib;
  U3(BSedDistrib, layers, sizes, NB);
  U2(Bconc, sizes, NB);
  U2(Bcapm, sizes, NB);
  U2(Bsource, sizes, NB);
  U2(Bsizework, sizes, NB);
  if (LayeredMorphology()) {
    U2(Bupflux, sizes, NB);
    U2(Bbedchange, sizes, NB);
  }
  if (bedLayers) U2(Bvolleft, sizes, NB);
  if (F417Option > 0) U2(Bsizevalue, sizes, NB);
  if (F79_1 > 0) {
    WqStateRows = F79_1;
    U2(Bwqstate, Dim(F79_1), NB);
  }

  // Vegetation.
  if (F115Option > 0) {
    const size_t a = Dim(F201Option1), b = Dim(F201Option2), c = Dim(F201Option3);
    if (!VegParameters && !New4(VegParameters, NB, c, a + 1, b, bytes))
      return UnstructuredOutOfMemory(bytes);
    U1(VegLevels, c + 1);
  }

  // Tracer stones.
  if (F424_1 > 0) {
    U1(TracerX, kMaxTracers);
    U1(TracerY, kMaxTracers);
    U1(TracerZ, kMaxTracers);
    U1(TracerBedCell, kMaxTracers);
  }

  // Time series of "timei".
  if (transient) {
    const size_t n = Dim(F81_1 + 1LL);
    TimeiCapacity = static_cast<int>(n);
    U1(TimeiTime, n);
    U1(TimeiTimeStep, n);
    U1(TimeiH1, n);
    U1(TimeiH2, n);
    U1(TimeiIrradiance, n);
    U1(TimeiQ1060, n);
    U2_ALWAYS(TimeiConc, n, 20);
    U2_ALWAYS(TimeiWind, n, 3);
    U2_ALWAYS(TimeiQ, n, 10);
  }
#undef U1
#undef U2
#undef U3
#undef U2_ALWAYS

  // Initial bed stack: layers 0 and 1 of every bed cell take the N fractions, or size 1 alone.
  if (distribCreated) {
    const int lastLayer = std::min(1, NoLayers);
    const int nb = static_cast<int>(NB);
    for (int l = 0; l <= lastLayer; ++l)
      for (int s = 1; s <= NoSizes; ++s) {
        const double f = NCount > 0 ? NFractions[0][s] : (s == 1 ? 1.0 : 0.0);
        double* row = BSedDistrib[l][s];
        for (int b = 1; b < nb; ++b) row[b] = f;
      }
  }
  if (levelsCreated) std::fill(Bwlevel + 1, Bwlevel + NB, kLevelNotSet);

  Log("Have allocated %12.2lf Mbytes unstructured arrays\n\n", bytes * 1e-6);
  SetStatusText("Unstructured arrays o.k     ");
  return bytes;
}
