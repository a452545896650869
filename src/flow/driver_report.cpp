// The divergence report of the residual monitor.
#include <algorithm>
#include <cstdio>

#include "control/params.h"
#include "flow/driver_state.h"
#include "flow/monitor.h"
#include "output/output.h"
#include "grid/grid_checks.h"
#include "grid/grid_index.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "model/surfaces.h"

namespace {

double SurfaceValue(const double* a, int s) { return (a && s >= 1 && s <= NoSurfaces) ? a[s] : 0.0; }

void CellLines() {
  const int c = (DefectMaxCell >= 1 && DefectMaxCell <= NoCells) ? DefectMaxCell : 0;
  Log("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(),
      MaxResidual[3].load(), MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
  Log("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", ContinuityDefect, DefectMax, DefectMaxCell,
      Cxvel[c], Cyvel[c], Czvel[c]);
  if (Bkooi && Bkooj && Cbedcell) {
    int i = 0, j = 0;
    CellColumn(c, &i, &j);
    Log("Largest residual is in cell b=%d, c=%d, i=%d, j=%d\n", Cbedcell[c], c, i, j);
  }
  Log("Please look at the ParaView2.vtk file to find out where the problem is\n\n");
  if (TimeStep > 1e-8) {
    Log("Time: %lf seconds\n", stimet.load());
    for (int g = 1; g <= 9 && GroupDischarge[g] > 0.0; ++g) Log("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
  }
  Log("Debugging information: Cell height: %lf meters\n", 2.0 * Ckdist[c]);
  Log("Horizontal cell distances: %lf %lf meters\n", 2.0 * Cidist[c], 2.0 * Cjdist[c]);
  Log("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", Croughness[c], Ccellw[c], Ccells[c], Ccelle[c],
      Ccelln[c], Ccellt[c], Ccellb[c]);
  Log("Neighbour areas (wsen): %lf %lf %lf %lf\n", SurfaceValue(Fareas, Csurfw[c]), SurfaceValue(Fareas, Csurfs[c]),
      SurfaceValue(Fareas, Csurfe[c]), SurfaceValue(Fareas, Csurfn[c]));
  const int b = Csurfb[c];
  Log("Bed surface vector components: %lf %lf %lf\n", SurfaceValue(Fvec_x, b), SurfaceValue(Fvec_y, b), SurfaceValue(Fvec_z, b));
  Log("Bed area components: %lf %lf %lf\n", SurfaceValue(Fareax, b), SurfaceValue(Fareay, b), SurfaceValue(Faz, b));
}

void AddItem(char letter, int level) {
  if (G24Count < 0 || G24Count >= kG24Capacity) return;
  G24Items[G24Count] = G24Item{level, 0, 0, letter};
  ++G24Count;
}

}  // namespace

void ReportDivergence() {
  CellLines();
  if (F257Option > 0) {
    F257Option = 2;
    WriteUnstruc();
    WriteAlldataNumbered();
    WriteOutputFiles();
  }
  if (G24Count == 0)
    for (char letter : {'y', 'v', 'm', 'p', 's', 'u', 'w', 'i', 'z'}) AddItem(letter, 0);
  if (F153Option == 1 && G24Count <= 294) {
    AddItem('R', 1);
    AddItem('K', 1);
  }
  ResultFormat = 91;
  WriteOutputFiles();
  CheckGridConnectivity();
}
