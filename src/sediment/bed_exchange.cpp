/*
 * Turns the sediment exchange at the bed into bed-level change, and shifts suspended sediment
 * sideways where the bed slopes. computeBedmove handles one column and leaves its result in
 * Bbedchange, Bedmove and the running mass BedchangeMassStep. TransverseSlopeTransfer handles one
 * size over the active range and leaves the bed alone: it reads the concentrations and writes to
 * the source terms.
 */
#include "sediment/bed_exchange.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"
#include "solver/pressure_state.h"

namespace {

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }
bool ValidSurface(int f) { return f >= 1 && f <= NoSurfaces; }

// Changes smaller than this are no change.
constexpr double kNoChange = 1e-15;

}  // namespace

void computeBedmove(int b) {
  Bedmove[b] = 0.0;
  const int c = Bcellb[b];
  if (!ValidCell(c)) {
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b] = 0.0;
    return;
  }
  const int T = std::clamp(BlayerTop[b], 0, NoLayers);
  const double phi = LayerSolidFraction(T, b);
  if (static_cast<size_t>(b) < BchangeSolidFraction.size()) BchangeSolidFraction[b] = phi;
  const double az = ValidSurface(Csurfb[c]) ? Faz[Csurfb[c]] : 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    // Both terms are solid volumes per second; dividing by area times phi gives bulk metres. Cconc
    // 1e-4, az 10, FallVelocity 0.01, no pick-up, TimeStep 60, Barea 10 and phi 0.5 give 6e-4 / 5
    // = 1.2e-4 m. Without a valid bed face az is 0 and pick-up alone counts.
    double change = (Cconc[s][c] * az * FallVelocity[s] - 0.001 * Bupflux[s][b]) * TimeStep / (Barea[b] * phi);
    if (std::fabs(change) < kNoChange) change = 0.0;
    Bbedchange[s][b] = change;
    if (DebugLetter == 'D' && std::fabs(change) > F501Value) {
      Log("Warning in computeBedmove, b=%d, l=%d, Conc=%lf, Barea=%lf, Faz=%lf, Bupflux=%lf, Bbedchange = %lf, "
          "Bsolidfraction = %lf ",
          b, s, Cconc[s][c], Barea[b], az, Bupflux[s][b], change, phi);
      if (Bkooi[b] > 0) Log("i = %d, j = %d\n", Bkooi[b], Bkooj[b]);
      Log("Csourcem = %lf, Cconc_old = %lf\n", Csourcem[s][c], Cconc_old[s][c]);
    }
    Bedmove[b] += change;
    BedchangeMassStep += change * Barea[b] * 1000.0 * SedimentDensity * phi;
  }
}

void TransverseSlopeTransfer(int s) {
  double* source = NoSizes < 2 ? Csource : Csourcem[s];
  const double d = SedimentSize[s];
  const double critical = std::fabs(CriticalShields) * d * (SedimentDensity - 1.0) * 9810.0 + 1e-30;
  for (int b = std::max(FirstBedCell, 1); b <= std::min(LastBedCell, NoBedCells); ++b) {
    // Layer 0 must hold more of the size than one grain diameter: a fraction of 0.2 in 0.01 m is 2
    // mm, so 1 mm grains pass.
    if (!(d < BSedDistrib[0][s][b] * BSedDistrib[0][0][b])) continue;
    const int c = Bcellb[b];
    if (!ValidCell(c) || !ValidSurface(Csurfb[c])) continue;
    // Without bed shear the ratio of critical to actual Shields stress has no finite value:
    // such a column moves nothing sideways.
    const double tau = 300.0 * Ckinen[c];
    if (!(tau > 0.0)) {
      LogOnce("TransverseSlopeTransfer k", "TransverseSlopeTransfer: a bottom cell without turbulent kinetic energy "
                                           "moves no sediment sideways\n");
      continue;
    }
    const int bed = Csurfb[c];
    const double nx = Fvec_x[bed], ny = Fvec_y[bed], nz = Fvec_z[bed];
    const double U = Cxvel[c], V = Cyvel[c];
    const double f = 1.0 / std::sqrt(tau / critical);
    const double sina = std::sqrt(std::max(0.0, 1.0 - nz * nz));
    double D = F78Value * f * sina;
    // The sign sends the transfer to the side the bed normal leans to. With U 1, V 0 and ny above
    // 0 the quotient is negative, D flips, and vy = -D U points towards positive y for a positive
    // F78Value.
    if ((nx * V - ny * U) / (std::sqrt((U * U + V * V) * (nx * nx + ny * ny)) + 1e-30) < 0.0) D = -D;
    const double vx = D * V, vy = -D * U;
    const double conc = Cconc[s][c];
    // East and north faces carry outward transfer with a positive flux, west and south faces
    // with a negative one.
    struct Side {
      int cell, face;
      bool positive;
    };
    const Side sides[4] = {{Ccelle[c], Csurfe[c], true}, {Ccelln[c], Csurfn[c], true},
                           {Ccellw[c], Csurfw[c], false}, {Ccells[c], Csurfs[c], false}};
    for (const Side& side : sides) {
      if (!ValidCell(side.cell) || !ValidSurface(side.face)) continue;
      const double q = 1000.0 * (Fareax[side.face] * vx + Fareay[side.face] * vy);
      if (side.positive ? !(q > 0.0) : !(q < 0.0)) continue;
      const double amount = std::fabs(q) * conc;
      // The same amount leaves one cell and enters the other, so the sum of the sources is
      // unchanged.
      source[c] -= amount;
      source[side.cell] += amount;
    }
  }
}
