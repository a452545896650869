/*
 * Computes the eddy viscosity of a cell range in stages that work in place on the shared arrays
 * Cgamma and Cgammav. The turbulence model sets Cgamma, density and slide-block corrections change
 * it, and Cgammav is then copied from it or derived by a column model. Additions and factors
 * follow, and the viscous slide blocks overwrite both arrays last. The order matters because later
 * stages read what earlier ones left. Column rules climb from a bottom cell with WalkColumnUp, so
 * they can write cells beyond the range.
 */
#include "flow/eddy_viscosity.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "control/timei.h"
#include "flow/flow_state.h"
#include "flow/turbulence_sources.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/turbulence_options.h"
#include "model/cell_shape_options.h"
#include "solver/density.h"

namespace {

const char* const kRoutine = "ComputeEddyViscosity";

// The factor 90 is the 0.09 of the k-epsilon model times the water density 1000, which gives Pa s:
// k = 0.01 and epsilon = 0.001 make 9 plus the two added terms. The 1e-20 keeps a zero epsilon
// from dividing by zero, and MaxGamma caps the whole sum.
double Standard(int c) {
  const double k = Ckinen[c];
  return std::min(MaxGamma, 90.0 * k * k / (Cepsilon[c] + 1e-20) + MinGamma + ArtEddyVisc);
}

// Reads the Cgamma still stored for the cell, so the array must already hold a value and the
// result depends on the previous call.
double Relaxed(int c) { return 0.5 * Standard(c) + 0.5 * Cgamma[c]; }

// Wind speed at the current time: F 52, or the first wind value of the time series.
double WindSpeed() {
  double v = Wind[0];
  if (NoTimeiSteps > 0 && TimeiWind && TimeiTime) {
    const TimeiPoint p = TimeiPosition(stimet);
    // The weight belongs to point i0: with w = 0.25 and winds of 4 and 8 the result is 0.25 * 4 +
    // 0.75 * 8 = 7.
    v = p.w * TimeiWind[p.i0][0] + (1.0 - p.w) * TimeiWind[p.i1][0];
  }
  return v;
}

// Shear velocity of the wind drag law F 73.
double WindShearVelocity(double v) {
  double s;
  switch (F73Option) {
    case 0:
      if (v > 5.6) {
        const double a = 1.0 - 5.6 / v;
        s = v * v * (1.0 + 1.9 * a * a);
      } else {
        s = v * v;
      }
      break;
    case 1: s = 1.1 * v * v; break;
    case 2:
      if (v < 1.0) s = 1.25 * std::pow(v, 1.5);
      else if (v < 15.0) s = 0.5 * std::pow(v, 2.5);
      else s = 2.6 * v * v;
      break;
    default: s = v; break;
  }
  return std::sqrt(0.0012 * 0.001 * s);
}

// Half the water depth of the column of bottom cell b: the sum of its half heights.
double HalfDepth(int b) {
  double h = 0.0;
  WalkColumnUp(kRoutine, b, [&](int c) { h += Ckdist[c]; });
  return h;
}

void BaseValue(int first, int last) {
  const double floor = MinGamma + ArtEddyVisc;
  const bool relaxed = CellShapeIs(kRelaxedEddyViscosity);
  // The test looks at Wind[0] even where the time series supplies the speed, so a series takes
  // effect only with a positive first value in Wind.
  if (WindModel() && Wind[0] > 1e-10) {
    const double us = WindShearVelocity(WindSpeed());
    if (TurbulenceModelIs(kWindProfile)) {
      double value = floor;  // a range without a surface cell keeps the molecular value
      for (int c = first; c <= last; ++c)
        if (Ccellt[c] == 0) {
          value = us * 400.0 * Ckdist[c] * 0.5477 + ArtEddyVisc + MinGamma;
          break;
        }
      for (int c = first; c <= last; ++c) Cgamma[c] = value;
    } else {
      for (int c = first; c <= last; ++c) {
        if (Ccellt[c] != 0) continue;
        const int b = BottomCellOf(kRoutine, c);
        const double value = HalfDepth(b) * 0.11 * 2.0 * 1000.0 * us + ArtEddyVisc + MinGamma;
        WalkColumnUp(kRoutine, b, [&](int cc) { Cgamma[cc] = value; });
      }
    }
    return;
  }
  for (int c = first; c <= last; ++c) {
    double v;
    // The order of these tests decides between options set together: k-omega and RngModel win over
    // the relaxed form, and the relaxed form wins over the realizable one, which is why the call
    // after the loop tests relaxed again.
    if (NoTurbulenceEquations() && !(WindModel() && relaxed)) {
      v = floor;
    } else if (KOmegaModel()) {
      // k / omega is the kinematic eddy viscosity; like every other model's value it is held
      // as a dynamic viscosity (times the water density), the unit the momentum and the
      // turbulence equations read it in. Without the density the flow would see a turbulent
      // viscosity a thousand times too small and the k production would vanish beside its sink.
      v = 1000.0 * Ckinen[c] / (Cepsilon[c] + 1e-20);
    } else if (RngModel()) {
      const double k = Ckinen[c];
      v = std::min(MaxGamma, 84.5 * k * k / (Cepsilon[c] + 1e-20) + MinGamma + ArtEddyVisc);
    } else if (relaxed) {
      v = Relaxed(c);
    } else if (TurbulenceModelIs(kRealizableKEpsilon)) {
      continue;  // below
    } else {
      v = Standard(c);
    }
    Cgamma[c] = v;
  }
  if (TurbulenceModelIs(kRealizableKEpsilon) && !relaxed) ComputeRealizableEddyViscosity(first, last);
}

// Column quantities of models 8 to 13 for the column of bottom cell b.
struct Column {
  int bottom = 0;
  double ustar = 0.0, hh = 0.0, D = 0.0, Re = 0.0, r = 0.0, r1 = 0.0, r2 = 0.0;
  bool open_top = false;  // the top cell lacks a horizontal neighbour
};

Column ColumnValues(int b) {
  Column q;
  q.bottom = b;
  q.ustar = std::sqrt(std::max(0.0, 0.3 * Ckinen[b]));
  double speed = 0.0;
  int top = b;
  const int n = WalkColumnUp(kRoutine, b, [&](int c) {
    q.hh += Ckdist[c];
    speed += std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]);
    top = c;
  });
  q.D = 0.11 * q.ustar * 2.0 * q.hh * 1000.0;
  q.Re = 2.0 * q.hh * speed / n * 1e6;
  q.r = q.hh / (std::sqrt(Fareas[Csurfb[b]]) + 1e-15);
  const double A = (Barea && Cbedcell[b] > 0) ? Barea[Cbedcell[b]] : 0.0;
  // With no bed area A is 0 and the 1e-15 makes r1 and r2 huge, so the ratio tests in
  // VerticalValue fail and the column keeps its Cgamma.
  q.r1 = q.hh / std::sqrt(A + 1e-15);
  q.r2 = q.hh / (std::sqrt(A) + 1e-15);
  q.open_top = Ccelle[top] == 0 || Ccellw[top] == 0 || Ccells[top] == 0 || Ccelln[top] == 0;
  return q;
}

// Vertical eddy viscosity of cell c in its column q (models 8 to 13).
double VerticalValue(int model, const Column& q, int c) {
  const double g = Cgamma[c];
  // M is the geometric mean of the model's value and D, plus 0.001: g = 4 and D = 9 give 6.001.
  const double M = std::sqrt(std::max(0.0, g * q.D)) + 0.001;
  const bool shear = q.ustar > 1e-10;
  switch (model) {
    case kColumnDampedWall:
    case kColumnDampedLowRe: {
      if (q.Re >= 3000.0) return g;
      double y = Ckdist[c];
      // Wall distance of the cell centre: its own half height plus the full heights of the cells
      // beneath. Half heights of 0.05 with two cells below give 0.05 + 0.1 + 0.1 = 0.25. The count
      // n bounds the loop.
      for (int b = Ccellb[c], n = 0; b > 0 && n <= znumber + 2; b = Ccellb[b], ++n) y += 2.0 * Ckdist[b];
      const double yp = y * q.ustar * 1e6;
      double f;
      if (model == kColumnDampedWall) {
        f = 1.0 - std::exp(-0.0002 * yp - 0.00065 * yp * yp);
      } else {
        const double ret = std::max(1e-20, Ckinen[c] * Ckinen[c] * 1e6 / (Cepsilon[c] + 1e-20));
        const double a = 1.0 - std::exp(-0.03846 * yp);
        f = a * a * (1.0 + 4.1 * std::pow(ret, -0.75));
      }
      return std::max(0.0, f) * g + 0.001;
    }
    case kColumnMixing: return (q.r < 0.1 && shear) ? M : g;
    case kColumnMixingShallow:
      if (q.r < 0.05 && shear) return q.D + 0.001;
      return (q.r < 0.1 && shear) ? M : g;
    default:  // kColumnMixingBedArea and kColumnMixingOpenTop
      if (model == kColumnMixingOpenTop && !q.open_top) return g;
      if (q.r1 < 0.1 && shear) return q.D + 0.001;
      return (q.r2 < 0.2 && shear) ? M : g;
  }
}

void ColumnModels(int model, int first, int last) {
  Column q;
  for (int c = first; c <= last; ++c) {
    // q is kept until the next bottom cell, so the cells of a column must be numbered one after
    // another from the bottom up. A range that starts inside a column looks up its bottom cell
    // first.
    if (Ccellb[c] == 0) q = ColumnValues(c);
    else if (c == first) q = ColumnValues(BottomCellOf(kRoutine, c));
    Cgammav[c] = VerticalValue(model, q, c);
  }
}

// Calls f(bottom) for every bottom cell of the range.
template <class F>
void ForColumns(int first, int last, F&& f) {
  for (int c = first; c <= last; ++c)
    if (Ccellb[c] == 0) f(c);
}

double MeanSpeed(int b) {
  double s = 0.0;
  const int n = WalkColumnUp(kRoutine, b, [&](int c) { s += std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]); });
  return s / n;
}

void Additions(int first, int last) {
  const int eq = EquationNo;
  const bool slide = FlowSlideFlag.load() != 0;
  if (F14_1 > 0.001)
    for (int c = first; c <= last; ++c) {
      // The constant is added before the factors are applied, so F149_1 and F149_2 scale it too.
      Cgamma[c] += F14_1;
      Cgammav[c] += F14_1;
    }
  if (F149_1 < 0.99 || F149_1 > 1.01)
    for (int c = first; c <= last; ++c) Cgammav[c] *= F149_1;
  if (F149_2 < 0.99 || F149_2 > 1.01)
    for (int c = first; c <= last; ++c) Cgamma[c] *= F149_2;
  if (F440_1 > 1e-20)
    ForColumns(first, last, [&](int b) {
      const bool ew = Ccelle[b] == 0 || Ccellw[b] == 0;
      const bool ns = Ccelln[b] == 0 || Ccells[b] == 0;
      if (ew && ns) WalkColumnUp(kRoutine, b, [&](int c) { Cgamma[c] *= F440_1; });
    });
  if (F290_1 > 1e-10 && Bdepth && Bformheight && eq <= 3)
    ForColumns(first, last, [&](int b) {
      const int bc = Cbedcell[b];
      if (bc <= 0) return;
      // The factor never reduces the viscosity: form height 0.2, depth 2 and F290_1 = 20 give 2,
      // while F290_1 = 5 gives 0.5 and is raised to 1.
      const double f = std::max(1.0, F290_1 * Bformheight[bc] / (Bdepth[bc] + 1e-20));
      WalkColumnUp(kRoutine, b, [&](int c) { Cgammav[c] *= f; });
    });
  const int opt = F281_1;
  if (opt >= 1 && opt <= 6) {
    const double C = F281_2;
    ForColumns(first, last, [&](int b) {
      const int bc = Cbedcell[b];
      if (bc <= 0) return;
      const double h = Bdepth ? Bdepth[bc] : 0.0;
      double inc = 0.0;
      bool both = false;
      switch (opt) {
        case 1:
        case 2:
          // A return inside this switch leaves the lambda, so it skips one column and not the rest
          // of Additions.
          if (!Bfroude || !Bformheight || (opt == 1 && eq > 3)) return;
          inc = C * 1000.0 * Bformheight[bc] * Bfroude[bc] * std::sqrt(9.81 * h) / (28.8 * h * Ckdist[b]);
          both = opt == 2;
          break;
        case 3:
          if (!Bfroude || !Bformheight || slide) return;
          inc = C * 1000.0 * Bformheight[bc] * Bfroude[bc] * std::sqrt(9.81 * h);
          both = true;
          break;
        case 4:
          if (!Bformheight || slide || eq > 3) return;
          inc = C * 1000.0 * Bformheight[bc] * MeanSpeed(b);
          break;
        case 5:
          if (slide || eq > 3) return;
          inc = C * 1000.0 * 0.5 * h * MeanSpeed(b);
          break;
        default:
          if (slide) return;
          inc = C * 1000.0 * 0.5 * h * MeanSpeed(b);
          // 0.7692 is 1 / 1.3, the Prandtl number of epsilon. The division in ComputeEddyViscosity
          // ran earlier and does not reach an amount added here.
          if (eq == 6) inc *= 0.7692;
          break;
      }
      WalkColumnUp(kRoutine, b, [&](int c) {
        Cgammav[c] += inc;
        if (both) Cgamma[c] += inc;
      });
    });
  }
  const int o144 = F144Option;
  if (o144 == 2 || o144 == 4 || o144 == 7 || (o144 == 8 && Bfroude)) {
    const double V = F144Value;
    for (int c = first; c <= last; ++c) {
      const double s = std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]);
      if (o144 == 2 || o144 == 4) {
        if (Ccellb[c] != 0) continue;
        const double inc = V * s / std::sqrt(Fareas[Csurfb[c]]);
        Cgamma[c] += inc;
        if (o144 == 4) Cgammav[c] += inc;
      } else {
        double inc = 2.0 * V * Ckdist[c] * 1000.0 * s;
        if (o144 == 8) {
          const int bc = Cbedcell[c];
          // The clamp makes the root below run from 0 to 1: a value of 0.4 gives sqrt(0.2 / 0.8) =
          // 0.5, and a cell without a bed cell gets no increment.
          const double fr = std::clamp(bc > 0 ? Bfroude[bc] : 0.2, 0.2, 1.0);
          inc *= std::sqrt((fr - 0.2) / 0.8);
        }
        Cgamma[c] += inc;
        Cgammav[c] += inc;
      }
    }
  }
}

// Viscous value of the slide blocks (F 236 first value positive).
void SlideViscosity() {
  // Works through whole blocks whatever the range; ComputeEddyViscosity calls it only for a range
  // that ends at the last cell.
  for (int blk = 1; blk <= NoBlocks && blk < kBlockTableSize; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    if (r.special != 1) continue;
    double G;
    if (F236Value2 > 0.0) {
      G = F236Value2;
    } else if (r.lastcell - r.firstcell == r.lastbed - r.firstbed) {
      G = 1e7;
    } else {
      int n = 0;
      double a = 0.0, us = 0.0, strength = 0.0, weight = 0.0;
      for (int b = r.firstbed; b <= r.lastbed; ++b) {
        if (b < 1 || b > NoBedCells) continue;
        const int bottom = Bcellb[b];
        // The sums start at the cell above the bottom cell; columns of one layer are left out, and
        // n counts the rest.
        const int s = bottom > 0 ? Ccellt[bottom] : 0;
        if (s <= 0) continue;
        ++n;
        a += Ckdist[s];
        us += std::fabs(Cxvel[s]);
        double above = 0.0;
        WalkColumnUp(kRoutine, s, [&](int c) { above += Ckdist[c]; });
        above *= 2.0;
        const double level = Bslidelevel ? Bslidelevel[b] : 0.0;
        const double ground = Bgroundwater ? Bgroundwater[b] : 0.0;
        // The layer between slide level and groundwater is dry, the remaining thickness wet: above
        // = 5, level 12 and groundwater 10 give dry 2 and wet 3.
        const double dry = std::max(0.0, level - ground);
        const double wet = std::max(0.0, above - dry);
        const double az = Faz[Csurfb[s]];
        // Friction acts on the wet layer's weight less that of the water (1.825 - 1 = 0.825),
        // while the sum in weight takes it in full.
        strength += (9810.0 * (0.825 * wet + 1.36 * dry) * SlideFriction + SlideCohesion) * az;
        weight += 9810.0 * (1.825 * wet + 1.36 * dry) * az;
      }
      if (n == 0) {
        G = std::fabs(F236Value2);
      } else {
        a /= n;
        us /= n;
        const double safety = SlideSafety[0];
        // The 1e-8 terms keep the quotients finite for a mass at rest. The middle term is 0 once
        // safety reaches F334Value1; below that it enlarges the divisor and lowers G.
        G = a * strength /
                (us + std::max(0.0, F334Value1 - safety) * TimeStep * strength / (weight + 1e-8) + 1e-8) +
            F338_1;
      }
    }
    for (int b = r.firstbed; b <= r.lastbed; ++b) {
      if (b < 1 || b > NoBedCells || Bcellb[b] <= 0) continue;
      int level = 0;
      WalkColumnUp(kRoutine, Bcellb[b], [&](int c) {
        // The two lowest cells take G and those above ten times as much, which makes the upper
        // body stiffer than its base.
        const double v = level < 2 ? G : 10.0 * G;
        Cgamma[c] = v;
        Cgammav[c] = v;
        ++level;
      });
    }
  }
}

}  // namespace

void ComputeEddyViscosity(int first, int last) {
  if (first > last) return;
  // 1. Base value by model.
  BaseValue(first, last);
  // 2. Turbulent Prandtl number of epsilon.
  if (EquationNo == 6 && EpsilonPrandtlModel())
    for (int c = first; c <= last; ++c) Cgamma[c] *= 0.7692;
  // 3. Density coupling.
  if (TurbDensFlag == 2) {
    const double floor = MinGamma + ArtEddyVisc;
    for (int c = first; c <= last; ++c) {
      // At the top or bottom the cell itself stands in for the missing neighbour; a column of one
      // cell has no difference to form and gets no factor.
      const int above = Ccellt[c] > 0 ? Ccellt[c] : c;
      const int below = Ccellb[c] > 0 ? Ccellb[c] : c;
      if (above != below) Cgamma[c] *= StratificationFactor(below, above);
      if (Cgamma[c] < floor) Cgamma[c] = floor;
    }
  } else if (TurbDensFlag == 5 && Cdamping) {
    for (int c = first; c <= last; ++c) Cgamma[c] *= Cdamping[c];
  }
  // 4. Slide block, fixed value.
  const int lastblock = std::min(NoBlocks, kBlockTableSize - 1);
  if (FlowSlideFlag.load() == 1 && lastblock >= 1 && BlockTable[lastblock].special > 0) {
    const BlockRecord& r = BlockTable[lastblock];
    for (int c = std::max(1, r.firstcell); c <= std::min(r.lastcell, NoCells); ++c) Cgamma[c] = std::fabs(F236Value2);
  } else if (SlideOption == 1 && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    for (int c = std::max(1, r.firstcell); c <= std::min(r.lastcell, NoCells); ++c) Cgamma[c] = std::fabs(F236Value2);
  }
  // 5. Vertical value.
  const bool column_model = ColumnViscosityModel();
  // A column model writes Cgammav itself from the Cgamma finished above, so the copy is skipped
  // for it.
  if (F121_1 == 0 && !column_model)
    for (int c = first; c <= last; ++c) Cgammav[c] = Cgamma[c];
  // 6. Column models.
  if (column_model) ColumnModels(TurbulenceModelNumber(), first, last);
  // 7. Additions and factors.
  Additions(first, last);
  // 8. Slide blocks, viscous value.
  if (SlideOption > 0 && last == NoCells) SlideViscosity();
}

void ComputeRealizableEddyViscosity(int first, int last) {
  for (int c = first; c <= last; ++c) {
    double g[3][3];
    VelocityGradients(c, g);
    const double V = Cvolume[c], V2 = V * V;
    double s2 = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double s = g[i][j] + g[j][i];
        s2 += s * s;
      }
    // The gradients in g still carry the cell volume, so squares are divided by V2 and the cubic T
    // below by V2 * V. The 0.25 is the square of the half in the strain rate (g + g transposed) /
    // 2.
    s2 = 0.25 * s2 / V2;
    const double a = g[0][1] - g[1][0], b = g[0][2] - g[2][0], e = g[1][2] - g[2][1];
    const double ustar = std::sqrt(s2 + 0.25 * (a * a + b * b + e * e) / V2);
    // Computing W without strain would divide by zero. The value -1 makes the cosine below cos(pi
    // / 3) = 0.5.
    double W = -1.0;  // no strain
    if (s2 > 0.0) {
      double T = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) T += (g[i][j] + g[j][i]) * (g[j][k] + g[k][j]) * (g[k][i] + g[i][k]);
      T /= V2 * V;
      W = std::clamp(2.54 * T / (8.0 * std::pow(s2, 1.5)), -1.0, 1.0);
    }
    const double k = Ckinen[c], eps = Cepsilon[c] + 1e-20;
    // With W = -1 and k * ustar / eps = 10 this gives 1 / (4.04 + 12.7) = 0.06; at 4 it gives 0.11
    // and is cut to 0.09.
    const double cmu =
        std::min(0.09, 1.0 / (4.04 + 2.54 * std::cos(0.333333 * std::acos(W)) * k * ustar / eps));
    Cgamma[c] = cmu * 1000.0 * k * k / eps;
  }
}
