#include "flow/pressure_gradient_sources.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "flow/gradients.h"
#include "flow/wall_laws.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/dry_sides.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/surface_options.h"
#include "model/surfaces.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/interface_lists.h"
#include "solver/sources.h"

namespace {

constexpr double kWaterWeight = 9810.0;      // 1000 kg/m3 x 9.81 m/s2
constexpr double kHalfWaterWeight = 4905.0;  // half of it

double Sx(const double* a, int s) { return (s >= 1 && s <= NoSurfaces) ? a[s] : 0.0; }

// First-order difference of p across the cell.
double First(const double* p, int c, int plus, int minus) {
  if (plus && minus) return 0.5 * (p[plus] - p[minus]);
  if (plus) return p[plus] - p[c];
  if (minus) return p[c] - p[minus];
  return 0.0;
}

// First with the interface lists: a side with several neighbours takes the area mean of
// theirs (the single neighbour there is only the lowest of them).
double ListedFirst(const double* p, int c, int plus, int plusSide, int minus, int minusSide) {
  double vp = 0.0, vm = 0.0;
  const bool hp = ListedMean(p, c, plusSide, &vp) || (plus && (vp = p[plus], true));
  const bool hm = ListedMean(p, c, minusSide, &vm) || (minus && (vm = p[minus], true));
  if (hp && hm) return 0.5 * (vp - vm);
  if (hp) return vp - p[c];
  if (hm) return p[c] - vm;
  return 0.0;
}

// The side neighbour nb of cell c on `side` (Csurfe ...), or 0 under a lid where that side of
// c's water column stands dry over its whole height: the grid line between the two columns (a dry
// stub from the bank, a dry line along the flow) is a wall, and the cell beyond it lies on the
// other side of the dry ground. The generator keeps the two cells as neighbours; their pressures
// differ by what the flow around the dry ground makes of them, and taken across the wall into the
// difference of the cell in front of it, the low pressure in the lee drove that cell into the wall
// (in front of a dry stub on a bend, 1.86 m/s into a face that carries no water, three times the
// reach's mean column speed). The free-surface methods keep the difference across such sides,
// which their columns dry and wet through as the levels move.
int Through(int c, int nb, const int* side) { return (nb && RigidLid() && DryColumnSide(c, side)) ? 0 : nb; }

// Second-order one-sided difference at the ends of grid lines.
// `plusSide`, `minusSide`: the face arrays of the two directions, where the second neighbour is
// taken only through a side of the first that has water (`Through`); none for the vertical.
double Second(const double* p, int c, int plus, int minus, const int* plusArr, const int* minusArr,
              const int* plusSide = nullptr, const int* minusSide = nullptr) {
  if (plus && minus) return 0.5 * (p[plus] - p[minus]);
  if (plus) {
    const int pp = plusSide ? Through(plus, plusArr[plus], plusSide) : plusArr[plus];
    return pp ? (4.0 * p[plus] - 3.0 * p[c] - p[pp]) / 2.0 : p[plus] - p[c];
  }
  if (minus) {
    const int mm = minusSide ? Through(minus, minusArr[minus], minusSide) : minusArr[minus];
    return mm ? (3.0 * p[c] - 4.0 * p[minus] + p[mm]) / 2.0 : p[c] - p[minus];
  }
  return 0.0;
}

// The weight per unit height (N/m3) that turns the cell pressure into the piezometric head
// p + 9810 z. Only a pressure that carries the weight of the water (F 181 1 to 3, where the
// weight is a source of W) holds the hydrostatic part 9810 (zs - z); otherwise the cell
// pressure is already the piezometric head less a constant, and adding 9810 z to it drove a
// flow of its own wherever the layers tilt (over a scour hole two columns ran upstream).
double HeadWeight() { return PressureHoldsTheWeight() ? kWaterWeight : 0.0; }
double HalfHeadWeight() { return PressureHoldsTheWeight() ? kHalfWaterWeight : 0.0; }

// First-order difference of the piezometric head p + 9810 z.
double PiezometricFirst(int c, int plus, int minus) {
  const double* p = Cpres;
  const double* z = Czcenter;
  const double g = HeadWeight(), half = HalfHeadWeight();
  if (plus && minus) return (p[plus] - p[minus]) / 2.0 + half * (z[plus] - z[minus]);
  if (plus) return p[plus] - p[c] + g * (z[plus] - z[c]);
  if (minus) return p[c] - p[minus] + g * (z[c] - z[minus]);
  return 0.0;
}
double PiezometricSecond(int c, int plus, int minus, const int* plusArr, const int* minusArr, const int* plusSide,
                         const int* minusSide) {
  const double* p = Cpres;
  const double* z = Czcenter;
  const double g = HeadWeight(), half = HalfHeadWeight();
  if (plus && minus) return (p[plus] - p[minus]) / 2.0 + half * (z[plus] - z[minus]);
  if (plus) {
    const int pp = Through(plus, plusArr[plus], plusSide);
    if (pp) return (4.0 * p[plus] - 3.0 * p[c] - p[pp]) / 2.0 + half * (4.0 * z[plus] - 3.0 * z[c] - z[pp]);
    return p[plus] - p[c] + g * (z[plus] - z[c]);
  }
  if (minus) {
    const int mm = Through(minus, minusArr[minus], minusSide);
    if (mm) return (3.0 * p[c] - 4.0 * p[minus] + p[mm]) / 2.0 + half * (3.0 * z[c] - 4.0 * z[minus] + z[mm]);
    return p[c] - p[minus] + g * (z[c] - z[minus]);
  }
  return 0.0;
}

struct Faces {
  int e, w, n, s, t, b;
};
Faces FacesOf(int c) { return {Csurfe[c], Csurfw[c], Csurfn[c], Csurfs[c], Csurft[c], Csurfb[c]}; }

// Standard assembly (with the vertical term) or the horizontal one (without it).
void Assemble(int c, int eq, double di, double dj, double dk, bool vertical) {
  const Faces f = FacesOf(c);
  if (eq == 1 || eq == 2) {
    const double* a = eq == 1 ? Fareax : Fareay;
    double force = (Sx(a, f.e) + Sx(a, f.w)) * di + (Sx(a, f.n) + Sx(a, f.s)) * dj;
    if (vertical) force += (Sx(a, f.t) + Sx(a, f.b)) * dk;
    Csource[c] -= 0.5 * force;
  } else {
    Csource[c] -= dk * Sx(Faz, f.t);
  }
}

// Vertical difference and the vertical distance R of the slope-resolved options.
void VerticalWithDistance(int c, double* dk, double* r) {
  const int t = Ccellt[c], b = Ccellb[c];
  const double* p = Cpres;
  const double* kd = Ckdist;
  if (t && b) {
    *dk = (p[t] - p[b]) / 2.0;
    *r = (2.0 * kd[c] + kd[t] + kd[b]) / 2.0;
  } else if (t) {
    *dk = p[t] - p[c];
    *r = kd[t] + kd[c];
  } else if (b) {
    *dk = p[c] - p[b];
    *r = kd[c] + kd[b];
  } else {
    *dk = 0.0;
    *r = 1e-20;
  }
}

double Distance(int a, int b, bool horizontal) {
  const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b], dz = Czcenter[a] - Czcenter[b];
  return horizontal ? std::sqrt(dx * dx + dy * dy) : std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Horizontal pressure gradient times H along one grid line, from the slope of the line.
double SlopeResolved(int c, int plus, int minus, double* dk, double r) {
  const double* p = Cpres;
  const double* z = Czcenter;
  double g, l, h, alpha;
  if (plus && minus) {
    g = (p[plus] - p[minus]) / 2.0;
    l = Distance(plus, minus, false) / 2.0;
    h = Distance(plus, minus, true) / 2.0;
    alpha = std::asin(std::clamp((z[plus] - z[minus]) / (2.0 * l), -1.0, 1.0));
  } else if (plus) {
    g = p[plus] - p[c];
    l = Distance(plus, c, false);
    h = Distance(plus, c, true);
    alpha = std::asin(std::clamp((z[plus] - z[c]) / l, -1.0, 1.0));
  } else if (minus) {
    g = p[c] - p[minus];
    l = Distance(c, minus, false);
    h = Distance(c, minus, true);
    alpha = std::asin(std::clamp((z[c] - z[minus]) / l, -1.0, 1.0));
  } else {
    return 0.0;
  }
  const double phi = 1.570796326 - alpha;
  *dk += 1e-20;
  const double beta = std::atan((g * r / (l * *dk) - std::cos(phi)) / std::sin(phi));
  return *dk / (std::cos(beta) * r) * std::sin(beta) * h;
}

void SlopeResolvedCell(int c, int eq, bool slide) {
  double dk, r;
  VerticalWithDistance(c, &dk, &r);
  if (slide && Cslideratio && Ccellt[c] && Ccellb[c]) {
    const double rp = Cslideratio[c], rb = Cslideratio[Ccellb[c]];
    if (rp > 1.0 && rb < 1.0) {
      const double a = std::min(rp - rb, 1.0);
      const int t = Ccellt[c];
      dk = (1.0 - a) * dk + a * (Cpres[t] - Cpres[c]);
      r = (1.0 - a) * r + a * (Ckdist[t] + Ckdist[c]);
    }
  }
  const double di = SlopeResolved(c, Ccelle[c], Ccellw[c], &dk, r);
  const double dj = SlopeResolved(c, Ccelln[c], Ccells[c], &dk, r);
  Assemble(c, eq, di, dj, dk, false);
}

double Froude(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (!Bfroude || b < 1 || b > NoBedCells) return 0.0;
  return Bfroude[b];
}

void SlopeCorrectedCell(int c, int eq) {
  double dk, r;
  VerticalWithDistance(c, &dk, &r);
  const double* p = Cpres;
  const double* z = Czcenter;
  const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  double di = 0.0, dz = 0.0;
  if (e && w) {
    di = (p[e] - p[w]) / 2.0;
    dz = z[e] - z[w];
  } else if (e) {
    di = p[e] - p[c];
    dz = z[e] - z[c];
  } else if (w) {
    di = p[c] - p[w];
    dz = z[c] - z[w];
  }
  const double a = dz / r, cv = F355Value;
  const bool horizontal_eq = eq == 1 || eq == 2;
  const Faces f = FacesOf(c);
  switch (F355Option) {
    case 0: di -= a * dk * cv; break;
    case 1: di -= std::pow(a, cv) * dk / 2.0; break;
    case 2: di -= std::pow(a, cv) * dk * std::pow(0.5, 1.0 / cv); break;
    case 3:
    case 6: di -= std::clamp(a / 2.0, -cv, cv) * dk; break;
    case 7:
      di -= a * dk / 2.0;
      if (horizontal_eq) dk *= cv;
      break;
    case 8: di -= std::min(a, cv) * dk; break;
    case 9: di = std::min(di - a * dk / 2.0, kWaterWeight * 4.0 * Cidist[c] * cv); break;
    case 10: di -= (a / 2.0) * std::max(dk, -kWaterWeight * r); break;
    case 11: di -= (a / 2.0) * dk * std::min(1.0, -dk / (kWaterWeight * r)); break;
    case 14: {
      double fr = 4.0 * Froude(c);
      fr = fr > 0.0 ? std::min(fr, 1.0) : 0.0;
      di -= a * dk * cv * fr;
      break;
    }
    case 4:
      if (horizontal_eq) {
        di -= a * dk / 2.0;
        dk *= std::clamp(2.0 * (-cv - Sx(Fvec_x, f.t)), 0.0, 1.0);
      }
      break;
    case 5:
      if (horizontal_eq) {
        di -= a * dk / 2.0;
        const double ratio = std::fabs(2.0 * Sx(Fflux, f.b) / (Sx(Fflux, f.w) + Sx(Fflux, f.e) + 1e-20));
        dk *= std::clamp(ratio - cv, 0.0, 1.0);
      }
      break;
    default: break;
  }
  double dj = 0.0, dzj = 0.0;
  if (n && s) {
    dj = (p[n] - p[s]) / 2.0;
    dzj = z[n] - z[s];
  } else if (n) {
    dj = p[n] - p[c];
    dzj = z[n] - z[c];
  } else if (s) {
    dj = p[c] - p[s];
    dzj = z[c] - z[s];
  }
  if (n || s) {
    if (F496_1 == 0) dj -= (dzj / r) * dk * cv;
    else if (F496_1 == 1) dj -= std::pow(dzj / r, cv) * dk / 2.0;
    else Log("Error for gradients in j-direction: not coded yet\n\n");
  }
  if (horizontal_eq) {
    if (F487_1 == 1) dk = 0.0;
    else if (F487_1 == 2) dk *= std::max(0.0, 1.0 - Sx(Fvec_z, f.t) - 0.1);
  }
  Assemble(c, eq, di, dj, dk, true);
}

void NearlyClosedCell(int c, int eq, bool substitutes) {
  int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  if (substitutes && F114Option == 20) {
    if (!w && Ccellw2) w = Ccellw2[c];
    if (!e && Ccelle2) e = Ccelle2[c];
    if (!s && Ccells2) s = Ccells2[c];
    if (!n && Ccelln2) n = Ccelln2[c];
  }
  const double* p = Cpres;
  const double kd = Ckdist[c], lim = 0.1 * F86Value;
  auto height = [&](int face, double half) { return (half > 0.0) ? Sx(Fareas, face) / (2.0 * half) : 0.0; };
  auto dir = [&](int plus, int minus, int fminus, int fplus, double half) {
    const double hm = height(fminus, half), hp = height(fplus, half);
    if (plus && (!minus || (hm < 0.2 * kd && hm < lim))) return p[plus] - p[c];
    if (minus && (!plus || (hp < 0.2 * kd && hp < lim))) return p[c] - p[minus];
    if (plus && minus) return (p[plus] - p[minus]) / 2.0;
    return 0.0;
  };
  double di = dir(e, w, Csurfw[c], Csurfe[c], Cjdist[c]);
  double dj = dir(n, s, Csurfs[c], Csurfn[c], Cidist[c]);
  if ((!e || !w) && (!n || !s)) di = dj = 0.0;
  Assemble(c, eq, di, dj, First(p, c, Ccellt[c], Ccellb[c]), true);
}

bool IsBottomCell(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (b >= 1 && b <= NoBedCells && Bcellb) return Bcellb[b] == c;
  return Ccellb[c] == 0;
}

}  // namespace

void AddPressureForces(int first, int last) {
  // The option is chosen once per call; each loop runs over the range without tests.
  const int eq = EquationNo;
  const int dir = eq == 1 || eq == 2 ? eq : 3;
  const int option = F114Option;
  const double* p = Cpres;
  switch (option) {
    case 0:
      if (MultiNeighbourGrid()) {
        for (int c = first; c <= last; ++c)
          Assemble(c, eq, ListedFirst(p, c, Ccelle[c], kListEast, Ccellw[c], kListWest),
                   ListedFirst(p, c, Ccelln[c], kListNorth, Ccells[c], kListSouth), First(p, c, Ccellt[c], Ccellb[c]),
                   true);
        break;
      }
      if (PressureHoldsTheWeight() && eq != 3) {
        // The total pressure carries the weight of the water; its horizontal force is taken from
        // the piezometric head p + 9810 z, so the hydrostatic part cancels on any cell shape and
        // still water stays still (the weight in the vertical equation is balanced there).
        for (int c = first; c <= last; ++c)
          Assemble(c, eq, PiezometricFirst(c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw)),
                   PiezometricFirst(c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs)),
                   PiezometricFirst(c, Ccellt[c], Ccellb[c]), true);
        break;
      }
      for (int c = first; c <= last; ++c)
        Assemble(c, eq, First(p, c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw)),
                 First(p, c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs)),
                 First(p, c, Ccellt[c], Ccellb[c]), true);
      break;
    case 1:
      for (int c = first; c <= last; ++c)
        Assemble(c, eq, PiezometricFirst(c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw)),
                 PiezometricFirst(c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs)),
                 First(p, c, Ccellt[c], Ccellb[c]), false);
      break;
    case 2:
      for (int c = first; c <= last; ++c)
        Assemble(c, eq,
                 PiezometricSecond(c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw), Ccelle, Ccellw,
                                   Csurfe, Csurfw),
                 PiezometricFirst(c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs)),
                 Second(p, c, Ccellt[c], Ccellb[c], Ccellt, Ccellb), false);
      break;
    case 3:
      for (int c = first; c <= last; ++c)
        Assemble(c, eq,
                 Second(p, c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw), Ccelle, Ccellw, Csurfe,
                        Csurfw),
                 Second(p, c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs), Ccelln, Ccells, Csurfn,
                        Csurfs),
                 First(p, c, Ccellt[c], Ccellb[c]), true);
      break;
    case 4:
    case 7:
      for (int c = first; c <= last; ++c) SlopeResolvedCell(c, eq, option == 7);
      break;
    case 5:
      for (int c = first; c <= last; ++c)
        Assemble(c, eq, First(p, c, Through(c, Ccelle[c], Csurfe), Through(c, Ccellw[c], Csurfw)),
                 First(p, c, Through(c, Ccelln[c], Csurfn), Through(c, Ccells[c], Csurfs)),
                 First(p, c, Ccellt[c], Ccellb[c]), false);
      break;
    case 6:
      for (int c = first; c <= last; ++c)
        if (!IsBottomCell(c)) Csource[c] -= PressureForceAtLevel(dir, c);
      break;
    case 8:
      for (int c = first; c <= last; ++c) SlopeCorrectedCell(c, eq);
      break;
    case 9:
      for (int c = first; c <= last; ++c) Csource[c] -= PressureForceBedBlend(dir, c);
      break;
    case 10:
      for (int c = first; c <= last; ++c) Csource[c] -= PressureForceNormalBlend(dir, c);
      break;
    default:
      if (option >= 11 && option <= 100)
        for (int c = first; c <= last; ++c) NearlyClosedCell(c, eq, option >= 20);
      break;
  }
}

void WallAndPressureTermsParallel(int chunksize) {
  const int first = FirstCell, last = LastCell;
  const int chunks = NoThreads > 0 ? NoThreads : 1;
  const int size = chunksize > 0 ? chunksize : last - first + 1;
  ForEachChunk(first, last, chunks, size, [](int from, int to) {
    for (int c = from; c <= to; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(from, to);
    AddPressureForces(from, to);
  });
}
