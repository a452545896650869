// Neighbour coefficients of the pressure-correction equation a_P p'_P = sum a_nb p'_nb + b
// (the correction step as a whole is written out at the head of flow/driver_pressure.cpp).
// From u'_P = -(V / a_P) grad p', a unit difference of p' across face f drives the mass flux
//   a_nb = rho (1/a_P)_f A_f^2,   (1/a_P)_f = (d2 (1/a_P)_1 + d1 (1/a_P)_2) / (d1 + d2),
// rho = 1000 kg/m3, 1/a_P that of the U equation (`CinvAp`). F 184 1 sets a floor of a fifth
// of the mean side area, 3 takes the larger 1/a_P, 5 at least 0.3 of the top face's area, and
// 2 gives the side faces of single-cell columns at least A / sqrt(rho g h). F 271 1 adds
// the storage of two neighbouring columns, (A_top,1 + A_top,2) / (8 g dt n) per cell of a
// column of n cells, on the faces between columns.
#include "solver/pressure_coefficients.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/chunks.h"
#include "solver/coefficients_sides.h"
#include "solver/pressure_state.h"

namespace {

double FaceInvAp(int s, int c1, int c2) {
  const double d = Fdist1[s] + Fdist2[s];
  if (d <= 0.0) {
    LogOnce("pc-face-dist", "Warning: surface %d has no centre distances, 1/aP averaged\n", s);
    return 0.5 * (CinvAp[c1] + CinvAp[c2]);
  }
  return (CinvAp[c2] * Fdist1[s] + CinvAp[c1] * Fdist2[s]) / d;
}

// Several surfaces may name one cell side (cells with several neighbours on a side), so the
// stores are relaxed atomic; the missing cell of a boundary surface stores nothing.
void StoreFace(int s, int c1, int c2, double m) {
  if (c1 > 0) {
    if (double* a = assembly::SideArray(Ftype1[s])) StoreRelaxed(a, c1, m);
  }
  if (c2 > 0) {
    if (double* a = assembly::SideArray(Ftype2[s])) StoreRelaxed(a, c2, m);
  }
}

bool SingleLayer(int c) { return Ccellb[c] == 0 && Ccellt[c] == 0; }

template <class Body>
void SurfaceRegion(Body&& body) {
  const int first = FirstSurface, last = LastSurface;
  if (first > last) return;
  const int threads = NoThreads > 0 ? NoThreads : 1;
#pragma omp parallel num_threads(threads)
  {
    int from, to;
    if (ForwardShare(first, last, TeamSize(), TeamThread(), &from, &to)) body(from, to);
  }
}

// Cells with several neighbours on one side: the coefficient of each neighbour's facing
// surface goes into the neighbour's opposite side and into the per-neighbour list.
void InterfaceListCoefficients() {
  struct Side {
    int* count;
    int** list;
    double** perNeighbour;
    double* own;
    int* oppositeFace;
    double* opposite;
  };
  const Side sides[4] = {{Cnbno_e, Cnbcell_e, Cae_k, Cae, Csurfw, Caw},
                         {Cnbno_w, Cnbcell_w, Caw_k, Caw, Csurfe, Cae},
                         {Cnbno_n, Cnbcell_n, Can_k, Can, Csurfs, Cas},
                         {Cnbno_s, Cnbcell_s, Cas_k, Cas, Csurfn, Can}};
  for (const Side& side : sides)
    if (!side.count || !side.list || !side.perNeighbour) {
      LogOnce("pc-f137-arrays", "Error: F 137 neighbour lists do not exist, lists skipped\n");
      return;
    }
  for (int c = FirstCell; c <= LastCell; ++c) {
    for (const Side& side : sides) {
      const int n = side.count[c];
      if (n <= 0) continue;
      const int f = side.list[c][0];
      for (int j = 0; j < n; ++j) {
        const int nb = f + j;
        if (j >= InterfaceWidth || nb < 1 || nb > NoCells) {
          LogOnce("pc-f137-range", "Error: neighbour list of cell %d out of range\n", c);
          break;
        }
        const int s = side.oppositeFace[nb];
        const double m = s > 0 ? PressureFaceCoefficient(s) : 0.0;
        side.opposite[nb] = m;
        side.perNeighbour[c][j] = m;
      }
      side.own[c] = 0.0;
    }
  }
}

}  // namespace

namespace {

// The area through which cell c's velocity correction acts on face s towards `other`: the
// face itself, or, where c faces several cells on that side (F 137) and lists `other`, c's own
// face on that side, which spans all of them.
double CorrectingArea(int c, int code, int other, int s) {
  if (!MultiNeighbourGrid() || code < 1 || code > 4) return Fareas[s];
  int* const counts[5] = {nullptr, Cnbno_s, Cnbno_e, Cnbno_n, Cnbno_w};
  int** const lists[5] = {nullptr, Cnbcell_s, Cnbcell_e, Cnbcell_n, Cnbcell_w};
  int* const own[5] = {nullptr, Csurfs, Csurfe, Csurfn, Csurfw};
  if (!counts[code] || !lists[code]) return Fareas[s];
  const int n = counts[code][c];
  if (n <= 0) return Fareas[s];
  const int first = lists[code][c][0];
  if (other < first || other >= first + n) return Fareas[s];
  const int face = own[code][c];
  return face > 0 ? Fareas[face] : Fareas[s];
}

}  // namespace

double PressureFaceCoefficient(int s) {
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  if (c1 <= 0 || c2 <= 0) return 0.0;
  if (MultiNeighbourGrid() && Cnbno_e) {
    // A face of one of the cells that a cell with several neighbours on that side lists: the
    // listing cell's velocity responds to p' over its whole side, not over this part of it.
    // Each cell's 1/aP is weighted by its own correcting area, so the face's share of the
    // correction matches what the cell velocities do and p' is not driven n times too far.
    const double a1 = CorrectingArea(c1, Ftype1[s], c2, s), a2 = CorrectingArea(c2, Ftype2[s], c1, s);
    if (a1 != Fareas[s] || a2 != Fareas[s]) {
      const double d = Fdist1[s] + Fdist2[s];
      const double w = d > 0.0 ? (CinvAp[c2] * a2 * Fdist1[s] + CinvAp[c1] * a1 * Fdist2[s]) / d
                               : 0.5 * (CinvAp[c1] * a1 + CinvAp[c2] * a2);
      return 1000.0 * Fareas[s] * w;
    }
  }
  return FaceInvAp(s, c1, c2) * 1000.0 * Fareas[s] * Fareas[s];
}

void ComputePressureCorrectionCoefficientsBody(int first, int last, double floor) {
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    double m = 0.0;
    if (c1 > 0 && c2 > 0) {
      double inv = FaceInvAp(s, c1, c2);
      double area = Fareas[s];
      if (F184Option == 1) {
        area = std::max(Fareas[s], floor);
      } else if (F184Option == 3) {
        inv = std::max(CinvAp[c1], CinvAp[c2]);
      } else if (F184Option == 5) {
        area = std::max(Fareas[s], 0.3 * Fareas[Csurft[c2]]);
      }
      m = 1000.0 * inv * area * area;
      if (F184Option == 2 && Ftype1[s] <= 4 && (SingleLayer(c1) || SingleLayer(c2))) {
        const double h = Fheight[s];
        if (h > 0.0) m = std::max(m, Fareas[s] / std::sqrt(9810.0 * h));
      }
    }
    StoreFace(s, c1, c2, m);
  }
}

void ComputeStoragePressureCoefficientsBody(int first, int last) {
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    double m = 0.0;
    if (c1 > 0 && c2 > 0) {
      m = PressureFaceCoefficient(s);
      if (c2 != c1 + 1) {
        const int b = Cbedcell[c1];
        const int n = b > 0 ? Bnocells[b] : 0;
        if (TimeStep > 0.0 && n > 0) {
          m += (Fareas[Csurft[c1]] + Fareas[Csurft[c2]]) * 0.125 / (TimeStep * 9.81) / n;
        } else {
          LogOnce("pc-storage-div",
                  "Warning: storage term of the pressure correction skipped (time step %g, "
                  "column cells %d)\n",
                  TimeStep, n);
        }
      }
    }
    StoreFace(s, c1, c2, m);
  }
}

void ComputePressureCorrectionCoefficients() {
  double floor = 0.0;
  if (F184Option == 1) {
    double sum = 0.0;
    int count = 0;
    for (int s = FirstSurface; s <= LastSurface; ++s) {
      if (Fcell1[s] > 0 && Fcell2[s] > 0 && (Ftype1[s] == 2 || Ftype1[s] == 3)) {
        sum += Fareas[s];
        ++count;
      }
    }
    if (count > 0) floor = 0.2 * sum / count;
  }
  if (F271Option != 1) {
    SurfaceRegion([floor](int from, int to) { ComputePressureCorrectionCoefficientsBody(from, to, floor); });
  } else {
    SurfaceRegion([](int from, int to) { ComputeStoragePressureCoefficientsBody(from, to); });
  }
  if (MultiNeighbourGrid()) InterfaceListCoefficients();
}
