/*
 * Adds body forces to Csource and drag-like terms to Cap of the equation being assembled.
 * Everything is added to what is already there, so these routines must follow the assembly of both
 * arrays and run once per assembly; a second call would double the terms. Gravity is selected by
 * the component argument, while the Coriolis and friction routines read EquationNo.
 */
#include "solver/sources.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace {

// Finds the top cell of a column in first..last and walks down from it, giving each cell below the
// slope of the top face. Cells below may lie outside the range and are still written.
void SlopeTerms(int component, int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (Ccellt[c] != 0) continue;
    const int top = Csurft[c];
    const double n = 9810.0 * (component == 1 ? Fvec_x[top] : Fvec_y[top]);
    int steps = 0;
    // The step limit ends the walk even if the links downward do not reach 0.
    for (int k = c; k > 0 && steps <= znumber + 2; k = Ccellb[k], ++steps) Csource[k] += Cvolume[k] * n;
  }
}

// The weight the vertical pressure difference of the cell carries in still water: 9810 times
// the difference of the centre levels taken as the pressure's (central inside a column, one-sided
// at its ends) times the vertical area of the top face. On a column of equal cells with vertical
// sides this is 9810 V (and 4905 (V + V_next) at the ends); on cells of unequal height, and on a
// single-cell column, whose pressure has no vertical difference, it is what balances the
// pressure, so still water stays still.
double BalancedWeight(int c) {
  const int a = Ccellt[c], b = Ccellb[c];
  const double* z = Czcenter;
  double dz = 0.0;
  // With centres at 1, 2 and 4 the middle cell gets dz = 0.5 * (4 - 1) = 1.5.
  if (a > 0 && b > 0) dz = 0.5 * (z[a] - z[b]);
  else if (a > 0) dz = z[a] - z[c];
  else if (b > 0) dz = z[c] - z[b];
  const int top = Csurft[c];
  return (top >= 1 && top <= NoSurfaces) ? 9810.0 * dz * Faz[top] : 0.0;
}

double WeightF181(int c) {
  const double V = Cvolume[c];
  switch (F181Option) {
    case 1:
    case 3:
      return BalancedWeight(c);
    case 2:
      return 9810.0 * V;
    default:
      return 0.0;
  }
}

// Weight of the first block, averaged with the neighbour at the column ends: a top cell of volume
// 2 above one of volume 4 loses 4905 * 6 = 29430. A cell above with an index below firstcell
// counts as outside the block. A single-cell column takes its full 9810 V.
void SlideBlockWeight() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) {
    const int a = Ccellt[c], b = Ccellb[c];
    const bool noAbove = a == 0 || a < r.firstcell;
    const double V = Cvolume[c];
    if (noAbove && b > 0) Csource[c] -= 4905.0 * (V + Cvolume[b]);
    else if (b == 0 && !noAbove) Csource[c] -= 4905.0 * (V + Cvolume[a]);
    else Csource[c] -= 9810.0 * V;
  }
}

void SecondBlockWeight() {
  if (NoBlocks < 2 || BlockTable[2].special == 0) return;
  const BlockRecord& r = BlockTable[2];
  for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) {
    const int bed = Cbedcell[c];
    // Only cells with a bed cell and an index beyond Bcellb of that bed cell carry block weight.
    if (bed <= 0 || c <= Bcellb[bed]) continue;
    const int a = Ccellt[c], b = Ccellb[c];
    const bool aboveInside = a > 0 && a >= r.firstcell;
    const double V = Cvolume[c];
    if (b > 0 && !aboveInside) Csource[c] -= 4905.0 * (V + Cvolume[b]);
    else if (b > 0 && aboveInside) Csource[c] -= 9810.0 * V;
    else if (b == 0 && aboveInside) Csource[c] -= 4905.0 * (V + Cvolume[a]);
  }
}

}  // namespace

bool PressureHoldsTheWeight() { return F181Option >= 1 && F181Option <= 3; }

// With a slide option set, nothing is added until FlowSlideFlag is nonzero. The block weights
// ignore first and last and cover the whole block, so calling this for several subranges would add
// them repeatedly.
void AddGravityTerms(int component, int first, int last) {
  if (SlideOption > 0 && FlowSlideFlag.load() == 0) return;
  if (F135Option > 0 && (component == 1 || component == 2)) SlopeTerms(component, first, last);
  if (SlideOption == 0 && component == 3 && PressureHoldsTheWeight())
    for (int c = first; c <= last; ++c) Csource[c] -= WeightF181(c);
  if (SlideOption == 1 && component == 3) SlideBlockWeight();
  if (SlideOption > 1 && component == 3) SecondBlockWeight();
  if (F181Option == 4 && component == 1 && SlideOption == 0)
    for (int c = first; c <= last; ++c) Csource[c] += 9810.0 * Cvolume[c] * F505_1;
}

void AddCoriolisTerms() {
  const double f = Coriolis, ci = F80_2;
  for (int c = FirstCell; c <= LastCell; ++c) {
    // For a cell of square plan, with Ckdist half its height, this is the area of one vertical
    // side: V = 8 and Ckdist = 1 give 4.
    const double S = std::sqrt(std::max(0.0, 2.0 * Cvolume[c] * Ckdist[c]));
    const double U = Cxvel[c], V = Cyvel[c];
    if (EquationNo == 1) {
      // The opposite signs in the two equations make the force perpendicular to the velocity, so
      // it turns the flow without doing work on it.
      Csource[c] += V * f * 1000.0 * Cvolume[c];
      Cap[c] += S * std::fabs(1000.0 * f * V - 1000.0 * U) * ci;
    } else if (EquationNo == 2) {
      Csource[c] -= U * f * 1000.0 * Cvolume[c];
      Cap[c] += S * std::fabs(1000.0 * f * U - 1000.0 * U) * ci;
    }
  }
}

void AddShallowBedFriction() {
  if (EquationNo < 1 || (EquationNo > 3 && EquationNo != 5)) return;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int b = Cbedcell[c];
    // Without a bed cell this is zero, which removes the momentum drag below.
    const double sq = b > 0 ? std::sqrt(std::max(0.0, Barea[b])) : 0.0;
    const double u = EquationNo == 1 ? Cxvel[c] : EquationNo == 2 ? Cyvel[c] : Czvel[c];
    bool shallow = false;
    if (F7PFlag == 1) {
      const bool missing = Ccelle[c] <= 0 || Ccellw[c] <= 0 || Ccelln[c] <= 0 || Ccells[c] <= 0;
      shallow = Ccellb[c] == 0 && Ccellt[c] == 0 && Ckdist[c] < 0.5 * F86Value && missing;
      // The drag grows with the present speed: |u| = 2, Ckdist = 0.1 and a bed area of 4 add 2 *
      // 1000 * 0.3 * 0.1 * 2 = 120.
      if (shallow && EquationNo <= 3) Cap[c] += std::fabs(u) * 1000.0 * 0.3 * Ckdist[c] * sq;
    } else if (F92Option == 2 || F92Option == 3) {
      const int bottom = ColumnBottomCell(c);
      const double zbed = Czcenter[bottom] - Ckdist[bottom];
      // The bed level is the centre of the lowest cell minus its half height. A bottom centre of
      // 1.2 with Ckdist 0.2 puts the bed at 1.0, so a centre at 1.5 is shallow when F95_1 times
      // the roughness exceeds 0.5.
      shallow = Czcenter[c] - zbed < F95_1 * Croughness[c];
      const double speed = F92Option == 2 ? std::fabs(u) : std::hypot(Cxvel[c], Cyvel[c]);
      if (shallow && EquationNo <= 3) Cap[c] += speed * 1000.0 * 2.0 * Ckdist[c] * F95_2 * sq;
    }
    if (shallow && EquationNo == 5 && Ckdist[c] > 0.0) {
      const double f = 0.47453 * 2.0 * Ckdist[c] * std::pow(Croughness[c] / (2.0 * Ckdist[c]), 0.333333);
      // Above the limit f this multiplies Cap by k / f, so k = 3 f turns 5 into 15 and pulls the
      // next k down; below f nothing changes. It scales the Cap found here, so Cap must be
      // complete. Zero roughness gives f = 0 and is skipped.
      if (f > 0.0) Cap[c] += Cap[c] * std::max(Ckinen[c] - f, 0.0) / f;
    }
  }
}
