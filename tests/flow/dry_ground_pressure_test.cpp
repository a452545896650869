// The default driver's pressure at a grid line standing dry. The points of such a line leave
// faces of no area between the columns on either side, and the generator keeps their cells as
// neighbours. The pressure force of a cell and the pressure term of its face fluxes took the
// pressure of the cell beyond such a face, on the other side of the dry ground:
//
// - A stub from the bank across a straight channel (16 x 7 points at 2 m x 1 m, 1.2 m deep, the
//   points of x = 16 m from y = 3 m to the bank 0.1 m above the water, 4.3 m3/s): the lee's low
//   pressure pulled the cells in front of the stub into it at 1.26 to 1.53 m/s, twice the mean
//   column speed, and the cells behind it ran downstream at up to 1.07 m/s. A cell's velocity
//   toward a face that carries no water cannot exceed the speed of the water through its other
//   faces (it is the mean of what its faces carry): it was 10.7 times that speed, now at most
//   0.77. The piezometric pressure forms and the fast coupled driver did the same.
// - A dry line along a channel between a deep and a shallow part (the F 68 1 case of
//   hydrostatic_lee_test.cpp under the default driver): the cells beside the line ran across it
//   at up to 0.27 m/s, 36 % of the mean speed, and the run did not converge in 2 000 iterations;
//   now it converges and they run along it (1.2 % across).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "mirror_pair.h"

namespace {

using Vec = std::array<double, 3>;

// The cells and faces of an "unstruc" (format 3) with the fluxes of a "result.end".
struct Field {
  std::vector<Vec> centre;                 // per cell
  std::vector<std::array<int, 6>> face;    // per cell: faces S E N W B T (0 none)
  std::vector<std::array<int, 6>> nb;      // per cell: neighbours S E N W B T (0 none)
  std::vector<Vec> area;                   // per face: area vector
  std::vector<std::array<int, 2>> between; // per face: the cells it joins, its flux from the first
  std::vector<double> flux;                // per face, kg/s
  std::vector<Vec> velocity;               // per cell
};

Field Read(const std::string& dir) {
  Field f;
  std::istringstream in(ReadFile(dir + "/unstruc"));
  int format = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, pairs = 0, nest = 0, points = 0;
  in >> format >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  std::vector<Vec> p(static_cast<size_t>(points) + 1);
  for (int k = 1; k <= points; ++k) in >> p[k][0] >> p[k][1] >> p[k][2];
  f.centre.assign(static_cast<size_t>(cells) + 1, Vec{});
  f.face.assign(static_cast<size_t>(cells) + 1, {});
  f.nb.assign(static_cast<size_t>(cells) + 1, {});
  for (int c = 1; c <= cells; ++c) {
    int r[20];
    for (int& v : r) in >> v;
    for (int k = 0; k < 8; ++k)
      for (int a = 0; a < 3; ++a) f.centre[c][a] += p[r[k]][a] / 8.0;
    for (int k = 0; k < 6; ++k) f.face[c][k] = r[8 + k], f.nb[c][k] = r[14 + k];
  }
  f.area.assign(static_cast<size_t>(surfaces) + 1, Vec{});
  f.between.assign(static_cast<size_t>(surfaces) + 1, {});
  for (int s = 1; s <= surfaces; ++s) {
    int r[6];
    for (int& v : r) in >> v;
    f.between[s] = {r[4], r[5]};
    Vec a, b;  // half the cross product of the diagonals
    for (int k = 0; k < 3; ++k) a[k] = p[r[2]][k] - p[r[0]][k], b[k] = p[r[3]][k] - p[r[1]][k];
    f.area[s] = {0.5 * (a[1] * b[2] - a[2] * b[1]), 0.5 * (a[2] * b[0] - a[0] * b[2]), 0.5 * (a[0] * b[1] - a[1] * b[0])};
  }
  f.flux.assign(static_cast<size_t>(surfaces) + 1, 0.0);
  f.velocity.assign(static_cast<size_t>(cells) + 1, Vec{});
  std::istringstream res(ReadFile(dir + "/result.end"));
  std::string line;
  while (std::getline(res, line)) {
    int n = 0;
    double a = 0, b = 0, c = 0;
    if (std::sscanf(line.c_str(), "C %d %lf %lf %lf", &n, &a, &b, &c) == 4 && n >= 1 && n <= cells)
      f.velocity[n] = {a, b, c};
    else if (std::sscanf(line.c_str(), "F %d %lf", &n, &a) == 2 && n >= 1 && n <= surfaces)
      f.flux[n] = a;
  }
  return f;
}

double Norm(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Over every cell with a side face of no area toward a neighbour (dry ground between them): its
// velocity in plan toward that face (along the normal of the opposite side face) over the
// fastest water through its own faces of area. Prints the cells counted.
double WorstIntoDryGround(const Field& f) {
  double worst = 0.0;
  int counted = 0;
  for (size_t c = 1; c < f.face.size(); ++c)
    for (int side = 0; side < 4; ++side) {
      const int s = f.face[c][side], o = f.face[c][(side + 2) % 4];
      if (s < 1 || o < 1 || f.nb[c][side] < 1 || Norm(f.area[s]) > 1e-8) continue;
      const double nx = f.area[o][0], ny = f.area[o][1], n = std::hypot(nx, ny);
      if (n < 1e-9) continue;
      const double toward = std::fabs(f.velocity[c][0] * nx + f.velocity[c][1] * ny) / n;
      double fastest = 0.0;
      for (int g : f.face[c])
        if (g > 0 && Norm(f.area[g]) > 1e-8) fastest = std::max(fastest, std::fabs(f.flux[g]) / (1000.0 * Norm(f.area[g])));
      worst = std::max(worst, toward / std::max(fastest, 1e-12));
      ++counted;
    }
  std::printf("%d cells beside dry ground, the fastest toward it at %.2f of its faces' fastest water\n", counted, worst);
  EXPECT_GT(counted, 0);
  return worst;
}

constexpr const char* kStubControl =
    "T stub from the bank\nG 1 18 9 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 4.3\nF 237 2 4.3\nW 1 50\nF 70 1\n"
    "K 1 2000\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n";

// The stub and its mirror image under the default pressure form, the piezometric forms F 114 1
// and 2 and the fast coupled driver F 170 1 (each with its own pressure force): each converges,
// none drives a cell into the dry ground (before 10.7, 12.1, 12.1 and 12.1 times the fastest
// water of its faces; now 0.77, 0.78, 0.71 and 0.78), and the two images agree.
TEST(DryGroundPressure, NoCellRunsIntoADryStub) {
  const auto bed = [](int i, int j) { return i == 9 && j >= 4 ? 10.1 : 8.8; };
  for (const char* form : {"", "F 114 1\n", "F 114 2\n", "F 170 1\n"}) {
    SCOPED_TRACE(*form ? form : "the default");
    std::string dir[2];
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE(m ? "mirror image" : "bed");
      dir[m] = MakeTempCase(m ? "stub-mirror" : "stub");
      WriteFile(dir[m] + "/koosurf", mirror_pair::Koosurf(16, 7, 2.0, 1.0, bed, m == 1));
      WriteFile(dir[m] + "/control", std::string(kStubControl) + form);
      ASSERT_EQ(RunBatch(dir[m]), 0) << Tail(dir[m] + "/boogie", 1500);
      EXPECT_GT(mirror_pair::ConvergedAt(dir[m] + "/boogie"), 0) << Tail(dir[m] + "/boogie", 800);
      EXPECT_LE(WorstIntoDryGround(Read(dir[m])), 1.0);
    }
    double share = 0.0;
    mirror_pair::LargestMirrorDifference("stub from the bank", dir[0], dir[1], 6.0, 1e-5, &share);
    EXPECT_LT(share, 1e-3);
  }
}

// The discharge (m3/s) through the plane x = `at` of a straight reach along x: the fluxes of the
// faces between a cell upstream of it and one downstream.
double SectionAt(const Field& f, double at) {
  double q = 0.0;
  for (size_t s = 1; s < f.between.size(); ++s) {
    const int a = f.between[s][0], b = f.between[s][1];
    if (a < 1 || b < 1) continue;
    const bool up_a = f.centre[a][0] < at, up_b = f.centre[b][0] < at;
    if (up_a && !up_b) q += f.flux[s] / 1000.0;
    if (up_b && !up_a) q -= f.flux[s] / 1000.0;
  }
  return q;
}

// The stub from the bank under the steady free surface (F 36 2, the levels moved from the
// pressure around each grid point, the reference column four lines above the outflow), the stub
// 1.5 m high so that it stands dry whatever the backwater in front of it. The free-surface
// methods still take the pressure across the dry ground, as the lid did before: the cells in
// front of the stub run into it at 11.1 times the fastest water through their own faces (2.3
// times the mean column speed), k and epsilon swing between two states in 46 cells beside it,
// and the run does not converge in 4 000 iterations and writes the state it has, exit code 0
// (its mean column speed 0.714 m/s against F 137 1's 0.653, whose grid keeps no neighbour across
// the stub). Disabled until the free surface takes the difference one-sided: so taken (the lid's
// condition dropped from the side neighbour of the pressure force, the plain face-flux forms and
// the pressure limits) this bed converges at 302 iterations with those cells at 0.76 of their
// faces' water, the mean column speed 0.656 m/s, every grid line across within 1e-9 of the inflow
// and the mirror image alike, but the steady start of the sill and the bar whose flank points
// stand within centimetres of the water (PressureHeadSections) no longer converges (largest
// residual 2.8e3 after 4 000 iterations, on the bar's flank in a cell with two dry sides), where it
// converges at 1 594 with the difference across (docs/flow.md).
TEST(DryGroundPressure, DISABLED_NoCellRunsIntoADryStubUnderAFreeSurface) {
  const auto bed = [](int i, int j) { return i == 9 && j >= 4 ? 10.3 : 8.8; };
  std::string dir[2];
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m ? "mirror image" : "bed");
    dir[m] = MakeTempCase(m ? "stub-surface-mirror" : "stub-surface");
    WriteFile(dir[m] + "/koosurf", mirror_pair::Koosurf(16, 7, 2.0, 1.0, bed, m == 1));
    std::string control = kStubControl;
    control.replace(control.find("K 1 2000\n"), 9, "K 1 2000 20\n");
    WriteFile(dir[m] + "/control",
              control + "F 36 2\nF 91 12 " + (m ? "5" : "4") + "\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n");
    ASSERT_EQ(RunBatch(dir[m]), 0) << Tail(dir[m] + "/boogie", 1500);
    EXPECT_GT(mirror_pair::ConvergedAt(dir[m] + "/boogie"), 0) << Tail(dir[m] + "/boogie", 800);
    const Field f = Read(dir[m]);
    EXPECT_LE(WorstIntoDryGround(f), 1.0);
    for (int i = 2; i <= 15; ++i) EXPECT_NEAR(SectionAt(f, 2.0 * (i - 1)), 4.3, 4.3e-3) << "grid line i = " << i;
  }
  double share = 0.0;
  mirror_pair::LargestMirrorDifference("stub from the bank, free surface", dir[0], dir[1], 6.0, 1e-3, &share);
  EXPECT_LT(share, 1e-3);
}

// A channel 50 m x 4 m (26 x 9 points at 2 m x 0.5 m, bed falling 1:2000), 1.5 m deep for
// y < 2 m and 0.7 m deep for y > 2 m, the line y = 2 m standing 0.1 m above the water from x =
// 10 m to 40 m, 3 m3/s: 10 m past the line's start and 6 m before its end the cells beside it
// run along it.
TEST(DryGroundPressure, FlowAlongADryLineDoesNotCrossIt) {
  const std::string dir = MakeTempCase("along-dry-line-default");
  const auto bed = [](int i, int j) {
    const double x = 2.0 * (i - 1), y = 0.5 * (j - 1);
    const bool dry = std::fabs(y - 2.0) < 1e-9 && x >= 10.0 - 1e-9 && x <= 40.0 + 1e-9;
    return dry ? 10.1 : (y < 2.0 ? 8.5 : 9.3) - 0.0005 * x;
  };
  WriteFile(dir + "/koosurf", mirror_pair::Koosurf(26, 9, 2.0, 0.5, bed, false));
  WriteFile(dir + "/control",
            "G 1 28 11 10 1\nF 2 YWHX\nF 314 1 1\nF 237 1 3\nF 237 2 3\nW 1 40\nK 1 2500\nK 5 0 0 0 1 0 0\n"
            "K 3 0.5 0.5 0.5 0.1 0.5 0.5\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_GT(mirror_pair::ConvergedAt(dir + "/boogie"), 0) << Tail(dir + "/boogie", 800);
  const Field f = Read(dir);
  double mean = 0.0, across = 0.0;
  for (size_t c = 1; c < f.velocity.size(); ++c) {
    mean += std::hypot(f.velocity[c][0], f.velocity[c][1]);
    if (f.centre[c][0] >= 20.0 && f.centre[c][0] <= 34.0) across = std::max(across, std::fabs(f.velocity[c][1]));
  }
  mean /= static_cast<double>(f.velocity.size() - 1);
  std::printf("along a dry line, default driver: mean speed %.3f m/s, largest V beside it %.2e of it\n", mean,
              across / mean);
  EXPECT_LT(across / mean, 0.02);
}

}  // namespace
