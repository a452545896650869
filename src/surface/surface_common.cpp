// Helpers shared by the free-surface routines.
#include <algorithm>
#include <chrono>
#include <thread>

#include "grid/bedmake.h"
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

int BlockOfColumn(int i, int j) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel == 0 && i >= r.istart && i <= r.iend && j >= r.jstart && j <= r.jend) return b;
  }
  return 0;
}

bool LinesInside(int i, int j, int ilo, int ihi, int jlo, int jhi, const char* rule) {
  const int b = BlockOfColumn(i, j);
  if (b > 0) {
    const BlockRecord& r = BlockTable[b];
    if (ilo >= r.istart - 1 && ihi <= r.iend && jlo >= r.jstart - 1 && jhi <= r.jend) return true;
  }
  LogOnce(rule, "%s: the lines reach beyond the block of column %d %d; skipped there\n", rule, i, j);
  return false;
}

namespace {

// True when the regenerated grid has the cells of the old one: the same count, and every
// column the same bottom cell and number of cells as before (the bed-cell build keeps the
// old columns).
bool SameCells(int old_cells) {
  if (NoCells != old_cells || !Bcellt_old || !Bnocells_old) return false;
  for (int b = 1; b <= NoBedCells; ++b)
    if (Bcellb[b] != Bcellt_old[b] || Bnocells[b] != Bnocells_old[b]) return false;
  return true;
}

}  // namespace

void KeepFieldsAsOld(int first, int last) {
  // The transfer finds each old column through the bed cells. A run whose surface is first
  // moved before anything built them (the reference-cell update of a steady run) links them
  // to the present grid now; no transfer is pending for the grid they describe.
  if (NoBedCells == 0 && NoCells > 0) {
    SaveColumnsFlag = 0;
    RegridFieldsFlag = 0;
    BedMake();
  }
  if (!Cxvel_old) return;
  for (int c = std::max(first, 1); c <= last; ++c) {
    Cxvel_old[c] = Cxvel[c];
    Cyvel_old[c] = Cyvel[c];
    Czvel_old[c] = Czvel[c];
    Cpres_old[c] = Cpres[c];
    Ckinen_old[c] = Ckinen[c];
    Cepsilon_old[c] = Cepsilon[c];
  }
}

void ClearStaleMomentumCoefficients(int old_cells) {
  // The momentum coefficients behind the flux interpolation belong to the old cells. When
  // every column kept its cells under their numbers they still describe the same cells and
  // stay: clearing them would disturb the fluxes at every update, and a surface updated every
  // few iterations would then keep the residuals from ever falling to convergence.
  if (!SameCells(old_cells))
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.0;
}

}  // namespace surfacework
