// The point update shared by the Gauss-Seidel sweeps and the parallel kernels.
#pragma once

#include <atomic>

#include "model/capacity.h"
#include "model/cells.h"
#include "control/params.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"

namespace solver_detail {

// Relaxed atomic access to a value that another thread may be writing at the same moment
// (a neighbour in another thread's share): a whole double, old or new.
inline double Load(const double* a, int i) {
  return std::atomic_ref<double>(const_cast<double&>(a[i])).load(std::memory_order_relaxed);
}
inline void Store(double* a, int i, double v) {
  std::atomic_ref<double>(a[i]).store(v, std::memory_order_relaxed);
}

// Coefficients of one equation: the shared arrays or the rows of one sediment size.
struct Coefs {
  const double* ae;
  const double* aw;
  const double* an;
  const double* as;
  const double* at;
  const double* ab;
  const double* src;
  const double* ap;
  const double* aee;
  const double* aww;
  const double* ann;
  const double* ass;
  const double* att;
  const double* abb;
};

// The second-order upwind scheme (K 6, F 63 for the higher equations) of an equation.
inline bool SecondOrderScheme(int equation) {
  return equation >= 1 && equation <= kMaxEquationNo && EquationScheme[equation] == 1;
}

// The second-neighbour coefficients exist only under the options that need them.
inline bool SecondNeighbourArrays() { return Caee && Caww && Cann && Cass && Catt && Cabb; }

inline Coefs SharedCoefs() {
  return {Cae, Caw, Can, Cas, Cat, Cab, Csource, Cap, Caee, Caww, Cann, Cass, Catt, Cabb};
}

// Stencils: 6 and 12 points in three dimensions, 4 and 8 horizontal points.
enum Stencil { kPoint6 = 6, kPoint12 = 12, kPoint4 = 4, kPoint8 = 8 };

// A cell whose central coefficient is 0 has no equation to solve: it keeps its value
// (the one the update reads for itself) and the first such cell is logged.
[[gnu::cold, gnu::noinline]] inline void ZeroCentralCoefficient(int c) {
  LogOnce("solver-zero-cap", "Warning: central coefficient 0 in cell %d of equation %d, the cell keeps its value\n", c,
          EquationNo);
}

// The neighbour numbers of the cells, copied from the grid's arrays: a loop that holds them in
// a local copy need not read the arrays' addresses again after every call it might make.
struct Neighbours {
  const int* e;
  const int* w;
  const int* n;
  const int* s;
  const int* t;
  const int* b;
};

inline Neighbours GridNeighbours() { return {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb}; }

// The numerator of the update of cell c, each neighbour's value given by a reader: horizontal
// neighbours by vh, the top neighbour (and top-top) by vt, the bottom neighbour (and
// bottom-bottom) by vb. The terms are added east, west, north, south, top, bottom, the second
// neighbours in the same order, then the source.
template <int S, class H, class T, class B>
[[gnu::always_inline]] inline double StencilSumOf(const Coefs& k, const Neighbours& nb, int c, H vh, T vt, B vb) {
  const int e = nb.e[c], w = nb.w[c], n = nb.n[c], s = nb.s[c];
  double sum = k.ae[c] * vh(e);
  sum += k.aw[c] * vh(w);
  sum += k.an[c] * vh(n);
  sum += k.as[c] * vh(s);
  int t = 0, b = 0;
  if constexpr (S == kPoint6 || S == kPoint12) {
    t = nb.t[c];
    b = nb.b[c];
    sum += k.at[c] * vt(t);
    sum += k.ab[c] * vb(b);
  }
  if constexpr (S == kPoint12 || S == kPoint8) {
    sum += k.aee[c] * vh(nb.e[e]);
    sum += k.aww[c] * vh(nb.w[w]);
    sum += k.ann[c] * vh(nb.n[n]);
    sum += k.ass[c] * vh(nb.s[s]);
  }
  if constexpr (S == kPoint12) {
    sum += k.att[c] * vt(nb.t[t]);
    sum += k.abb[c] * vb(nb.b[b]);
  }
  sum += k.src[c];
  return sum;
}

template <int S, class H, class T, class B>
[[gnu::always_inline]] inline double StencilSumOf(const Coefs& k, int c, H vh, T vt, B vb) {
  return StencilSumOf<S>(k, GridNeighbours(), c, vh, vt, vb);
}

// The same with the neighbours read from arrays: horizontal ones from vh, the top ones from vt,
// the bottom ones from vb.
template <int S>
[[gnu::always_inline]] inline double StencilSum(const Coefs& k, int c, const double* vh, const double* vt, const double* vb) {
  return StencilSumOf<S>(
      k, c, [vh](int i) { return Load(vh, i); }, [vt](int i) { return Load(vt, i); },
      [vb](int i) { return Load(vb, i); });
}

// The new value of cell c: the numerator divided by the central coefficient. The cell's own
// previous value is the one in vh.
template <int S>
[[gnu::always_inline]] inline double NewValue(const Coefs& k, int c, const double* vh, const double* vt, const double* vb) {
  if (k.ap[c] == 0.0) {
    ZeroCentralCoefficient(c);
    return Load(vh, c);
  }
  return StencilSum<S>(k, c, vh, vt, vb) / k.ap[c];
}

// One side of the interface-list stencil: the single neighbour (count 0) with its second
// neighbour for the second-order scheme, or the listed neighbours, which are consecutive
// cells from the first entry of the side's list. Values are given by the reader f.
template <class Get>
inline double SideTermsOf(double sum, Get f, int p, const int* counts, int neighbour, const int* next,
                        const double* a, const double* aa, int* const* list, double* const* ak,
                        double* const* aak, bool second) {
  int count = counts ? counts[p] : 0;
  if (count <= 0) {
    sum += a[p] * f(neighbour);
    if (second && aa) sum += aa[p] * f(next[neighbour]);
    return sum;
  }
  if (count > InterfaceWidth) count = InterfaceWidth;
  const int c0 = list[p][0];
  for (int k = 0; k < count; ++k) {
    const int m = c0 + k;
    if (m < 1 || m > NoCells) {
      LogOnce("gs-interface-list", "Warning: interface list of cell %d names cell %d outside the grid\n", p, m);
      continue;
    }
    sum += f(m) * ak[p][k];
    if (second && aak) sum += aak[p][k] * f(next[m]);
  }
  return sum;
}

// The numerator of the interface-list update of cell p, values given by the reader f: with
// `vertical` the top and bottom terms first, then the source, then the sides east, west, south
// and north (no vertical second neighbours); without it the source and the four sides.
template <class Get>
inline double InterfaceSumOf(Get f, int p, bool second, bool vertical) {
  double sum = 0.0;
  if (vertical) {
    sum = Cat[p] * f(Ccellt[p]);
    sum += Cab[p] * f(Ccellb[p]);
    sum += Csource[p];
  } else {
    sum = Csource[p];
  }
  sum = SideTermsOf(sum, f, p, Cnbno_e, Ccelle[p], Ccelle, Cae, Caee, Cnbcell_e, Cae_k, Caee_k, second);
  sum = SideTermsOf(sum, f, p, Cnbno_w, Ccellw[p], Ccellw, Caw, Caww, Cnbcell_w, Caw_k, Caww_k, second);
  sum = SideTermsOf(sum, f, p, Cnbno_s, Ccells[p], Ccells, Cas, Cass, Cnbcell_s, Cas_k, Cass_k, second);
  sum = SideTermsOf(sum, f, p, Cnbno_n, Ccelln[p], Ccelln, Can, Cann, Cnbcell_n, Can_k, Cann_k, second);
  return sum;
}

// The same with the values read from arrays.
inline double SideTerms(double sum, const double* f, int p, const int* counts, int neighbour, const int* next,
                        const double* a, const double* aa, int* const* list, double* const* ak,
                        double* const* aak, bool second) {
  return SideTermsOf(sum, [f](int i) { return Load(f, i); }, p, counts, neighbour, next, a, aa, list, ak, aak,
                     second);
}
inline double InterfaceSum(const double* f, int p, bool second, bool vertical) {
  return InterfaceSumOf([f](int i) { return Load(f, i); }, p, second, vertical);
}

}  // namespace solver_detail
