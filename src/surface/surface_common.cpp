// Helpers shared by the free-surface routines.
#include <chrono>
#include <thread>

#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/runstate.h"
#include "surface/surface_internal.h"

namespace surfacework {

int Top(int c) {
  const int limit = ColumnWalkLimit();
  int n = 0;
  while (c > 0 && Ccellt[c] > 0) {
    if (++n > limit) ColumnWalkError("surface", c);
    c = Ccellt[c];
  }
  return c;
}

int GroupSurfaceCell(int s) {
  if (s < 1 || s > NoSurfaces) return 0;
  const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
  return c >= 1 && c <= NoCells ? c : 0;
}

bool OutletColumn(int cell, int* bottom, int* i, int* j) {
  if (cell < 1 || Ccellt[cell] != 0) return false;
  const int b = BottomCellOf("surface", cell);
  const int bed = Cbedcell[b];
  if (bed < 1 || bed > NoBedCells) return false;
  *bottom = b;
  *i = Bkooi[bed];
  *j = Bkooj[bed];
  return InStructuredTables(*i, *j) && InStructuredTables(*i - 1, *j - 1);
}

void HaltForGood(int flag, const char* text, int batch_code) {
  PauseFlag = flag;
  if (!WindowExists() || OnWindowThread()) {
    SetStatusText(text);
    EndProcess(batch_code);
  }
  for (long pass = 1;; ++pass) {
    if (pass % 100000 == 0) SetStatusText(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace surfacework
