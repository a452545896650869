#include "gui/views/plan_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "gui/views/arrow.h"
#include "gui/views/bounded.h"
#include "gui/views/contour_map.h"
#include "gui/views/label_places.h"
#include "gui/views/plan_contours.h"
#include "model/arrays.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_state.h"

namespace {

int Bound() { return std::max(znumber, 0) + 2; }
double CellValue(const double* a, int c) { return a != nullptr && c >= 0 && c < CellCapacity ? a[c] : 0.0; }
int BedOfCell(int c) {
  if (Cbedcell == nullptr || c < 0 || c >= CellCapacity) return 0;
  const int b = Cbedcell[c];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
int BottomOfBed(int b) {
  if (Bcellb == nullptr || b < 0 || b >= BedCellCapacity) return 0;
  const int c = Bcellb[b];
  return c >= 1 && c < CellCapacity ? c : 0;
}
int BedInt(const int* a, int b) { return a != nullptr && b >= 0 && b < BedCellCapacity ? a[b] : 0; }
int BedCellAt(int i, int j) {
  if (BedCellOf == nullptr || i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
// The raw bottom-cell entry of column (i, j): -1 for a negative entry, 0 none, else the cell
// (0 as well when it names no cell of the arrays).
int ColumnEntry(int i, int j) {
  if (zval == nullptr || i < 0 || j < 0 || i >= StructRows || j >= StructCols || StructLevels < 1) return 0;
  const double v = zval[i][j][0];
  if (!std::isfinite(v)) return 0;
  if (v <= -1.0) return -1;
  return ColumnBottomCell(i, j);
}

std::string Format(const char* format, double v) {
  char line[128];
  std::snprintf(line, sizeof line, format, v);
  return line;
}

}  // namespace

PenSpec PlanWallPen() { return {{128, 0, 0}, 2, false}; }
PenSpec PlanFlowPen() { return {{0, 0, 255}, 1, false}; }
PenSpec PlanOpenPen() { return {{64, 64, 255}, 1, true}; }
PenSpec PlanVectorPen(int thick_lines) { return {{0, 255, 0}, thick_lines == 1 ? 2 : 1, false}; }
PenSpec PlanGridPen(int thick_lines) { return {{0, 0, 0}, thick_lines == 1 ? 2 : 1, false}; }
PenSpec PlanLegendPen() { return {{255, 0, 255}, 1, false}; }

bool PlanNumbersComputed(int mode) {
  switch (mode) {
    case kNumbersSlide:
    case kNumbersRegions: return Bflag != nullptr && Cbedcell != nullptr && BedCellOf != nullptr;
    case kNumbersBed: return BedCellOf != nullptr;
    case kNumbersPressure: return Cpres != nullptr;
    case kNumbersSurfaceChange: return Cf != nullptr;
    case kNumbersTracer: return Bfractionsum != nullptr && Cbedcell != nullptr;
    default: return true;
  }
}

PlanViewScales DrawPlanView(const PlanView& view, Canvas& canvas) {
  const int W = view.FrameWidth, H = view.FrameHeight;
  // Cell centres come from the geometry; while it is being rebuilt they are not read.
  const bool geometry = MetricDone.load() != 0;

  // Extent of every block and the largest velocity component of the bottom cells.
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  const PlanExtent extent = PlanExtentOfBlocks();
  const double xmin = extent.xmin, ymin = extent.ymin, xmax = extent.xmax, ymax = extent.ymax;
  double vmax = extent.vmax;
  vmax += 0.001;
  const double xr = xmax - xmin + 1e-5, yr = ymax - ymin + 1e-5;
  const double s = std::min(W / xr, H / yr);
  PlanViewScales scales{view.Scale * s, s / vmax * view.VectorScale};
  const double v = scales.VectorFactor;
  const PlanMapping map{xmin, ymin, scales.PixelScale, view.XOffset, view.YOffset, H};
  auto grid = [&](int i, int j) { return map.Pixel(PlanGridPoint(i, j)); };
  auto corner = [&](int c, int k, PixelPoint* p) {
    PlanPoint q;
    if (!PlanCellCorner(c, k, &q)) return false;
    *p = map.Pixel(q);
    return true;
  };
  auto side = [&](int c, int k1, int k2) {
    PixelPoint a, b;
    if (corner(c, k1, &a) && corner(c, k2, &b)) canvas.Line(a.x, a.y, b.x, b.y);
  };

  canvas.Clear(W, H);
  // The grid, its numbers and arrows stay between the texts and the legends, however far the
  // picture is enlarged.
  canvas.Clip(view.Clip);
  ArrowSpacing arrows;
  // Cell numbers as the route numbers: one that would run into one drawn before is left out,
  // so that they stay readable at every zoom.
  LabelPlaces numbers;
  auto number = [&](const std::string& text, const PixelPoint& at) {
    if (at.x < -100 || at.y < -20 || at.x > W || at.y > H) return;
    if (numbers.Take(at.x, at.y, kTextWidthPerChar * static_cast<int>(text.size()), kTextHeight))
      canvas.Text(text, at.x, at.y);
  };

  for (int b = 1; b <= blocks; ++b) {
    if (!(view.ViewBlock == b || view.ViewBlock == 0) || !BlockDrawable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int bed = BedCellAt(i, j);
        int u = ColumnEntry(i, j);
        const int bottom = u;
        if (u < 0) continue;
        if (u == 0) {
          if (WaterOnly()) continue;
          canvas.SetPen(PlanOpenPen());
          auto line = [&](int i1, int j1, int i2, int j2) {
            const PixelPoint p = grid(i1, j1), q = grid(i2, j2);
            canvas.Line(p.x, p.y, q.x, q.y);
          };
          if (i == r.istart) line(i - 1, j - 1, i - 1, j);
          if (i == r.iend) line(i, j - 1, i, j);
          if (j == r.jstart) line(i - 1, j - 1, i, j - 1);
          if (j == r.jend) line(i, j, i - 1, j);
          continue;
        }
        // Up to the shown level; a level above the column's top shows the top cell.
        for (int n = 0; n < std::min(view.Level, Bound()); ++n) {
          const int up = CellLink(Ccellt, u);
          if (up < 1) break;
          u = up;
        }
        if (view.GridShown == 1) {
          canvas.SetPen(PlanGridPen(view.ThickLines));
          side(u, 1, 2), side(u, 2, 3), side(u, 3, 4), side(u, 4, 1);
        }
        PlanPoint centre;
        const bool has_centre = geometry && PlanCellCentre(u, &centre);
        const PixelPoint at = has_centre ? map.Pixel(centre) : PixelPoint{};
        if (view.NumbersMode > 0 && has_centre) {
          std::string text;
          const int own_bed = BedOfCell(u);
          switch (view.NumbersMode) {
            case kNumbersSlide:
              if (BedInt(Bflag, own_bed) != 0) text = std::to_string(BedInt(Bflag, bed));
              break;
            case kNumbersBed: text = std::to_string(bed); break;
            case kNumbersCells: text = std::to_string(u); break;
            case kNumbersRegions:
              if (BVal[0] > 0 && Bflag != nullptr)
                for (int k = 0; k < kSlideSlots && BVal[k] > 0; ++k)
                  if (BVal[k] == BedInt(Bflag, bed)) number(std::to_string(k), at);
              break;
            case kNumbersPressure:
              if (Cpres != nullptr) text = Format("%lf", CellValue(Cpres, u));
              break;
            case kNumbersSurfaceChange:
              if (Cf != nullptr) text = Format("%lf", CellValue(Cf, u));
              break;
            case kNumbersTracer:
              if (Bfractionsum != nullptr) text = Format("%lf", Bfractionsum[own_bed]);
              break;
            default: break;
          }
          if (!text.empty()) number(text, at);
        }
        if (view.VectorsShown == 1 && has_centre && arrows.Take(at.x, at.y)) {
          canvas.SetPen(PlanVectorPen(view.ThickLines));
          DrawArrow(canvas, at.x, at.y, at.x + PlanMapping::Trunc(CellValue(Cxvel, u) * v),
                    at.y - PlanMapping::Trunc(CellValue(Cyvel, u) * v));
        }
        // Boundary sides: where the column's bottom cell has no neighbour, u's side in the pen
        // of its surface's kind. The bottom cell is the column's own (its links are there as
        // soon as the grid is), not the one the bed cells name: a rigid-lid run on a generated
        // grid builds no bed cells, and every side would then look like a boundary.
        const int b0 = bottom;
        const struct {
          const int* nb;
          const int* surf;
          int k1, k2;
          int di, dj;
        } sides[] = {{Ccelln, Csurfn, 3, 4, 0, 1}, {Ccelle, Csurfe, 2, 3, 1, 0}, {Ccellw, Csurfw, 1, 4, -1, 0},
                     {Ccells, Csurfs, 1, 2, 0, -1}};
        for (const auto& sd : sides) {
          if (CellLink(sd.nb, b0) != 0) continue;
          const int f = SurfaceLink(sd.surf, u);
          if (f < 1 || Fflagflow == nullptr) continue;
          // A discharge group's face counts as a flow face before the computation flags it.
          const int kind = DischargeGroupFace(f)                          ? 1
                           : WallTowardsDryColumn(b, i + sd.di, j + sd.dj, f) ? 0
                                                                            : Fflagflow[f];
          if (kind < -1 || kind > 1) continue;
          canvas.SetPen(kind == -1 ? PlanOpenPen() : kind == 0 ? PlanWallPen() : PlanFlowPen());
          side(u, sd.k1, sd.k2);
        }
      }
  }

  canvas.Clip(kWholePicture);
  if (view.VectorsShown == 1) {
    canvas.SetPen(PlanLegendPen());
    canvas.Line(50, H - 60, 130, H - 60);
    canvas.Line(100, H - 80, 130, H - 60);
    canvas.Line(100, H - 40, 130, H - 60);
    canvas.Text(Format("Velocity %le m/s", 80.0 / (1e-15 + v)), 50, H - 30);
  }

  canvas.SetPen(PlanFlowPen());
  canvas.Clip(view.Clip);
  DrawOutputPoints(map, canvas);
  // The route of the F 371 path walk, its columns numbered from 0; a number that would run
  // into the one before is left out (the ring still marks the column).
  if (view.NumbersMode == kNumbersRoute && NoGridSplitPath[0] > 0 && geometry) {
    LabelPlaces labels;
    for (int k = 0; k < kGridSplitPathSize && NoGridSplitPath[k] >= 1; ++k) {
      PlanPoint centre;
      if (!PlanCellCentre(BottomOfBed(NoGridSplitPath[k] < BedCellCapacity ? NoGridSplitPath[k] : 0), &centre)) continue;
      const PixelPoint at = map.Pixel(centre);
      canvas.Ellipse(at.x - 2, at.y - 2, 4, 4);
      const std::string number = std::to_string(k);
      if (labels.Take(at.x, at.y, kTextWidthPerChar * static_cast<int>(number.size()), kTextHeight))
        canvas.Text(number, at.x, at.y);
    }
  }

  canvas.Clip(kWholePicture);
  canvas.Text(Format("Time %lf sec.", stimet), 50, 50);
  char line[128];
  std::snprintf(line, sizeof line, "Block %d, level %d", view.ViewBlock, view.Level);
  canvas.Text(line, 50, 80);
  const int L = W / 3;
  canvas.SetPen(PlanGridPen(view.ThickLines));
  canvas.Line(220, H - 50, 220 + L, H - 50);
  canvas.Line(220, H - 45, 220, H - 55);
  canvas.Line(220 + L, H - 45, 220 + L, H - 55);
  canvas.Text(Format("%.2lf meters", L / scales.PixelScale), 250, H - 35);
  return scales;
}
