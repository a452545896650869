/*
 * Checks a computed channel flow against hand formulas and against a separate one-dimensional
 * k-epsilon solution. TakeChannel copies the model's global arrays after a run, so the checks read
 * that copy and not the globals. PressureSlope turns the copied pressures into a friction slope,
 * which ExpectRoughBedChannel compares with the Strickler value and ExpectKEpsilonColumn uses to
 * drive KEpsilonColumn. That column updates velocity, k and epsilon in turn, each through
 * ColumnStep and the tridiagonal solver. Averages are plain means and so rely on cells of equal
 * size.
 */
#include "channel_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/cells.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "model/surfaces.h"

ChannelCase ChannelGeometry::Case() const {
  ChannelCase c;
  c.nx = nx;
  c.ny = ny;
  c.nz = nz;
  c.dx = dx;
  c.dy = dy;
  c.depth = depth;
  // m3/s to kg/s at 1000 kg/m3: 0.8 becomes 800.
  c.discharge = q * 1000.0;
  return c;
}

ChannelGeometry StandardChannel() { return {80, 8, 10, 0.5, 0.5, 0.4, 0.8, 50.0, 40, 71}; }

// Columns 20..35 of 1 m cover the same stretch, 20 m to 36 m, as columns 40..71 of 0.5 m in the
// standard channel.
ChannelGeometry CoarseChannel() { return {40, 4, 10, 1.0, 1.0, 0.4, 0.8, 50.0, 20, 35}; }

ChannelSolution TakeChannel(const ChannelGeometry& g) {
  ChannelSolution s;
  // Cells count from 1; element 0 is copied too, so that a cell number indexes the copy directly.
  s.u.assign(Cxvel, Cxvel + NoCells + 1);
  s.v.assign(Cyvel, Cyvel + NoCells + 1);
  s.w.assign(Czvel, Czvel + NoCells + 1);
  s.p.assign(Cpres, Cpres + NoCells + 1);
  s.k.assign(Ckinen, Ckinen + NoCells + 1);
  s.eps.assign(Cepsilon, Cepsilon + NoCells + 1);
  for (int ci = 0; ci < g.nx; ++ci) {
    double sum = 0.0;
    for (int cj = 0; cj < g.ny; ++cj)
      for (int k = 1; k <= g.nz; ++k) {
        const int c = g.CellAt(ci, cj, k);
        const int f = Csurfe[c];
        // A face flux counts as positive out of its first cell, so the sign turns where the
        // column's cell is the second one.
        sum += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
      }
    s.section_flux.push_back(sum);
  }
  s.iterations = Iter.load();
  return s;
}

// Fits a line through one mean pressure per section, at the column centres (x = 20.25 m to 35.75 m
// in the standard channel). It needs at least two columns: with one the denominator is zero.
double PressureSlope(const ChannelGeometry& g, const ChannelSolution& s) {
  double sx = 0, sp = 0, sxx = 0, sxp = 0;
  int m = 0;
  for (int ci = g.from_column; ci <= g.to_column; ++ci) {
    double pm = 0.0;
    for (int cj = 0; cj < g.ny; ++cj)
      for (int k = 1; k <= g.nz; ++k) pm += s.p[g.CellAt(ci, cj, k)];
    pm /= g.ny * g.nz;
    const double x = (ci + 0.5) * g.dx;
    sx += x;
    sp += pm;
    sxx += x * x;
    sxp += x * pm;
    ++m;
  }
  return -(m * sxp - sx * sp) / (m * sxx - sx * sx);
}

// The standard channel with R = 0.4 m has U = 0.5 m/s, so S = (0.5 / (50 * 0.543))^2 = 0.00034 and
// the result is about 3.33 Pa/m.
double StricklerGradient(const ChannelGeometry& g, double R) {
  const double U = g.MeanVelocity();
  return 9810.0 * std::pow(U / (g.strickler * std::pow(R, 2.0 / 3.0)), 2.0);
}

void ExpectRoughBedChannel(const ChannelGeometry& g, const ChannelSolution& s, const char* label, double mean_law) {
  // Strickler 50 gives 0.52^6, about 0.0198 m.
  const double ks = std::pow(26.0 / g.strickler, 6.0);  // roughness of W 1 (m)
  const double U = g.MeanVelocity();
  const double Q = 1000.0 * g.q;

  // Mass: every cross-section carries Q (the last line is the outlet itself).
  for (int ci = 0; ci < g.nx - 1; ++ci) EXPECT_NEAR(s.section_flux[ci], Q, 0.005 * Q) << label << " section " << ci;

  // Straight flow: no lateral or vertical velocity in the developed part.
  for (int ci = g.from_column; ci <= g.to_column; ++ci)
    for (int cj = 0; cj < g.ny; ++cj)
      for (int k = 1; k <= g.nz; ++k) {
        const int c = g.CellAt(ci, cj, k);
        // ASSERT leaves the function at the first cell that fails, so the shear and slope checks
        // below then do not run.
        ASSERT_LT(std::fabs(s.v[c]), 1e-3 * U) << label << " cell " << c;
        ASSERT_LT(std::fabs(s.w[c]), 1e-3 * U) << label << " cell " << c;
      }

  // Bed shear velocity from the wall value of k (bed shear 300 k Pa), per section.
  double ustar2 = 0.0, umean = 0.0;
  int nbed = 0, ncell = 0;
  std::vector<double> layer(g.nz + 1, 0.0);
  for (int ci = g.from_column; ci <= g.to_column; ++ci)
    for (int cj = 0; cj < g.ny; ++cj) {
      // u*^2 is the bed shear over the density: 300 k / 1000.
      ustar2 += 0.3 * s.k[g.CellAt(ci, cj, 1)];
      ++nbed;
      for (int k = 1; k <= g.nz; ++k) {
        umean += s.u[g.CellAt(ci, cj, k)];
        layer[k] += s.u[g.CellAt(ci, cj, k)];
        ++ncell;
      }
    }
  const double ustar = std::sqrt(ustar2 / nbed);
  umean /= ncell;
  EXPECT_NEAR(umean, U, 1e-3 * U) << label;
  // About 13.5 for the standard channel, 2.5 ln(4.4 / 0.0198).
  const double law = 2.5 * std::log(11.0 * g.depth / ks);
  EXPECT_NEAR(umean / ustar, law, mean_law * law) << label << " u* " << ustar;
  for (int k = 1; k <= g.nz / 2; ++k) {
    const double z = (k - 0.5) * g.depth / g.nz;  // height of the cell centre above the bed
    // nbed counts the columns, which is also the number of cells summed in each layer.
    const double u = layer[k] / nbed;
    const double log_law = ustar / 0.4 * std::log(30.0 * z / ks);
    EXPECT_NEAR(u, log_law, 0.10 * log_law) << label << " layer " << k;
  }

  // Friction slope of the wide channel (R = h).
  const double slope = PressureSlope(g, s), S = StricklerGradient(g, g.depth) / 9810.0;
  EXPECT_NEAR(slope, 9810.0 * S, 0.15 * 9810.0 * S) << label;
  std::printf("%s: %d iterations, U/u* %.3f (law %.3f), dp/dx %.4f Pa/m (rho g S %.4f)\n", label, s.iterations,
              umean / ustar, law, slope, 9810.0 * S);
}

namespace {

// Solves a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = r[i] (Thomas algorithm).
std::vector<double> Tridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                                std::vector<double> r) {
  // The arguments are copies because b and r are overwritten. a[0] and c[n - 1] are not read.
  // There is no pivoting, so b must stay nonzero during elimination.
  const size_t n = b.size();
  for (size_t i = 1; i < n; ++i) {
    const double m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    r[i] -= m * r[i - 1];
  }
  std::vector<double> x(n);
  x[n - 1] = r[n - 1] / b[n - 1];
  // The index is unsigned: the test comes before the decrement, so the loop runs from n - 2 down
  // to 0, and not at all for n = 1.
  for (size_t i = n - 1; i-- > 0;) x[i] = (r[i] - c[i] * x[i + 1]) / b[i];
  return x;
}

// One under-relaxed step of d/dz(diff d(phi)/dz) - sink phi + source = 0 over the vertical
// (per unit plan area: sink and source already times the cell height), no flux through the
// bed and lid faces beyond what sink and source hold.
std::vector<double> ColumnStep(const std::vector<double>& diff, const std::vector<double>& sink,
                               const std::vector<double>& source, const std::vector<double>& old, double dz,
                               double relax) {
  const size_t n = old.size();
  std::vector<double> a(n, 0.0), b(sink), c(n, 0.0), r(source);
  for (size_t i = 0; i + 1 < n; ++i) {
    // Each inner face enters both neighbouring rows with the same coefficient, so what leaves one
    // cell enters the other. The outer faces get no term.
    const double d = 0.5 * (diff[i] + diff[i + 1]) / dz;
    c[i] -= d;
    b[i] += d;
    a[i + 1] -= d;
    b[i + 1] += d;
  }
  for (size_t i = 0; i < n; ++i) {
    // Must come before b is divided, as it needs the unrelaxed diagonal. With relax 0.5, b = 2 and
    // old = 3, r grows by 6 and b becomes 4; once the solution equals old, the additions cancel
    // and the unrelaxed equation holds.
    r[i] += (1.0 - relax) / relax * b[i] * old[i];
    b[i] /= relax;
  }
  return Tridiagonal(a, b, c, r);
}

}  // namespace

ColumnProfile KEpsilonColumn(int nz, double depth, double ks, double gradient) {
  const double cmu = 0.09, c1 = 1.44, c2 = 1.92, sigma_eps = 1.3, kappa = 0.4, nu = 1e-6;
  const double dz = depth / nz, y = 0.5 * dz;  // cell height, bed cell centre above the bed
  // Must be positive, since it is a divisor below: y has to exceed ks / 30. With y = 0.02 m and ks
  // = 0.0198 m it is about 8.5.
  const double uplus = std::log(30.0 * y / ks) / kappa;
  ColumnProfile p;
  p.u.assign(nz, 1.0);
  p.k.assign(nz, 0.01);
  p.eps.assign(nz, 0.01);
  std::vector<double> nut(nz), diff(nz), sink(nz), source(nz);
  // A fixed number of sweeps with no convergence test; each sweep takes the viscosity from the k
  // and epsilon of the previous one.
  for (int sweep = 0; sweep < 20000; ++sweep) {
    for (int i = 0; i < nz; ++i) nut[i] = cmu * p.k[i] * p.k[i] / p.eps[i];
    const double ustar_k = std::pow(cmu, 0.25) * std::sqrt(p.k[0]);  // u* the bed cell's k implies
    for (int i = 0; i < nz; ++i) {
      diff[i] = nut[i] + nu;
      // The wall stress is u*(k) times u / uplus; written as a coefficient of u, it is solved
      // implicitly and brakes the bed cell only.
      sink[i] = i == 0 ? ustar_k / uplus : 0.0;
      source[i] = gradient * dz;
    }
    p.u = ColumnStep(diff, sink, source, p.u, dz, 0.5);
    std::vector<double> production(nz);
    for (int i = 0; i < nz; ++i) {
      const double below = i == 0 ? 0.0 : 0.5 * (p.u[i - 1] + p.u[i]);
      // The lid face takes the top cell's own velocity, so no gradient arises between that cell
      // and the lid.
      const double above = i == nz - 1 ? p.u[i] : 0.5 * (p.u[i] + p.u[i + 1]);
      const double dudz = (above - below) / dz;
      production[i] = nut[i] * dudz * dudz;
    }
    for (int i = 0; i < nz; ++i) {
      diff[i] = nut[i] + nu;
      // Epsilon is written as (eps / k) k, which puts the dissipation on the diagonal and helps
      // keep k positive.
      sink[i] = p.eps[i] / p.k[i] * dz;
      source[i] = production[i] * dz;
    }
    // The bed cell: production by the wall stress, tau u / y, and the wall dissipation.
    sink[0] = std::pow(cmu, 0.75) * std::sqrt(p.k[0]) * uplus / y * dz;
    // Uses the velocity just solved. Apart from diffusion, it balances the sink when u / uplus
    // equals the u* that k implies.
    source[0] = ustar_k / uplus * p.u[0] * p.u[0] / y * dz;
    p.k = ColumnStep(diff, sink, source, p.k, dz, 0.5);
    // k is a divisor and stands under a root in the next steps, so it must not reach zero.
    for (double& k : p.k) k = std::max(k, 1e-12);
    for (int i = 0; i < nz; ++i) {
      diff[i] = nut[i] / sigma_eps + nu;
      sink[i] = c2 * p.eps[i] / p.k[i] * dz;
      source[i] = c1 * p.eps[i] / p.k[i] * production[i] * dz;
    }
    // The huge coefficient swamps diffusion and fixes the bed value, replacing the source set in
    // the loop. Relaxation still applies: from 0.01 with a target of 0.03, one sweep gives 0.02.
    sink[0] = 1e30;
    source[0] = 1e30 * std::pow(cmu, 0.75) * std::pow(p.k[0], 1.5) / (kappa * y);
    p.eps = ColumnStep(diff, sink, source, p.eps, dz, 0.5);
    for (double& e : p.eps) e = std::max(e, 1e-14);
  }
  return p;
}

void ExpectKEpsilonColumn(const ChannelGeometry& g, const ChannelSolution& s, const char* label) {
  const double ks = std::pow(26.0 / g.strickler, 6.0);
  // Pa/m over the density gives the kinematic gradient in m/s2 that the column expects.
  const double gradient = PressureSlope(g, s) / 1000.0;
  const ColumnProfile ref = KEpsilonColumn(g.nz, g.depth, ks, gradient);
  const int columns = (g.to_column - g.from_column + 1) * g.ny;
  double mean = 0.0;
  for (double u : ref.u) mean += u / g.nz;
  for (int k = 1; k <= g.nz; ++k) {
    double u = 0.0, kin = 0.0, eps = 0.0;
    for (int ci = g.from_column; ci <= g.to_column; ++ci)
      for (int cj = 0; cj < g.ny; ++cj) {
        const int c = g.CellAt(ci, cj, k);
        u += s.u[c] / columns;
        kin += s.k[c] / columns;
        eps += s.eps[c] / columns;
      }
    // Layers count from 1 at the bed, the reference profile from 0.
    EXPECT_NEAR(u, ref.u[k - 1], 1e-3 * ref.u[k - 1]) << label << " layer " << k;
    EXPECT_NEAR(kin, ref.k[k - 1], 5e-3 * ref.k[k - 1]) << label << " layer " << k;
    EXPECT_NEAR(eps, ref.eps[k - 1], 5e-3 * ref.eps[k - 1]) << label << " layer " << k;
  }
  // The column carries the run's discharge at the run's friction slope.
  EXPECT_NEAR(mean, g.MeanVelocity(), 1e-3 * g.MeanVelocity()) << label;
  // Here u* comes from the force balance over the depth, not from the bed cell's k as in
  // ExpectRoughBedChannel.
  const double ustar = std::sqrt(gradient * g.depth);
  std::printf("%s: U/u* %.3f (the column %.3f, Keulegan 5.75 log10(12.2 h / ks) %.3f), friction slope %.6f\n",
              label, g.MeanVelocity() / ustar, mean / ustar, 5.75 * std::log10(12.2 * g.depth / ks),
              gradient / 9.81);
}
