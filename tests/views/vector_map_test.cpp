// The contour vector map picture, drawn into a recording on small box grids: the arrows of
// every n-th column and their side-face marks, the velocity legend, the three shading modes
// and the pens they use, and that drawing leaves the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gui/views/arrow.h"
#include "gui/views/contour_map.h"
#include "gui/views/contour_vector_map.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "views/model_checksum.h"

namespace {

using Kind = RecordingCanvas::Kind;
constexpr Rgb kGrey{128, 128, 128};

// A box of 9 x 9 columns, i and j = 2 .. 10, two cells each, water flowing east at 1 m/s;
// inner faces carry flow, the east end is open and the other sides are walls.
BoxGrid Box(int nz = 2) {
  ResetTestControls();
  BoxSpec spec;
  spec.nx = 9, spec.ny = 9, spec.nz = nz, spec.dx = 2.0, spec.dy = 1.0, spec.i0 = 1, spec.j0 = 1;
  BoxGrid g = BuildBoxGrid(spec);
  metric();
  BedMake();
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0, Cyvel[c] = 0.0;
  for (int f = 1; f <= NoSurfaces; ++f) {
    const bool inner = Fcell1[f] >= 1 && Fcell2[f] >= 1;
    Fflagflow[f] = inner ? 1 : 0;
  }
  for (int j = 2; j <= 10; ++j) Fflagflow[Csurfe[g.Cell(10, j, 1)]] = -1;
  P3Option3 = znumber;
  ContourMin = ContourMax = 0.0;
  return g;
}

ContourVectorView View() {
  ContourVectorView v;
  v.Variable = 'u';
  v.VectorsShown = 1;
  return v;
}

struct Picture {
  RecordingCanvas canvas;
  ContourVectorScales scales;
};
Picture Draw(const ContourVectorView& v) {
  Picture p;
  p.scales = DrawContourVectorMap(v, p.canvas);
  return p;
}

// The screen position of a plan point as the picture maps it (extent of grid lines 1 .. 10:
// the first column's west and south sides included).
PixelPoint Screen(const Picture& p, double x, double y, const ContourVectorView& v) {
  const double xmin = xcoord[1][1], ymin = ycoord[1][1];
  return {v.XOffset + static_cast<int>((x - xmin) * p.scales.PixelScale),
          v.FrameHeight - v.YOffset - static_cast<int>((y - ymin) * p.scales.PixelScale)};
}

// The lines drawn with `pen` among the arrows and side marks: after the colour legend (its
// text "Maximum"), before the velocity legend's arrow at (150, H - 85).
std::vector<const RecordingCanvas::Item*> LinesWith(const RecordingCanvas& c, const PenSpec& pen) {
  std::vector<const RecordingCanvas::Item*> out;
  bool after_legend = false;
  for (const auto& item : c.Items()) {
    if (item.kind == Kind::kText && item.text == "Maximum") after_legend = true;
    if (item.kind == Kind::kLine && item.points[0] == PixelPoint{150, 415}) break;
    if (after_legend && item.kind == Kind::kLine && item.pen == pen) out.push_back(&item);
  }
  return out;
}
// Every line drawn with `pen`.
std::vector<const RecordingCanvas::Item*> AllLinesWith(const RecordingCanvas& c, const PenSpec& pen) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto& item : c.Items())
    if (item.kind == Kind::kLine && item.pen == pen) out.push_back(&item);
  return out;
}

bool HasText(const RecordingCanvas& c, const std::string& text) {
  const auto texts = c.Texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// Interval 3 on columns 2 .. 10: arrows and side marks only at i and j = 2, 5, 8; each arrow
// starts at its cell's centre, 80 px long for 1 m/s when the legend reads 1 m/s.
TEST(VectorMap, IntervalThreeArrowsAndMarksAtTwoFiveEight) {
  const BoxGrid g = Box();
  ContourVectorView v = View();
  // First the arrow factor of the grid, then the vector scale that makes it 80 px per m/s.
  // (A hair above 80: the arrows are truncated to whole pixels, and 80 less a rounding error
  // would draw 79.)
  v.VectorScale = 80.0 * (1.0 + 1e-12) / Draw(v).scales.ArrowFactor;
  v.VectorInterval = 3;
  const Picture p = Draw(v);
  EXPECT_NEAR(p.scales.ArrowFactor, 80.0, 1e-9);
  EXPECT_TRUE(HasText(p.canvas, "Velocity 1.000000e+00 m/s"));

  // Bottom cells with pen A (grey), top cells with pen B (black): shaft and two head lines.
  const PenSpec a{kGrey, 1, false}, b{{0, 0, 0}, 1, false};
  for (const auto& [pen, layer] : {std::pair{a, 1}, std::pair{b, 2}}) {
    const auto lines = LinesWith(p.canvas, pen);
    ASSERT_EQ(lines.size() % 3, 0u);
    std::set<std::pair<int, int>> columns;
    for (size_t k = 0; k < lines.size(); k += 3) {
      const PixelPoint tail = lines[k]->points[0], tip = lines[k]->points[1];
      bool found = false;
      for (int i = 2; i <= 10 && !found; ++i)
        for (int j = 2; j <= 10 && !found; ++j) {
          const int c = g.Cell(i, j, layer);
          if (Screen(p, Cxcenter[c], Cycenter[c], v) == tail) columns.insert({i, j}), found = true;
        }
      EXPECT_TRUE(found) << "an arrow away from every cell centre";
      EXPECT_EQ(tip.x - tail.x, 80);  // 1 m/s east
      EXPECT_EQ(tip.y, tail.y);
      PixelPoint h1, h2;
      ArrowHeads(tail.x, tail.y, tip.x, tip.y, &h1, &h2);
      EXPECT_EQ(lines[k + 1]->points[1], h1);
      EXPECT_EQ(lines[k + 2]->points[1], h2);
    }
    std::set<std::pair<int, int>> expected;
    for (int i : {2, 5, 8})
      for (int j : {2, 5, 8}) expected.insert({i, j});
    EXPECT_EQ(columns, expected) << "layer " << layer;
  }

  // Side marks: red on the west walls of (2, 2), (2, 5), (2, 8) and the south walls of
  // (2, 2), (5, 2), (8, 2); nothing at the east end (column 10 is not visited), nothing on
  // faces that carry flow.
  const auto red = LinesWith(p.canvas, {{255, 0, 0}, 1, false});
  ASSERT_EQ(red.size(), 6u);
  std::set<std::pair<int, int>> walls;
  for (const auto* line : red) {
    const PixelPoint q = line->points[0], r = line->points[1];
    for (int i : {2, 5, 8})
      for (int j : {2, 5, 8}) {
        const int c = g.Cell(i, j, 1);
        auto corner = [&](const int* table) { return Screen(p, Px[table[c]], Py[table[c]], v); };
        if (q == corner(Cpoint1) && r == corner(Cpoint4)) walls.insert({i, -j});  // west
        if (q == corner(Cpoint1) && r == corner(Cpoint2)) walls.insert({-i, j});  // south
      }
  }
  EXPECT_EQ(walls, (std::set<std::pair<int, int>>{{2, -2}, {2, -5}, {2, -8}, {-2, 2}, {-5, 2}, {-8, 2}}));
  EXPECT_TRUE(LinesWith(p.canvas, {{0, 0, 255}, 1, false}).empty());

  // "Vector enlarge": the legend speed is 1 / 1.3 of its value; the arrows grow by 1.3.
  v.VectorScale *= 1.3;
  const Picture q = Draw(v);
  EXPECT_TRUE(HasText(q.canvas, "Velocity 7.692308e-01 m/s"));
  const auto longer = LinesWith(q.canvas, a);
  ASSERT_FALSE(longer.empty());
  EXPECT_EQ(longer[0]->points[1].x - longer[0]->points[0].x, 104);
  // Zoom moves the arrows but leaves their length.
  v.Scale = 1.2;
  const Picture z = Draw(v);
  const auto zoomed = LinesWith(z.canvas, a);
  ASSERT_FALSE(zoomed.empty());
  EXPECT_EQ(zoomed[0]->points[1].x - zoomed[0]->points[0].x, 104);
}

// The open east end is marked blue where the visited columns reach it; cells slower than
// 1e-6 in |u| + |v| get no arrow; the level of "Vector level" puts one arrow per column.
TEST(VectorMap, OpenSidesStillCellsAndTheShownLevel) {
  const BoxGrid g = Box(3);
  ContourVectorView v = View();
  for (int j = 2; j <= 10; ++j)
    for (int k = 1; k <= 3; ++k) Cxvel[g.Cell(10, j, k)] = 5e-7, Cyvel[g.Cell(10, j, k)] = 5e-7;
  const Picture p = Draw(v);
  EXPECT_EQ(LinesWith(p.canvas, {{0, 0, 255}, 1, false}).size(), 9u);  // east faces of column 10
  const PenSpec a{kGrey, 1, false}, b{{0, 0, 0}, 1, false};
  EXPECT_EQ(LinesWith(p.canvas, a).size(), 3u * 8 * 9);  // not the nine still columns
  EXPECT_EQ(LinesWith(p.canvas, b).size(), 3u * 8 * 9);
  // One arrow per column at the shown level, in pen B; levels znumber - 1 and znumber both
  // give the top cell.
  v.VectorLevel = 1;
  for (int level : {znumber, znumber - 1}) {
    P3Option3 = level;
    const Picture q = Draw(v);
    EXPECT_TRUE(LinesWith(q.canvas, a).empty());
    const auto lines = LinesWith(q.canvas, b);
    ASSERT_EQ(lines.size(), 3u * 8 * 9);
    const int top = g.Cell(2, 2, 3);
    EXPECT_EQ(lines[0]->points[0], Screen(q, Cxcenter[top], Cycenter[top], v)) << level;
  }
  P3Option3 = znumber - 2;
  const Picture m = Draw(v);
  const auto middle = LinesWith(m.canvas, b);
  ASSERT_FALSE(middle.empty());
  const int c = g.Cell(2, 2, 2);
  EXPECT_EQ(middle[0]->points[0], Screen(m, Cxcenter[c], Cycenter[c], v));
  // Red and blue under "Vector colour", and black for the red pen under "Change colour".
  P3Option3 = znumber;
  v.VectorLevel = 0;
  v.VectorColour = 1;
  // (arrows of the 72 moving bottom cells, and the west, south and north walls)
  const Picture red = Draw(v);
  EXPECT_EQ(LinesWith(red.canvas, {{255, 0, 0}, 1, false}).size(), 3u * 8 * 9 + 27);
  v.ChangeColour = 1;
  const Picture black = Draw(v);
  EXPECT_EQ(LinesWith(black.canvas, {{0, 0, 0}, 1, false}).size(), 3u * 8 * 9 + 27);
}

// Shading by the averaged bed rising along i: the lowest columns white, the highest grey 127;
// by the flagged columns: only those grey, no arrows, a solid 2 px outline; by the bed-cell
// numbers: each column's number at its centre.
TEST(VectorMap, ShadingModes) {
  const BoxGrid g = Box();
  ASSERT_GT(SurfacesPlanes, 5);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) Surfaces[5][i][j] = 0.25 * (i - 2);  // 0 .. 2 m on 2 .. 10
  ContourVectorView v = View();
  v.ColourShade = 1;
  Picture p = Draw(v);
  std::vector<const RecordingCanvas::Item*> faces;
  for (const auto& item : p.canvas.Items())
    if (item.kind == Kind::kPolygon) faces.push_back(&item);
  ASSERT_EQ(faces.size(), 81u);
  // Columns in drawing order: i outer, j inner.
  for (int i = 2; i <= 10; ++i) {
    const int grey = 255 - static_cast<int>(0.25 * (i - 2) * 0.5 * 128);
    const auto* face = faces[(i - 2) * 9];
    EXPECT_EQ(face->fill, (Rgb{grey, grey, grey})) << i;
    EXPECT_EQ(face->pen, (PenSpec{{grey, grey, grey}, 1, false})) << i;
  }
  EXPECT_EQ(faces.front()->fill, (Rgb{255, 255, 255}));
  EXPECT_EQ(faces.back()->fill, (Rgb{127, 127, 127}));
  // The shading lies under the contour lines and the arrows.
  EXPECT_EQ(p.canvas.Items()[1].kind, Kind::kPolygon);

  v.ColourShade = 2;
  Bflag[BedCellOf[4][3]] = 1;
  Bflag[BedCellOf[7][9]] = 2;
  p = Draw(v);
  faces.clear();
  for (const auto& item : p.canvas.Items())
    if (item.kind == Kind::kPolygon) faces.push_back(&item);
  ASSERT_EQ(faces.size(), 2u);
  for (const auto* face : faces) {
    EXPECT_EQ(face->fill, kGrey);
    EXPECT_EQ(face->pen, (PenSpec{kGrey, 1, false}));
  }
  EXPECT_TRUE(LinesWith(p.canvas, {kGrey, 1, false}).empty());  // no arrows
  EXPECT_FALSE(HasText(p.canvas, "Velocity 1.000000e+00 m/s"));
  const auto outline = AllLinesWith(p.canvas, {{64, 64, 255}, 2, false});
  EXPECT_EQ(outline.size(), 4u * 9);
  EXPECT_TRUE(AllLinesWith(p.canvas, {{64, 64, 255}, 1, true}).empty());
  for (const auto& text : p.canvas.Texts()) EXPECT_EQ(text.rfind("Velocity", 0), std::string::npos);

  v.ColourShade = 3;
  p = Draw(v);
  int numbers = 0;
  for (const auto& item : p.canvas.Items())
    if (item.kind == Kind::kText && item.text == std::to_string(BedCellOf[6][4])) {
      const int c = g.Cell(6, 4, 1);
      EXPECT_EQ(item.points[0], Screen(p, Cxcenter[c], Cycenter[c], v));
      ++numbers;
    }
  EXPECT_EQ(numbers, 1);
  // The dotted 1 px outline in the other modes.
  EXPECT_EQ(AllLinesWith(p.canvas, {{64, 64, 255}, 1, true}).size(), 4u * 9);
}

// Legends of this window, the grey lines of "Change colour", and the texts.
TEST(VectorMap, LegendsGreyLinesAndTexts) {
  Box();
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 10.0 * Cxcenter[c];
  ContourVectorView v = View();
  v.Variable = 'p';
  v.ChangeColour = 1;
  Picture p = Draw(v);
  EXPECT_TRUE(HasText(p.canvas, ContourVectorLegend('p', ContourMin, ContourMax)));
  EXPECT_EQ(ContourVectorLegend('b', 0, 1), "Bed from height, min: 0.000000 m, max 1.000000 m");
  EXPECT_EQ(ContourVectorLegend('c', 0, 1), "Sediment concentration, min: 0.000000, max 1.000000 (volume fraction)");
  EXPECT_EQ(ContourVectorLegend('Z', 0, 1), "Choose a variable from the menu");
  // Seven grey levels 180 .. 0, 2 px, as lines and as bars 2 px apart.
  for (int k = 0; k < 7; ++k) {
    const auto lines = AllLinesWith(p.canvas, VectorMapGreyPen(k));
    ASSERT_FALSE(lines.empty()) << k;
    EXPECT_EQ(lines.back()->points, (std::vector<PixelPoint>{{20, v.FrameHeight - 70 - 2 * k}, {80, v.FrameHeight - 70 - 2 * k}}));
  }
  EXPECT_EQ(VectorMapGreyPen(0).colour, (Rgb{180, 180, 180}));
  EXPECT_EQ(VectorMapGreyPen(6).colour, (Rgb{0, 0, 0}));
  EXPECT_TRUE(HasText(p.canvas, "Block 1, level " + std::to_string(znumber)));
  // A new window's code '*' asks for a variable.
  v.Variable = '*';
  const Picture none = Draw(v);
  EXPECT_TRUE(HasText(none.canvas, "Choose a variable from the menu"));
  // Codes drawn at the bed set the shown level to 1.
  v.Variable = 'r';
  const Picture bed = Draw(v);
  EXPECT_TRUE(HasText(bed.canvas, "Block 1, level 1"));
  EXPECT_EQ(P3Option3, 1);
}

// A hundred draws in every mode leave the model unchanged, Fareas[0] included; a picture with
// no block is the cleared rectangle alone.
TEST(VectorMap, DrawsLeaveTheModelAndNoBlockClearsOnly) {
  Box(3);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) Surfaces[5][i][j] = 0.1 * i;
  const std::uint64_t before = ModelChecksum();
  const double area0 = Fareas[0];
  const std::string codes = "uwpkevzysMcbtrhGFdRP*";
  for (int round = 0; round < 100; ++round) {
    ContourVectorView v = View();
    v.Variable = codes[round % codes.size()];
    v.ColourShade = round % 4;
    v.VectorLevel = round % 2;
    v.VectorInterval = 1 + round % 6;
    v.RangeMode = round % 2;
    P3Option3 = 1 + round % znumber;
    Draw(v);
  }
  EXPECT_EQ(ModelChecksum(), before);
  EXPECT_EQ(Fareas[0], area0);
  const int blocks = NoBlocks;
  NoBlocks = 0;
  const Picture p = Draw(View());
  ASSERT_EQ(p.canvas.Items().size(), 1u);
  EXPECT_EQ(p.canvas.Items()[0].kind, Kind::kClear);
  NoBlocks = blocks;
}
