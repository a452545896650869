// The contour map picture, drawn into a recording on small box grids: where the contour lines
// lie, the node values of the plan-view variables against hand computations, the range, and
// that drawing never changes the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "common/boxgrid.h"
#include "views/model_checksum.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gui/views/contour_map.h"
#include "gui/views/plan_variables.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

// A fresh box grid with its geometry and bed cells.
BoxGrid Grid(const BoxSpec& spec) {
  ResetTestControls();
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  P3Option3 = znumber;
  P8_1 = 0;
  ContourMin = ContourMax = 0.0;
  return g;
}

ContourMapView View(char code) {
  ContourMapView v;
  v.Variable = code;
  v.FrameWidth = 600;
  v.FrameHeight = 500;
  return v;
}

RecordingCanvas Draw(const ContourMapView& v) {
  RecordingCanvas canvas;
  DrawContourMap(v, canvas);
  return canvas;
}

// The contour lines: the strokes drawn before the block outline and the legend bars (the
// first bar runs from (20, 330) to (80, 330) in a picture 500 high).
std::vector<const RecordingCanvas::Item*> ContourLines(const RecordingCanvas& c) {
  std::vector<const RecordingCanvas::Item*> out;
  const std::vector<PixelPoint> bar = {{20, 330}, {80, 330}};
  for (const auto& item : c.Items()) {
    if (item.pen == ContourOutlinePen() || item.points == bar) break;
    if (item.kind == RecordingCanvas::Kind::kLine || item.kind == RecordingCanvas::Kind::kPolyline)
      out.push_back(&item);
  }
  return out;
}

// Pixels per metre of a picture of 600 x 500 whose grid points span xr by yr metres.
double PixelsPerMetre(double xr, double yr) { return std::min(600.0 / (xr + 1e-5), 500.0 / (yr + 1e-5)); }

}  // namespace

// Bed level rising along i by 0.1 m per 2 m grid line: the seven levels are straight lines
// across the channel at the x where the bed has the level, each in its level's pen, from the
// south wall to the north wall.
TEST(ContourLines, LinearBedGivesSevenStraightLinesAtTheirLevels) {
  BoxSpec spec;
  spec.nx = 8, spec.ny = 3, spec.nz = 2, spec.dx = 2.0, spec.dy = 1.0;
  spec.bed = [](int i, int) { return 0.1 * i; };
  Grid(spec);
  const RecordingCanvas c = Draw(View('z'));

  // Range: the bed of grid line istart (i = 1) to that of iend (i = 8).
  EXPECT_NEAR(ContourMin, 0.1, 1e-12);
  EXPECT_NEAR(ContourMax, 0.8, 1e-12);
  // The picture takes every grid line of the block, the first columns' west and south sides
  // included: grid points i = 0..8, j = 0..3 span x 0..16 and y 0..3.
  const double s = PixelsPerMetre(16.0, 3.0);
  const double south = 500 - s * 0.0 - 100, north = 500 - s * 3.0 - 100;
  const auto lines = ContourLines(c);
  ASSERT_EQ(lines.size(), 7u);
  for (int k = 0; k < 7; ++k) {
    const double level = 0.1 + 0.7 * kContourFractions[k];
    EXPECT_NEAR(ContourLevels[k], level, 1e-12);
    const double x = s * (level / 0.1 * 2.0);  // x = 20 L on the ground
    const auto* line = lines[k];
    EXPECT_EQ(line->pen, ContourLevelPen(k, 1)) << k;
    ASSERT_GE(line->points.size(), 2u);
    for (const PixelPoint& p : line->points) EXPECT_NEAR(p.x, x, 2.0) << "level " << k;
    EXPECT_NEAR(line->points.front().y, south, 2.0) << k;
    EXPECT_NEAR(line->points.back().y, north, 2.0) << k;  // ends on the north wall face
  }
  // The pens run from navy to dark red.
  EXPECT_EQ(ContourLevelPen(0, 1).colour, (Rgb{0, 0, 128}));
  EXPECT_EQ(ContourLevelPen(6, 1).colour, (Rgb{128, 0, 0}));
}

TEST(ContourLines, ConstantFieldDrawsNone) {
  BoxSpec spec;
  spec.nx = 4, spec.ny = 3;
  Grid(spec);
  const RecordingCanvas c = Draw(View('z'));
  EXPECT_TRUE(ContourLines(c).empty());
  // The outline is drawn all the same.
  int outline = 0;
  for (const auto& item : c.Items()) outline += item.pen == ContourOutlinePen() && item.kind == RecordingCanvas::Kind::kLine;
  EXPECT_EQ(outline, 2 * 4 + 2 * 3);
}

// A cone of bed: the highest level is a closed ring around its top, ending at its first point.
TEST(ContourLines, PeakGivesClosedRing) {
  BoxSpec spec;
  spec.nx = 10, spec.ny = 10, spec.dx = 1.0, spec.dy = 1.0;
  spec.bed = [](int i, int j) { return 1.0 - 0.15 * std::hypot(i - 5.0, j - 5.0); };
  Grid(spec);
  const RecordingCanvas c = Draw(View('z'));
  std::vector<const RecordingCanvas::Item*> top;
  for (const auto* line : ContourLines(c))
    if (line->pen == ContourLevelPen(6, 1)) top.push_back(line);
  ASSERT_EQ(top.size(), 1u);
  const auto& ring = top[0]->points;
  ASSERT_GE(ring.size(), 5u);
  EXPECT_EQ(ring.front(), ring.back());
  // Around the top at grid point (5, 5): x 5 m from xmin 0, y 5 m from ymin 0.
  const double s = PixelsPerMetre(10.0, 10.0);
  const double cx = s * 5.0, cy = 500 - s * 5.0 - 100;
  const double radius = (1.0 - ContourLevels[6]) / 0.15 * s;
  for (const PixelPoint& p : ring) {
    const double r = std::hypot(p.x - cx, p.y - cy);
    EXPECT_LE(r, radius * 1.5 + 2.0);
    EXPECT_GE(r, radius * 0.7 - 2.0);
  }
}

// Node values of a cell code: the weighted mean of the four corner cells at the shown level.
class NodeValues : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSpec spec;
    spec.nx = 3, spec.ny = 2, spec.nz = 3, spec.dx = 2.0, spec.dy = 1.0, spec.depth = 3.0;
    g_ = Grid(spec);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 3; ++k) Cpres[g_.Cell(i, j, k)] = 100 * i + 10 * j + k;
    Cpres[0] = 0.0;
  }
  double Node(int i, int j) { return NodeValue[i][j]; }
  BoxGrid g_;
};

TEST_F(NodeValues, TopCellsAndTheTwoSteppingRules) {
  Draw(View('p'));  // level znumber: the top cells (k = 3)
  EXPECT_NEAR(Node(1, 1), (113 + 213 + 123 + 223) / 4.0, 1e-9);
  P3Option3 = znumber - 1;  // one step down
  Draw(View('p'));
  EXPECT_NEAR(Node(1, 1), (112 + 212 + 122 + 222) / 4.0, 1e-9);
  P3Option3 = 2;  // more steps than the column has cells: the bottom cell
  Draw(View('p'));
  EXPECT_NEAR(Node(1, 1), (111 + 211 + 121 + 221) / 4.0, 1e-9);
  EXPECT_EQ(P3Option3, 2);  // 'p' keeps the level
}

TEST_F(NodeValues, WeightsAreInverseSquareRootsOfTheTopFaceArea) {
  const int face = Csurft[g_.Cell(2, 2, 3)];
  const double kept = Fareas[face];
  Fareas[face] = 8.0;  // the other top faces have 2 m2
  Draw(View('p'));
  const double w = 1 / std::sqrt(2.0), w8 = 1 / std::sqrt(8.0);
  EXPECT_NEAR(Node(1, 1), ((113 + 213 + 123) * w + 223 * w8) / (3 * w + w8), 1e-9);
  Fareas[face] = kept;
}

TEST_F(NodeValues, GapsFilledFromNeighboursAndBlockEdgesFromAcrossTheFaces) {
  const double kept = zval[2][1][0];
  zval[2][1][0] = 0.0;  // column (2, 1) without its bottom cell in the table
  Draw(View('p'));
  EXPECT_NEAR(Node(1, 1), (113 + 213 + 123 + 223) / 4.0, 1e-9);  // SE from the north-east's south
  EXPECT_NEAR(Node(2, 1), (213 + 313 + 223 + 323) / 4.0, 1e-9);  // SW from the south-east's west
  zval[2][1][0] = kept;
  Draw(View('p'));
  // West edge: the corners across the west faces are walls (weight 1e-10, value of cell 0).
  EXPECT_NEAR(Node(0, 1), (113 + 123) / 2.0, 1e-6);
  // North-east corner of the block: only its own column.
  EXPECT_NEAR(Node(3, 2), 323.0, 1e-6);
  // Range over nodes whose column has a cell: nodes (1..3, 1..2).
  EXPECT_NEAR(ContourMax, 323.0, 1e-6);
}

TEST_F(NodeValues, BedCodesDrawAtTheBedAndTheLevelStays) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) Ckinen[g_.Cell(i, j, 1)] = i + j;  // bed shear 300 k of the bottom cell
  P3Option3 = znumber;
  Draw(View('m'));
  EXPECT_EQ(P3Option3, 1);
  EXPECT_NEAR(Node(1, 1), 300.0 * (2 + 3 + 3 + 4) / 4.0, 1e-9);
  Draw(View('p'));
  EXPECT_EQ(P3Option3, 1);
  // Kept node values (P 8): the cell codes leave NodeValue as it was.
  P3Option3 = znumber;
  const double before = Node(1, 1);
  P8_1 = 1;
  Draw(View('m'));
  EXPECT_EQ(Node(1, 1), before);
  EXPECT_EQ(P3Option3, znumber);
  P8_1 = 0;
}

// Every code with a value per column: node (1, 1) is the mean of its four columns' values
// (equal top faces), with the arrays each code reads filled column by column.
TEST_F(NodeValues, EveryCodeAgainstItsColumnValues) {
  P3Option3 = znumber;
  auto column = [&](int i, int j) { return 1.0 + i + 3.0 * j; };  // 5, 6, 8, 9 around node (1, 1)
  auto forCells = [&](const std::function<void(int c, double q, int k)>& fn) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 3; ++k) fn(g_.Cell(i, j, k), column(i, j), k);
  };
  auto forBeds = [&](const std::function<void(int b, double q)>& fn) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) fn(Cbedcell[g_.Cell(i, j, 1)], column(i, j));
  };
  const double mean = (column(1, 1) + column(2, 1) + column(1, 2) + column(2, 2)) / 4.0;
  struct Case {
    char code;
    int subcode;
    std::function<void()> fill;
    double expected;
  };
  const double depth = 3.0;
  SedimentSize[1] = 0.002;
  const std::vector<Case> cases = {
      {'u', 0, [&] { forCells([](int c, double q, int) { Cxvel[c] = 3 * q, Cyvel[c] = 4 * q; }); }, 5 * mean},
      {'V', 0, [&] { forCells([](int c, double q, int) { Cxvel[c] = 3 * q, Cyvel[c] = 4 * q; }); }, 5 * mean},
      {'w', 0, [&] { forCells([](int c, double q, int) { Czvel[c] = q; }); }, mean},
      {'k', 0, [&] { forCells([](int c, double q, int) { Ckinen[c] = q; }); }, mean},
      {'e', 0, [&] { forCells([](int c, double q, int) { Cepsilon[c] = q; }); }, mean},
      {'d', 0, [&] { forCells([](int c, double q, int) { Cgamma[c] = q; }); }, mean},
      {'c', 0, [&] { forCells([](int c, double q, int) { Cconc[1][c] = q; }); }, mean},
      {'q', 0, [&] { forCells([](int c, double q, int) { Cwq[0][c] = q; }); }, mean},
      // Column codes: depth-averaged speed, Froude number, unit flux, top k above the cell.
      {'D', 0, [&] { forCells([](int c, double q, int) { Cxvel[c] = q, Cyvel[c] = 0; }); }, mean},
      {'F', 0, [&] { forCells([](int c, double q, int) { Cxvel[c] = q, Cyvel[c] = 0; }); },
       mean / std::sqrt(9.81 * depth)},
      {'A', 0, [&] { forCells([](int c, double q, int) { Cxvel[c] = q, Cyvel[c] = 0; }); }, depth * mean * 1e6},
      {'J', 0, [&] { forCells([](int c, double q, int k) { Ckinen[c] = q * (4 - k); }); }, mean},
      {'i', 0, [] {}, 3.0},  // drawn at the bed: the cells of the column
      {'x', 0, [] {}, 0.0},  // only for 12 or 20 levels
      // Bottom velocity east, top velocity north: the turn is 90 degrees (in 180 / 3.1415).
      {'C', 0, [&] { forCells([](int c, double, int k) { Cxvel[c] = k == 1, Cyvel[c] = k == 3; }); },
       std::asin(1.0) * 57.29746936176985},
      // Bed-cell codes.
      {'U', 0, [&] { forBeds([](int b, double q) { Bedmove[b] = q; }); }, mean},
      {'b', 0, [&] { forBeds([](int b, double q) { Bformheight[b] = q; }); }, mean},
      {'r', 0, [&] { forBeds([](int b, double q) { Broughness[b] = q; }); }, mean},
      {'h', 0, [&] { forBeds([](int b, double q) { Broughness[b] = q; }); }, mean / depth},
      {'Y', 0, [&] { forBeds([](int b, double q) { Bslopediff[b] = -q; }); }, mean},
      {'O', 0, [&] { forBeds([](int b, double q) { Bconc[1][b] = q; }); }, mean},
      {'L', 0, [&] { forBeds([](int b, double q) { BSedDistrib[1][0][b] = q; }); }, mean},
      {'f', 0, [&] { forBeds([](int b, double q) { BSedDistrib[1][1][b] = q; }); }, mean},
      {'o', 0, [&] { forBeds([](int b, double q) { BSedDistrib[1][1][b] = q; }); }, 1.0},
      {'a', 0, [] {}, 0.002},  // one size: d[1] whatever the fractions
      {'m', 0, [&] { forCells([](int c, double q, int k) { Ckinen[c] = k == 1 ? q : 0.0; }); }, 300 * mean},
      {'X', 0, [&] { forBeds([](int b, double q) { Surfaces[5][Bkooi[b]][Bkooj[b]] = q; }); }, mean},
      {'Z', 102, [&] { forCells([](int c, double q, int) { Cconc[1][c] = q, Cconc[0][c] = 2 * q; }); }, 0.5},
      {'Z', 105, [&] { forCells([](int c, double q, int) { Cconc[1][c] = q; }); }, mean},
      {'Z', 107, [&] { forBeds([](int b, double q) { Bwlevel[b] = q; }); }, mean},
  };
  for (const Case& k : cases) {
    if (k.code == 'q' && Cwq == nullptr) continue;
    if (k.code == 'X' && SurfacesPlanes <= 5) continue;
    if (k.code == 'Z' && k.subcode == 107 && Bwlevel == nullptr) continue;
    k.fill();
    P3Option3 = znumber;
    ContourMapView v = View(k.code);
    v.VariableSubcode = k.subcode;
    Draw(v);
    EXPECT_NEAR(Node(1, 1), k.expected, 1e-9 * std::max(1.0, std::fabs(k.expected))) << k.code << " " << k.subcode;
  }
  // Node codes read the grid point itself.
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) {
      zval[i][j][1] = 0.5 * i, zval[i][j][znumber] = 4.0 + j;
      Surfaces[1][i][j] = i - j, Surfaces[3][i][j] = -1.0;
    }
  const struct {
    char code;
    double expected;
  } nodes[] = {{'z', 1.0}, {'v', 5.0}, {'y', 4.0}, {'s', 1.0}, {'t', 2.0}};
  for (const auto& n : nodes) {
    Draw(View(n.code));
    EXPECT_NEAR(Node(2, 1), n.expected, 1e-12) << n.code;
  }
  // A code without values: one common value, and the legend asks for a variable.
  const RecordingCanvas c = Draw(View('g'));
  EXPECT_EQ(Node(1, 1), 0.0);
  EXPECT_EQ(Node(3, 2), 0.0);
  EXPECT_TRUE(ContourLines(c).empty());
  const auto texts = c.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Choose a variable from the menu"), texts.end());
}

TEST(PlanVariables, PercentileGrainSize) {
  ResetTestControls();
  SedimentSize[1] = 0.004, SedimentSize[2] = 0.002, SedimentSize[3] = 0.001;
  const double one[] = {0.0, 0.7};
  EXPECT_EQ(PlanGrainPercentile(one, 1, 0.3), 0.004);  // N = 1: d[1]
  const double f[] = {0.0, 0.2, 0.3, 0.5};
  EXPECT_EQ(PlanGrainPercentile(f, 3, 0.0), 0.001);  // p = 0: the finest, d[N]
  // p = 0.5: half of class 3 (0.25) and all of it (0.5), then the middle of class 2 at 0.65;
  // t = 2 (0.65 - 0.5) / (0.3 + 0.5) = 0.375 between d[2] and d[3].
  EXPECT_NEAR(PlanGrainPercentile(f, 3, 0.5), 0.375 * 0.001 + 0.625 * 0.002, 1e-15);
}

TEST(PlanVariables, LegendsCarryTheirRangeAndArguments) {
  ResetTestControls();
  F277Option = 3;
  EXPECT_EQ(PlanLegend({'u', 0, 1, 1}, 1, 0.1, 0.5), "Water velocity, min: 0.100000 m/s, max 0.500000 m/s");
  EXPECT_EQ(PlanLegend({'c', 0, 1, 2}, 4, 0, 1), "Sediment concentration, size 4, min: 0.000000, max 1.000000 (volume fraction)");
  EXPECT_EQ(PlanLegend({'Q', 0, 1, 1}, 1, -1, 1), "Bed change defect 3, min: -1.000000 m, max 1.000000 m");
  EXPECT_EQ(PlanLegend({'f', 0, 2, 1}, 1, 0, 1), "Bed sediment fraction level 2, size 1, min: 0.000000, max 1.000000");
  EXPECT_EQ(PlanLegend({'Z', 100, 1, 1}, 1, 0, 1),
            "Secondary current history (F 404), min: 0.000000 degrees, max 1.000000 degrees");
  EXPECT_EQ(PlanLegend({'Z', 102, 1, 1}, 1, 0, 1), "Choose a variable from the menu");
  EXPECT_EQ(PlanLegend({'V', 0, 1, 1}, 1, 0, 1), "Choose a variable from the menu");
  F277Option = 0;
}

// In automatic mode a block without any column with a cell has no values to measure: it leaves
// the range shared with the other views as it was.
TEST(ContourRange, BlockWithoutWetColumnLeavesTheSharedRangeAlone) {
  BoxSpec spec;
  spec.nx = 3, spec.ny = 2;
  Grid(spec);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) zval[i][j][0] = 0.0;
  ContourMin = -2.0, ContourMax = 5.0;
  const RecordingCanvas c = Draw(View('z'));
  EXPECT_EQ(ContourMin, -2.0);
  EXPECT_EQ(ContourMax, 5.0);
  EXPECT_TRUE(ContourLines(c).empty());
}

// A block whose ranges leave the grid arrays, a shown block 2 that does not exist, and no
// blocks at all: nothing outside the arrays is read or written.
TEST(ContourRange, BlocksOutsideTheArraysAreNotDrawn) {
  BoxSpec spec;
  spec.nx = 3, spec.ny = 2;
  Grid(spec);
  const BlockRecord kept = BlockTable[1];
  BlockTable[1].iend = StructRows + 5;
  RecordingCanvas c = Draw(View('z'));
  EXPECT_TRUE(ContourLines(c).empty());
  BlockTable[1] = kept;
  ContourMapView v = View('z');
  v.ViewBlock = 2;
  ContourMin = -2.0;
  c = Draw(v);
  EXPECT_EQ(ContourMin, -2.0);
  const int blocks = NoBlocks;
  NoBlocks = 0;
  c = Draw(View('z'));
  ASSERT_EQ(c.Items().size(), 1u);  // the cleared rectangle only
  EXPECT_EQ(c.Items()[0].kind, RecordingCanvas::Kind::kClear);
  NoBlocks = blocks;
}


// A hundred draws of every code, at every level and with every window setting, leave the
// model as it was (the views' own scratch tables and values aside).
TEST(ContourDraw, HundredDrawsOfEveryCodeLeaveTheModelUnchanged) {
  BoxSpec spec;
  spec.nx = 4, spec.ny = 3, spec.nz = 3;
  spec.bed = [](int i, int j) { return 0.05 * i - 0.02 * j; };
  Grid(spec);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.1 * c, Cpres[c] = c % 7, Ckinen[c] = 0.01 * (c % 5);
  ASSERT_EQ(Cporosity, nullptr);  // an optional array this case lacks
  const std::uint64_t before = ModelChecksum();
  const double area0 = Fareas[0];
  std::string codes = "zvysStMuVwpkedIcPREKWHTqJiADFBChxGUQOLNflaobrmjYXZ*gn";
  int draws = 0;
  for (int round = 0; round < 100; ++round)
    for (char code : codes) {
      ContourMapView v = View(code);
      v.VariableSubcode = 100 + round % 8;
      v.BedLayer = round % 3;
      v.SizeClass = round % 3;
      v.RangeMode = round % 2;
      P3Option3 = 1 + round % (znumber + 1);
      Draw(v);
      ++draws;
    }
  EXPECT_EQ(draws, 100 * static_cast<int>(codes.size()));
  EXPECT_EQ(ModelChecksum(), before);
  EXPECT_EQ(Fareas[0], area0);
}

// The codes whose arrays this case lacks are known, so that the window refuses them.
TEST(PlanVariables, CodesWithoutTheirArraysAreNotComputed) {
  BoxSpec spec;
  Grid(spec);
  EXPECT_EQ(PlanComputed({'P', 0, 1, 1}), Cporosity != nullptr);
  EXPECT_EQ(PlanComputed({'R', 0, 1, 1}), Cpres_res != nullptr);
  EXPECT_EQ(PlanComputed({'G', 0, 1, 1}), Bgroundwater != nullptr);
  EXPECT_EQ(PlanComputed({'Z', 104, 1, 1}), Bfractionsum != nullptr);
  EXPECT_EQ(PlanComputed({'Z', 101, 1, 1}), SurfacesPlanes > 7);
  EXPECT_EQ(PlanComputed({'M', 0, 1, 1}), SurfacesPlanes > 6);
  EXPECT_FALSE(PlanComputed({'c', 0, 1, NoSizes + 1}));  // a size beyond the case's sizes
  EXPECT_FALSE(PlanComputed({'f', 0, LayerRows, 1}));    // a layer beyond its layers
  EXPECT_TRUE(PlanComputed({'u', 0, 1, 1}));
  EXPECT_TRUE(PlanComputed({'z', 0, 1, 1}));
}

// Links rewritten under a drawing (a column looping on itself, cells and points beyond the
// arrays): every walk stops after its bound and nothing outside the arrays is read.
TEST(ContourDraw, LoopingAndOutOfRangeLinksAreBounded) {
  BoxSpec spec;
  spec.nx = 4, spec.ny = 3, spec.nz = 3;
  spec.bed = [](int i, int) { return 0.1 * i; };
  const BoxGrid g = Grid(spec);
  Ccellt[g.Cell(2, 2, 3)] = g.Cell(2, 2, 3);           // the top cell above itself
  Ccellb[g.Cell(3, 2, 1)] = g.Cell(3, 2, 3);           // the bottom cell below the top
  Ccellt[g.Cell(3, 1, 3)] = CellCapacity + 7;          // beyond the arrays
  Cpoint1[g.Cell(1, 1, 1)] = -4;
  Csurft[g.Cell(2, 1, 3)] = SurfaceCapacity + 3;
  Cbedcell[g.Cell(1, 2, 2)] = BedCellCapacity + 1;
  zval[4][3][0] = 1e300;                               // no cell of the arrays
  const std::uint64_t before = ModelChecksum();
  for (char code : std::string("zupkJiADFChxmrabfLUZ")) {
    ContourMapView v = View(code);
    v.VariableSubcode = 105;
    P3Option3 = 1;
    Draw(v);
    P3Option3 = znumber;
    Draw(v);
  }
  EXPECT_EQ(ModelChecksum(), before);
}

// Two blocks side by side along i, the pressure rising along j: the lines of block 1 (the
// shown block, east) run on into block 2 (west of it) with block 2's own node values,
// straight to its west wall.
TEST(ContourLines, LinesGoOnIntoTheNextBlockWithItsOwnNodeValues) {
  BoxSpec spec;
  spec.nx = 4, spec.ny = 6, spec.nz = 2, spec.dx = 1.0, spec.dy = 1.0;
  spec.i0 = 4, spec.x0 = 4.0;  // columns 5..8, x 4..8
  Grid(spec);
  BoxSpec second = spec;
  second.i0 = 0, second.x0 = 0.0;  // columns 1..4, x 0..4
  AddBoxBlock(second);
  metric();
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 10.0 * Cycenter[c];
  // Stale values of an earlier picture where block 2 lies.
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 6; ++j) NodeValue[i][j] = 1000.0 * i;
  const RecordingCanvas c = Draw(View('p'));
  const double s = PixelsPerMetre(8.0, 6.0);  // every grid line of the blocks: x 0..8, y 0..6
  const double west = s * (0.0 - 0.0);
  int through = 0;
  for (const auto* line : ContourLines(c)) {
    int lo = 1 << 30, hi = -(1 << 30), left = 1 << 30;
    for (const PixelPoint& p : line->points) lo = std::min(lo, p.y), hi = std::max(hi, p.y), left = std::min(left, p.x);
    EXPECT_LE(hi - lo, 2) << "a line bends where it should run straight";
    if (std::abs(left - west) <= 2) ++through;
  }
  EXPECT_GE(through, 3);  // the interior levels reach block 2's west wall
}
