// A small box of cells for the solver tests: nx x ny columns of nz cells, each column
// numbered consecutively from its bottom cell upward, with its own equation arrays that
// the model pointers are aimed at. Also resets the control values the solvers read.
#pragma once

#include <unistd.h>

#include <omp.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/residual.h"

namespace solver_test {

// Keeps the model globals and control values the solver tests aim elsewhere, and puts
// them back when the test ends, so that other tests of the same program find the model
// as they left it (never pointers into a finished test's storage).
class SavedState {
 public:
  SavedState() {
    KeepAll(Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb, Cap, Cae, Caw, Can, Cas, Cat, Cab, Csource, Cf, Cf_new);
    KeepAll(Caee, Caww, Cann, Cass, Catt, Cabb, NoCells, CellCapacity, FirstCell, LastCell, InterfaceWidth, znumber);
    KeepAll(Cnbno_e, Cnbno_w, Cnbno_s, Cnbno_n, Cnbcell_e, Cnbcell_w, Cnbcell_s, Cnbcell_n, Cae_k, Caw_k, Cas_k, Can_k);
    KeepAll(Caee_k, Caww_k, Cass_k, Cann_k, CresU, CresV, CresW, Cpres_res, CresK, CresEps, Cslidecount);
    KeepAll(Capm, Csourcem, Catm, Cabm, Caem, Cawm, Canm, Casm, Cap5, Cf5, Cconc);
    KeepAll(Csurfw, Csurfe, Csurfn, Csurfs, Csurfb, Csurft, Fflagflow, Fareas, Fflux, Cvolume, Ckdist, Cidist, Cjdist);
    KeepAll(CinvAp, Cxvel, Cyvel, Czvel, Ckinen, Cepsilon, Cgamma, Cpres, EquationNo, NetGroupInflow);
    KeepAll(F137Option, F164_1, F170Option, NoThreads, SlideOption, F153Option, F38_1, DebugLetter);
    KeepArray(K4);
    KeepArray(EquationScheme);
    KeepArray(OpenMPOptions);
    KeepArray(ReferenceFlux);
    KeepArray(MaxResidual);
    const int slide = FlowSlideFlag.load();
    undo_.push_back([slide] { FlowSlideFlag = slide; });
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
      const std::string dir = cwd;
      undo_.push_back([dir] {
        if (chdir(dir.c_str()) != 0) std::abort();
      });
    }
    const int threads = omp_get_max_threads(), dynamic = omp_get_dynamic();
    undo_.push_back([threads, dynamic] {
      omp_set_num_threads(threads);
      omp_set_dynamic(dynamic);
    });
  }
  ~SavedState() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  template <class T>
  void Keep(T& v) {
    const T old = v;
    undo_.push_back([&v, old] { v = old; });
  }
  template <class... T>
  void KeepAll(T&... v) {
    (Keep(v), ...);
  }
  template <class T, size_t N>
  void KeepArray(T (&a)[N]) {
    std::vector<T> old(a, a + N);
    undo_.push_back([&a, old] { std::memcpy(a, old.data(), sizeof a); });
  }
  template <class T, size_t N>
  void KeepArray(std::atomic<T> (&a)[N]) {
    std::vector<T> old;
    for (const auto& v : a) old.push_back(v.load());
    undo_.push_back([&a, old] {
      for (size_t k = 0; k < N; ++k) a[k] = old[k];
    });
  }
  std::vector<std::function<void()>> undo_;
};

// Puts one more global back when the test ends (for values SavedState does not keep).
template <class T>
class Restore {
 public:
  explicit Restore(T& v) : v_(v), old_(v) {}
  ~Restore() { v_ = old_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& v_;
  T old_;
};

// A value in 0.25 .. 1.25 from an integer (a simple hash): coefficients that differ per side
// and cell without a random generator.
inline double Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return 0.25 + (x % 1000) / 1000.0;
}

struct Box {
  int nx, ny, nz, n;
  std::vector<int> e, w, nn, s, t, b;
  std::vector<double> ap, ae, aw, an, as, at, ab, src, f, fnew;
  std::vector<double> aee, aww, ann, ass, att, abb;

  int Cell(int i, int j, int k) const { return 1 + k + nz * (i + nx * j); }

  Box(int nx_, int ny_, int nz_) : nx(nx_), ny(ny_), nz(nz_), n(nx_ * ny_ * nz_) {
    const size_t m = static_cast<size_t>(n) + 1;
    for (auto* v : {&e, &w, &nn, &s, &t, &b}) v->assign(m, 0);
    for (auto* v : {&ap, &ae, &aw, &an, &as, &at, &ab, &src, &f, &fnew, &aee, &aww, &ann, &ass, &att, &abb})
      v->assign(m, 0.0);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
          const int c = Cell(i, j, k);
          if (i + 1 < nx) e[c] = Cell(i + 1, j, k);
          if (i > 0) w[c] = Cell(i - 1, j, k);
          if (j + 1 < ny) nn[c] = Cell(i, j + 1, k);
          if (j > 0) s[c] = Cell(i, j - 1, k);
          if (k + 1 < nz) t[c] = Cell(i, j, k + 1);
          if (k > 0) b[c] = Cell(i, j, k - 1);
        }
    Aim(false);
  }

  // Aims the model pointers at this box; the second-neighbour arrays only when asked.
  void Aim(bool second) {
    Ccelle = e.data();
    Ccellw = w.data();
    Ccelln = nn.data();
    Ccells = s.data();
    Ccellt = t.data();
    Ccellb = b.data();
    Cap = ap.data();
    Cae = ae.data();
    Caw = aw.data();
    Can = an.data();
    Cas = as.data();
    Cat = at.data();
    Cab = ab.data();
    Csource = src.data();
    Cf = f.data();
    Cf_new = fnew.data();
    Caee = second ? aee.data() : nullptr;
    Caww = second ? aww.data() : nullptr;
    Cann = second ? ann.data() : nullptr;
    Cass = second ? ass.data() : nullptr;
    Catt = second ? att.data() : nullptr;
    Cabb = second ? abb.data() : nullptr;
    NoCells = n;
    CellCapacity = n + 1;
    FirstCell = 1;
    LastCell = n;
  }

  // A diffusion-like equation with neighbour coefficients that differ per side and cell
  // (a simple hash), diagonally dominant; the second-neighbour coefficients too.
  void Diffusion(bool second = false) {
    auto h = Hash;
    for (int c = 1; c <= n; ++c) {
      const uint32_t k = static_cast<uint32_t>(c) * 16;
      ae[c] = e[c] ? h(k + 1) : 0;
      aw[c] = w[c] ? h(k + 2) : 0;
      an[c] = nn[c] ? h(k + 3) : 0;
      as[c] = s[c] ? h(k + 4) : 0;
      at[c] = t[c] ? h(k + 5) : 0;
      ab[c] = b[c] ? 2.0 * h(k + 6) : 0;
      double sum = ae[c] + aw[c] + an[c] + as[c] + at[c] + ab[c];
      if (second) {
        aee[c] = e[c] && e[e[c]] ? 0.1 * h(k + 7) : 0;
        aww[c] = w[c] && w[w[c]] ? 0.1 * h(k + 8) : 0;
        ann[c] = nn[c] && nn[nn[c]] ? 0.1 * h(k + 9) : 0;
        ass[c] = s[c] && s[s[c]] ? 0.1 * h(k + 10) : 0;
        att[c] = t[c] && t[t[c]] ? 0.1 * h(k + 11) : 0;
        abb[c] = b[c] && b[b[c]] ? 0.1 * h(k + 12) : 0;
        sum += aee[c] + aww[c] + ann[c] + ass[c] + att[c] + abb[c];
      }
      ap[c] = 1.1 * sum + 0.05;
      src[c] = h(k + 13) - 0.7;
      f[c] = h(k + 14);
    }
  }

  // Fixes cell c at value v the way the coefficient routines do.
  void Fix(int c, double v) {
    ap[c] = 1e30;
    src[c] = v * 1e30;
  }
};

// Control values the solvers read, set to their defaults.
inline void DefaultSolverControls() {
  for (int e = 0; e <= kMaxEquationNo; ++e) {
    K4[e] = 1;
    EquationScheme[e] = 0;
  }
  K4[4] = 5;
  F137Option = 0;
  F164_1 = 0;
  F170Option = 0;
  NoThreads = 0;
  for (int& o : OpenMPOptions) o = 0;
  SlideOption = 0;
  FlowSlideFlag = 0;
  Cslidecount = nullptr;
  F153Option = 1;
  F38_1 = 1e12;
  DebugLetter = ' ';
  EquationNo = 1;
  for (double& r : ReferenceFlux) r = 1.0;
  NetGroupInflow = 0.0;
  for (auto& r : MaxResidual) r = 0.0;
  CresU = CresV = CresW = Cpres_res = CresK = CresEps = nullptr;
  Cnbno_e = Cnbno_w = Cnbno_s = Cnbno_n = nullptr;
  InterfaceWidth = 0;
  omp_set_dynamic(0);
}

// Runs the tests in a fresh directory, so that "boogie" is their own.
inline void EnterTempDir(const char* name) {
  const std::string dir = MakeTempCase(name);
  if (chdir(dir.c_str()) != 0) std::abort();
}

}  // namespace solver_test
