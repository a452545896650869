// A straight channel (12 m x 1.5 m x 0.4 m in 24 x 3 x 5 cells, 0.3 m3/s, frictionless side
// walls) with a nested block refined three times in plan over coarse grid lines 8 to 14
// and the whole width, placed in the structured tables as the refined-block generator
// places it (block 2: i lines 1 .. 19, j lines 5 .. 14, level 2). Its west and east faces
// are nested-boundary entries: the parent flow enters through the west faces and leaves
// through the east faces, so every cross-section of the nested block carries the discharge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/nested.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "output/run_balance.h"
#include "solver/active_range.h"

namespace {

constexpr int kNx = 24, kNz = 5;
// Columns across the channel. The mirror test takes 5 columns 1.2 m long, so that a nested
// face centred on a parent column has parent columns as near on both sides beyond the nearest
// three, nearer than the next column along.
int gNy = 3;
constexpr double kDy = 0.5, kDepth = 0.4, kQ = 300.0;  // l/s
double gDx = 0.5;  // column length along the channel
// Refined rectangle of coarse grid lines i1 - 2 .. i2 + 1 and j1 - 2 .. j2 + 1.
// The refined rectangle spans the whole width: kJ2 is the last column across.
constexpr int kI1 = 10, kI2 = 13, kJ1 = 3;
int J2() { return gNy; }
// Fine block: columns 2 .. kFineIend in i and FineJstart() .. FineJend() in j.
constexpr int kFineIend = 3 * (kI2 - kI1) + 10;
int FineJstart() { return (1 + gNy) + 2; }
int FineJend() { return (1 + gNy) + 3 * (J2() - kJ1) + 10; }

void Append(std::string& out, const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  out += buf;
}

// One block of columns is..ie x js..je with grid-line positions x(i), y(j).
struct Block {
  int is, ie, js, je;
  double (*x)(int);
  double (*y)(int);
  int cell0 = 0, surf0 = 0, point0 = 0;
  int nx() const { return ie - is + 1; }
  int ny() const { return je - js + 1; }
  int Cells() const { return nx() * ny() * kNz; }
  int Points() const { return (nx() + 1) * (ny() + 1) * (kNz + 1); }
  bool Inside(int i, int j) const { return i >= is && i <= ie && j >= js && j <= je; }
  int Cell(int i, int j, int k) const { return cell0 + ((i - is) * ny() + (j - js)) * kNz + k; }
  int Point(int i, int j, int l) const { return point0 + ((i - is + 1) * (ny() + 1) + (j - js + 1)) * (kNz + 1) + l + 1; }
};

// Bed rising across the channel by gTilt per metre of y (negative: rising the other way, the
// mirror image), the water surface flat at kDepth; 0 gives the flat bed.
double gTilt = 0.0;
// A pit gPit deep (m) under the nested block, centred on it, 0.5 m in radius (0: none); the
// mirror test moves it off the middle of its wider channel (gPitX, gPitY, gPitR).
double gPit = 0.0;
double gPitX = 5.5, gPitY = 0.75, gPitR = 0.5;
double Bed(double x, double y) {
  const double d2 = (x - gPitX) * (x - gPitX) + (y - gPitY) * (y - gPitY);
  const double pit = gPit > 0.0 ? gPit * std::exp(-d2 / (gPitR * gPitR)) : 0.0;
  return (gTilt >= 0.0 ? gTilt * y : -gTilt * (gNy * kDy - y)) - pit;
}
double PointZ(double x, double y, int l) { return Bed(x, y) + (kDepth - Bed(x, y)) * l / kNz; }

double CoarseX(int i) { return (i - 1) * gDx; }
double CoarseY(int j) { return (j - 1) * kDy; }
double FineX(int i) { return CoarseX(kI1 - 2) + (i - 1) * gDx / 3.0; }
double FineY(int j) { return CoarseY(kJ1 - 2) + (j - (FineJstart() - 1)) * kDy / 3.0; }

struct Faces {
  int f[6];  // W S B E N T
};

struct Grid {
  Block coarse{2, 1 + kNx, 2, 1 + gNy, CoarseX, CoarseY};
  Block fine{2, kFineIend, FineJstart(), FineJend(), FineX, FineY};
  std::vector<Faces> faces;
  std::string points, cells, surfaces;
  int nsurf = 0;

  int Face(int p1, int p2, int p3, int p4, int c1, int c2) {
    Append(surfaces, "%d %d %d %d %d %d\n", p1, p2, p3, p4, c1, c2);
    return ++nsurf;
  }
  void Write(Block& b) {
    b.surf0 = nsurf;
    for (int i = b.is - 1; i <= b.ie; ++i)
      for (int j = b.js - 1; j <= b.je; ++j)
        for (int l = 0; l <= kNz; ++l) Append(points, "%.10f %.10f %.10f\n", b.x(i), b.y(j), PointZ(b.x(i), b.y(j), l));
    auto cellOf = [&](int i, int j, int k) { return b.Inside(i, j) && k >= 1 && k <= kNz ? b.Cell(i, j, k) : 0; };
    for (int i = b.is; i <= b.ie; ++i)
      for (int j = b.js; j <= b.je; ++j)
        for (int k = 1; k <= kNz; ++k) {
          const int cell = b.Cell(i, j, k);
          const int p[9] = {0, b.Point(i - 1, j - 1, k - 1), b.Point(i, j - 1, k - 1), b.Point(i, j, k - 1),
                            b.Point(i - 1, j, k - 1), b.Point(i - 1, j - 1, k), b.Point(i, j - 1, k),
                            b.Point(i, j, k), b.Point(i - 1, j, k)};
          const int w = cellOf(i - 1, j, k), e = cellOf(i + 1, j, k), s = cellOf(i, j - 1, k), no = cellOf(i, j + 1, k),
                    bo = cellOf(i, j, k - 1), t = cellOf(i, j, k + 1);
          Faces& f = faces[cell];
          f.f[0] = w ? faces[w].f[3] : Face(p[1], p[4], p[8], p[5], 0, cell);
          f.f[1] = s ? faces[s].f[4] : Face(p[1], p[5], p[6], p[2], 0, cell);
          f.f[2] = bo ? faces[bo].f[5] : Face(p[1], p[2], p[3], p[4], 0, cell);
          f.f[3] = Face(p[2], p[3], p[7], p[6], cell, e);
          f.f[4] = Face(p[4], p[8], p[7], p[3], cell, no);
          f.f[5] = Face(p[5], p[6], p[7], p[8], cell, t);
          Append(cells, "%d %d %d %d %d %d %d %d ", p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
          Append(cells, "%d %d %d %d %d %d ", f.f[1], f.f[3], f.f[4], f.f[0], f.f[2], f.f[5]);
          Append(cells, "%d %d %d %d %d %d\n", s, e, no, w, bo, t);
        }
  }
};

// The grid file: both blocks, groups 1 (west, in) and 2 (east, out) on the coarse block,
// and the nested entries of the fine block's west and east faces (parents found by metric);
// with `tops` also its top faces, as the generator lists them with F 241 1.
std::string NestedUnstruc(bool tops) {
  Grid g;
  g.fine.cell0 = g.coarse.Cells();
  g.fine.point0 = g.coarse.Points();
  g.faces.resize(g.coarse.Cells() + g.fine.Cells() + 1);
  g.Write(g.coarse);
  g.Write(g.fine);
  const int ncells = g.coarse.Cells() + g.fine.Cells(), npoints = g.coarse.Points() + g.fine.Points();
  std::string nest;
  int nnest = 0;
  for (int side : {4, 2}) {
    const int i = side == 4 ? g.fine.is : g.fine.ie;
    for (int j = g.fine.js; j <= g.fine.je; ++j)
      for (int k = 1; k <= kNz; ++k) {
        const int c = g.fine.Cell(i, j, k);
        Append(nest, "%d %d %d 2 0.0\n", side, g.faces[c].f[side == 4 ? 0 : 3], c);
        for (int p = 0; p < 4; ++p) nest += "0 0.0 0.0 0.0 0.0\n";
        ++nnest;
      }
  }
  if (tops)
    for (int i = g.fine.is; i <= g.fine.ie; ++i)
      for (int j = g.fine.js; j <= g.fine.je; ++j) {
        const int c = g.fine.Cell(i, j, kNz);
        Append(nest, "6 %d %d 2 0.0\n", g.faces[c].f[5], c);
        for (int p = 0; p < 4; ++p) nest += "0 0.0 0.0 0.0 0.0\n";
        ++nnest;
      }
  std::string out;
  Append(out, "3 %d %d 2 0 0 %d %d\n", ncells, g.nsurf, nnest, npoints);
  out += g.points + g.cells + g.surfaces;
  const Block& c = g.coarse;
  const Block& f = g.fine;
  Append(out, "%d %d %d %d 0 0 %d 1 0 1 1 %d 1 %d 1 %d 0 0.000000 0.000000\n", c.is, c.ie, c.js, c.je, kNz + 1,
         c.Cells(), f.surf0, c.Points());
  Append(out, "%d %d %d %d 2 1 %d 1 0 1 %d %d %d %d %d %d 0 0.000000 0.000000\n", f.is, f.ie, f.js, f.je, kNz + 1,
         f.cell0 + 1, ncells, f.surf0 + 1, g.nsurf, f.point0 + 1, npoints);
  for (int grp = 1; grp <= 9; ++grp) {
    if (grp > 2) {
      out += "0 0 0 0 0 0 0 0.000000 0.000000\n\n";
      continue;
    }
    const int i = grp == 1 ? c.is : c.ie;
    Append(out, "%d 0 0 1 200 %d %d %.6f 0.000000\n", grp == 1 ? 1 : 0, gNy * kNz, gNy, kQ);
    std::string list;
    for (int j = c.js; j <= c.je; ++j)
      for (int k = 1; k <= kNz; ++k)
        Append(list, "%s%d", list.empty() ? "" : " ", g.faces[c.Cell(i, j, k)].f[grp == 1 ? 0 : 3]);
    out += list + "\n";
    for (int j = c.js; j <= c.je; ++j)
      Append(out, "%.10f %.10f\n", CoarseX(grp == 1 ? c.is - 1 : c.ie), 0.5 * (CoarseY(j - 1) + CoarseY(j)));
  }
  for (int r = 0; r < 10; ++r) out += "0 0 0.000000\n";
  for (const Block* b : {&c, &f})
    for (int i = b->is - 1; i <= b->ie; ++i)
      for (int j = b->js - 1; j <= b->je; ++j)
        Append(out, "%d %.10f %.10f %.10f %.10f\n", b->Inside(i, j) ? b->Cell(i, j, 1) : 0, Bed(b->x(i), b->y(j)), kDepth,
               b->x(i), b->y(j));
  return out + nest;
}

// Sums of the face fluxes (kg/s) through the east faces of the columns on each grid line i of
// block b, from its first column line to the one before its last (the grid after any regrid).
std::vector<double> BlockSections(int b) {
  const BlockRecord& r = BlockTable[b];
  std::vector<double> out;
  for (int i = r.istart; i < r.iend; ++i) {
    double sum = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      int c = static_cast<int>(zval[i][j][0]);
      for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps, c = Ccellt[c])
        sum += Fflux[Csurfe[c]];
    }
    out.push_back(sum);
  }
  return out;
}

struct NestedRow {
  const char* name;
  bool tops;           // the block's top faces listed (F 241 1)
  const char* surface; // free-surface lines, empty for the rigid lid
  double tilt = 0.0;   // bed rise across the channel (m per m; negative: the mirror image)
  double pit = 0.0;    // depth of a pit under the nested block (m)
  const char* step = "0.5";  // time step of a transient run (s)
};
void PrintTo(const NestedRow& r, std::ostream* os) { *os << r.name; }

class NestedChannel : public GridCase, public ::testing::WithParamInterface<NestedRow> {};

// Under the rigid lid the top faces listed with F 241 1 carry nothing: the block keeps the
// discharge along its length as it does without them. Under a free surface (F 36 2, which
// regrids the channel as its levels move) the block keeps levels of its own, 0.3 mm below the
// parent's: its side faces took the parent's velocity over the block's shallower columns and
// its sections carried 0.17 % less than the river, and with the top faces listed (which took
// the parent's flow across the sloping surface) from 0.23 % less at its first line to 0.96 %
// at its last. On a bed rising across the channel the parent velocities interpolated over the
// block's edge faces passed 0.15 % (lid) and 0.24 % (free surface) more than the river, and
// the generator's listed faces along the banks let water through the walls. Each section of
// the block now carries the discharge within 1e-4 (lid) and 5e-4 (free surface).
TEST_P(NestedChannel, EverySectionOfTheNestedBlockCarriesTheDischarge) {
  const NestedRow& row = GetParam();
  gTilt = row.tilt;
  gPit = row.pit;
  gNy = 3;
  gDx = 0.5;
  const std::string control = "T nested channel\nG 1 27 16 " + std::to_string(kNz + 1) +
                              " 1\nF 65 40000 90000 40000 400 100\nF 2 UW\nF 70 1\nK 1 6000\n" +
                              (row.tops ? "F 241 1\n" : "") + row.surface;
  Load(control, {{"unstruc", NestedUnstruc(row.tops)}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  ASSERT_EQ(NoNestSurf, 2 * 9 * kNz + (row.tops ? 18 * 9 : 0));
  ASSERT_EQ(BlockTable[2].level, 2);
  RunSteadyFlowFromRest();
  ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
  double inflow = 0.0;
  for (int m = 1; m <= NoNestSurf; ++m)
    if (NestFlux[m] > 0.0) inflow += 1000.0 * NestFlux[m];
  EXPECT_NEAR(inflow, kQ, 0.02 * kQ);
  double worst = 0.0;
  for (int b : {1, 2}) {
    const std::vector<double> sections = BlockSections(b);
    ASSERT_FALSE(sections.empty());
    for (size_t k = 0; k < sections.size(); ++k) {
      EXPECT_NEAR(sections[k], kQ, (row.surface[0] ? 5e-4 : 1e-4) * kQ) << row.name << " block " << b << " section " << k;
      worst = std::max(worst, std::fabs(sections[k] - kQ) / kQ);
    }
  }
  // The end-of-run balance counts the water the block takes from its parent as entering it
  // (it took none, and every nested block failed by 100 %).
  bool judged = false;
  BalanceRunStarts(kBalanceWaterRun);
  const std::vector<BalanceRow> rows = ComputeBalanceRows();
  BalanceRunAbandoned();
  for (const BalanceRow& r : rows)
    if (r.name == "water sections") {
      judged = r.computed;
      EXPECT_LT(std::fabs(r.figure), 0.01) << row.name << " " << r.where << ": " << r.detail;
    }
  EXPECT_TRUE(judged) << row.name;
  std::printf("nested channel %s: %d iterations, nested inflow %.3f l/s, sections within %.2e of Q\n", row.name,
              Iter.load(), inflow, worst);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, NestedChannel,
    ::testing::Values(NestedRow{"lid", false, ""}, NestedRow{"lid_tops", true, ""},
                      NestedRow{"free_surface", false, "F 36 2\nF 91 5 2\nW 1 40\n"},
                      NestedRow{"free_surface_tops", true, "F 36 2\nF 91 5 2\nW 1 40\n"},
                      NestedRow{"lid_tilted", false, "", 0.1}, NestedRow{"lid_tilted_mirror", false, "", -0.1},
                      NestedRow{"free_surface_tilted", false, "F 36 2\nF 91 5 2\nW 1 40\n", 0.1},
                      NestedRow{"free_surface_tilted_mirror", false, "F 36 2\nF 91 5 2\nW 1 40\n", -0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// Velocities (x, y, z, u, v, w) of the cells of block b after a run.
std::vector<std::array<double, 6>> BlockCells(int b) {
  std::vector<std::array<double, 6>> out;
  const BlockRecord& r = BlockTable[b];
  for (int c = r.firstcell; c <= r.lastcell && c <= NoCells; ++c)
    out.push_back({Cxcenter[c], Cycenter[c], Czcenter[c], Cxvel[c], Cyvel[c], Czvel[c]});
  return out;
}

class NestedMirror : public GridCase, public ::testing::WithParamInterface<NestedRow> {};

// A bed rising across the channel and its mirror image give mirrored flows in both blocks.
// The nested faces centred on a parent column lie as near to the parent columns on either
// side; the first by cell number was taken, and the block's flow leaned to one side (4.5 %
// of the mean speed between the images under the lid). Under the steady free surface the block's
// levels followed its own pressures, whose constant nothing fixed: on a pit off the middle of
// the channel they stood 0.6 to 2.3 mm off the parent's in the mean (on a river reach 0.18 mm
// apart between the images, its flow 7 % apart at the bank). They now stand on the parent's.
TEST_P(NestedMirror, BedAndItsMirrorImageGiveMirroredFlows) {
  const NestedRow& row = GetParam();
  gNy = 5;
  gDx = 1.2;
  std::vector<std::array<double, 6>> runs[2][2];
  std::vector<std::array<double, 3>> levels[2];  // the nested block's grid points: x, y, level
  double offset = 0.0;                            // the block's mean level off the parent's
  const double width = gNy * kDy;
  for (int image = 0; image < 2; ++image) {
    gTilt = image == 0 ? row.tilt : -row.tilt;
    // A pit under the nested block, off the middle of the channel (at 0.36 of the width).
    gPit = row.pit;
    gPitX = 0.5 * (CoarseX(kI1 - 2) + CoarseX(kI2 + 1));
    gPitY = image == 0 ? 0.36 * width : 0.64 * width;
    gPitR = 0.8;
    Load("T nested mirror\nG 1 27 " + std::to_string(FineJend() + 2) + " " + std::to_string(kNz + 1) +
             " 1\nF 65 40000 90000 40000 400 100\nF 2 UW\nF 70 1\nK 1 6000\n" + row.surface,
         {{"unstruc", NestedUnstruc(false)}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    for (int b : {1, 2}) runs[image][b - 1] = BlockCells(b);
    const BlockRecord& r = BlockTable[2];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) levels[image].push_back({xcoord[i][j], ycoord[i][j], zval[i][j][znumber]});
    // The mean of the block's levels less the parent's at the grid points they share.
    const BlockRecord& parent = BlockTable[1];
    double sum = 0.0;
    int shared = 0;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j)
        for (int p = parent.istart - 1; p <= parent.iend; ++p)
          for (int q = parent.jstart - 1; q <= parent.jend; ++q)
            if (std::fabs(xcoord[p][q] - xcoord[i][j]) < 1e-6 && std::fabs(ycoord[p][q] - ycoord[i][j]) < 1e-6) {
              sum += zval[i][j][znumber] - zval[p][q][znumber];
              ++shared;
            }
    ASSERT_GT(shared, 8);
    offset = std::max(offset, std::fabs(sum / shared));
  }
  gTilt = 0.0;
  gPit = 0.0;
  gPitX = 5.5, gPitY = 0.75, gPitR = 0.5;
  gNy = 3;
  gDx = 0.5;
  const double mean = 1e-3 * kQ / (width * (kDepth - 0.5 * std::fabs(row.tilt) * width));
  double worst = 0.0;
  for (int b = 0; b < 2; ++b) {
    ASSERT_EQ(runs[0][b].size(), runs[1][b].size()) << "block " << b + 1;
    for (const auto& a : runs[0][b]) {
      const std::array<double, 6>* match = nullptr;
      for (const auto& m : runs[1][b])
        if (std::fabs(m[0] - a[0]) < 1e-6 && std::fabs(width - m[1] - a[1]) < 1e-6 && std::fabs(m[2] - a[2]) < 1e-4)
          match = &m;
      ASSERT_NE(match, nullptr) << "block " << b + 1 << " cell at " << a[0] << " " << a[1] << " " << a[2];
      const auto& m = *match;
      worst = std::max({worst, std::fabs(m[3] - a[3]), std::fabs(m[4] + a[4]), std::fabs(m[5] - a[5])});
    }
  }
  EXPECT_LT(worst / mean, 1e-3) << row.name;
  // The nested block's levels mirror too.
  double level = 0.0;
  ASSERT_EQ(levels[0].size(), levels[1].size());
  for (const auto& a : levels[0]) {
    const std::array<double, 3>* match = nullptr;
    for (const auto& m : levels[1])
      if (std::fabs(m[0] - a[0]) < 1e-6 && std::fabs(width - m[1] - a[1]) < 1e-6) match = &m;
    ASSERT_NE(match, nullptr) << "nested point at " << a[0] << " " << a[1];
    level = std::max(level, std::fabs((*match)[2] - a[2]));
  }
  EXPECT_LT(level, 1e-5) << row.name;
  EXPECT_LT(offset, 1e-4) << row.name;
  std::printf("nested mirror %s: largest difference %.2e of the mean speed %.3f m/s, nested levels %.2e m apart and "
              "%.2e m off the parent's in the mean\n",
              row.name, worst / mean, mean, level, offset);
}

INSTANTIATE_TEST_SUITE_P(Beds, NestedMirror,
                         ::testing::Values(NestedRow{"lid", false, "", 0.08},
                                           NestedRow{"free_surface", false, "F 36 2\nF 91 5 4\nW 1 40\n", 0.08},
                                           NestedRow{"free_surface_pit", false,
                                                     "F 36 2\nF 91 5 4\nW 1 40\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n", 0.0, 0.12},
                                           NestedRow{"free_surface_pit_downstream_reference", false,
                                                     "F 36 2\nF 91 20 4\nW 1 40\n", 0.0, 0.12}),
                         [](const auto& info) { return std::string(info.param.name); });

class NestedUnderTransientSurface : public GridCase, public ::testing::WithParamInterface<NestedRow> {};

// Under the flux level change of a transient free surface (F 36 5) each column's level moves by
// the water its sides pass. The water a nested block takes from its parent enters its edge cells
// as a source, not through a face flux, so its inflow columns saw none: they drained and its
// outflow columns filled by the discharge each second. On a reach of 25 x 9 points with a block
// over x 9-15 m its levels stood 21 mm below the parent's at its upstream edge and 147 mm above
// at its downstream edge after 60 s (sections 1.2 % apart); on a pit the spread of the level
// change took 1.04-1.45 m3 from the parent (-13), on a bed tilted across one image failed and
// the other stood 0.64 m off. The level change now takes the entries' water: the block's
// levels stay on the parent's and the grid keeps its water. The surface-cell rules (F 36 11 to
// 19) move only the main block's columns, and left the block's levels where the start had put
// them: on a pit 0.15 m deep under the block and on the bed tilted across they stood 13 to 73 mm
// off the parent's at the points they share after 20 s. The block's points now take the
// parent's levels.
TEST_P(NestedUnderTransientSurface, KeepsTheParentsLevelsAndTheWater) {
  const NestedRow& row = GetParam();
  gTilt = row.tilt;
  gPit = row.pit;
  gNy = 3;
  gDx = 0.5;
  const std::string control = "T nested channel\nG 1 27 16 " + std::to_string(kNz + 1) +
                              " 1\nF 65 40000 90000 40000 400 100\nF 2 UWHX\nF 70 1\nF 33 " + row.step +
                              " 10\nK 1 40\n" + row.surface;
  const std::string dir = MakeTempCase(std::string("nested_transient_") + row.name);
  WriteFile(dir + "/unstruc", NestedUnstruc(false));
  WriteFile(dir + "/control", control);
  EXPECT_EQ(RunBatch(dir), 0) << row.name << "\n" << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("water volume");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  const double volume = std::atof(log.c_str() + at + std::string("water volume").size());
  EXPECT_LT(std::fabs(volume), 1e-4) << row.name << ": " << log.substr(at, 200);
  // The levels of the grid the run ends on: every third point of the nested block is a point of
  // its parent.
  Load(control, {{"unstruc", ReadFile(dir + "/unstruc")}});
  ASSERT_EQ(ReadUnstructure(), 0) << Log();
  double worst = 0.0;
  int shared = 0;
  for (int i = 1; i <= kFineIend; i += 3)
    for (int j = FineJstart() - 1; j <= FineJend(); j += 3) {
      const int pi = kI1 - 2 + (i - 1) / 3, pj = kJ1 - 2 + (j - FineJstart() + 1) / 3;
      ASSERT_NEAR(xcoord[i][j], xcoord[pi][pj], 1e-6) << i << " " << j;
      ASSERT_NEAR(ycoord[i][j], ycoord[pi][pj], 1e-6) << i << " " << j;
      worst = std::max(worst, std::fabs(zval[i][j][znumber] - zval[pi][pj][znumber]));
      ++shared;
    }
  EXPECT_GT(shared, 8);
  EXPECT_LT(worst, 1e-3) << row.name;
  std::printf("nested block under a transient surface %s: water %.2e m3, levels within %.2e m of the parent's\n", row.name,
              volume, worst);
  gTilt = 0.0;
  gPit = 0.0;
}

INSTANTIATE_TEST_SUITE_P(Beds, NestedUnderTransientSurface,
                         ::testing::Values(NestedRow{"flat", false, "F 36 5\nF 91 5 2\nW 1 40\n"},
                                           NestedRow{"tilted", false, "F 36 5\nF 91 5 2\nW 1 40\n", 0.1},
                                           NestedRow{"tilted_mirror", false, "F 36 5\nF 91 5 2\nW 1 40\n", -0.1},
                                           NestedRow{"balance_pit", false, "F 36 11\nF 91 5 2\nW 1 40\n", 0.0, 0.15},
                                           NestedRow{"balance_tilted", false, "F 36 11\nF 91 5 2\nW 1 40\n", 0.1},
                                           NestedRow{"kinematic_pit", false, "F 36 14\nF 91 5 2\nW 1 40\n", 0.0, 0.15},
                                           NestedRow{"column_balance_pit", false, "F 36 12\nF 91 5 2\nW 1 80\n", 0.0, 0.15, "0.25"},
                                           NestedRow{"continuity_tilted", false, "F 36 16\nF 91 5 2\nW 1 80\n", 0.1, 0.0, "0.25"},
                                           NestedRow{"depth_blend_tilted_mirror", false, "F 36 19\nF 91 5 2\nW 1 80\n", -0.1, 0.0, "0.25"}),
                         [](const auto& info) { return std::string(info.param.name); });

class NestedSectionsUnderTransientSurface : public GridCase, public ::testing::WithParamInterface<NestedRow> {};

// Under the flux level change of a transient free surface (F 36 5) the grid is generated anew on
// the new levels every tenth step, and until the first velocities are solved on it each column
// side keeps the water it carried per unit of wetted area. On a grid with a nested block the
// sides took the fluxes the new cells interpolate: where the cell counts step over a pit the
// parent's sections read up to 4 % off the river at the steps after every regrid (0.4 % over the
// run on a reach of 25 x 9 points), though the levels kept the water. Started from its steady
// surface, each grid line of the parent now carries the river over the run.
TEST_P(NestedSectionsUnderTransientSurface, EveryGridLineCarriesTheRiverFromTheSteadySurface) {
  const NestedRow& row = GetParam();
  gTilt = row.tilt;
  gPit = row.pit;
  gNy = 3;
  gDx = 0.5;
  const std::string common = "G 1 27 16 " + std::to_string(kNz + 1) +
                             " 1\nF 65 40000 90000 40000 400 100\nF 70 1\nW 1 40\nF 91 5 2\n";
  const std::string steady = MakeTempCase(std::string("nested_steady_") + row.name);
  WriteFile(steady + "/unstruc", NestedUnstruc(false));
  WriteFile(steady + "/control", "T nested steady\n" + common + "F 2 UWHX\nK 1 6000\nF 36 2\n");
  gTilt = 0.0;
  gPit = 0.0;
  ASSERT_EQ(RunBatch(steady), 0) << row.name << "\n" << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase(std::string("nested_sections_") + row.name);
  WriteFile(dir + "/unstruc", ReadFile(steady + "/unstruc"));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/control", "T nested sections\n" + common + "F 2 URWHX\nF 33 " + row.step + " 10\nK 1 40\n" +
                                  row.surface);
  EXPECT_EQ(RunBatch(dir), 0) << row.name << "\n" << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.find("water sections");
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  const double percent = std::atof(log.c_str() + at + std::string("water sections").size());
  EXPECT_LT(std::fabs(percent), 0.05) << row.name << ": " << log.substr(at, 300);
  std::printf("nested block under a transient surface %s: sections over the run %.2e %% off\n", row.name, percent);
}

INSTANTIATE_TEST_SUITE_P(Beds, NestedSectionsUnderTransientSurface,
                         ::testing::Values(NestedRow{"pit", false, "F 36 5\n", 0.0, 0.15},
                                           NestedRow{"pit_tilted", false, "F 36 5\n", 0.1, 0.15},
                                           NestedRow{"pit_tilted_mirror", false, "F 36 5\n", -0.1, 0.15}),
                         [](const auto& info) { return std::string(info.param.name); });

class NestedTransientMirror : public GridCase, public ::testing::WithParamInterface<NestedRow> {};

// A bed and its mirror image across the channel give mirrored flows under a transient surface
// too (the reference column in the middle of the width), with the block's levels on its
// parent's.
TEST_P(NestedTransientMirror, BedAndItsMirrorImageGiveMirroredFlows) {
  const NestedRow& row = GetParam();
  gNy = 3;
  gDx = 0.5;
  gPit = row.pit;
  // The velocities of each image by column (i, j) and layer k from the bottom, in the grid the
  // run ends on.
  std::map<std::array<int, 3>, std::array<double, 3>> cells[2];
  std::array<int, 4> blocks[2] = {};
  for (int image = 0; image < 2; ++image) {
    gTilt = image == 0 ? row.tilt : -row.tilt;
    const std::string dir = MakeTempCase(std::string("nested_transient_mirror_") + row.name);
    const std::string control = std::string("T nested mirror\nG 1 27 16 ") + std::to_string(kNz + 1) +
                                " 1\nF 65 40000 90000 40000 400 100\nF 2 UWHX\nF 70 1\nF 33 " + row.step +
                                " 10\nK 1 40\n" + row.surface;
    WriteFile(dir + "/unstruc", NestedUnstruc(false));
    WriteFile(dir + "/control", control);
    ASSERT_EQ(RunBatch(dir), 0) << row.name << "\n" << Tail(dir + "/boogie", 1500);
    const auto values = ResultCellValues(dir + "/result.end");
    Load(control, {{"unstruc", ReadFile(dir + "/unstruc")}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    for (int n = 1; n <= 2; ++n) {
      const BlockRecord& r = BlockTable[n];
      blocks[n - 1] = {r.istart, r.iend, r.jstart, r.jend};
      for (int i = r.istart; i <= r.iend; ++i)
        for (int j = r.jstart; j <= r.jend; ++j) {
          int c = static_cast<int>(zval[i][j][0]);
          for (int k = 1; c >= 1 && c <= NoCells && k <= znumber + 2; ++k, c = Ccellt[c]) {
            const auto v = values.find(c);
            ASSERT_NE(v, values.end()) << "cell " << c;
            cells[image][{i, j, k}] = {v->second[0], v->second[1], v->second[2]};
          }
        }
    }
  }
  gTilt = 0.0;
  gPit = 0.0;
  const double width = gNy * kDy, mean = 1e-3 * kQ / (width * (kDepth - 0.5 * std::fabs(row.tilt) * width));
  double worst = 0.0, parent = 0.0;
  int compared = 0;
  for (const auto& [at, a] : cells[0]) {
    const bool nested = at[1] >= blocks[1][2];
    const auto& r = blocks[nested ? 1 : 0];
    const auto m = cells[1].find({at[0], r[2] + r[3] - at[1], at[2]});
    ASSERT_NE(m, cells[1].end()) << at[0] << " " << at[1] << " " << at[2];
    const double d = std::max({std::fabs(a[0] - m->second[0]), std::fabs(a[1] + m->second[1]), std::fabs(a[2] - m->second[2])});
    worst = std::max(worst, d);
    if (!nested) parent = std::max(parent, d);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(cells[1].size()));
  EXPECT_GT(compared, 300);
  EXPECT_LT(worst / mean, 1e-3) << row.name;
  std::printf("nested transient mirror %s: largest difference %.2e of the mean speed %.3f m/s (the parent's %.2e)\n",
              row.name, worst / mean, mean, parent / mean);
}

INSTANTIATE_TEST_SUITE_P(
    Beds, NestedTransientMirror,
    ::testing::Values(NestedRow{"flux_levels_tilted", false, "F 36 5\nF 91 5 3\nW 1 40\n", 0.1},
                      NestedRow{"balance_pit_tilted", false, "F 36 11\nF 91 5 3\nW 1 40\n", 0.1, 0.15}),
    [](const auto& info) { return std::string(info.param.name); });

class NestedUnderF488 : public ::testing::TestWithParam<NestedRow> {};

// The second grid generator (F 488) builds the grid anew without a nested block's boundary
// lists. Under F 36 2 its first regrid left entries on faces the new grid does not have and the
// run stopped with "Grid error in metric" (exit -1); on a drawn bed such a run converged and
// ended -13 on the sections, naming neither F 488 nor the block. Under the lid it ran (and
// F 488 built nothing). Both are refused before the first iteration, nothing written.
TEST_P(NestedUnderF488, IsRefusedBeforeTheFirstIteration) {
  const NestedRow& row = GetParam();
  gTilt = 0.0;
  gNy = 3;
  gDx = 0.5;
  const std::string dir = MakeTempCase(std::string("nested_f488_") + row.name);
  WriteFile(dir + "/unstruc", NestedUnstruc(false));
  WriteFile(dir + "/control", "T nested channel\nG 1 27 16 " + std::to_string(kNz + 1) +
                                  " 1\nF 65 40000 90000 40000 400 100\nF 2 UWHX\nF 70 1\nK 1 300\nF 488 1\n" +
                                  row.surface);
  EXPECT_EQ(RunBatch(dir), 1) << row.name << "\n" << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in the water-flow computation: F 488 does not keep a nested block: block 2 is nested "
                     "(level 2) in the grid with 90 boundary faces to its parent"),
            std::string::npos)
      << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("Use a grid of F 64 (without F 488) for a nested block"), std::string::npos);
  EXPECT_EQ(log.find("Iter: 1,"), std::string::npos);
  for (const char* file : {"result.end", "koosurf.t", "bedres.t", "result.csh"})
    EXPECT_FALSE(FileExists(dir + "/" + file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, NestedUnderF488,
                         ::testing::Values(NestedRow{"lid", false, ""},
                                           NestedRow{"free_surface", false, "F 36 2\nF 91 5 2\nW 1 40\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
