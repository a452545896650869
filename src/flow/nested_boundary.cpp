#include "flow/nested_boundary.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "control/params.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/nested.h"
#include "model/pause.h"
#include "model/points.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "model/surfaces.h"
#include "solver/pressure_state.h"

namespace {

// The balanced fluxes of the last pressure correction, kg/s per entry.
std::vector<double> gAppliedFlux;
const RunStartReset kFreshRun([] { gAppliedFlux.clear(); });

bool Cell(int c) { return c >= 1 && c <= NoCells; }

int Entries() { return std::min(NoNestSurf, NestCapacity - 1); }

// Surface of entry m when it and its nested cell exist, else 0.
int EntrySurface(int m) {
  const int s = NestSurface[m];
  return (s >= 1 && s <= NoSurfaces && Cell(NestCell[m])) ? s : 0;
}

// Under a rigid lid the top faces of a nested block (listed with F 241 1) carry nothing: the
// lid holds the water in, whatever the parent cells above move.
bool LidEntry(int m) {
  const int s = NestSurface[m], c = NestCell[m];
  return RigidLid() && Cell(c) && Csurft[c] == s;
}

// The water surface over a nested top cell: its top face is the surface of the water, which a
// steady flow does not cross, under a free surface as under the lid.
bool SurfaceEntry(int m) {
  const int s = NestSurface[m], c = NestCell[m];
  return !RigidLid() && Cell(c) && Csurft[c] == s && Ccellt[c] == 0;
}

// An edge face of the nested block with no parent cell beyond it lies on the river's own
// wall (the grid generator lists every side face of the block, those along the banks too).
// The rule's mean of the parent's flux and the nested cell's own let water through such a
// wall; it carries nothing.
bool WallEntry(int m) {
  for (int k = 0; k < 4; ++k)
    if (Cell(NestParent[m][k])) return false;
  return true;
}

// Depth of the water column of cell c: from the bottom face of its lowest cell to the top
// face of its highest.
double ColumnDepth(int c) {
  const int bottom = ColumnBottomCell(c), top = ColumnTopCell(c);
  if (!Cell(bottom) || !Cell(top)) return 0.0;
  return (Czcenter[top] + Ckdist[top]) - (Czcenter[bottom] - Ckdist[bottom]);
}

// Under a free surface the nested block keeps water levels of its own, a little off the
// parent's, while its side faces take the parent's velocities: each entry then carried the
// parent's velocity over the nested column's depth, and the block passed less water than the
// river (0.2 % with levels 0.3 mm below the parent's). The parent's water per unit width is
// its velocity over its own depth: the entry's flux is scaled by the parent's depth over the
// nested column's (1 where they agree, as under the lid).
double DepthRatio(int m) {
  if (RigidLid()) return 1.0;
  const int c = NestCell[m];
  const int s = NestSurface[m];
  if (Csurft[c] == s || Csurfb[c] == s) return 1.0;
  double parent = 0.0, weight = 0.0;
  for (int i = 0; i < 4; ++i) {
    const int p = NestParent[m][i];
    if (!Cell(p)) continue;
    parent += ColumnDepth(p);
    weight += 1.0;
  }
  const double own = ColumnDepth(c);
  if (weight <= 0.0 || !(own > 0.0)) return 1.0;
  return parent / weight / own;
}

// Side face of cell c by side: 0 west, 1 south, 2 east, 3 north.
int SideFace(int c, int side) {
  const int* faces[4] = {Csurfw, Csurfs, Csurfe, Csurfn};
  return faces[side][c];
}

void PlanCentre(int s, double* x, double* y) {
  const int pts[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
  *x = *y = 0.0;
  for (int p : pts) {
    *x += 0.25 * Px[p];
    *y += 0.25 * Py[p];
  }
}

// The parent column's side that lies on entry m's face: of its parent cells the nearest in
// plan, and of that cell's four sides the one whose plane holds the face's centre (normals
// parallel). Its bottom cell, side and the sign that turns the side's flux into flow into the
// nested block; false when the block's edge does not run along the parent's grid lines there.
struct ParentSide {
  int bottom = 0, side = 0;
  double sign = 0.0;
};
bool FindParentSide(int m, ParentSide* out) {
  const int s = NestSurface[m];
  double xf, yf;
  PlanCentre(s, &xf, &yf);
  int p = 0;
  double best = 1e300;
  for (int k = 0; k < 4; ++k) {
    const int c = NestParent[m][k];
    if (!Cell(c)) continue;
    const double d = (Cxcenter[c] - xf) * (Cxcenter[c] - xf) + (Cycenter[c] - yf) * (Cycenter[c] - yf);
    if (d < best) {
      best = d;
      p = c;
    }
  }
  if (!p) return false;
  // Inward normal of the entry's face: its area vector points from Fcell1 to Fcell2.
  const double nx = Fcell2[s] == 0 ? -Fvec_x[s] : Fvec_x[s], ny = Fcell2[s] == 0 ? -Fvec_y[s] : Fvec_y[s];
  const double tolerance = 1e-4 * (Cidist[p] + Cjdist[p]);
  for (int side = 0; side < 4; ++side) {
    const int f = SideFace(p, side);
    if (f < 1 || f > NoSurfaces) continue;
    const double along = Fvec_x[f] * nx + Fvec_y[f] * ny;
    if (std::fabs(along) < 0.999) continue;
    double xs, ys;
    PlanCentre(f, &xs, &ys);
    if (std::fabs((xf - xs) * Fvec_x[f] + (yf - ys) * Fvec_y[f]) > tolerance) continue;
    out->bottom = ColumnBottomCell(p);
    out->side = side;
    out->sign = along > 0.0 ? 1.0 : -1.0;
    return Cell(out->bottom);
  }
  return false;
}

// Water (m3/s) the parent block carries into nested block b through the parent columns' sides
// that lie on the block's edge, each column side once. False when an edge entry finds no such
// side (the block's edge leaves the parent's grid lines) or a top or bottom entry carries water.
bool ParentInflow(int b, double* inflow) {
  std::vector<std::pair<int, int>> seen;
  *inflow = 0.0;
  for (int m = 1; m <= Entries(); ++m) {
    const int s = EntrySurface(m);
    if (!s || NestBlock[m] != b || LidEntry(m) || SurfaceEntry(m) || WallEntry(m)) continue;
    const int c = NestCell[m];
    if (Csurft[c] == s || Csurfb[c] == s) return false;
    ParentSide ps;
    if (!FindParentSide(m, &ps)) return false;
    const std::pair<int, int> key(ps.bottom, ps.side);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    double q = 0.0;
    int cell = ps.bottom;
    for (int steps = 0; Cell(cell) && steps <= znumber + 2; ++steps, cell = Ccellt[cell]) {
      const int f = SideFace(cell, ps.side);
      if (f >= 1 && f <= NoSurfaces) q += ps.sign * Fflux[f];
    }
    if (q > 0.0) *inflow += 0.001 * q;
  }
  return !seen.empty();
}

// Volume flux (m3/s) of velocity (u, v, w) through surface s, positive into the nested block
// (the area vector points from Fcell1 to Fcell2, and the nested cell is on the side that is
// not 0).
double InwardFlux(int s, double u, double v, double w) {
  const double q = u * Fareax[s] + v * Fareay[s] + w * Faz[s];
  return Fcell2[s] == 0 ? -q : q;
}

// Shares of the four parent cells by the speed along their direction vectors, the
// interpolated parent flux N into the block, and the mass-flux weights (none for outflow).
void InterpolateParents() {
  for (int m = 1; m <= Entries(); ++m) {
    const int s = EntrySurface(m);
    if (!s) continue;
    if (LidEntry(m) || SurfaceEntry(m) || WallEntry(m)) {
      NestFlux[m] = 0.0;
      for (int i = 0; i < 4; ++i) NestWeight[m][i] = 0.0;
      continue;
    }
    double a[4], sum = 0.0;
    for (int i = 0; i < 4; ++i) {
      const int p = NestParent[m][i];
      const double* e = NestVector[m][i];
      a[i] = Cell(p) ? std::fabs(Cxvel[p] * e[0] + Cyvel[p] * e[1] + Czvel[p] * e[2]) : 0.0;
      sum += a[i];
    }
    double share[4], u = 0.0, v = 0.0, w = 0.0;
    for (int i = 0; i < 4; ++i) {
      share[i] = a[i] / (sum + 1e-20);
      const int p = NestParent[m][i];
      if (!Cell(p)) continue;
      u += share[i] * Cxvel[p];
      v += share[i] * Cyvel[p];
      w += share[i] * Czvel[p];
    }
    const double n = InwardFlux(s, u, v, w) * DepthRatio(m);
    NestFlux[m] = n;
    for (int i = 0; i < 4; ++i) NestWeight[m][i] = share[i] * (n < 0.0 ? 0.0 : 1000.0 * n);
  }
}

// Inflow condition of the nested cells with the parent values phi.
void AddInflow(double* ap, double* source, const double* phi) {
  for (int m = 1; m <= Entries(); ++m) {
    if (!EntrySurface(m)) continue;
    const int c = NestCell[m];
    for (int i = 0; i < 4; ++i) {
      const int p = NestParent[m][i];
      if (!Cell(p)) continue;
      ap[c] += NestWeight[m][i];
      source[c] += NestWeight[m][i] * phi[p];
    }
  }
}

// New flux of an entry by the rule, from the interpolated parent flux n and the flux f of
// the nested cell's own velocity; `counted` false when it stays out of the totals.
double RuleFlux(int rule, double n, double f, bool* counted) {
  *counted = true;
  const double mean = 0.5 * n + 0.5 * f;
  switch (rule) {
    case 0: return mean;
    case 1: return n > 0.0 ? n : (f < 0.0 ? f : mean);
    case 2: return f < 0.0 ? f : (n > 0.0 ? n : mean);
    case 3:
      *counted = f > 0.0;
      return f > 0.0 ? mean : n;
    default: *counted = false; return n;
  }
}

// Pressure correction: per nested block, the outflow scaled to the inflow and the resulting
// mass fluxes added to the source of the nested cells.
void BalanceBlockFluxes() {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const int level = BlockTable[b].level;
    if (level <= 0) continue;
    const int rule = (F280Option == 0 || level == 1) ? 0 : F280Option;
    const bool known = rule >= 0 && rule <= 3;
    double qin = 0.0, qout = 0.0;
    for (int m = 1; m <= Entries(); ++m) {
      const int s = EntrySurface(m);
      if (!s || NestBlock[m] != b) continue;
      if (LidEntry(m) || SurfaceEntry(m) || WallEntry(m)) {
        NestFlux[m] = 0.0;
        continue;
      }
      const int c = NestCell[m];
      const double f = InwardFlux(s, Cxvel[c], Cyvel[c], Czvel[c]);
      bool counted;
      NestFlux[m] = RuleFlux(rule, NestFlux[m], f, &counted);
      if (!counted) continue;
      if (NestFlux[m] > 0.0) qin += NestFlux[m];
      else qout += std::fabs(NestFlux[m]);
    }
    // The interpolated parent velocities over the nested faces do not add up to the water the
    // parent carries across the same edge: on a bed that tilts across, the block's sections
    // carried 0.15 % (rigid lid) and 0.24 % (free surface) more than the river. Where the
    // block's edge runs along the parent's grid lines, its inflow is scaled to the parent's
    // flow through the columns' sides on the edge, so each section of the block carries what
    // the river carries there; the outflow is then scaled to that inflow as before.
    double parent = 0.0;
    if (rule >= 0 && rule <= 2 && qin > 1e-12 && ParentInflow(b, &parent) && parent > 1e-12) {
      const double scale = parent / qin;
      for (int m = 1; m <= Entries(); ++m)
        if (EntrySurface(m) && NestBlock[m] == b && NestFlux[m] > 0.0) NestFlux[m] *= scale;
      qin = parent;
    }
    double r = 1.0;
    if (rule == 3) {
      // Outflow measured against the discharge of group 1 (l/s to m3/s).
      const double reference = 0.001 * GroupDischarge[1];
      if (GroupDischarge[1] > 1e-10) r = qin / reference;
      else
        LogOnce("nested rule 3 reference",
                "Nested block coupling, F 280 3: group 1 carries no discharge, outflow left unscaled\n");
    } else if (known) {
      r = qin / (qout + 1e-30);
    } else {
      LogOnce("nested rule unknown", "Nested block coupling: F 280 %d is no rule, fluxes left unchanged\n", F280Option);
    }
    for (int m = 1; m <= Entries(); ++m) {
      if (!EntrySurface(m) || NestBlock[m] != b) continue;
      if (NestFlux[m] < 0.0) NestFlux[m] *= r;
      Csource[NestCell[m]] += 1000.0 * NestFlux[m];
      if (gAppliedFlux.size() <= static_cast<size_t>(m)) gAppliedFlux.resize(static_cast<size_t>(Entries()) + 1, 0.0);
      gAppliedFlux[m] = 1000.0 * NestFlux[m];
    }
  }
}

}  // namespace

void ApplyNestedBoundary() {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) NestedBlockFlag[b] = BlockTable[b].level > 0 ? 1 : 0;
  if (F126Option > 0) return;
  if (!NestSurface || !NestCell || !NestBlock || !NestParent || !NestVector || !NestWeight || !NestFlux) return;
  const int eq = EquationNo;
  if (eq == 1 || eq == 4 || eq == 5 || eq == 8) InterpolateParents();
  switch (eq) {
    case 1: AddInflow(Cap, Csource, Cxvel); break;
    case 2: AddInflow(Cap, Csource, Cyvel); break;
    case 3: AddInflow(Cap, Csource, Czvel); break;
    case 5: AddInflow(Cap, Csource, Ckinen); break;
    case 6: AddInflow(Cap, Csource, Cepsilon); break;
    case 4: BalanceBlockFluxes(); break;
    default: break;
  }
  if (eq <= 6 || WaterOnly() || !Cconc) return;
  // Sediment size s = EquationNo - 6 while a sediment computation runs.
  const int s = eq - 6;
  if (s > NoSizes || s >= SizeRows || !Cconc[s]) return;
  if (NoSizes == 1) AddInflow(Cap, Csource, Cconc[1]);
  else if (Capm && Csourcem && s < CsourcemRows && Capm[s] && Csourcem[s]) AddInflow(Capm[s], Csourcem[s], Cconc[s]);
}

double NestedEntryMassFlux(int m) {
  return m >= 1 && static_cast<size_t>(m) < gAppliedFlux.size() ? gAppliedFlux[m] : 0.0;
}

bool NestedBlockCell(int c) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level > 0 && c >= r.firstcell && c <= r.lastcell) return true;
  }
  return false;
}

void AddNestedEntryFluxes(std::vector<double>& face_flux) {
  if (!NestSurface || !NestCell) return;
  for (int m = 1; m <= Entries(); ++m) {
    const int s = EntrySurface(m);
    if (!s || static_cast<size_t>(s) >= face_flux.size() || (Fcell1[s] == 0) == (Fcell2[s] == 0)) continue;
    const double in = NestedEntryMassFlux(m);
    face_flux[s] += Fcell1[s] == 0 ? in : -in;
  }
}


void RefuseNestedBlocksUnderF488() {
  if (F488Option <= 0) return;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (BlockTable[b].level <= 0) continue;
    // Measured on a channel with a nested block refined three times, F 36 2: the first regrid
    // of F 488 left boundary entries on faces the new grid does not have, and the run stopped
    // with a grid error in metric (exit -1); on a drawn bed it converged and its sections
    // failed the balance at the end (exit -13), without a word of either data set.
    Log("Error in the water-flow computation: F 488 does not keep a nested block: block %d is nested (level %d) "
        "in the grid with %d boundary faces to its parent, and the second grid generator (F 488) builds the grid "
        "anew without them, so after its first regrid the block takes no water from its parent\n",
        b, BlockTable[b].level, NoNestSurf);
    Log("Use a grid of F 64 (without F 488) for a nested block, or leave out the nested block\n\n");
    SetStatusText(" Error: F 488 does not keep a nested block ");
    if (!OnWindowThread()) EndProcess(1);
    return;
  }
}
