#include "common/standard_step.h"

#include <algorithm>
#include <cmath>

namespace {

// Marches the energy equation up from line `from` at level z: energy(i, z) is the energy level
// of line i with its water at z, friction(i, z) its friction slope.
std::map<int, double> March(const std::function<double(int, double)>& energy,
                            const std::function<double(int, double)>& friction, const std::function<double(int)>& bed,
                            double dx, int from, double z) {
  std::map<int, double> level;
  level[from] = z;
  for (int i = from - 1; i >= 1; --i) {
    // The first guess keeps the downstream depth: level 2.0 over a bed of 1.0, with the next bed
    // at 1.1, starts at 2.1.
    double z1 = z + bed(i) - bed(i + 1);
    auto residual = [&](double x) {
      return energy(i, x) - energy(i + 1, z) - 0.5 * (friction(i, x) + friction(i + 1, z)) * dx;
    };
    for (int k = 0; k < 50; ++k) {
      const double f = residual(z1), e = 1e-7;
      // Newton step with a forward difference as the slope. There is no convergence test: 50 steps
      // are always taken.
      z1 -= f / ((residual(z1 + e) - f) / e);
    }
    z = z1;
    level[i] = z;
  }
  return level;
}

}  // namespace

std::map<int, double> StandardStepLevels(const std::function<double(int)>& bed, double q, double width,
                                         double strickler, double dx, int from, double depth) {
  auto energy = [&](int i, double z) {
    const double h = z - bed(i);
    // Velocity head v²/2g with g = 9.81; h must stay above zero here and in the friction slope.
    return z + std::pow(q / (width * h), 2) / 19.62;
  };
  auto friction = [&](int i, double z) {
    const double h = z - bed(i);
    return std::pow(q / (strickler * width * h * std::pow(h, 2.0 / 3.0)), 2);
  };
  return March(energy, friction, bed, dx, from, bed(from) + depth);
}

std::map<int, double> PanelStepLevels(const std::function<std::vector<double>(int)>& across, double dy, double q,
                                      double strickler, double dx, int from, double level) {
  // Wetted area and conveyance of line i with its water at z.
  auto section = [&](int i, double z, double* A, double* K) {
    const std::vector<double> b = across(i);
    *A = *K = 0.0;
    for (size_t n = 0; n + 1 < b.size(); ++n) {
      const double d0 = z - b[n], d1 = z - b[n + 1];
      const double wet = std::max(d0, d1), dry = std::min(d0, d1);
      if (!(wet > 0.0)) continue;
      // Wetted fraction of a panel that the waterline crosses: depths 0.3 and -0.1 give 0.3 / 0.4
      // = 0.75, so with dy = 1 the area is 0.5 x 0.75 x 0.3 = 0.1125.
      const double share = dry >= 0.0 ? 1.0 : wet / (wet - dry);
      const double a = 0.5 * share * dy * (wet + std::max(dry, 0.0));
      const double p = std::hypot(share * dy, wet - std::max(dry, 0.0));
      *A += a;
      *K += strickler * a * std::pow(a / p, 2.0 / 3.0);
    }
  };
  auto energy = [&](int i, double z) {
    double A = 0.0, K = 0.0;
    section(i, z, &A, &K);
    return z + std::pow(q / A, 2) / 19.62;
  };
  auto friction = [&](int i, double z) {
    double A = 0.0, K = 0.0;
    section(i, z, &A, &K);
    return std::pow(q / K, 2);
  };
  auto lowest = [&](int i) {
    const std::vector<double> b = across(i);
    return *std::min_element(b.begin(), b.end());
  };
  // The lowest point serves just the first guess, so that it starts with the downstream line's
  // greatest depth.
  return March(energy, friction, lowest, dx, from, level);
}
