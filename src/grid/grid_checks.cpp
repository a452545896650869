#include "grid/grid_checks.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"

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

void ReportCellError(int code, int cell) {
  Log("Error %d in grid for cell %d\n", code, cell);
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

}  // namespace

void CheckUnstructuredGrid() {
  const char* routine = "CheckUnstructuredGrid";
  CheckGridIndexes(routine);
  CheckActiveRanges(routine);
  const bool second_generator = F488Option > 0;
  for (int i = FirstCell; i <= LastCell; ++i) {
    auto check = [i](bool failed, int code) {
      if (failed) ReportCellError(code, i);
    };
    const int s = Ccells[i], n = Ccelln[i], w = Ccellw[i], e = Ccelle[i], b = Ccellb[i], t = Ccellt[i];
    check(Ccelln[s] != i && Ccelln[s] != 0, 1);
    check(Ccells[n] != i && Ccells[n] != 0, 2);
    check(Ccelle[w] != i && Ccelle[w] != 0, 3);
    check(Ccellw[e] != i && Ccellw[e] != 0, 4);
    check(Ccellt[b] != i && Ccellt[b] != 0, 5);
    check(Ccellb[t] != i && Ccellb[t] != 0, 6);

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
    if (second_generator) continue;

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
}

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

void CheckGridConnectivity() {
  const char* routine = "CheckGridConnectivity";
  Log("%s", "");  // the log must be writable (Log ends the run with -3 otherwise)
  if (F488Option > 0) return;
  CheckGridIndexes(routine);
  CheckActiveRanges(routine);
  std::string out;
  auto add = [&out](auto... args) { Append(out, args...); };
  if (F159Option5 != 5 && F159Option5 != 6) {
    for (int i = FirstCell; i <= LastCell; ++i)
      for (int code : {2, 4, 1, 3, 5, 6}) {
        const CellFace& f = kCellFaces[code];
        const int s = (*f.surf)[i];
        const int owner = f.end == 1 ? Fcell1[s] : Fcell2[s];
        if (owner != i) add("Grid error for cell %d %c, Fcell%d[%d] = %d\n", i, f.letter, f.end, s, owner);
      }
  }
  for (int i = FirstCell; i <= LastCell; ++i)
    for (int code = 1; code <= 6; ++code) {
      const CellFace& f = kCellFaces[code];
      const int s = (*f.surf)[i];
      const int type = f.end == 1 ? Ftype1[s] : Ftype2[s];
      if (type != code) add("Grid error for cell %d %c, Ftype%d[%d] = %d\n", i, f.letter, f.end, s, type);
    }
  auto face_of = [](int c, int code) { return (*kCellFaces[code].surf)[c]; };
  for (int s = FirstSurface; s <= LastSurface; ++s) {
    const int c1 = Fcell1[s], t1 = Ftype1[s];
    if (c1 > 0 && t1 >= 1 && t1 <= 6 && face_of(c1, t1) != s)
      add("Grid error for surface %d, type = %d, cell %d\n", s, t1, c1);
    const int c2 = Fcell2[s], t2 = Ftype2[s];
    if (c2 >= 1 && t2 >= 1 && t2 <= 6 && face_of(c2, t2) != s)
      add("Grid error for surface %d, type = %d, cell %d\n", s, t2, c2);
  }
  add("Have checked grid from cell %d to %d\n", FirstCell, LastCell);
  add("Have checked grid from surface %d to %d\n\n", FirstSurface, LastSurface);
  Log("%s", out.c_str());
}
