/*
 * Paints the contour and arrow picture on a canvas from a set of view options, and returns the
 * pixel scale and arrow factor it used. DrawContourVectorMap works from back to front: column
 * shading, contour lines, block outline, then legends, arrows and texts, with one PlanMapping
 * placing the plan geometry. The grid parts are drawn under the view's clip, the legends and texts
 * with the clip lifted. The small helpers return 0 for an absent array or an index out of range,
 * and the drawing code relies on that.
 */
#include "gui/views/contour_vector_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "gui/views/arrow.h"
#include "gui/views/bounded.h"
#include "gui/views/contour_map.h"
#include "gui/views/plan_contours.h"
#include "gui/views/plan_variables.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

constexpr Rgb kRed{255, 0, 0}, kBlack{0, 0, 0}, kBlue{0, 0, 255}, kGrey{128, 128, 128};

// Limit for walks along the vertical cell links: even links that ran in a circle would end, for
// znumber 11 after 13 steps.
int Bound() { return std::max(znumber, 0) + 2; }

int TopCell(int c) {
  for (int n = 0; c >= 1 && n < Bound(); ++n) {
    const int u = CellLink(Ccellt, c);
    if (u < 1) break;
    c = u;
  }
  return c;
}
// Down `steps` times through Ccellb, staying at a cell without a cell below.
int StepDown(int c, int steps) {
  steps = std::min(steps, Bound());
  for (int n = 0; n < steps; ++n) {
    const int d = CellLink(Ccellb, c);
    if (d < 1) break;
    c = d;
  }
  return c;
}
// A missing value reads as 0, which the arrow code takes for still water, so no arrow is drawn.
double CellValue(const double* a, int c) { return a != nullptr && c >= 0 && c < CellCapacity ? a[c] : 0.0; }
int BedCellAt(int i, int j) {
  // The result 0 stands for no bed cell: the flag shading skips such a column, and the number
  // shading prints the 0.
  if (BedCellOf == nullptr || i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
bool AveragedBedExists() { return Surfaces != nullptr && SurfacesPlanes > 5; }

std::string Format1(const char* format, double v) {
  char line[128];
  std::snprintf(line, sizeof line, format, v);
  return line;
}

}  // namespace

PenSpec VectorMapOutlinePen(int colour_shade) {
  return colour_shade == 2 ? PenSpec{{64, 64, 255}, 2, false} : PenSpec{{64, 64, 255}, 1, true};
}

PenSpec VectorMapGreyPen(int k) {
  // Runs from light to dark: k = 0 gives 180, k = 3 gives 90 and k = 6 gives 0. Without the clamp
  // k = 7 would give -30.
  const int g = 180 - 30 * std::clamp(k, 0, 6);
  return {{g, g, g}, 2, false};
}

std::string ContourVectorLegend(char code, double min, double max) {
  // Each format takes exactly two doubles, the minimum and then the maximum; a new case must keep
  // to that, since snprintf is handed both whatever the text. A code not listed, such as the
  // initial '*', gets the prompt.
  const char* format = nullptr;
  switch (code) {
    case 'y': format = "Water depth, min: %lf m, max %lf m"; break;
    case 's': format = "Bed movements, min: %lf m, max %lf m"; break;
    case 'G': format = "Groundwater level, min: %lf m, max %lf m"; break;
    case 'M': format = "Slide movements, min: %lf m, max %lf m"; break;
    case 'v': format = "Water elevation, min: %lf m, max %lf m"; break;
    case 'u': format = "Water velocity, min: %lf m/s, max %lf m/s"; break;
    case 'w': format = "Vertical water velocity, min: %lf m/s, max %lf m/s"; break;
    case 'p': format = "Pressure, min: %lf Pa, max %lf Pa"; break;
    case 'k': format = "Turbulent kinetic energy, min: %lf m2/s2, max %lf m2/s2"; break;
    case 'e': format = "Epsilon, min: %lf m2/s3, max %lf m2/s3"; break;
    case 'd': format = "Horizontal turbulent diffusion, min: %lf Pa.s, max %lf Pa.s"; break;
    case 'I': format = "Vertical turbulent diffusion, min: %lf Pa.s, max %lf Pa.s"; break;
    case 'F': format = "Froude number, min: %lf, max %lf "; break;
    case 'f': format = "Bed sediment fraction, min: %lf, max %lf "; break;
    case 'c': format = "Sediment concentration, min: %lf, max %lf (volume fraction)"; break;
    case 'r': format = "Bed roughness, min: %lf m, max %lf m"; break;
    case 't': format = "Sediment thickness, min: %lf m, max %lf m (Surfaces[LB])"; break;
    case 'z': format = "Bed level, min: %lf m, max %lf m"; break;
    case 'b': format = "Bed from height, min: %lf m, max %lf m"; break;
    case 'h': format = "Roughness to depth ratio, min: %lf, max %lf"; break;
    case 'R': format = "Pressure residual, min: %lf m3/s, max %lf m3/s"; break;
    case 'P': format = "Porosity, min: %lf, max %lf"; break;
    default: return "Choose a variable from the menu";
  }
  char line[256];
  std::snprintf(line, sizeof line, format, min, max);
  return line;
}

ContourVectorScales DrawContourVectorMap(const ContourVectorView& view, Canvas& canvas) {
  const int W = view.FrameWidth, H = view.FrameHeight;
  PlotVariable = view.Variable;
  // The layer and size of the layer and size codes are those the contour maps left.
  const PlanSelection sel{view.Variable, ViewZCode.load(std::memory_order_relaxed),
                          ViewBedLayer.load(std::memory_order_relaxed), ViewSize.load(std::memory_order_relaxed)};

  // Pens: the red pen turns black under "Change colour" before arrow pen A copies it.
  const Rgb red = view.ChangeColour == 1 ? kBlack : kRed;
  PenSpec level_pens[7];
  // The grey pens have a fixed thickness, so the line thickness setting does not change the
  // contour lines while ChangeColour is 1.
  for (int k = 0; k < 7; ++k)
    level_pens[k] = view.ChangeColour == 1 ? VectorMapGreyPen(k) : ContourLevelPen(k, view.LineThickness);
  const PenSpec red_pen{red, view.LineThickness, false};
  const PenSpec open_pen = ContourLevelPen(1, view.LineThickness);
  const PenSpec arrow_a{view.VectorColour != 0 ? red : kGrey, view.VectorThickness, false};
  const PenSpec arrow_b{view.VectorColour != 0 ? kBlue : kBlack, view.VectorThickness, false};
  const PenSpec shading_pen{kGrey, 1, false};
  const PenSpec text_pen{kBlack, 1, false};

  // Extent of every block, the largest velocity component of the bottom cells and, for the
  // bed shading, the range of the averaged bed.
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  const bool shade_bed = view.ColourShade == 1 && AveragedBedExists();
  const PlanExtent extent = PlanExtentOfBlocks();
  const double xmin = extent.xmin, ymin = extent.ymin, xmax = extent.xmax, ymax = extent.ymax, vmax = extent.vmax;
  double amin = 1e20, amax = -1e20;
  for (int b = 1; shade_bed && b <= blocks; ++b) {
    if (!BlockDrawable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) amin = std::min(amin, Surfaces[5][i][j]), amax = std::max(amax, Surfaces[5][i][j]);
  }
  // The small additions keep the divisions below defined for an extent of zero width or for still
  // water.
  const double xr = xmax - xmin + 1e-5, yr = ymax - ymin + 1e-5, vr = vmax + 0.001;
  const double kshade = 1.0 / (amax - amin + 1e-20);
  // The smaller ratio lets the whole extent fit both ways: 600 pixels over 300 m gives 2, 500
  // pixels over 100 m gives 5, so s is 2.
  const double s = std::min(W / xr, H / yr);
  ContourVectorScales scales;
  scales.PixelScale = s * view.Scale;
  // With s = 2, vr = 0.5 and VectorScale = 10 the factor is 40, so 0.25 m/s is drawn 10 pixels
  // long.
  scales.ArrowFactor = s / vr * view.VectorScale;  // zooming leaves the arrow lengths alone
  const double L = scales.ArrowFactor;
  const PlanMapping map{xmin, ymin, scales.PixelScale, view.XOffset, view.YOffset, H};

  canvas.Clear(W, H);
  // The grid's shading, lines and arrows stay between the texts and the legends, however
  // far the picture is enlarged.
  canvas.Clip(view.Clip);

  // Shading of the shown block's columns, under everything else.
  const int shown = view.ViewBlock;
  auto face = [&](int c) {
    std::vector<PixelPoint> points;
    for (int k = 1; k <= 4; ++k) {
      PlanPoint p;
      if (!PlanCellCorner(c, k, &p)) return std::vector<PixelPoint>();
      points.push_back(map.Pixel(p));
    }
    return points;
  };
  if (BlockDrawable(shown) && view.ColourShade >= 1 && view.ColourShade <= 3) {
    const BlockRecord& r = BlockTable[shown];
    if (view.ColourShade == 3) canvas.SetPen(text_pen);
    else if (view.ColourShade != 1 || shade_bed) canvas.SetPen(shading_pen);
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int c = ColumnBottomCell(i, j);
        if (c < 1) continue;
        if (view.ColourShade == 1) {
          // Without the averaged-bed plane there is nothing to shade by.
          if (!shade_bed) break;
          // The lowest bed is white and the highest about 127: in a range of 10 to 14 m, a bed at
          // 12 m gives 0.5 * 128 = 64, so g is 191. A flat bed is 255 throughout, as the 1e-20 in
          // kshade avoids a division by zero.
          int g = 255 - PlanMapping::Trunc((Surfaces[5][i][j] - amin) * kshade * 128.0);
          g = std::clamp(g, 0, 255);
          const auto points = face(c);
          if (points.empty()) continue;
          canvas.SetPen({{g, g, g}, 1, false});
          canvas.Polygon(points, {g, g, g});
        } else if (view.ColourShade == 2) {
          const int b = BedCellAt(i, j);
          if (Bflag == nullptr || b < 1 || Bflag[b] < 1) continue;
          const auto points = face(c);
          if (points.empty()) continue;
          canvas.SetPen(shading_pen);
          canvas.Polygon(points, kGrey);
        } else {
          PlanPoint centre;
          if (!PlanCellCentre(c, &centre)) continue;
          const PixelPoint p = map.Pixel(centre);
          canvas.Text(std::to_string(BedCellAt(i, j)), p.x, p.y);
        }
      }
  }

  // With no block there is nothing to contour; the clip is lifted first so that it does not stay
  // on the canvas, and the scales are still returned.
  if (blocks < 1) {
    canvas.Clip(kWholePicture);
    return scales;
  }

  // Node values: as the contour map, but the shown level L is counted from the top cell
  // down (znumber - 1 - L) steps, so levels znumber - 1 and znumber both give the top cell.
  const bool values = PlanHasValues(sel) && PlanComputed(sel);
  // This may change the shared level, so it has to come before level is read; other readers of
  // P3Option3 see the change too.
  if (!PlanIsNodeCode(sel.code) && P8_1 == 0 && PlanForcesBedLevel(sel.code)) P3Option3 = 1;
  const int level = P3Option3;
  // With znumber 11, level 1 means 9 steps down and level 10 none; level 11 would give -1, which
  // the max turns into 0.
  PlanNodeValues(sel, shown, std::max(znumber - 1 - level, 0));
  double lo = 0.0, hi = 0.0;
  // The order is fixed: the range is taken from the node values just made, and the levels must be
  // set before the lines are traced.
  const bool measured = PlanRangeAndLevels(view.RangeMode, shown, &lo, &hi);
  PlanTraceLevels(map, shown, level_pens, canvas);

  // Outline of the shown block.
  if (BlockDrawable(shown)) {
    const BlockRecord& r = BlockTable[shown];
    canvas.SetPen(VectorMapOutlinePen(view.ColourShade));
    auto line = [&](int i1, int j1, int i2, int j2) {
      const PixelPoint a = map.Pixel(PlanGridPoint(i1, j1)), b = map.Pixel(PlanGridPoint(i2, j2));
      canvas.Line(a.x, a.y, b.x, b.y);
    };
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        // Column (i, j) lies between grid points i - 1 and i, and j - 1 and j. The four tests pick
        // only sides on the block's edge; a block one column wide gets both of its sides.
        if (i == r.istart) line(i - 1, j - 1, i - 1, j);
        if (i == r.iend) line(i, j - 1, i, j);
        if (j == r.jstart) line(i - 1, j - 1, i, j - 1);
        if (j == r.jend) line(i - 1, j, i, j);
      }
  }

  canvas.Clip(kWholePicture);

  // Colour legend.
  for (int k = 0; k < 7; ++k) {
    canvas.SetPen(level_pens[k]);
    const int y = H - 70 - (view.ChangeColour == 1 ? 2 : 3) * k;
    canvas.Line(20, y, 80, y);
  }
  canvas.Text("Minimum", 20, H - 65);
  canvas.Text("Maximum", 20, H - 105);

  // Arrows and side-face marks of every n-th column, then the velocity legend.
  if (view.VectorsShown == 1 && view.ColourShade != 2) {
    // An interval of 0 would leave both column loops below standing still.
    const int n = std::max(view.VectorInterval, 1);
    auto arrow = [&](int c, const PenSpec& pen) {
      const double u = CellValue(Cxvel, c), v = CellValue(Cyvel, c);
      // Negated like this, the comparison also turns away a NaN velocity, not only a nearly still
      // cell.
      if (!(std::fabs(u) + std::fabs(v) > 1e-6)) return;
      PlanPoint centre;
      if (!PlanCellCentre(c, &centre)) return;
      const PixelPoint p0 = map.Pixel(centre);
      canvas.SetPen(pen);
      // Pixel rows count downwards, so v is subtracted: with L = 40, u = 0.25 and v = -0.5 the tip
      // lies 10 pixels right and 20 down.
      DrawArrow(canvas, p0.x, p0.y, p0.x + PlanMapping::Trunc(u * L), p0.y - PlanMapping::Trunc(v * L));
    };
    auto mark = [&](int b, const int* faces, int from, int to, int ni, int nj) {
      const int f = SurfaceLink(faces, b);
      // A discharge group's face counts as a flow face before the computation flags it.
      const int flow = DischargeGroupFace(f)                     ? 1
                       : WallTowardsDryColumn(shown, ni, nj, f) ? 0
                       : f >= 1 && Fflagflow != nullptr         ? Fflagflow[f]
                                                                : 0;
      // A flow face gets no line, a flag of 0 the red pen and any other flag the open pen. Unless
      // a discharge group claims it, a missing face or an absent Fflagflow counts as 0 and is
      // drawn red.
      if (flow == 1) return;
      PlanPoint p, q;
      if (!PlanCellCorner(b, from, &p) || !PlanCellCorner(b, to, &q)) return;
      canvas.SetPen(flow == 0 ? red_pen : open_pen);
      const PixelPoint a = map.Pixel(p), e = map.Pixel(q);
      canvas.Line(a.x, a.y, e.x, e.y);
    };
    ArrowSpacing arrows;
    canvas.Clip(view.Clip);
    if (BlockDrawable(shown)) {
      const BlockRecord& r = BlockTable[shown];
      for (int i = r.istart; i <= r.iend; i += n)
        for (int j = r.jstart; j <= r.jend; j += n) {
          const int b = ColumnBottomCell(i, j);
          if (b < 1) continue;
          const int t = TopCell(b);
          // The column's arrows stand at one place: drawn together or left out together.
          PlanPoint centre;
          const bool apart = PlanCellCentre(b, &centre) && arrows.Take(map.Pixel(centre).x, map.Pixel(centre).y);
          if (apart && view.VectorLevel == 0) {
            arrow(b, arrow_a);
            // In a column of one cell t equals b, and a second arrow would cover the first.
            if (t > b) arrow(t, arrow_b);
          } else if (apart) {
            arrow(StepDown(t, std::max(znumber - 1 - level, 0)), arrow_b);
          }
          // The marks do not depend on arrow spacing: a column whose arrows were left out still
          // shows its closed sides. Each call pairs a side's two corners with the neighbour column
          // across it.
          mark(b, Csurfn, 4, 3, i, j + 1);
          mark(b, Csurfe, 3, 2, i + 1, j);
          mark(b, Csurfw, 1, 4, i - 1, j);
          mark(b, Csurfs, 1, 2, i, j - 1);
        }
    }
    canvas.Clip(kWholePicture);
    canvas.SetPen({kBlack, 1, false});
    // Beside the colour legend, so that the band at the foot stays low and a low window keeps
    // room for the grid.
    canvas.Line(150, H - 85, 230, H - 85);
    canvas.Line(200, H - 105, 230, H - 85);
    canvas.Line(200, H - 65, 230, H - 85);
    // The sample arrow is 80 pixels long, from 150 to 230, so 80 / L is its speed: L = 40 gives 2
    // m/s. The 1e-15 avoids a division by zero when L is 0.
    canvas.Text(Format1("Velocity %le m/s", 80.0 / (L + 1e-15)), 150, H - 58);
  }

  canvas.Text(Format1("Time %lf sec.", stimet), 20, 50);
  char line[128];
  std::snprintf(line, sizeof line, "Block %d, level %d", shown, P3Option3);
  canvas.Text(line, 20, 80);
  canvas.Text(values ? SharedRangeLegend(ContourVectorLegend(view.Variable, lo, hi), view.RangeMode, measured, lo, hi)
                     : "Choose a variable from the menu",
              20, H - 30);
  return scales;
}
