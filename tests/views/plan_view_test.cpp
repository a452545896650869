// The plan view picture, drawn into a recording on a small box grid: arrows from the cell
// centres, the boundary sides in the pens of their surfaces' kinds, the numbers of each mode,
// the shown level, and what it leaves out while the geometry is being rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gui/views/plan_view.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "views/model_checksum.h"

namespace {

using Kind = RecordingCanvas::Kind;

// 3 x 2 columns of 2 m x 1 m, three cells each, flowing east at 0.5 m/s; the west end is an
// inflow (flow faces), the east end open, the sides walls.
BoxGrid Box() {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = 3, spec.ny = 2, spec.nz = 3, spec.dx = 2.0, spec.dy = 1.0, spec.depth = 3.0;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.5, Cyvel[c] = 0.0, Cpres[c] = 10.0 * c;
  for (int f = 1; f <= NoSurfaces; ++f) Fflagflow[f] = Fcell1[f] >= 1 && Fcell2[f] >= 1 ? 1 : 0;
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 3; ++k) {
      Fflagflow[Csurfw[g.Cell(1, j, k)]] = 1;
      Fflagflow[Csurfe[g.Cell(3, j, k)]] = -1;
    }
  return g;
}

std::vector<const RecordingCanvas::Item*> LinesWith(const RecordingCanvas& c, const PenSpec& pen) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto& item : c.Items())
    if (item.kind == Kind::kLine && item.pen == pen) out.push_back(&item);
  return out;
}

PixelPoint Screen(const PlanViewScales& s, const PlanView& v, double x, double y) {
  // The extent starts at the first grid line, the first column's west and south sides.
  const double xmin = xcoord[0][0], ymin = ycoord[0][0];
  return {static_cast<int>((x - xmin) * s.PixelScale) + v.XOffset,
          v.FrameHeight - v.YOffset - static_cast<int>((y - ymin) * s.PixelScale)};
}

}  // namespace

TEST(PlanView, ArrowsSidesAndLegend) {
  const BoxGrid g = Box();
  PlanView v;
  v.VectorsShown = 1;
  RecordingCanvas c;
  const PlanViewScales s = DrawPlanView(v, c);
  // Grid points 0..3 x 0..2 (every column whole) span 6 m x 2 m; v = s / (0.5 + 0.001).
  const double scale = std::min(600 / (6.0 + 1e-5), 500 / (2.0 + 1e-5));
  EXPECT_DOUBLE_EQ(s.PixelScale, scale);
  EXPECT_DOUBLE_EQ(s.VectorFactor, scale / 0.501);
  const auto green = LinesWith(c, {{0, 255, 0}, 1, false});
  ASSERT_EQ(green.size(), 3u * 6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int b = g.Cell(i, j, 1);
      const auto* shaft = green[3 * ((i - 1) * 2 + j - 1)];
      EXPECT_EQ(shaft->points[0], Screen(s, v, Cxcenter[b], Cycenter[b]));
      EXPECT_EQ(shaft->points[1].x - shaft->points[0].x, static_cast<int>(0.5 * s.VectorFactor));
    }
  // Sides: west flow (blue), east open (dotted), south and north walls (dark red, 2 px).
  EXPECT_EQ(LinesWith(c, {{0, 0, 255}, 1, false}).size(), 2u);
  EXPECT_EQ(LinesWith(c, {{64, 64, 255}, 1, true}).size(), 2u);
  EXPECT_EQ(LinesWith(c, {{128, 0, 0}, 2, false}).size(), 6u);
  char legend[64];
  std::snprintf(legend, sizeof legend, "Velocity %le m/s", 80 / (1e-15 + s.VectorFactor));
  const auto texts = c.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), legend), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Block 1, level 0"), texts.end());
}

TEST(PlanView, NumbersAndLevels) {
  const BoxGrid g = Box();
  PlanView v;
  struct Case {
    int mode, level;
    std::string first;  // the text in column (1, 1)
  };
  char pressure[32];
  std::snprintf(pressure, sizeof pressure, "%lf", 10.0 * g.Cell(1, 1, 2));
  const Case cases[] = {
      {kNumbersCells, 0, std::to_string(g.Cell(1, 1, 1))},
      {kNumbersCells, 2, std::to_string(g.Cell(1, 1, 3))},
      {kNumbersCells, 9, std::to_string(g.Cell(1, 1, 3))},  // above the top: the top cell
      {kNumbersBed, 0, std::to_string(BedCellOf[1][1])},
      {kNumbersPressure, 1, pressure},
  };
  for (const Case& k : cases) {
    v.NumbersMode = k.mode;
    v.Level = k.level;
    RecordingCanvas c;
    DrawPlanView(v, c);
    const auto texts = c.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], k.first) << k.mode << " " << k.level;
    EXPECT_EQ(static_cast<int>(texts.size()), 6 + 3) << k.mode;  // six columns, time, block, scale
  }
}

// With the geometry being rebuilt (MetricDone 0) the picture leaves out the arrows and the
// numbers, draws the outlines, and nothing of the model changes.
TEST(PlanView, WithoutGeometryNothingFromTheCentres) {
  Box();
  MetricDone = 0;
  const std::uint64_t before = ModelChecksum();
  PlanView v;
  v.VectorsShown = 1;
  v.GridShown = 1;
  v.NumbersMode = kNumbersCells;
  RecordingCanvas c;
  DrawPlanView(v, c);
  EXPECT_EQ(MetricDone.load(), 0);
  EXPECT_EQ(ModelChecksum(), before);
  EXPECT_TRUE(LinesWith(c, {{0, 255, 0}, 1, false}).empty());
  EXPECT_EQ(LinesWith(c, {{0, 0, 0}, 1, false}).size(), 4u * 6 + 3);  // outlines and scale bar
  EXPECT_EQ(c.Texts().size(), 4u);  // time, block, legend speed, scale
  // No block: only the legend parts.
  const int blocks = NoBlocks;
  NoBlocks = 0;
  RecordingCanvas none;
  DrawPlanView(v, none);
  EXPECT_TRUE(LinesWith(none, {{128, 0, 0}, 2, false}).empty());
  NoBlocks = blocks;
}
