// Triangular cells that touch other triangular cells are recoded into pair and triple codes,
// which the flux and coefficient routines read: two cut cells side by side form one
// quadrilateral between them, three around a corner one larger triangle.
#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/cell_shape_options.h"

void SetCellTypeCodes() {
  if (!CellTypeCodes() || !Ctrekant) return;
  int* const T = Ctrekant;
  // A neighbour outside the grid reads as cell 0, which is never a triangular cell.
  auto cell = [](int c) { return c >= 1 && c <= NoCells ? c : 0; };
  auto code = [&](int c) { return c > 0 ? T[c] : 0; };
  for (int c = 1; c <= NoCells; ++c) {
    const int E = cell(Ccelle[c]), N = cell(Ccelln[c]), S = cell(Ccells[c]), W = cell(Ccellw[c]);
    const int start = T[c];
    // Cut south-west corner (1) beside a cut south-east corner (2) east of it, and a cut
    // north-west corner (4) to the north.
    if (T[c] == 1) {
      if (code(E) == 2 && code(N) == 4) {
        T[c] = 13, T[E] = 14, T[N] = 24;
      } else if (code(E) == 2) {
        T[c] = 5, T[E] = 6;
      }
    }
    if (start == 1) {
      const int NE = N > 0 ? cell(Ccelle[N]) : 0;
      if (code(N) == 4 && code(NE) == 3) {
        T[c] = 23, T[N] = 22, T[NE] = 21;
      } else if (code(N) == 4) {
        T[c] = 12, T[N] = 11;
      }
    }
    // Cut north-east corner (3) beside a cut south-east corner (2) south of it and a cut
    // north-west corner (4) west of it.
    if (T[c] == 3) {
      const int SW = S > 0 ? cell(Ccellw[S]) : 0;
      if (code(S) == 2 && code(W) == 4) {
        T[c] = 19, T[S] = 18, T[W] = 20;
      } else if (code(S) == 2 && code(SW) == 1) {
        T[c] = 17, T[S] = 16, T[SW] = 15;
      } else if (code(S) == 2) {
        T[c] = 8, T[S] = 7;
      }
      if (code(W) == 4) T[c] = 9, T[W] = 10;
    }
  }
}
