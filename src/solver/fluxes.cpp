#include "solver/fluxes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/surface_options.h"
#include "model/cell_shape_options.h"
#include "model/dry_sides.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/coefficients_sides.h"
#include "solver/interface_lists.h"
#include "solver/sources.h"

double InvVelocityRelaxation = 1.0;

namespace {

// The plain Rhie-Chow term of a face takes the flux that the mean of its two cells' pressure
// differences drives out of the interpolated flux and puts the flux of the difference across
// the face back in. Its first part comes from the last pressure field, and no pressure
// correction sees it. Where the pressure falls steeply inside a cell (onto the crest of a
// steep dam face, where a narrowing cell carries the whole fall) the term is larger than the
// flux it corrects and turns with the fluxes from one iteration to the next, so the flow
// settles into a two-iteration cycle instead of converging. In a steady run the term is
// therefore under-relaxed like the velocities: each flux computation of the face takes this
// share of its change. A converged flow has the same term whatever the share, so its field
// does not depend on it.
// Only faces whose term reaches half the interpolated flux are relaxed: everywhere else the
// term is the damping of the pressure's odd-even modes, and lagged there it let such a mode
// grow (an island on the grid of F 64 2 diverged at iteration 37).
constexpr double kSmoothingShare = 0.2;
constexpr double kLargeSmoothing = 0.5;
std::vector<double> gSmoothing;   // per surface: the explicit part last used
std::vector<char> gSmoothingSet;  // per surface: 1 once it holds a value
bool gSmoothingRelaxed = false;

double RelaxedSmoothing(int s, double term, double interpolated) {
  if (s < 0 || s >= static_cast<int>(gSmoothing.size())) return term;
  if (gSmoothingSet[s] && std::fabs(term) > kLargeSmoothing * std::fabs(interpolated))
    term = gSmoothing[s] + kSmoothingShare * (term - gSmoothing[s]);
  gSmoothing[s] = term;
  gSmoothingSet[s] = 1;
  return term;
}

// The Rhie-Chow forms of the flux variants.
enum class Rule {
  kPiezometric,        // F 36 = 11
  kTriangular,         // F 235 = 13
  kPlain,              // F 113 0 or 1
  kPlainPiezometric,   // the plain form on p + 9810 z, for a total (hydrostatic) pressure
  kPlainShallowCut,    // F 113 = 2
  kOneSided,           // F 113 = 3
  kOneSidedClipped,    // F 113 = 4
  kSecondOrderThin,    // F 113 = 5
  kSecondOrderMean,    // F 113 = 6
  kMeanClipped,        // F 113 = 7
  kMeanClippedAtTri,   // F 113 = 8
  kBaroclinic,         // other F 113 with the sixth value of F 69 at least 1
  kNone,               // no flux computed
};

struct Variant {
  Rule rule;
  bool old_velocities;  // mix in the previous time step (when F 61 is set)
  bool zero_vertical;   // no Rhie-Chow term on vertical-flux faces (F 69 second value above 9)
  bool weight_between_layers = false;  // the piezometric form also on the faces between the cells of a column
};

// F 113 4 and 7 limit the pressure-difference term of every face flux to 0.2 of the face's own
// flux. That term is what ties the pressure to the velocities of neighbouring cells; where the
// water is slow it is nearly gone, and the column velocities alternate from one column to the
// next (in front of a dry line a column ran upstream at 1.4 times the mean speed). Said once,
// where the control data set it (a flushed restart that turns to F 113 7 by itself does not).
void NoteClippedPressureTerm() {
  if (F113OptionRead != F113Option) return;
  LogOnce("f113-clipped",
          "Note: F 113 %d limits the pressure term of every face flux to 0.2 of the face's own flux; where the "
          "water is slow (eddies, dead water in front of dry ground) the velocities of neighbouring columns may "
          "alternate, some running upstream: compare with a run without F 113 there\n",
          F113Option);
}

Variant SelectVariant() {
  // F 36 11 takes the piezometric head on the faces between columns. Its pressure is the total
  // one (F 181 1, which F 36 11 sets), and that holds the weight of the water in the column as
  // well: on the faces between the cells of a column of unequal heights (over a bank the columns
  // hold fewer cells than the channel's, of unequal heights) the plain difference and the mean of
  // the cells' differences part by the hydrostatic part alone. That drove a flux through the
  // faces between the layers that no flow had: still water over a bank diverged in its first
  // step, and on a channel with a bank the surface swung across the main channel, the wall
  // against the bank's foot, by up to 3 cm with a period of some 18 s, and the reach lay 2.5 cm
  // above its backwater curve, as if it met a tenth more friction.
  if (SurfaceMethodIs(kTopBalanceCells)) return {Rule::kPiezometric, true, true, PressureHoldsTheWeight()};
  if (CellShapeIs(kTriangleFluxRule)) return {Rule::kTriangular, false, false};
  if ((F69_6 == 0 && F113Option == 0) || F113Option == 1) {
    // A total pressure holds the weight of the water: on cells of unequal height its plain
    // difference across a face and the mean of the cells' differences part by the hydrostatic
    // part alone, which would drive a flux through still water. The piezometric head does not.
    if (PressureHoldsTheWeight()) return {Rule::kPlainPiezometric, true, true};
    return {Rule::kPlain, true, true};
  }
  switch (F113Option) {
    case 2: return {Rule::kPlainShallowCut, true, true};
    case 3: return {Rule::kOneSided, true, true};
    case 4:
      NoteClippedPressureTerm();
      return {Rule::kOneSidedClipped, true, true};
    case 5: return {Rule::kSecondOrderThin, false, true};
    case 6: return {Rule::kSecondOrderMean, true, true};
    case 7:
      NoteClippedPressureTerm();
      return {Rule::kMeanClipped, true, true};
    case 8: return {Rule::kMeanClippedAtTri, false, false};
    default: break;
  }
  if (F69_6 >= 1) return {Rule::kBaroclinic, true, true};
  return {Rule::kNone, false, false};
}

// Previous-time-step velocities take part when F 61 is set and the arrays exist.
bool OldVelocitiesInUse() {
  if (!(NeighbourWeight > 1e-8)) return false;
  if (!Cxvel_old || !Cyvel_old || !Czvel_old) {
    LogOnce("flux-old-velocities",
            "Warning: F 61 without previous-time-step velocities (steady run): surface fluxes use the "
            "current velocities\n");
    return false;
  }
  return true;
}

// F 113 2: side faces lower than F 86 carry nothing.
bool ShallowCut(const Variant& v, int s) {
  return v.rule == Rule::kPlainShallowCut && Ftype1[s] <= 4 && Fheight[s] < F86Value;
}

bool Triangular(int c1, int c2) { return Ctrekant && (Ctrekant[c1] > 0 || Ctrekant[c2] > 0); }

// Limits r to 0.2 |u_f . A| in magnitude, keeping its sign.
double Clip(double r, double ua) {
  const double lim = 0.2 * std::fabs(ua);
  if (std::fabs(r) > lim) return r < 0.0 ? -lim : lim;
  return r;
}

// Whether the side of cell c toward its side neighbour nb stands dry over the whole height of
// c's water column (`DryColumnSide`): the cell beyond lies on the other side of dry ground.
bool DryBetween(int c, int nb) {
  if (Ccelle[c] == nb) return DryColumnSide(c, Csurfe);
  if (Ccellw[c] == nb) return DryColumnSide(c, Csurfw);
  if (Ccelln[c] == nb) return DryColumnSide(c, Csurfn);
  if (Ccells[c] == nb) return DryColumnSide(c, Csurfs);
  return false;
}

void FluxLoop(int first, int last, const Variant& v, bool old) {
  const double relax = InvVelocityRelaxation * std::fabs(RhieChowRelax);
  const bool lid = RigidLid();
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 == 0 || c2 == 0) {
      Fflux[s] = 0.0;
      continue;
    }
    const int c11 = Fcell11[s], c22 = Fcell22[s];
    const double dsum = Fdist1[s] + Fdist2[s];
    const double w1 = dsum > 0.0 ? Fdist2[s] / dsum : 0.5;
    const double w2 = 1.0 - w1;
    double uf = w1 * Cxvel[c1] + w2 * Cxvel[c2];
    double vf = w1 * Cyvel[c1] + w2 * Cyvel[c2];
    double wf = w1 * Czvel[c1] + w2 * Czvel[c2];
    if (old && v.old_velocities) {
      uf = (uf + w1 * Cxvel_old[c1] + w2 * Cxvel_old[c2]) / 2.0;
      vf = (vf + w1 * Cyvel_old[c1] + w2 * Cyvel_old[c2]) / 2.0;
      wf = (wf + w1 * Czvel_old[c1] + w2 * Czvel_old[c2]) / 2.0;
    }
    const double ua = uf * Fareax[s] + vf * Fareay[s] + wf * Faz[s];
    const double area = Fareas[s];
    const double k = (CinvAp[c1] * w1 + CinvAp[c2] * w2) * relax * area * area;
    const double p1 = Cpres[c1], p2 = Cpres[c2];
    const double p11 = c11 > 0 ? Cpres[c11] : 0.0;
    const double p22 = c22 > 0 ? Cpres[c22] : 0.0;
    const double dp = p2 - p1;
    const bool both = c11 > 0 && c22 > 0;
    const bool either = c11 > 0 || c22 > 0;
    // Central differences across cell 1 and cell 2, and the one-sided second-order forms.
    const double central1 = (p2 - p11) / 2.0, central2 = (p22 - p1) / 2.0;
    const double second1 = c11 > 0 ? central1 : (4.0 * p2 - 3.0 * p1 - p22) / 2.0;
    const double second2 = c22 > 0 ? central2 : (3.0 * p2 - 4.0 * p1 + p11) / 2.0;
    // Under a lid the plain forms take each cell's pressure difference as the default pressure
    // force of its momentum equation does: across a side of its column dry over the whole height
    // (dry ground between the cell and the one beyond) one-sided, between the face's own two
    // cells. Taken across the dry ground, the low pressure in the lee of a dry stub entered the
    // flux into the cell in front of it, the two disagreed, and that cell's water ran into the
    // stub.
    const bool plain = lid && (v.rule == Rule::kPlain || v.rule == Rule::kPlainShallowCut ||
                               v.rule == Rule::kPlainPiezometric);
    const bool wall1 = plain && both && DryBetween(c1, c11);
    const bool wall2 = plain && both && DryBetween(c2, c22);
    double r = 0.0;
    switch (v.rule) {
      case Rule::kPlain:
      case Rule::kPlainShallowCut:
        if (both) r = (w1 * (wall1 ? dp : central1) + w2 * (wall2 ? dp : central2) - dp) * k;
        if (both && gSmoothingRelaxed) r = RelaxedSmoothing(s, r, ua);
        break;
      case Rule::kPlainPiezometric:
        if (both) {
          const double z1 = Czcenter[c1], z2 = Czcenter[c2], z11 = Czcenter[c11], z22 = Czcenter[c22];
          if (!wall1 && !wall2) {
            r = (w1 * (central1 + 4905.0 * (z2 - z11)) + w2 * (central2 + 4905.0 * (z22 - z1)) - dp -
                 9810.0 * (z2 - z1)) *
                k;
          } else {
            const double across = dp + 9810.0 * (z2 - z1);
            r = (w1 * (wall1 ? across : central1 + 4905.0 * (z2 - z11)) +
                 w2 * (wall2 ? across : central2 + 4905.0 * (z22 - z1)) - across) *
                k;
          }
        }
        break;
      case Rule::kTriangular:
        if (both) r = (w1 * central1 + w2 * central2 - dp) * (Triangular(c1, c2) ? 2.0 * k : k);
        break;
      case Rule::kPiezometric:
        if (both) {
          if (Ftype1[s] < 5 || v.weight_between_layers) {
            const double z1 = Czcenter[c1], z2 = Czcenter[c2], z11 = Czcenter[c11], z22 = Czcenter[c22];
            r = (w1 * (central1 + 4905.0 * (z2 - z11)) + w2 * (central2 + 4905.0 * (z22 - z1)) - dp -
                 9810.0 * (z2 - z1)) *
                k;
          } else {
            r = (w1 * central1 + w2 * central2 - dp) * k;
          }
        }
        break;
      case Rule::kOneSided:
      case Rule::kOneSidedClipped:
        if (either) {
          const double g1 = c11 > 0 ? central1 : dp;
          const double g2 = c22 > 0 ? central2 : dp;
          r = (w1 * g1 + w2 * g2 - dp) * k;
          if (v.rule == Rule::kOneSidedClipped) r = Clip(r, ua);
        }
        break;
      case Rule::kSecondOrderThin:
        if (either) {
          r = (w1 * second1 + w2 * second2 - dp) * k;
          const bool single = Ccellb[c1] == 0 && Ccellt[c1] == 0 && Ccellb[c2] == 0 && Ccellt[c2] == 0;
          if (single && (Ckdist[c1] < F94Value1 || Ckdist[c2] < F94Value1)) r = 0.0;
        }
        break;
      case Rule::kSecondOrderMean:
        if (either) r = ((second1 + second2) / 2.0 - dp) * k;
        break;
      case Rule::kMeanClipped:
      case Rule::kMeanClippedAtTri:
        if (both) {
          r = ((central1 + central2) / 2.0 - dp) * k;
          if (v.rule == Rule::kMeanClipped || Triangular(c1, c2)) r = Clip(r, ua);
        }
        break;
      case Rule::kBaroclinic:
        if (either) {
          double g1 = second1, g2 = second2;
          if (Ftype1[s] == 1 || Ftype2[s] == 1) {
            g1 += CbaroclinicJ[c1] / 2.0;
            g2 += CbaroclinicJ[c2] / 2.0;
            r = (w1 * g1 + w2 * g2 - dp - Fbaroclinic[s]) * k;
          } else if (Ftype1[s] == 2 || Ftype2[s] == 2) {
            g1 += CbaroclinicI[c1] / 2.0;
            g2 += CbaroclinicI[c2] / 2.0;
            r = (w1 * g1 + w2 * g2 - dp - Fbaroclinic[s]) * k;
          } else {
            r = (w1 * g1 + w2 * g2 - dp) * k;
          }
        }
        break;
      case Rule::kNone:
        break;
    }
    if (v.zero_vertical && F69Option2 > 9 && assembly::IsVerticalFluxFace(s)) r = 0.0;
    Fflux[s] = 1000.0 * (ua + r);
    if (ShallowCut(v, s)) Fflux[s] = 0.0;
  }
}

// The face of a cell with several neighbours on one side carries the sum of their fluxes.
void SumInterfaceFluxes() {
  if (!Cnbno_e || !Cnbcell_e) {
    LogOnce("flux-interface-lists", "Warning: F 137 set after the grid arrays were made: no interface lists\n");
    return;
  }
  // In the order east, west, south, north.
  for (int c = 1; c <= NoCells; ++c) {
    for (const int k : {kListEast, kListWest, kListSouth, kListNorth}) {
      const ListSideArrays side = ListSideArraysOf(k);
      const int n = side.count[c];
      if (n <= 0) continue;
      const int f = side.list[c][0];
      CheckInterfaceList(c, n, f, side.name);
      double sum = 0.0;
      for (int m = f; m < f + n; ++m) sum += Fflux[side.facing[m]];
      Fflux[side.own[c]] = sum;
    }
  }
}

// The discharge and wetted area of every column side before a regrid: the east and the north
// faces of the column's cells, counted out of the column, per bed cell (the bed cells keep
// their columns through a regrid).
struct ColumnSides {
  std::vector<double> q[2], area[2];
  std::vector<int> i, j;
  bool armed = false;
  std::vector<double> velocities;  // the carried cell velocities the sides were given with
};
ColumnSides gSides;

const RunStartReset kFreshRun([] {
  InvVelocityRelaxation = 1.0;
  gSmoothing.clear();
  gSmoothingSet.clear();
  gSmoothingRelaxed = false;
  gSides = ColumnSides();
});

int* SideFaces(int side) { return side == 0 ? Csurfe : Csurfn; }

// A face between two cells whose flux is the interpolated one.
bool CarriesSideFlux(const Variant& v, int f) {
  return f >= 1 && f <= NoSurfaces && Fcell1[f] > 0 && Fcell2[f] > 0 && !ShallowCut(v, f);
}

// Faces whose flux is not the interpolated one: interface lists and the balanced interface of
// blocks 1 and 2 take theirs from elsewhere; such grids keep the fluxes as computed. A nested
// block's boundary faces take theirs from the coupling too, but each has a cell on one side
// only and is no column side between two cells: the sides of the parent's columns and of the
// block's own are carried as on any grid (they were not, and over a pit the parent's sections
// after every regrid of a transient surface stood 4 % off the river).
bool FluxesFromElsewhere() { return MultiNeighbourGrid() || F348Option > 0; }

// Discharge (m3/s, out of the column) and wetted area of side 0 (east) or 1 (north) of every
// column.
void SideTotals(const Variant& v, int side, std::vector<double>* q, std::vector<double>* area) {
  const size_t n = static_cast<size_t>(std::max(NoBedCells, 0)) + 1;
  q->assign(n, 0.0);
  area->assign(n, 0.0);
  if (!Cbedcell || !Fflux) return;
  const int* faces = SideFaces(side);
  for (int c = 1; c <= NoCells; ++c) {
    const int b = Cbedcell[c], f = faces[c];
    if (b < 1 || b > NoBedCells || !CarriesSideFlux(v, f)) continue;
    (*q)[b] += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f] / 1000.0;
    (*area)[b] += Fareas[f];
  }
}

// The cell velocities, end to end.
std::vector<double> CellVelocities() {
  std::vector<double> u;
  u.reserve(3 * static_cast<size_t>(std::max(NoCells, 0)));
  for (int c = 1; c <= NoCells; ++c) {
    u.push_back(Cxvel[c]);
    u.push_back(Cyvel[c]);
    u.push_back(Czvel[c]);
  }
  return u;
}

// The face fluxes of a regenerated grid, until the first momentum equations on it have been
// solved. The flux of a face is interpolated between the two cells it joins, and where a
// column's cell count steps against its neighbour's the faces join other cells than before: a
// column whose three cells became one faces its neighbour's bottom cell through one face the
// height of the column and takes that cell's slower velocity, and a face that had no cell
// beyond its neighbour before (and so no pressure-weighted part) may have one now, also where
// the step only moved to the next column. Computed as they come, a section's discharge changed
// there by 2 to 4 % of the inflow beyond its change of wetted area, and the first momentum
// equations on the new grid carried that flux; so did the sections beside a grid line whose
// level fell by half the depth with no cell count changed (3.1 %, the interpolation weights
// and the pressure-weighted part of the reshaped cells). The old column side carried the flow
// the old pressure field drove, so every column side takes the old side's discharge per unit
// of wetted area over its new faces: the interpolated profile stays, and the difference is
// spread over the faces by their areas. That lasts while the cells hold the velocities the
// regrid carried onto them (the regrid's own flux computation, the flow driver's after it and
// the one its first momentum equations are built with); the fluxes from the first solved
// velocities on are the flow's own.
void CarryColumnSides() {
  std::vector<double> now = CellVelocities();
  if (gSides.velocities.empty()) {
    gSides.velocities = std::move(now);
  } else if (now != gSides.velocities) {
    gSides.armed = false;
    gSides.velocities.clear();
    return;
  }
  const Variant v = SelectVariant();
  if (v.rule == Rule::kNone || FluxesFromElsewhere() || !Cbedcell || !Bkooi || !Bkooj ||
      gSides.i.size() != static_cast<size_t>(std::max(NoBedCells, 0)) + 1) {
    gSides.armed = false;
    return;
  }
  for (int b = 1; b <= NoBedCells; ++b)
    if (gSides.i[b] != Bkooi[b] || gSides.j[b] != Bkooj[b]) {
      gSides.armed = false;
      return;
    }
  for (int side = 0; side < 2; ++side) {
    std::vector<double> q, area;
    SideTotals(v, side, &q, &area);
    const int* faces = SideFaces(side);
    for (int c = 1; c <= NoCells; ++c) {
      const int b = Cbedcell[c], f = faces[c];
      if (b < 1 || b > NoBedCells || !CarriesSideFlux(v, f)) continue;
      const double was = gSides.area[side][b];
      if (!(was > 0.0) || !(area[b] > 0.0)) continue;
      const double missing = gSides.q[side][b] / was * area[b] - q[b];
      Fflux[f] += (Fcell1[f] == c ? 1.0 : -1.0) * 1000.0 * missing * Fareas[f] / area[b];
    }
  }
}

void PostSteps(int first, int last) {
  // 1. Nested-block boundaries get their fluxes from the coupling.
  if (NestSurface) {
    const int n = std::min(NoNestSurf, NestCapacity - 1);
    for (int m = 1; m <= n; ++m) {
      const int s = NestSurface[m];
      if (s >= 1 && s <= NoSurfaces)
        Fflux[s] = 0.0;
      else
        LogOnce("flux-nest-surface", "Error, nested-boundary surface %d of entry %d out of range\n", s, m);
    }
  }
  // 2. Interface lists.
  if (MultiNeighbourGrid()) SumInterfaceFluxes();
  if (first > last) return;
  // 3. Vertical fluxes through the top faces of very flat cells stay within a band.
  if (F203_1 == 4) {
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      if (c1 == 0 || c2 == 0 || (Ftype1[s] != 6 && Ftype2[s] != 6)) continue;
      const double den = Cidist[c1] + Cidist[c2] + Cjdist[c1] + Cjdist[c2];
      if (!(den > 0.0)) continue;
      const double r = (Ckdist[c1] + Ckdist[c2]) / den;
      if (r >= 0.01) continue;
      const double uh1 = std::sqrt(Cxvel[c1] * Cxvel[c1] + Cyvel[c1] * Cyvel[c1]);
      const double uh2 = std::sqrt(Cxvel[c2] * Cxvel[c2] + Cyvel[c2] * Cyvel[c2]);
      const double band = 0.5 * (uh1 + uh2) * r * 1000.0 * Fareas[s];
      Fflux[s] = std::clamp(Fflux[s], -band, band);
    }
  }
  // 4. The water surface carries the flux of the cell below it.
  if (SurfaceMethodIs(kColumnChangeLevels) || F226_1 == 1) {
    const bool old = OldVelocitiesInUse();
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s];
      if (c1 <= 0 || Csurft[c1] != s) continue;
      double u = Cxvel[c1], v = Cyvel[c1], w = Czvel[c1];
      if (old) {
        u = (u + Cxvel_old[c1]) / 2.0;
        v = (v + Cyvel_old[c1]) / 2.0;
        w = (w + Czvel_old[c1]) / 2.0;
      }
      Fflux[s] = 1000.0 * (u * Fareax[s] + v * Fareay[s] + w * Faz[s]);
    }
  }
  // 5. The two sides of the interface of blocks 1 and 2 carry the same total.
  if (F348Option > 0) BalanceInterfaceFluxes();
  // 6. The fluxes of a regenerated grid before its first velocities are solved.
  if (gSides.armed) CarryColumnSides();
}

void ChunkedFluxes(int chunk) {
  if (NoThreads < 1) {
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    return;
  }
  int first = FirstSurface, last = LastSurface;
  const bool any = assembly::ClampSurfaceRange(&first, &last);
  const Variant v = SelectVariant();
  if (any && v.rule != Rule::kNone) {
    const bool old = OldVelocitiesInUse();
    RunChunked(first, last, NoThreads, chunk, [&](int from, int to) { FluxLoop(from, to, v, old); });
  }
  // Whole-grid steps once, after every chunk has its fluxes.
  PostSteps(first, any ? last : first - 1);
}

}  // namespace

int ClippedFaceFluxForm() {
  switch (SelectVariant().rule) {
    case Rule::kOneSidedClipped:
    case Rule::kMeanClipped: return F113Option;
    case Rule::kMeanClippedAtTri:
      if (Ctrekant)
        for (int c = 1; c <= NoCells; ++c)
          if (Ctrekant[c] > 0) return F113Option;
      return 0;
    default: return 0;
  }
}

void RelaxFaceSmoothing(bool on) {
  gSmoothingRelaxed = on;
  const size_t n = on ? static_cast<size_t>(std::max(NoSurfaces, 0)) + 1 : 0;
  gSmoothing.assign(n, 0.0);
  gSmoothingSet.assign(n, 0);
}

void KeepColumnSideDischarges() {
  gSides.armed = false;
  gSides.velocities.clear();
  const Variant v = SelectVariant();
  for (int side = 0; side < 2; ++side) SideTotals(v, side, &gSides.q[side], &gSides.area[side]);
  gSides.i.assign(gSides.q[0].size(), 0);
  gSides.j.assign(gSides.q[0].size(), 0);
  if (Bkooi && Bkooj)
    for (int b = 1; b <= NoBedCells; ++b) {
      gSides.i[b] = Bkooi[b];
      gSides.j[b] = Bkooj[b];
    }
}

void CarryColumnSideDischarges() { gSides.armed = true; }

void ComputeSurfaceFluxes(int first, int last) {
  const bool any = assembly::ClampSurfaceRange(&first, &last);
  const Variant v = SelectVariant();
  if (any && v.rule != Rule::kNone) FluxLoop(first, last, v, OldVelocitiesInUse());
  PostSteps(first, any ? last : first - 1);
}

void ComputeSurfaceFluxesParallel(int* chunk) { ChunkedFluxes(chunk ? *chunk : SurfaceChunkSize); }
void ComputeSurfaceFluxesParallel2(int* chunk) { ChunkedFluxes(chunk ? *chunk : SurfaceChunkSize); }
void ComputeSurfaceFluxesParallel3() { ChunkedFluxes(SurfaceChunkSize); }
void ComputeSurfaceFluxesParallel4() { ChunkedFluxes(SurfaceChunkSize); }

void SurfaceFluxChunksInTeam() {
  int first = FirstSurface, last = LastSurface;
  if (!assembly::ClampSurfaceRange(&first, &last)) return;
  const Variant v = SelectVariant();
  if (v.rule == Rule::kNone) return;
  const bool old = OldVelocitiesInUse();
  ForEachChunkInTeam(first, last, NoThreads, std::max(SurfaceChunkSize, 0), [&](int from, int to) {
    if (to > last) to = last;
    if (from <= to) FluxLoop(from, to, v, old);
  });
}

void SurfaceFluxWholeGridSteps() {
  int first = FirstSurface, last = LastSurface;
  const bool any = assembly::ClampSurfaceRange(&first, &last);
  PostSteps(first, any ? last : first - 1);
}
