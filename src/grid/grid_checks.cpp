#include "grid/grid_checks.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "grid/grid_index.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/neighbour_options.h"

namespace {

// The active ranges, checked against the counts before they address any array (an empty
// range, first above last, is allowed).
void CheckActiveRanges(const char* routine) {
  if (FirstCell <= LastCell && (FirstCell < 1 || LastCell > NoCells)) {
    Log("Grid error in %s: active cells %d to %d, the grid has cells 1 to %d\n", routine, FirstCell,
        LastCell, NoCells);
    EndProcess(-1);
  }
  if (FirstSurface <= LastSurface && (FirstSurface < 1 || LastSurface > NoSurfaces)) {
    Log("Grid error in %s: active surfaces %d to %d, the grid has surfaces 1 to %d\n", routine,
        FirstSurface, LastSurface, NoSurfaces);
    EndProcess(-1);
  }
}

void Append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* fmt, ...) {
  char line[200];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  out += line;
}

// `generated`: the grid was just built, so the cell numbers mean nothing to the user yet;
// the line after the error names the water column of the cell and its place in it.
void ReportCellError(int code, int cell, bool generated) {
  Log("Error %d in grid for cell %d\n", code, cell);
  int i = 0, j = 0;
  if (generated && CellColumn(cell, &i, &j)) {
    int cells = 1;
    const int layer = CellLayerInColumn(cell, &cells);
    Log("Cell %d is in column i=%d, j=%d, cell %d of %d from the bed\n", cell, i, j, layer, cells);
  }
  char text[80];
  std::snprintf(text, sizeof text, "Error %d in grid for cell %d ", code, cell);
  SetStatusText(text);
}

// The bottom cell of the column of cell i (Bcellb of its bed cell), 0 when it has none.
int ColumnBottomOfCell(int i) {
  if (!Cbedcell || !Bcellb) return 0;
  const int b = Cbedcell[i];
  if (b < 0 || b > NoBedCells || b >= BedCellCapacity)
    GridIndexError("CheckUnstructuredGrid", "cell", i, "bed cell", b, NoBedCells);
  const int c = Bcellb[b];
  if (c < 0 || c > NoCells) GridIndexError("CheckUnstructuredGrid", "bed cell", b, "cell", c, NoCells);
  return c;
}

// What the checks accept beside one-to-one links, on a grid just generated: cells that name
// each other across a corner of two block sides (a refined block), a top cell's list of several
// neighbours on one side (F 137), and the links of two blocks coupled on their common line
// (F 348), where a coarse column faces several fine ones.
bool ListsNeighbour(int cell, int code, int other) {
  int* const counts[5] = {nullptr, Cnbno_s, Cnbno_e, Cnbno_n, Cnbno_w};
  int** const lists[5] = {nullptr, Cnbcell_s, Cnbcell_e, Cnbcell_n, Cnbcell_w};
  if (code < 1 || code > 4 || !counts[code] || !lists[code]) return false;
  const int n = counts[code][cell];
  for (int e = 0; e < n && e < InterfaceWidth; ++e)
    if (lists[code][cell][e] == other) return true;
  return false;
}

int BlockOfCell(int c) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (c >= BlockTable[b].firstcell && c <= BlockTable[b].lastcell) return b;
  return 0;
}

// Cell i names `other` on its side `code` (1 S, 2 E, 3 N, 4 W), and `other` does not name i on
// the opposite side: accepted when it names i on another side, lists i, or lies in another
// block of an F 348 coupling.
bool AcceptedOneWayLink(int i, int code, int other) {
  if (other <= 0 || other > NoCells) return false;
  for (int* t : {Ccells, Ccelle, Ccelln, Ccellw})
    if (t[other] == i) return true;
  const int opposite[5] = {0, 3, 4, 1, 2};
  if (MultiNeighbourGrid() && (ListsNeighbour(other, opposite[code], i) || ListsNeighbour(i, code, other))) return true;
  if (F348Option > 0 && BlockOfCell(i) != BlockOfCell(other)) return true;
  return false;
}

// Face tables of the cells as the surfaces see them (metric's side codes) and the face areas,
// so that the checks can read a grid before its geometry is computed.
void SideCodesAndAreas() {
  auto code_of = [](int c, int s) { return c > 0 && c <= NoCells ? SideCode(c, s) : 0; };
  for (int s = 1; s <= NoSurfaces; ++s) {
    Ftype1[s] = code_of(Fcell1[s], s);
    Ftype2[s] = code_of(Fcell2[s], s);
    const int p1 = Fpoint1[s], p2 = Fpoint2[s], p3 = Fpoint3[s], p4 = Fpoint4[s];
    const double ax = Px[p1] - Px[p3], ay = Py[p1] - Py[p3], az = Pz[p1] - Pz[p3];
    const double bx = Px[p2] - Px[p4], by = Py[p2] - Py[p4], bz = Pz[p2] - Pz[p4];
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    Fareas[s] = 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
  }
}

bool InLinkedPair(int s) {
  for (int k = 1; k <= NoLinkedPairs && k < LinkedPairCapacity; ++k)
    if (LinkedPairs[k][0] == s || LinkedPairs[k][1] == s) return true;
  return false;
}

}  // namespace

namespace {

// Set while a grid read from a file is checked: a link the generators never make one way
// (a cell naming a neighbour that has a wall on the facing side) is an error there too.
bool StrictLinks = false;
const RunStartReset kFreshRun([] {
  StrictLinks = false;
});

// The checks of CheckUnstructuredGrid; `generated`: the grid was just built (see
// CheckGeneratedGrid). Returns the number of errors.
int CheckCells(bool generated) {
  const char* routine = "CheckUnstructuredGrid";
  CheckGridIndexes(routine);
  CheckActiveRanges(routine);
  const bool second_generator = F488Option > 0;
  int errors = 0;
  for (int i = FirstCell; i <= LastCell; ++i) {
    auto check = [i, generated, &errors](bool failed, int code) {
      if (!failed) return;
      ReportCellError(code, i, generated);
      ++errors;
    };
    const int s = Ccells[i], n = Ccelln[i], w = Ccellw[i], e = Ccelle[i], b = Ccellb[i], t = Ccellt[i];
    auto one_way = [&](int back, int other, int code) {
      const bool wall = back == 0 && !(StrictLinks && other > 0);
      return back != i && !wall && !(generated && AcceptedOneWayLink(i, code, other));
    };
    check(one_way(Ccelln[s], s, 1), 1);
    check(one_way(Ccells[n], n, 3), 2);
    check(one_way(Ccelle[w], w, 4), 3);
    check(one_way(Ccellw[e], e, 2), 4);
    check(Ccellt[b] != i && (Ccellt[b] != 0 || (StrictLinks && b > 0)), 5);
    check(Ccellb[t] != i && (Ccellb[t] != 0 || (StrictLinks && t > 0)), 6);

    const int fe = Csurfe[i], fn = Csurfn[i], ft = Csurft[i];
    const int fw = Csurfw[i], fs = Csurfs[i], fb = Csurfb[i];
    if (!second_generator || fe != 0) check(Fcell1[fe] != i, 7);
    if (!second_generator || fn != 0) check(Fcell1[fn] != i, 8);
    check(Fcell1[ft] != i, 9);
    if (!second_generator || fw != 0) check(Fcell2[fw] != i, 10);
    if (!second_generator || fs != 0) check(Fcell2[fs] != i, 11);
    check(Fcell2[fb] != i, 12);

    const int cp[9] = {0,          Cpoint1[i], Cpoint2[i], Cpoint3[i], Cpoint4[i],
                       Cpoint5[i], Cpoint6[i], Cpoint7[i], Cpoint8[i]};
    // Face, its four corners in terms of the cell's corners, and the first error code.
    struct FaceCorners {
      int surface;
      int corner[4];
      int code;
      bool optional;
    };
    const FaceCorners faces[6] = {{fe, {2, 3, 7, 6}, 13, true}, {fs, {1, 5, 6, 2}, 17, true},
                                  {fw, {1, 4, 8, 5}, 21, true}, {fn, {4, 8, 7, 3}, 25, true},
                                  {fb, {1, 2, 3, 4}, 29, false}, {ft, {5, 6, 7, 8}, 33, false}};
    for (const FaceCorners& f : faces) {
      if (second_generator && f.optional && f.surface == 0) continue;
      const int fp[4] = {Fpoint1[f.surface], Fpoint2[f.surface], Fpoint3[f.surface], Fpoint4[f.surface]};
      for (int k = 0; k < 4; ++k) check(fp[k] != cp[f.corner[k]], f.code + k);
    }
    // A grid just built has walls beside the lower cells of a column at a bed step on
    // purpose; they are reported only when the checks are asked for.
    if (second_generator || generated) continue;

    // Side faces that lead nowhere while the bottom cell of the column has a neighbour there.
    if (b > 0 && Ccellb[b] == 0) {
      check(Fareas[fw] > 1e-10 && w == 0 && Ccellw[b] > 0, 100);
      check(Fareas[fe] > 1e-10 && e == 0 && Ccelle[b] > 0, 101);
      check(Fareas[fs] > 1e-10 && s == 0 && Ccells[b] > 0, 102);
      check(Fareas[fn] > 1e-10 && n == 0 && Ccelln[b] > 0, 103);
    }
    const int bottom = ColumnBottomOfCell(i);
    check(Fareas[fe] > 1e-10 && e == 0 && Ccelle[bottom] > 0, 110);
    check(Fareas[fw] > 1e-10 && w == 0 && Ccellw[bottom] > 0, 111);
    check(Fareas[fs] > 1e-10 && s == 0 && Ccells[bottom] > 0, 112);
    check(Fareas[fn] > 1e-10 && n == 0 && Ccelln[bottom] > 0, 113);
  }
  return errors;
}

}  // namespace

int CheckUnstructuredGrid() { return CheckCells(false); }

namespace {

// The six faces of a cell by side code 1 S, 2 E, 3 N, 4 W, 5 B, 6 T: the surface table, the
// side letter of the messages, and 1 when the cell is Fcell1 of that face (E, N, T), 2 when
// it is Fcell2 (S, W, B).
struct CellFace {
  int* const* surf;
  char letter;
  int end;
};
const CellFace kCellFaces[7] = {{nullptr, ' ', 0},  {&Csurfs, 's', 2}, {&Csurfe, 'e', 1}, {&Csurfn, 'n', 1},
                                {&Csurfw, 'w', 2}, {&Csurfb, 'b', 2}, {&Csurft, 't', 1}};

}  // namespace

namespace {

// The checks of CheckGridConnectivity; returns the number of error lines. A side without a
// face (0, made only by the second generator) is not checked; `generated`: the two surfaces of
// a linked pair each name both cells on purpose.
int CheckConnectivity(bool generated) {
  const char* routine = "CheckGridConnectivity";
  Log("%s", "");  // the log must be writable (Log ends the run with -3 otherwise)
  CheckGridIndexes(routine);
  CheckActiveRanges(routine);
  const bool second_generator = F488Option > 0;
  std::string out;
  int errors = 0;
  auto add = [&out, &errors](auto... args) {
    Append(out, args...);
    ++errors;
  };
  if (F159Option5 != 5 && F159Option5 != 6) {
    for (int i = FirstCell; i <= LastCell; ++i)
      for (int code : {2, 4, 1, 3, 5, 6}) {
        const CellFace& f = kCellFaces[code];
        const int s = (*f.surf)[i];
        if (second_generator && s == 0) continue;
        const int owner = f.end == 1 ? Fcell1[s] : Fcell2[s];
        if (owner != i) add("Grid error for cell %d %c, Fcell%d[%d] = %d\n", i, f.letter, f.end, s, owner);
      }
  }
  for (int i = FirstCell; i <= LastCell; ++i)
    for (int code = 1; code <= 6; ++code) {
      const CellFace& f = kCellFaces[code];
      const int s = (*f.surf)[i];
      if (second_generator && s == 0) continue;
      const int type = f.end == 1 ? Ftype1[s] : Ftype2[s];
      if (type != code) add("Grid error for cell %d %c, Ftype%d[%d] = %d\n", i, f.letter, f.end, s, type);
    }
  auto face_of = [](int c, int code) { return (*kCellFaces[code].surf)[c]; };
  for (int s = FirstSurface; s <= LastSurface; ++s) {
    if (generated && InLinkedPair(s)) continue;
    const int c1 = Fcell1[s], t1 = Ftype1[s];
    const int c2 = Fcell2[s], t2 = Ftype2[s];
    // The face of a listed neighbour names the cell that lists it, whose own face on that
    // side is the one that spans all its listed neighbours (F 137).
    const bool listed1 = MultiNeighbourGrid() && t1 >= 1 && t1 <= 4 && ListsNeighbour(c1, t1, c2);
    const bool listed2 = MultiNeighbourGrid() && t2 >= 1 && t2 <= 4 && ListsNeighbour(c2, t2, c1);
    if (c1 > 0 && t1 >= 1 && t1 <= 6 && face_of(c1, t1) != s && !listed1)
      add("Grid error for surface %d, type = %d, cell %d\n", s, t1, c1);
    if (c2 >= 1 && t2 >= 1 && t2 <= 6 && face_of(c2, t2) != s && !listed2)
      add("Grid error for surface %d, type = %d, cell %d\n", s, t2, c2);
    // A grid read from a file: a face names only cells that have it as one of their faces
    // (the listed neighbours and block couplings excepted).
    if (StrictLinks && !MultiNeighbourGrid() && F348Option <= 0 && !second_generator) {
      if (c1 > 0 && c1 <= NoCells && t1 == 0) add("Grid error for surface %d: cell %d has no such face\n", s, c1);
      if (c2 > 0 && c2 <= NoCells && t2 == 0) add("Grid error for surface %d: cell %d has no such face\n", s, c2);
    }
  }
  Append(out, "Have checked grid from cell %d to %d\n", FirstCell, LastCell);
  Append(out, "Have checked grid from surface %d to %d\n\n", FirstSurface, LastSurface);
  if (!generated || errors > 0) Log("%s", out.c_str());
  return errors;
}

}  // namespace

int CheckGridConnectivity() { return CheckConnectivity(false); }

void RefuseUnsoundGridFile(const char* file) {
  NameUnjoinedBlockEdges();
  StrictLinks = true;
  const int errors = CheckGeneratedGrid();
  StrictLinks = false;
  if (errors == 0) return;
  Log("Error: the grid of the '%s' file fails the grid checks (%d errors above); no flow is computed on it\n", file,
      errors);
  SetStatusText(" Error: the grid read fails the grid checks ");
  if (!OnWindowThread()) EndProcess(-1);
}

namespace {

// Grid column (i, j) of cell c: the column whose bottom cell the structured table names, found
// from the bottom cell of c's column; else from the bed cells or the generator's tables.
bool ColumnOfCell(int c, int* i, int* j) {
  int bottom = c;
  for (int steps = 0; steps <= znumber + 2 && Ccellb[bottom] > 0 && Ccellb[bottom] <= NoCells; ++steps)
    bottom = Ccellb[bottom];
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    for (int ci = std::max(r.istart, 0); ci <= std::min(r.iend, StructRows - 1); ++ci)
      for (int cj = std::max(r.jstart, 0); cj <= std::min(r.jend, StructCols - 1); ++cj)
        if (static_cast<int>(zval[ci][cj][0]) == bottom) {
          *i = ci;
          *j = cj;
          return true;
        }
  }
  return CellColumn(c, i, j);
}

// A corner where the cell's faces turn the wrong way: the two edges of its bottom or top face
// that meet there and its vertical edge, taken counter-clockwise as seen from above, span a
// negative volume. So it is at a corner pushed across the diagonal of its face (folded
// inward), at a face whose corners cross (a bow-tie) and at a vertical edge that runs down.
// A corner whose edges span nothing (a corner collapsed onto another, a column without depth
// there) is no fault; the bound lets rounding of the written coordinates pass.
constexpr double kFoldedCorner = -1e-6;

// Point of corner n (1..8) of cell c.
int CornerOf(int c, int n) {
  int* const corner[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  return corner[n][c];
}

// The first corner (1..8) at which cell c is turned inside out, 0 when none.
int FoldedCorner(int c) {
  double x[9], y[9], z[9];
  for (int n = 1; n <= 8; ++n) {
    const int p = CornerOf(c, n);
    x[n] = Px[p];
    y[n] = Py[p];
    z[n] = Pz[p];
  }
  for (int n = 1; n <= 8; ++n) {
    const int base = n <= 4 ? 0 : 4, k = n - base;  // k: 1..4 around the face
    const int next = base + k % 4 + 1, prev = base + (k + 2) % 4 + 1;
    const int lower = base == 0 ? n : n - 4, upper = lower + 4;
    const double a[3] = {x[next] - x[n], y[next] - y[n], z[next] - z[n]};
    const double b[3] = {x[prev] - x[n], y[prev] - y[n], z[prev] - z[n]};
    const double v[3] = {x[upper] - x[lower], y[upper] - y[lower], z[upper] - z[lower]};
    const double det = a[0] * (b[1] * v[2] - b[2] * v[1]) - a[1] * (b[0] * v[2] - b[2] * v[0]) +
                       a[2] * (b[0] * v[1] - b[1] * v[0]);
    auto square = [](const double* e) { return e[0] * e[0] + e[1] * e[1] + e[2] * e[2]; };
    const double scale = std::sqrt(square(a) * square(b) * square(v));
    if (scale > 0.0 && det < kFoldedCorner * scale) return n;
  }
  return 0;
}

// Every cell's corners; the first cells found are named in "boogie". Returns the number of
// cells turned inside out.
int CheckCellCorners() {
  constexpr int kNamed = 20;
  int errors = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const int n = FoldedCorner(c);
    if (n == 0) continue;
    if (++errors > kNamed) continue;
    int i = 0, j = 0;
    int cells = 1;
    const int layer = CellLayerInColumn(c, &cells);
    if (ColumnOfCell(c, &i, &j))
      Log("Grid error for cell %d (column i=%d, j=%d, cell %d of %d from the bed): turned inside out at its corner %d "
          "(point %d), where its faces turn the wrong way\n", c, i, j, layer, cells, n, CornerOf(c, n));
    else
      Log("Grid error for cell %d (cell %d of %d from the bed of its column): turned inside out at its corner %d "
          "(point %d), where its faces turn the wrong way\n", c, layer, cells, n, CornerOf(c, n));
  }
  if (errors > kNamed) Log("Grid error: %d more cells turned inside out\n", errors - kNamed);
  return errors;
}

}  // namespace

int CheckGeneratedGrid() {
  if (NoCells <= 0) return 0;
  // The whole grid is checked; the active ranges (an appended solver block's) are kept.
  const int ranges[4] = {FirstCell, LastCell, FirstSurface, LastSurface};
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
  SideCodesAndAreas();
  int errors = CheckCells(true) + CheckConnectivity(true);
  // The faces of a sound topology may still be placed so that a cell is turned inside out.
  if (errors == 0) errors = CheckCellCorners();
  FirstCell = ranges[0];
  LastCell = ranges[1];
  FirstSurface = ranges[2];
  LastSurface = ranges[3];
  return errors;
}
