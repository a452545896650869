#include "common/standard_step.h"

#include <cmath>

std::map<int, double> StandardStepLevels(const std::function<double(int)>& bed, double q, double width,
                                         double strickler, double dx, int from, double depth) {
  auto energy = [&](int i, double h) { return bed(i) + h + std::pow(q / (width * h), 2) / 19.62; };
  auto friction = [&](double h) { return std::pow(q / (strickler * width * h * std::pow(h, 2.0 / 3.0)), 2); };
  std::map<int, double> level;
  double h = depth;
  level[from] = bed(from) + h;
  for (int i = from - 1; i >= 1; --i) {
    double h1 = h;
    auto residual = [&](double x) { return energy(i, x) - energy(i + 1, h) - 0.5 * (friction(x) + friction(h)) * dx; };
    for (int k = 0; k < 50; ++k) {
      const double f = residual(h1), e = 1e-7;
      h1 -= f / ((residual(h1 + e) - f) / e);
    }
    h = h1;
    level[i] = bed(i) + h;
  }
  return level;
}
