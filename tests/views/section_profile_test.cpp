// The longitudinal profile and the cross-section, drawn into a recording on small box grids:
// the fill colours against hand computations, the bed, surface and end lines, the arrows
// along the section, the bed layers, the tinted special block, the scales, lines outside their
// block, and grids larger than the old fixed chainage tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gui/views/arrow.h"
#include "gui/views/contour_map.h"
#include "gui/views/section_profile.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "views/model_checksum.h"

namespace {

using Kind = RecordingCanvas::Kind;

// Columns i = 2 .. nx + 1, j = 2 .. ny + 1 (the first column 2, as the grid files number
// them), 1 m x 1 m, depth 1 m in nz cells; the speed of cell k of the n-th column along i is
// 0.1 (n + k) m/s eastward.
BoxGrid Channel(int nx, int ny, int nz) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = nx, spec.ny = ny, spec.nz = nz, spec.dx = 1.0, spec.dy = 1.0, spec.depth = 1.0;
  spec.i0 = 1, spec.j0 = 1;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  for (int c = 1; c <= NoCells; ++c) Czvel[c] = 0.0;
  for (int i = 2; i <= nx + 1; ++i)
    for (int j = 2; j <= ny + 1; ++j)
      for (int k = 1; k <= nz; ++k) Cxvel[g.Cell(i, j, k)] = 0.1 * (i - 1 + k), Cyvel[g.Cell(i, j, k)] = 0.0;
  for (int f = 1; f <= NoSurfaces; ++f) Fflagflow[f] = Fcell1[f] >= 1 && Fcell2[f] >= 1 ? 1 : 0;
  P3Option2 = 2;
  P3_1 = 2;
  ContourMin = ContourMax = 0.0;
  return g;
}

SectionView View(bool longitudinal) {
  SectionView v;
  v.Longitudinal = longitudinal;
  v.Variable = 'h';
  v.FillShown = 1;
  v.YOffset = longitudinal ? 100 : 0;
  return v;
}

struct Picture {
  RecordingCanvas canvas;
  SectionScales scales;
};
Picture Draw(const SectionView& v) {
  Picture p;
  p.scales = DrawSection(v, p.canvas);
  return p;
}

std::vector<const RecordingCanvas::Item*> Items(const RecordingCanvas& c, Kind kind) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto& item : c.Items())
    if (item.kind == kind) out.push_back(&item);
  return out;
}
std::vector<const RecordingCanvas::Item*> LinesWith(const RecordingCanvas& c, const PenSpec& pen) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto* item : Items(c, Kind::kLine))
    if (item->pen == pen) out.push_back(item);
  return out;
}
bool HasText(const RecordingCanvas& c, const std::string& text) {
  const auto texts = c.Texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// Speeds 0.2 .. 0.6 m/s on 4 columns of 2 cells: each cell filled RGB(128, c, c) with
// c = 255 - int((v - 0.2) / 0.4 x 255); the bed red and the surface blue once per column, the
// closed ends red, the arrows along the east normal.
TEST(LongProfile, FillsLinesAndArrows) {
  const BoxGrid g = Channel(4, 2, 2);
  SectionView v = View(true);
  v.VectorsShown = 1;
  const Picture p = Draw(v);
  EXPECT_NEAR(ContourMin, 0.2, 1e-12);
  EXPECT_NEAR(ContourMax, 0.6, 1e-12);
  const auto fills = Items(p.canvas, Kind::kPolygon);
  ASSERT_EQ(fills.size(), 8u);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 2; ++k) {
      const double speed = 0.1 * (i + k);
      const int c = 255 - static_cast<int>((speed - 0.2) * (1.0 / (0.4 + 1e-15)) * 255.0);
      const auto* fill = fills[(i - 1) * 2 + k - 1];
      EXPECT_EQ(fill->fill, (Rgb{128, c, c})) << i << " " << k;
      EXPECT_EQ(fill->pen, (PenSpec{{128, c, c}, 1, false}));  // no outlines: the fill's own pen
    }
  // The slowest cell light, the fastest dark red (the truncation may leave one unit).
  EXPECT_EQ(fills.front()->fill, (Rgb{128, 255, 255}));
  EXPECT_LE(fills.back()->fill.g, 1);
  EXPECT_EQ(fills.back()->fill.g, fills.back()->fill.b);
  // Scales: the 4 m profile and the 1 m depth into 600 x 500.
  const double sc = std::min(600 / (4.0 + 1e-5), 500 / (1.0 + 1e-5));
  EXPECT_DOUBLE_EQ(p.scales.PixelScale, sc);
  const int bed_y = 500 - 100, top_y = 500 - 100 - static_cast<int>(1.0 * sc);
  const auto red = LinesWith(p.canvas, {{255, 0, 0}, 1, false});
  const auto blue = LinesWith(p.canvas, {{0, 0, 255}, 1, false});
  int bed = 0, ends = 0;
  for (const auto* line : red) {
    if (line->points[0].y == bed_y && line->points[1].y == bed_y) ++bed;
    if (line->points[0].x == line->points[1].x) ++ends;
  }
  EXPECT_EQ(bed, 4);
  EXPECT_EQ(ends, 4);  // west end and east end, two cells each
  ASSERT_EQ(blue.size(), 4u);
  for (const auto* line : blue) EXPECT_EQ(line->points[0].y, top_y);
  // Arrows: shaft from the middle of the cell to the right by int(u a), with a the start
  // factor sc / (0.6 + 0.001).
  const double a = sc / 0.601;
  EXPECT_DOUBLE_EQ(p.scales.ArrowFactor, a);
  const auto green = LinesWith(p.canvas, {{0, 255, 0}, 1, false});
  ASSERT_EQ(green.size(), 3u * 8);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 2; ++k) {
      const auto* shaft = green[3 * ((i - 1) * 2 + k - 1)];
      const int x0 = (static_cast<int>((i - 1) * sc) + static_cast<int>(i * sc)) / 2;
      EXPECT_EQ(shaft->points[0].x, x0);
      EXPECT_EQ(shaft->points[1].x - shaft->points[0].x, static_cast<int>(0.1 * (i + k) * a));
      EXPECT_EQ(shaft->points[1].y, shaft->points[0].y);
    }
  EXPECT_TRUE(HasText(p.canvas, "Horizontal velocity: max 0.600000 min 0.200000 m/s"));
  EXPECT_TRUE(HasText(p.canvas, "Time 0.000000 sec, profile 2"));
  // The legend arrow in magenta at (50, 100).
  EXPECT_EQ(LinesWith(p.canvas, {{255, 0, 255}, 1, false}).size(), 3u);
}

// The cross-section's twin rules: fill RGB(0, c, c), red in the special block with its
// bottom cells grey, black outlines, thick pens, one scale bar, the legend speed in green.
TEST(CrossSection, FillsTintsAndPens) {
  const BoxGrid g = Channel(3, 4, 2);
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 2; ++k) Cxvel[g.Cell(3, j + 1, k)] = 0.1 * (j + k);
  P3_1 = 3;
  SectionView v = View(false);
  v.GridShown = 1;
  v.VectorsShown = 1;
  Picture p = Draw(v);
  auto fills = Items(p.canvas, Kind::kPolygon);
  ASSERT_EQ(fills.size(), 8u);
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 2; ++k) {
      const int c = 255 - static_cast<int>((0.1 * (j + k) - 0.2) * (1.0 / (0.4 + 1e-15)) * 255.0);
      EXPECT_EQ(fills[(j - 1) * 2 + k - 1]->fill, (Rgb{0, c, c}));
      EXPECT_EQ(fills[(j - 1) * 2 + k - 1]->pen, (PenSpec{{0, 0, 0}, 1, false}));
    }
  // The along-section component is the southern face's normal, north: 0 for an eastward flow.
  for (const auto* line : LinesWith(p.canvas, {{0, 255, 0}, 1, false}))
    if (line->points[0].x != 50 && line->points[0].x != 100) { EXPECT_EQ(line->points[0], line->points[1]); }
  bool green_text = false;
  for (const auto& item : p.canvas.Items())
    if (item.kind == Kind::kText && item.text.rfind("Velocity ", 0) == 0) green_text = item.fill == Rgb{0, 255, 0};
  EXPECT_TRUE(green_text);
  EXPECT_TRUE(HasText(p.canvas, "Time 0.000000 sec, section 3"));
  // One scale bar: 200 px of the 600.
  const double sc = std::min(600 / (4.0 + 1e-5), 500 / (1.0 + 1e-5));
  char text[64];
  std::snprintf(text, sizeof text, "%.2lf meters", 200 / sc);
  EXPECT_TRUE(HasText(p.canvas, text));

  // The special (groundwater or slide) block: red tint, its bottom cells grey; thick lines.
  BlockTable[1].special = 1;
  v.ThickLines = 1;
  p = Draw(v);
  fills = Items(p.canvas, Kind::kPolygon);
  ASSERT_EQ(fills.size(), 8u);
  for (size_t k = 0; k < 8; ++k) {
    const Rgb f = fills[k]->fill;
    if (k % 2 == 0) EXPECT_EQ(f.r, f.g) << "bottom cells grey";
    else EXPECT_EQ(f.r, 255) << "tinted red";
    EXPECT_EQ(fills[k]->pen, (PenSpec{{0, 0, 0}, 2, false}));
  }
  BlockTable[1].special = 0;
}

// Bed layers of a sediment computation (F 37 = 3): the one layer fills the space between the
// bed and the lowest movable bed level, in the colour of its dominant size, or white.
TEST(LongProfile, BedLayersDownToTheLowestMovableBed) {
  Channel(3, 1, 2);
  ASSERT_NE(BSedDistrib, nullptr);
  FlagTSC = 3;
  for (int i = 1; i <= 4; ++i) Surfaces[3][i][2] = -0.5;
  for (int b = 1; b <= NoBedCells; ++b) {
    BlayerTop[b] = 0;
    BSedDistrib[0][0][b] = 0.5;
    BSedDistrib[0][1][b] = 1.0;  // size 1 dominant: navy
  }
  SectionView v = View(true);
  v.FillShown = 0;
  v.BedMode = 1;
  const Picture p = Draw(v);
  const auto layers = Items(p.canvas, Kind::kPolygon);
  ASSERT_EQ(layers.size(), 3u);
  const double sc = std::min(600 / (3.0 + 1e-5), 500 / (1.0 + 1e-5));  // bed 0 .. surface 1
  for (const auto* layer : layers) {
    EXPECT_EQ(layer->fill, (Rgb{0, 0, 128}));
    EXPECT_EQ(layer->points[0].y, 400 - static_cast<int>(0.0));              // the bed, zmin = 0
    EXPECT_EQ(layer->points[3].y, 400 - static_cast<int>((-0.5 - 0.0) * sc));  // Surfaces[3]
  }
  v.BedMode = 2;
  const Picture q = Draw(v);
  for (const auto* layer : Items(q.canvas, Kind::kPolygon)) EXPECT_EQ(layer->fill, (Rgb{255, 255, 255}));
  v.BedMode = 0;
  EXPECT_TRUE(Items(Draw(v).canvas, Kind::kPolygon).empty());
  FlagTSC = 0;
  EXPECT_TRUE(Items(Draw(View(true)).canvas, Kind::kLine).size() > 0);
}

// Nothing of a profile line or a section outside its block is drawn: the picture says that the
// line has no wet cells, and the shared range stays as it was. Nothing is drawn without a block.
TEST(SectionProfiles, OutsideTheBlockAndNoBlockOnlyClear) {
  Channel(4, 2, 2);
  ContourMin = -3.0, ContourMax = 7.0;
  // Profile lines j = 2, 3 and sections i = 2 .. 5 lie in the block.
  for (int line : {1, 4, -5, 100000}) {
    P3Option2 = line;
    P3_1 = line == 4 ? 6 : line;
    for (bool longitudinal : {true, false}) {
      const Picture p = Draw(View(longitudinal));
      EXPECT_EQ(p.canvas.Items()[0].kind, Kind::kClear);
      for (const auto& item : p.canvas.Items()) EXPECT_TRUE(item.kind == Kind::kClear || item.kind == Kind::kText) << line;
      EXPECT_TRUE(HasText(p.canvas, DryLineText(longitudinal ? P3Option2 : P3_1))) << line;
      EXPECT_EQ(p.scales.LevelRange, 0.0);
      EXPECT_EQ(ContourMin, -3.0);
      EXPECT_EQ(ContourMax, 7.0);
    }
  }
  BlockTable[1].iend = BlockTable[1].istart;
  P3Option2 = 2;
  const Picture single = Draw(View(true));
  EXPECT_EQ(Items(single.canvas, Kind::kPolygon).size(), 2u);
  const int blocks = NoBlocks;
  NoBlocks = 0;
  for (bool longitudinal : {true, false}) EXPECT_EQ(Draw(View(longitudinal)).canvas.Items().size(), 1u);
  NoBlocks = blocks;
}

// Block 2 shown alone: its own last chainage sets the horizontal scale.
TEST(SectionProfiles, BlockTwoAloneScalesByItsOwnLength) {
  ResetTestControls();
  BoxSpec one;
  one.nx = 8, one.ny = 2, one.nz = 2, one.dx = 1.0, one.dy = 1.0;
  BuildBoxGrid(one);
  BoxSpec two = one;
  two.nx = 2, two.j0 = 4, two.y0 = 10.0;  // columns i 1..2, j 5..6
  AddBoxBlock(two);
  metric();
  BedMake();
  P3Option2 = 3;  // + jstart(2) - 2 = line 6 of block 2
  SectionView v = View(true);
  v.ViewBlock = 2;
  const Picture p = Draw(v);
  EXPECT_EQ(Items(p.canvas, Kind::kPolygon).size(), 4u);
  EXPECT_DOUBLE_EQ(p.scales.PixelScale, std::min(600 / (2.0 + 1e-5), 500 / (1.0 + 1e-5)));
  // A line that leaves block 2 is skipped: the picture says so and draws nothing else.
  P3Option2 = 5;
  const Picture none = Draw(v);
  EXPECT_TRUE(Items(none.canvas, Kind::kPolygon).empty());
  EXPECT_TRUE(Items(none.canvas, Kind::kLine).empty());
  EXPECT_TRUE(HasText(none.canvas, DryLineText(5)));
}

// A hundred draws of every letter and mode leave the model as it was.
TEST(SectionProfiles, DrawsLeaveTheModelUnchanged) {
  Channel(4, 3, 3);
  FlagTSC = 3;
  const std::uint64_t before = ModelChecksum();
  const std::string letters = "pRhvdckePx";
  for (int round = 0; round < 100; ++round) {
    SectionView v = View(round % 2 == 0);
    v.Variable = letters[round % letters.size()];
    v.GridShown = round % 3 == 0;
    v.VectorsShown = round % 4 < 2;
    v.BedMode = round % 3;
    v.RangeMode = round % 2;
    P3Option2 = 1 + round % 4;
    P3_1 = 1 + round % 6;
    Draw(v);
  }
  EXPECT_EQ(ModelChecksum(), before);
  FlagTSC = 0;
}

// Grids beyond the old fixed chainage tables of 50000 cross-sections and 1000 lateral lines.
TEST(SectionProfiles, SixtyThousandCrossSections) {
  TestModelLimits& limits = TestModelLimitsFor();
  limits.inumber = 60003, limits.jnumber = 3, limits.znumber = 3;
  limits.maxcells = 61000, limits.maxsurfaces = 320000, limits.maxpoints = 250000;
  const BoxGrid g = Channel(60000, 1, 1);
  const Picture p = Draw(View(true));
  EXPECT_EQ(Items(p.canvas, Kind::kPolygon).size(), 60000u);
  EXPECT_NEAR(p.scales.PixelScale, 600 / (60000.0 + 1e-5), 1e-12);
  P3_1 = 60000;
  EXPECT_EQ(Items(Draw(View(false)).canvas, Kind::kPolygon).size(), 1u);
  (void)g;
}

TEST(SectionProfiles, FifteenHundredLateralLines) {
  TestModelLimits& limits = TestModelLimitsFor();
  limits.inumber = 4, limits.jnumber = 1503, limits.znumber = 3;
  limits.maxcells = 4000, limits.maxsurfaces = 16000, limits.maxpoints = 16000;
  Channel(2, 1500, 1);
  const Picture p = Draw(View(false));
  EXPECT_EQ(Items(p.canvas, Kind::kPolygon).size(), 1500u);
  P3Option2 = 1501;
  EXPECT_EQ(Items(Draw(View(true)).canvas, Kind::kPolygon).size(), 2u);
}
