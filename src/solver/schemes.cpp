/*
 * Turns face fluxes and conductances into the neighbour coefficients of a transport equation and
 * adds limited higher-order corrections to its source. The loops run over surfaces: an interior
 * surface writes one side of Fcell1 and one side of Fcell2, so chunks do not collide while a cell
 * has one face per side. A positive flux runs from Fcell1 to Fcell2. Fflux has to be current
 * beforehand, and the entry points for coefficients zero the entries at index 0 first.
 */
#include "solver/schemes.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/shared_values.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"
#include "solver/coefficients_sides.h"
#include "solver/face_conductance.h"

using assembly::FaceConductance;
using assembly::Put;
using assembly::PutSecond;
using assembly::PutSide;
using assembly::RequireSecondOrderArrays;

namespace {

// Whether the face of cell c opposite its side `code` (the side a face of c is seen from)
// carries water: a face of zero area on a grid line standing dry (a wall between two cells the
// generator keeps as neighbours) has no water behind it, and the cell beyond lies on the other
// side of the dry ground. A face not found counts as open.
bool OpenBehind(int c, int code) {
  // Side codes are 1 south, 2 east, 3 north, 4 west, 5 bottom and 6 top; code 4 therefore reads
  // the east face.
  int face;
  switch (code) {
    case 2: face = Csurfw[c]; break;
    case 4: face = Csurfe[c]; break;
    case 3: face = Csurfs[c]; break;
    case 1: face = Csurfn[c]; break;
    case 6: face = Csurfb[c]; break;
    case 5: face = Csurft[c]; break;
    default: return true;
  }
  return face <= 0 || Fareas[face] >= F193_1;
}

void SouLoop(int first, int last) {
  const double f24 = assembly::TurbulenceModelFactor();
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const int t1 = Ftype1[s], t2 = Ftype2[s];
    const double flux = Fflux[s];
    // A border surface links no two cells. Its sides are set to zero rather than skipped, so
    // coefficients of an earlier assembly do not survive there.
    if (c1 == 0 || c2 == 0) {
      PutSide(t1, c1, 0.0);
      PutSecond(t1, c1, 0.0);
      PutSide(t2, c2, 0.0);
      PutSecond(t2, c2, 0.0);
      continue;
    }
    const double d = FaceConductance(s, c1, c2, f24, false, true);

    // Side of c1: its east, north or top face.
    {
      double *a, *a2;
      int beyond, opposite;
      switch (t1) {
        case 2: a = Cae, a2 = Caee, beyond = Ccelle[c2], opposite = Csurfw[c1]; break;
        case 3: a = Can, a2 = Cann, beyond = Ccelln[c2], opposite = Csurfs[c1]; break;
        case 6: a = Cat, a2 = Catt, beyond = Ccellt[c2], opposite = Csurfb[c1]; break;
        case 1:
        case 4:
        case 5: EndProcess(-77);
        default: a = nullptr, a2 = nullptr, beyond = 0, opposite = 0; break;
      }
      if (a) {
        double coef, coef2;
        // Water enters c1 when flux is negative. With d = 1 and flux = -2 the pair becomes 1 + 3 =
        // 4 and -1; the sum 3 equals the first-order coefficient used when no open cell lies
        // beyond.
        if (beyond > 0 && OpenBehind(c2, t2)) {
          coef = d + std::fmax(-1.5 * flux, 0.0);
          coef2 = flux < 0.0 ? 0.5 * flux : 0.0;
        } else {
          coef = d + std::fmax(-flux, 0.0);
          coef2 = 0.0;
        }
        // Where water leaves c1 through the opposite face, c2 is the far upwind cell of that face
        // with weight -0.5, which appears here as a positive share: an opposite flux of -4 adds 2.
        // A missing opposite face has index 0, and Fflux[0] = 0 adds nothing.
        a[c1] = coef + std::fmax(-0.5 * Fflux[opposite], 0.0);
        a2[c1] = coef2;
      }
    }
    // Side of c2: its west, south or bottom face.
    {
      double *a, *a2;
      int beyond, opposite;
      switch (t2) {
        case 4: a = Caw, a2 = Caww, beyond = Ccellw[c1], opposite = Csurfe[c2]; break;
        case 1: a = Cas, a2 = Cass, beyond = Ccells[c1], opposite = Csurfn[c2]; break;
        case 5: a = Cab, a2 = Cabb, beyond = Ccellb[c1], opposite = Csurft[c2]; break;
        case 2:
        case 3:
        case 6: EndProcess(-78);
        default: a = nullptr, a2 = nullptr, beyond = 0, opposite = 0; break;
      }
      if (a) {
        double coef, coef2;
        // Mirror image for c2: inflow is now a positive flux and outflow through the opposite face
        // is positive too, so the signs are reversed.
        if (beyond > 0 && OpenBehind(c1, t1)) {
          coef = d + std::fmax(1.5 * flux, 0.0);
          coef2 = flux > 0.0 ? -0.5 * flux : 0.0;
        } else {
          coef = d + std::fmax(flux, 0.0);
          coef2 = 0.0;
        }
        a[c2] = coef + std::fmax(0.5 * Fflux[opposite], 0.0);
        a2[c2] = coef2;
      }
    }
  }
  // F 362: fold the second neighbours back into first order vertically (3) or along i (1).
  if (F362Option == 3 || F362Option == 1) {
    // The far coefficient is added to the near one and cleared, so 4 and -1 become 3 and 0 with
    // the sum unchanged. The pass revisits the surfaces of the loop above, so a chunk folds only
    // what it has just written.
    const int fold_type = F362Option == 3 ? 6 : 2;
    double* a1 = F362Option == 3 ? Cat : Cae;
    double* b1 = F362Option == 3 ? Catt : Caee;
    double* a2 = F362Option == 3 ? Cab : Caw;
    double* b2 = F362Option == 3 ? Cabb : Caww;
    for (int s = first; s <= last; ++s) {
      if (Ftype1[s] != fold_type) continue;
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      if (c1 > 0) {
        a1[c1] += b1[c1];
        b1[c1] = 0.0;
      }
      if (c2 > 0) {
        a2[c2] += b2[c2];
        b2[c2] = 0.0;
      }
    }
  }
}

// First-order upwind convection on top of the conductance: with d = 1 and flux = 2 the Fcell2 side
// gets 3 and the Fcell1 side 1.
void StructuredLoop(int first, int last) {
  const double f24 = assembly::TurbulenceModelFactor();
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 == 0 || c2 == 0) {
      PutSide(Ftype1[s], c1, 0.0);
      PutSide(Ftype2[s], c2, 0.0);
      continue;
    }
    const double flux = Fflux[s];
    const double d = FaceConductance(s, c1, c2, f24, true, true);
    switch (Ftype1[s]) {
      case 2: Cae[c1] = d + std::fmax(-flux, 0.0); break;
      case 3: Can[c1] = d + std::fmax(-flux, 0.0); break;
      case 6: Cat[c1] = d + std::fmax(-flux, 0.0); break;
      default:
        Log("Error in coefficient1 computation, surface %d, cells %d %d, type %d, area %lf\n", s, c1, c2,
            Ftype1[s], Fareas[s]);
    }
    switch (Ftype2[s]) {
      case 4: Caw[c2] = d + std::fmax(flux, 0.0); break;
      case 5: Cab[c2] = d + std::fmax(flux, 0.0); break;
      case 1: Cas[c2] = d + std::fmax(flux, 0.0); break;
      default:
        Log("Error in coefficient2 computation, surface %d, cells %d %d, type %d, area %lf\n", s, c1, c2,
            Ftype2[s], Fareas[s]);
    }
  }
}

template <class Loop>
void RunChunks(int first, int last, int nchunks, int chunk, Loop loop) {
  if (!assembly::ClampSurfaceRange(&first, &last)) return;
  // Where a cell faces several cells on one side (F 137), the faces of its neighbours write
  // into the same coefficient of that cell: such grids are assembled in one pass.
  RunChunked(first, last, MultiNeighbourGrid() ? 0 : nchunks, chunk, loop);
}

// The index 0 entries are set before the chunks start, because SouLoop reads Fflux[0] wherever a
// cell has no opposite face.
void SouChunked(int chunk) {
  RequireSecondOrderArrays();
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  Fflux[0] = 0.0;
  RunChunks(FirstSurface, LastSurface, NoThreads, chunk, SouLoop);
}

}  // namespace

void ComputeCoefficientsSou(int first, int last) {
  RequireSecondOrderArrays();
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  Fflux[0] = 0.0;
  RunChunks(first, last, 0, 0, SouLoop);
}

void ComputeCoefficientsStructured(int first, int last) {
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  Cxvel[0] = 0.0;
  Cyvel[0] = 0.0;
  RunChunks(first, last, 0, 0, StructuredLoop);
}

// A null pointer selects SurfaceChunkSize, which makes this the same call as
// ComputeCoefficientsSouParallel2.
void ComputeCoefficientsSouParallel(int* chunk) { SouChunked(chunk ? *chunk : SurfaceChunkSize); }
void ComputeCoefficientsSouParallel2() { SouChunked(SurfaceChunkSize); }

void ComputeCoefficientsStructuredParallel() {
  if (OpenMPOptions[0] != 0 || NoThreads < 1) {
    ComputeCoefficientsStructured(FirstSurface, LastSurface);
    return;
  }
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  Cxvel[0] = 0.0;
  Cyvel[0] = 0.0;
  RunChunks(FirstSurface, LastSurface, NoThreads, SurfaceChunkSize, StructuredLoop);
}

// psi = 1 gives the second-order upwind face value, psi = 0 plain upwind and psi = r the mean of
// the two cells. Case 14 is the van Leer limiter, 15 superbee and 16 minmod.
double TvdLimiter(int scheme, double r) {
  double psi;
  switch (scheme) {
    case 10: psi = 0.75 * r + 0.25; break;
    case 11: psi = (1.3333 * r + 0.666667) * 0.5; break;
    case 12: psi = std::max(0.0, std::min({2.0 * r, 0.75 * r + 0.25, 4.0})); break;
    case 13: psi = 2.0 * (r + std::fabs(r)) / (r + 3.0); break;
    case 14: psi = (r + std::fabs(r)) / (r + 1.0); break;
    case 15: psi = std::max({0.0, std::min(2.0 * r, 1.0), std::min(r, 2.0)}); break;
    case 16: psi = std::max(0.0, std::min(r, 1.0)); break;
    case 17: psi = 1.0; break;
    case 18: psi = 0.0; break;
    case 19: psi = std::max(0.0, std::min({2.0 * r, 0.5 * r + 0.5, 2.0})); break;
    default: psi = 0.0; break;  // no limiter for this value: no correction
  }
  // Schemes 13 and 14 become 0/0 at r = -3 and r = -1; the face then stays plain upwind.
  return std::isnan(psi) ? 0.0 : psi;
}

// The correction is computed from the present field and goes into the source only, leaving the
// coefficients as they are. Surfaces of one cell add to the same source entry, so this loop cannot
// be split into chunks the way the coefficient loops are. Equations without a field in the switch,
// such as 4, change nothing.
void AddTvdCorrection(int first, int last) {
  const double* phi = nullptr;
  switch (EquationNo) {
    case 1: phi = Cxvel; break;
    case 2: phi = Cyvel; break;
    case 3: phi = Czvel; break;
    case 5: phi = Ckinen; break;
    case 6: phi = Cepsilon; break;
    case 7:
      if (Cconc && CurrentSize >= 0 && CurrentSize < SizeRows) phi = Cconc[CurrentSize];
      break;
    default: break;
  }
  if (!phi) return;
  const bool sediment = EquationNo == 7;
  double* source = Csource;
  if (sediment && NoSizes > 1) {
    if (!Csourcem || CurrentSize < 0 || CurrentSize >= CsourcemRows) return;
    source = Csourcem[CurrentSize];
  }
  const double fall = (sediment && CurrentSize >= 0 && CurrentSize < kSizeTable) ? FallVelocity[CurrentSize] : 0.0;
  const int scheme = EquationScheme[assembly::EquationIndex()];
  if (!assembly::ClampSurfaceRange(&first, &last)) return;
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 == 0 || c2 == 0) continue;
    double flux = Fflux[s];
    // Settling opposes an upward flux and can turn the upwind direction: flux 5 with fall 0.01 and
    // Faz 1 becomes 5 - 10 = -5. It has to be applied before the upwind cell is chosen.
    if (sediment && (Ftype1[s] == 6 || Ftype2[s] == 6)) flux -= 1000.0 * fall * Faz[s];
    int up, centre, down;
    if (flux > 0.0 && Fcell11[s] > 0 && OpenBehind(c1, Ftype1[s])) {
      up = Fcell11[s], centre = c1, down = c2;
    } else if (flux < 0.0 && Fcell22[s] > 0 && OpenBehind(c2, Ftype2[s])) {
      up = Fcell22[s], centre = c2, down = c1;
    } else {
      continue;  // no water upwind of the upwind cell: no correction
    }
    // The 1e-30 keeps the division defined when centre and up are equal, where the last factor of
    // the correction is zero anyway. With up 1, centre 2, down 4 and flux 10, r is 2, minmod gives
    // 1 and the correction is 5, as if the face value were 2.5.
    const double r = (phi[down] - phi[centre]) / (phi[centre] - phi[up] + 1e-30);
    const double psi = TvdLimiter(scheme, r);
    const double correction = 0.5 * flux * psi * (phi[centre] - phi[up]);
    // Both cells get the same amount with opposite signs, so the correction moves quantity between
    // them without creating any.
    source[c1] -= correction;
    source[c2] += correction;
  }
}
