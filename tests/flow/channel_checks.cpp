#include "channel_checks.h"

#include <gtest/gtest.h>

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
  c.discharge = q * 1000.0;
  return c;
}

ChannelGeometry StandardChannel() { return {80, 8, 10, 0.5, 0.5, 0.4, 0.8, 50.0, 40, 71}; }

ChannelGeometry CoarseChannel() { return {40, 4, 10, 1.0, 1.0, 0.4, 0.8, 50.0, 20, 35}; }

ChannelSolution TakeChannel(const ChannelGeometry& g) {
  ChannelSolution s;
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
        sum += (Fcell1[f] == c ? 1.0 : -1.0) * Fflux[f];
      }
    s.section_flux.push_back(sum);
  }
  s.iterations = Iter.load();
  return s;
}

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

double StricklerGradient(const ChannelGeometry& g, double R) {
  const double U = g.MeanVelocity();
  return 9810.0 * std::pow(U / (g.strickler * std::pow(R, 2.0 / 3.0)), 2.0);
}

void ExpectRoughBedChannel(const ChannelGeometry& g, const ChannelSolution& s, const char* label, double mean_law) {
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
        ASSERT_LT(std::fabs(s.v[c]), 1e-3 * U) << label << " cell " << c;
        ASSERT_LT(std::fabs(s.w[c]), 1e-3 * U) << label << " cell " << c;
      }

  // Bed shear velocity from the wall value of k (bed shear 300 k Pa), per section.
  double ustar2 = 0.0, umean = 0.0;
  int nbed = 0, ncell = 0;
  std::vector<double> layer(g.nz + 1, 0.0);
  for (int ci = g.from_column; ci <= g.to_column; ++ci)
    for (int cj = 0; cj < g.ny; ++cj) {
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
  const double law = 2.5 * std::log(11.0 * g.depth / ks);
  EXPECT_NEAR(umean / ustar, law, mean_law * law) << label << " u* " << ustar;
  for (int k = 1; k <= g.nz / 2; ++k) {
    const double z = (k - 0.5) * g.depth / g.nz;  // height of the cell centre above the bed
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
