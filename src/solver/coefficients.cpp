#include "solver/coefficients.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/shared_values.h"
#include "model/turbulence_options.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/coefficients_sides.h"
#include "solver/face_conductance.h"
#include "solver/interface_lists.h"

using assembly::FaceConductance;
using assembly::PutSecond;
using assembly::PutSide;
using assembly::RequireSecondOrderArrays;

namespace {

bool SecondOrder() { return EquationScheme[assembly::EquationIndex()] == 1; }

// Neighbour 0 contributes nothing.
void ClearSpareElements() {
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  Cxvel[0] = 0.0;
  Cyvel[0] = 0.0;
}

// Power-law coefficients: conductance (weighted by the cell Peclet number on vertical-flux
// faces) plus upwind convection.
void FirstOrderLoop(int first, int last) {
  const double f24 = assembly::TurbulenceModelFactor();
  if (!DirectionalViscosity() && TurbDensFlag != 1 && TurbDensFlag != 3 && F176_1 <= 0) {
    // The conductance of FaceConductance without the options that change it (constant
    // viscosities, stratification, extra horizontal diffusion), written out in the loop: the
    // same operations in the same order, without a call and its option tests per face.
    const double* gh = Cgamma;
    const double* gv = Cgammav;
    const double eh = F76Value1, ev = F76Value2, floor = MinGamma;
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      const int t1 = Ftype1[s], t2 = Ftype2[s];
      const double flux = Fflux[s];
      double d = 0.0;
      if (c1 != 0 && c2 != 0) {
        const bool vertical = t1 == 5 || t2 == 5;
        const double d1 = Fdist1[s], d2 = Fdist2[s];
        const double* g = vertical ? gv : gh;
        const double visc = std::fmax((d1 * g[c2] + d2 * g[c1]) / (d1 + d2 + 1e-20), floor);
        const double d0 = visc * Fareas[s] / (d1 + d2 + 1e-20) * f24;
        double e = vertical ? ev : eh;
        if (vertical) e = assembly::PowerLawWeight(std::fabs(flux) / (d0 + 1e-20)) * e;
        d = d0 * e;
      }
      PutSide(t1, c1, d + std::fmax(-flux, 0.0));
      PutSide(t2, c2, d + std::fmax(flux, 0.0));
    }
    return;
  }
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const double flux = Fflux[s];
    const double d = c1 != 0 && c2 != 0 ? FaceConductance(s, c1, c2, f24, true, false) : 0.0;
    PutSide(Ftype1[s], c1, d + std::fmax(-flux, 0.0));
    PutSide(Ftype2[s], c2, d + std::fmax(flux, 0.0));
  }
}

// A coarse level of the grid-level driver (level 2 and above) takes the first-order form of
// the level coefficients whatever K 6 says: its cells span whole columns or several columns,
// and the second neighbours of such cells lie far outside the upwind stencil.
bool CoarseGridLevel() { return NoGridLevels > 0 && CurrentGridLevel >= 2; }

// Second-order form, first pass: the conductance on both sides, second neighbours cleared.
void DiffusionPass(int first, int last) {
  const double f24 = assembly::TurbulenceModelFactor();
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const double d = c1 != 0 && c2 != 0 ? FaceConductance(s, c1, c2, f24, false, true) : 0.0;
    PutSide(Ftype1[s], c1, d);
    PutSide(Ftype2[s], c2, d);
    PutSecond(Ftype1[s], c1, 0.0);
    PutSecond(Ftype2[s], c2, 0.0);
  }
}

// Extrapolation weight of the face value from the upwind cell (half length lc) and the cell
// beyond it (half length lu); 1 (first-order upwind) without a cell beyond.
double UpwindWeight(int beyond, double lc, double lu) {
  if (beyond <= 0) return 1.0;
  const double sum = lc + lu;
  return sum > 0.0 ? (2.0 * lc + lu) / sum : 1.0;
}

// Second-order form, second pass: the convection of each face from its upwind cell C and the
// cell U beyond it. Writes into the slots of other faces of C, so it runs over the whole range
// in surface order after the diffusion pass.
void ConvectionPass(int first, int last) {
  for (int s = first; s <= last; ++s) {
    if (Finterface && Finterface[s] != 0) continue;
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 == 0 && c2 == 0) continue;
    const double flux = Fflux[s];
    const double af = std::fabs(flux);
    const int t1 = Ftype1[s], t2 = Ftype2[s];
    if (flux < 0.0) {
      // Flow from c2 into c1: C = c2, U = the cell beyond c2.
      if (c2 == 0) continue;
      int u;
      double lc, lu;
      double *own, *down, *down2;
      if (t1 == 2 && Ccelle[c1] != 0) {
        u = Ccelle[c2];
        lc = Cidist[c2];
        lu = t2 == 4 ? Cidist[u] : Cjdist[u];
        own = Cae, down = Cae, down2 = Caee;
      } else if (t1 == 3 && Ccelln[c1] != 0) {
        u = Ccelln[c2];
        lc = Cjdist[c2];
        lu = t2 == 1 ? Cjdist[u] : Cidist[u];
        own = Can, down = Can, down2 = Cann;
      } else if (t1 == 6 && Ccellt[c1] != 0) {
        u = Ccellt[c2];
        lc = Ckdist[c2];
        lu = Ckdist[u];
        own = Cat, down = Cat, down2 = Catt;
      } else {
        continue;
      }
      const double h = UpwindWeight(u, lc, lu);
      if (u > 0) own[c2] += af * (h - 1.0);
      assembly::Put(down, c1, (c1 ? down[c1] : 0.0) + af * h);
      assembly::Put(down2, c1, (1.0 - h) * af);
    } else {
      // Flow from c1 into c2: C = c1, U = the cell beyond c1.
      if (c1 == 0) continue;
      int u;
      double lc, lu;
      double *own, *down, *down2;
      if (t2 == 4 && Ccellw[c2] != 0) {
        u = Ccellw[c1];
        lc = Cidist[c1];
        lu = t1 == 2 ? Cidist[u] : Cjdist[u];
        own = t1 == 2 ? Caw : Cas, down = Caw, down2 = Caww;
      } else if (t2 == 1 && Ccells[c2] != 0) {
        u = Ccells[c1];
        lc = Cjdist[c1];
        lu = t1 == 3 ? Cjdist[u] : Cidist[u];
        own = t1 == 3 ? Cas : Caw, down = Cas, down2 = Cass;
      } else if (t2 == 5 && Ccellb[c2] != 0) {
        u = Ccellb[c1];
        lc = Ckdist[c1];
        lu = Ckdist[u];
        own = Cab, down = Cab, down2 = Cabb;
      } else {
        continue;
      }
      const double h = UpwindWeight(u, lc, lu);
      if (u > 0) own[c1] += flux * (h - 1.0);
      assembly::Put(down, c2, (c2 ? down[c2] : 0.0) + flux * h);
      assembly::Put(down2, c2, (1.0 - h) * flux);
    }
  }
}

// In a transient run with F 61 the coefficients of every cell are scaled by 1 - F 61.
void ScaleByNeighbourWeight(bool threads) {
  if (!(TimeStep > 1e-8 && NeighbourWeight > 1e-8)) return;
  const double f = 1.0 - NeighbourWeight;
  const int n = std::min(NoCells, CellCapacity - 1);
#pragma omp parallel for schedule(static) if (threads)
  for (int c = 1; c <= n; ++c) {
    Cas[c] *= f;
    Cae[c] *= f;
    Can[c] *= f;
    Caw[c] *= f;
    Cab[c] *= f;
    Cat[c] *= f;
  }
}

// The whole assembly over first .. last: per-surface work in chunks when `nchunks` is above
// 0 (chunk length `chunk`), serially otherwise; the whole-grid steps once at the end.
void Assemble(int first, int last, int nchunks, int chunk) {
  const bool second = SecondOrder();
  if (second) RequireSecondOrderArrays();
  ClearSpareElements();
  const bool any = assembly::ClampSurfaceRange(&first, &last);
  auto per_chunk = [&](void (*loop)(int, int)) {
    if (any) RunChunked(first, last, nchunks, chunk, loop);
  };
  if (CoarseGridLevel()) {
    if (any) GridLevelCoefficients(first, last);
  } else if (!second) {
    per_chunk(FirstOrderLoop);
    ScaleByNeighbourWeight(nchunks > 0);
  } else {
    per_chunk(DiffusionPass);
    if (any) ConvectionPass(first, last);
  }
  if (MultiNeighbourGrid()) ComputeInterfaceCoefficients();
}

void Chunked(int chunk) {
  // Where a cell faces several cells on one side (F 137), the faces of its neighbours write
  // into the same coefficient of that cell: such grids are assembled in one pass.
  if (NoThreads < 1 || MultiNeighbourGrid())
    Assemble(FirstSurface, LastSurface, 0, 0);
  else
    Assemble(FirstSurface, LastSurface, NoThreads, chunk);
}

}  // namespace

void ComputeCoefficients(int first, int last) { Assemble(first, last, 0, 0); }

void GridLevelCoefficients(int first, int last) {
  const double f24 = assembly::TurbulenceModelFactor();
  const bool second = Caee && Caww && Cann && Cass && Catt && Cabb;
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const double flux = Fflux[s];
    double d = 0.0;
    if (c1 != 0 && c2 != 0) {
      const double d1 = Fdist1[s], d2 = Fdist2[s];
      const double visc = (d1 * Cgamma[c2] + d2 * Cgamma[c1]) / (d1 + d2 + 1e-20);
      const double d0 = visc * Fareas[s] / (d1 + d2 + 1e-20) * f24;
      double e = F76Value1;
      if (assembly::IsVerticalFluxFace(s))
        e = assembly::PowerLawWeight(std::fabs(flux) / (d0 + 1e-20)) * F76Value2;
      // max(e, MinGamma / visc) visc: the viscosity is never taken below MinGamma, also
      // where the eddy viscosity is 0.
      d = std::fmax(e * visc, MinGamma) * Fareas[s] / (d1 + d2 + 1e-20) * f24;
    }
    PutSide(Ftype1[s], c1, d + std::fmax(-flux, 0.0));
    PutSide(Ftype2[s], c2, d + std::fmax(flux, 0.0));
    if (second) {
      PutSecond(Ftype1[s], c1, 0.0);
      PutSecond(Ftype2[s], c2, 0.0);
    }
  }
}

void ComputeCoefficientsParallel(int* chunk) { Chunked(chunk ? *chunk : SurfaceChunkSize); }
void ComputeCoefficientsParallel2(int* chunk) { Chunked(chunk ? *chunk : SurfaceChunkSize); }
void ComputeCoefficientsParallel3(int* chunk) { Chunked(chunk ? *chunk : SurfaceChunkSize); }
void ComputeCoefficientsParallel4() { Chunked(SurfaceChunkSize); }
void ComputeCoefficientsParallel5() { Chunked(SurfaceChunkSize); }
void ComputeCoefficientsParallel6() { Chunked(SurfaceChunkSize); }

bool CoefficientsInTeam() {
  if (NoThreads < 1 || MultiNeighbourGrid() || CoarseGridLevel() || SecondOrder()) return false;
  return !(TimeStep > 1e-8 && NeighbourWeight > 1e-8);
}

void PrepareCoefficientsInTeam() { ClearSpareElements(); }

void CoefficientChunksInTeam() {
  int first = FirstSurface, last = LastSurface;
  if (!assembly::ClampSurfaceRange(&first, &last)) return;
  ForEachChunkInTeam(first, last, NoThreads, std::max(SurfaceChunkSize, 0), [&](int from, int to) {
    if (to > last) to = last;
    if (from <= to) FirstOrderLoop(from, to);
  });
}
