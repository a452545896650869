// Velocity correction by the gradient of the pressure correction: the default form and the
// variants for shallow edge cells, closed faces, slides and the top cells of F 36 = 11.
#include <algorithm>
#include <cmath>

#include "control/control_table.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/surface_options.h"
#include "model/correction_options.h"
#include "model/neighbour_options.h"
#include "solver/interface_lists.h"
#include "solver/pressure_apply.h"
#include "solver/pressure_state.h"

namespace {

// kNoW leaves Czvel untouched, kFullW applies all three differences to it, and kOwnW applies the
// vertical difference alone.
enum WMode { kNoW, kFullW, kOwnW };

// Differences of p' per grid direction, not yet divided by any length. The zero defaults mean that
// a direction left unset corrects nothing.
struct Diffs {
  double di = 0.0, dj = 0.0, dk = 0.0;
};

thread_local double* gP = nullptr;  // p' of the current call (read relaxed-atomically)
inline double P(int c) { return LoadRelaxed(gP, c); }

// Difference across c between its upper and lower neighbour (0 = none).
double Across(int c, int upper, int lower) {
  // Both forms span one cell: neighbours of 6 and 2 give 0.5 * 4 = 2, and a lone upper neighbour
  // of 4 beside a cell value of 2 also gives 2.
  if (upper > 0 && lower > 0) return 0.5 * (P(upper) - P(lower));
  if (upper > 0) return P(upper) - P(c);
  if (lower > 0) return P(c) - P(lower);
  return 0.0;
}

// Across with the interface lists: a side with several neighbours takes the area mean of
// their p' (the single neighbour there is only the first of them).
double AcrossListed(int c, int upper, int upperSide, int lower, int lowerSide) {
  double vu = 0.0, vl = 0.0;
  // The listed mean goes first; the plain neighbour is read only when ListedMean returns false and
  // the index is positive.
  const bool hu = ListedMean(gP, c, upperSide, &vu) || (upper > 0 && (vu = P(upper), true));
  const bool hl = ListedMean(gP, c, lowerSide, &vl) || (lower > 0 && (vl = P(lower), true));
  if (hu && hl) return 0.5 * (vu - vl);
  if (hu) return vu - P(c);
  if (hl) return P(c) - vl;
  return 0.0;
}

// Interface lists matter only for the horizontal sides; the vertical difference uses the single
// top and bottom neighbours on every grid.
Diffs Standard(int c) {
  Diffs d;
  if (MultiNeighbourGrid()) {
    d.di = AcrossListed(c, Ccelle[c], kListEast, Ccellw[c], kListWest);
    d.dj = AcrossListed(c, Ccelln[c], kListNorth, Ccells[c], kListSouth);
  } else {
    d.di = Across(c, Ccelle[c], Ccellw[c]);
    d.dj = Across(c, Ccelln[c], Ccells[c]);
  }
  d.dk = Across(c, Ccellt[c], Ccellb[c]);
  return d;
}

// One-sided differences halved across a closed face (variants 8 and 9).
Diffs ClosedFaceHalved(int c) {
  Diffs d = Standard(c);
  const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  // Halving gives the mean of the open side's difference and a zero difference at the closed face:
  // 2 becomes 1. A missing neighbour behind a face that still has area keeps the full difference.
  if (e > 0 && w <= 0 && Fareas[Csurfw[c]] < 1e-10) d.di *= 0.5;
  if (w > 0 && e <= 0 && Fareas[Csurfe[c]] < 1e-10) d.di *= 0.5;
  if (n > 0 && s <= 0 && Fareas[Csurfs[c]] < 1e-10) d.dj *= 0.5;
  if (s > 0 && n <= 0 && Fareas[Csurfn[c]] < 1e-10) d.dj *= 0.5;
  return d;
}

// A side is dropped when half its face height is below both 0.2 * Ckdist and 0.1 * F86Value. With
// Ckdist 0.5, F86Value 1, width 1 and a lower face area of 0.08, hLow is 0.04, below both limits
// of 0.1, so the upper difference is used. The lower side is tested first, so two thin sides also
// end in the upper difference. A width of zero counts as height zero.
double ThinFace(int c, int up, int low, int upFace, int lowFace, double width) {
  const double hLow = width > 0.0 ? 0.5 * Fareas[lowFace] / width : 0.0;
  const double hUp = width > 0.0 ? 0.5 * Fareas[upFace] / width : 0.0;
  if (up > 0 && (low <= 0 || (hLow < 0.2 * Ckdist[c] && hLow < 0.1 * F86Value))) return P(up) - P(c);
  if (low > 0 && (up <= 0 || (hUp < 0.2 * Ckdist[c] && hUp < 0.1 * F86Value))) return P(c) - P(low);
  if (up > 0 && low > 0) return 0.5 * (P(up) - P(low));
  return 0.0;
}

// Thin-face rule (variants 10 and 20); `substitute` replaces missing side neighbours.
Diffs ThinFaceRule(int c, bool substitute) {
  int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  if (substitute) {
    if (e <= 0) e = Ccelle2[c];
    if (w <= 0) w = Ccellw2[c];
    if (n <= 0) n = Ccelln2[c];
    if (s <= 0) s = Ccells2[c];
  }
  Diffs d;
  // Tested after the substitution, so a cell whose missing sides were filled is no longer a
  // corner. A corner keeps zero horizontal differences and only the vertical one acts.
  const bool corner = (e <= 0 || w <= 0) && (n <= 0 || s <= 0);
  if (!corner) {
    d.di = ThinFace(c, e, w, Csurfe[c], Csurfw[c], Cjdist[c]);
    d.dj = ThinFace(c, n, s, Csurfn[c], Csurfs[c], Cidist[c]);
  }
  d.dk = Across(c, Ccellt[c], Ccellb[c]);
  return d;
}

// Each difference is weighted by the squared face area and the inverse central coefficient, while
// f carries the inverse volume. With f 0.5, CinvAp 0.1, Careax 2, Cdxdi 1 and di 3, ai is 0.4 and
// Cxvel falls by 0.6.
void Correct(int c, double f, const Diffs& d, WMode w) {
  const double ai = CinvAp[c] * Careax[c] * Careax[c];
  const double aj = CinvAp[c] * Careay[c] * Careay[c];
  const double ak = CinvAp[c] * Careaz[c] * Careaz[c];
  Cxvel[c] -= f * (Cdxdi[c] * ai * d.di + Cdxdj[c] * aj * d.dj);
  Cyvel[c] -= f * (Cdydi[c] * ai * d.di + Cdydj[c] * aj * d.dj);
  if (w == kFullW) Czvel[c] -= f * (Cdzdi[c] * ai * d.di + Cdzdj[c] * aj * d.dj + Cdzdk[c] * ak * d.dk);
  else if (w == kOwnW) Czvel[c] -= f * Cdzdk[c] * ak * d.dk;
}

bool SingleLayer(int c) { return Ccellb[c] == 0 && Ccellt[c] == 0; }
bool Edge(int c) { return Ccelle[c] <= 0 || Ccellw[c] <= 0 || Ccelln[c] <= 0 || Ccells[c] <= 0; }
// A corner lacks a neighbour in both directions; a cell that lacks only east and west is an edge
// but not a corner.
bool Corner(int c) {
  return (Ccelle[c] <= 0 || Ccellw[c] <= 0) && (Ccelln[c] <= 0 || Ccells[c] <= 0);
}
int HorizontalNeighbours(int c) {
  return (Ccelle[c] > 0) + (Ccellw[c] > 0) + (Ccelln[c] > 0) + (Ccells[c] > 0);
}
// Zero as the factor makes Correct leave the velocities as they are and avoids a division by zero.
double InvV(int c) {
  if (Cvolume[c] > 0.0) return 1.0 / Cvolume[c];
  LogOnce("pv-volume", "Warning: cell %d without volume gets no velocity correction\n", c);
  return 0.0;
}

// The clipping state is set at a bottom cell and reused for the cells that follow, so each
// column's cells must be numbered in sequence from the bottom up.
void Variant3(int first, int last) {
  bool clipped = false;
  double vmax = 0.0;
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] == 0) {
      // Column depth from all its cells, the top cell included.
      double h = 0.0;
      int n = 0;
      for (int k = c; k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) h += Ckdist[k];
      h *= 2.0;
      const double area = Fareas[Csurfb[c]];
      // A column is shallow when its depth is at most a tenth of the root of its bottom face area:
      // depth 0.2 over area 9 gives 0.067 and is clipped, over area 1 it gives 0.2 and is not.
      clipped = area > 0.0 && h / std::sqrt(area) <= 0.1;
      if (clipped)
        vmax = 4.54 * std::pow(h / (1e-20 + Croughness[c]), 0.166667) *
               std::sqrt(std::max(0.0, Ckinen[c]));
    }
    const double f = InvV(c);
    const Diffs d = Standard(c);
    if (clipped) {
      const double ai = CinvAp[c] * Careax[c] * Careax[c];
      const double aj = CinvAp[c] * Careay[c] * Careay[c];
      const double du = f * (Cdxdi[c] * ai * d.di + Cdxdj[c] * aj * d.dj);
      const double dv = f * (Cdydi[c] * ai * d.di + Cdydj[c] * aj * d.dj);
      // The limit applies to the change, not to the velocity itself. Clipped cells get no
      // correction of Czvel.
      Cxvel[c] -= std::clamp(du, -vmax, vmax);
      Cyvel[c] -= std::clamp(dv, -vmax, vmax);
    } else {
      Correct(c, f, d, kFullW);
    }
  }
}

}  // namespace

// The branches are tried in order and the first match returns, so an earlier option overrides a
// later one; the switch sees only what is left. gP must be set before any difference is formed,
// because P reads through it.
void CorrectCellVelocities(int first, int last, double* pc, double limit51) {
  gP = pc;
  const WMode gated = F69_3 == 0 ? kFullW : kNoW;
  if (F69_3 == 0 && PressureCorrectionFormIs(kCorrectionDefault)) {
    for (int c = first; c <= last; ++c) {
      const double f = Cvolume[c] > 0.0 ? F388Value / Cvolume[c] : 0.0;
      Correct(c, f, Standard(c), kFullW);
    }
    return;
  }
  if (PressureCorrectionFormIs(kCorrectionEdgeHalved) && Ctrekant) {
    for (int c = first; c <= last; ++c) {
      double f = InvV(c);
      if (SingleLayer(c) && Edge(c)) f *= 0.5;
      Correct(c, f, Standard(c), kFullW);
    }
    return;
  }
  if (PressureCorrectionFormIs(kCorrectionVelocityLimit)) {
    // The cap works on the inverse volume, so it acts on small cells: volume 0.1 with limit51 at 2
    // uses 2 instead of 10.
    for (int c = first; c <= last; ++c) Correct(c, std::min(InvV(c), limit51), Standard(c), kFullW);
    return;
  }
  if (F291_3 >= 1) {
    for (int c = first; c <= last; ++c) {
      double f = InvV(c);
      const int b = Cbedcell[c];
      // Where the bed area exceeds its Faz value by more than a tenth, the correction is cut:
      // F291_3 of 2 leaves a quarter of it.
      if (b > 0 && Barea[b] > 1.1 * Faz[Csurfb[c]]) f = 0.5 * f / F291_3;
      Correct(c, f, Standard(c), kFullW);
    }
    return;
  }
  // F69_3 is not zero here, since the first branch has already returned for that case.
  if (PressureCorrectionFormIs(kCorrectionDefault) && F69_3 != 2) {
    for (int c = first; c <= last; ++c) Correct(c, InvV(c), Standard(c), kNoW);
    return;
  }
  switch (PressureCorrectionFormNumber()) {
    case kCorrectionSkipThinEdge:
    case kCorrectionSkipThinNarrow:
      for (int c = first; c <= last; ++c) {
        if (SingleLayer(c) && Edge(c) && Ckdist[c] <= 0.5 * F86Value) continue;
        // Neighbours are counted at the column's bottom cell, so all cells of a column get the
        // same decision.
        if (PressureCorrectionFormIs(kCorrectionSkipThinNarrow) && HorizontalNeighbours(ColumnBottomCell(c)) < 2) continue;
        Correct(c, InvV(c), Standard(c), gated);
      }
      break;
    case kCorrectionShallowClipped:
      Variant3(first, last);
      break;
    case kCorrectionCornerCross:
    case kCorrectionCornerLimited:
      for (int c = first; c <= last; ++c) {
        const Diffs d = Standard(c);
        if (!(SingleLayer(c) && Corner(c))) {
          Correct(c, InvV(c), d, gated);
          continue;
        }
        const double f = InvV(c);
        if (PressureCorrectionFormIs(kCorrectionCornerCross)) {
          const double b = CinvAp[c] * Careax[c] * Careay[c];
          Cxvel[c] -= f * (Cdxdi[c] * b * d.di + Cdxdj[c] * b * d.dj);
          Cyvel[c] -= f * (Cdydi[c] * b * d.di + Cdydj[c] * b * d.dj);
        } else {
          const double a = CinvAp[c] * Careax[c] * Careax[c];
          const double du = f * (Cdxdi[c] * a * d.di + Cdxdj[c] * a * d.dj);
          // The change of Cxvel is held to a fifth of its present size: 0.5 can move by 0.1 at
          // most, and a zero value stays zero.
          const double lim = 0.2 * std::fabs(Cxvel[c]);
          Cxvel[c] -= std::clamp(du, -lim, lim);
          Cyvel[c] -= f * (Cdydi[c] * a * d.di + Cdydj[c] * a * d.dj);
        }
      }
      break;
    case kCorrectionShallowDamped:
      for (int c = first; c <= last; ++c) {
        double D = Ckdist[c];
        int n = 0;
        for (int k = Ccellt[c]; k > 0 && n <= znumber + 2; k = Ccellt[k], ++n) D += Ckdist[k];
        n = 0;
        for (int k = Ccellb[c]; k > 0 && n <= znumber + 2; k = Ccellb[k], ++n) D += Ckdist[k];
        // Twice the summed Ckdist is the column depth. At half of F86Value r is 0.5, and the
        // correction drops to a quarter; from F86Value upwards it is complete.
        const double r = F86Value > 0.0 ? std::min(1.0, 2.0 * D / F86Value) : 1.0;
        Correct(c, r * r * InvV(c), Standard(c), kFullW);
      }
      break;
    case kCorrectionSkipThinClosed:
      for (int c = first; c <= last; ++c) {
        const bool open = Fareas[Csurfe[c]] > 1e-10 && Fareas[Csurfw[c]] > 1e-10 &&
                          Fareas[Csurfn[c]] > 1e-10 && Fareas[Csurfs[c]] > 1e-10;
        // Only a thin single-layer cell with at least one closed side face goes uncorrected.
        if (!SingleLayer(c) || Ckdist[c] > 0.5 * F94Value1 || open)
          Correct(c, InvV(c), Standard(c), kFullW);
      }
      break;
    case kCorrectionClosedFaceHalved:
    case kCorrectionSlideDamped:
      if (PressureCorrectionFormIs(kCorrectionSlideDamped) && !Cslideratio)
        LogOnce("pv-slide", "Warning: F 157 9 without slide ratios, factor 1 used\n");
      for (int c = first; c <= last; ++c) {
        double f = InvV(c);
        if (PressureCorrectionFormIs(kCorrectionSlideDamped) && Cslideratio) {
          // Ratios above 1 do not strengthen the correction; a ratio of 0.5 leaves an eighth of
          // it.
          const double r = std::min(1.0, Cslideratio[c]);
          f *= r * r * r;
        }
        Correct(c, f, ClosedFaceHalved(c), kFullW);
      }
      break;
    case kCorrectionThinFace:
    case kCorrectionThinFaceSubstitute:
      // ThinFaceRule reads the substitute arrays without a null test, so they are checked before
      // the loop.
      if (PressureCorrectionFormIs(kCorrectionThinFaceSubstitute) && (!Ccelle2 || !Ccellw2 || !Ccelln2 || !Ccells2)) {
        Log("Error: F 157 20 needs the substitute neighbours of F 114 20\n");
        RecordCheck("F 157, F 114", {F157_1, F114Option}).Rule(false, "F 157 20 only with F 114 20").Refuse(1);
      }
      for (int c = first; c <= last; ++c) Correct(c, InvV(c), ThinFaceRule(c, PressureCorrectionFormIs(kCorrectionThinFaceSubstitute)), gated);
      break;
    case kCorrectionOwnW:
      for (int c = first; c <= last; ++c) Correct(c, InvV(c), Standard(c), kOwnW);
      break;
    case kCorrectionTopCells:
      if (!SurfaceMethodIs(kTopBalanceCells)) break;
      // Cells with no cell above them keep their velocities.
      for (int c = first; c <= last; ++c)
        if (Ccellt[c] > 0) Correct(c, InvV(c), Standard(c), gated);
      break;
    default:
      break;
  }
}
