#include "gui/views/section_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "gui/views/arrow.h"
#include "gui/views/bounded.h"
#include "gui/views/contour_map.h"
#include "gui/views/label_places.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"

namespace {

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kMagenta{255, 0, 255};
constexpr Rgb kPink{255, 128, 128}, kViolet{255, 128, 255}, kGroundwater{128, 128, 255};

int Bound() { return std::max(znumber, 0) + 2; }
double CellValue(const double* a, int c) { return a != nullptr && c >= 0 && c < CellCapacity ? a[c] : 0.0; }
double PointZ(const int* table, int c) {
  if (table == nullptr || Pz == nullptr || c < 1 || c >= CellCapacity) return 0.0;
  const int p = table[c];
  return p >= 1 && p < PointCapacity ? Pz[p] : 0.0;
}
double SurfaceValue(const double* a, int f) { return a != nullptr && f >= 1 && f < SurfaceCapacity ? a[f] : 0.0; }
double Plane(int plane, int i, int j) {
  if (Surfaces == nullptr || plane >= SurfacesPlanes || i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0.0;
  return Surfaces[plane][i][j];
}
int BedCellAt(int i, int j) {
  if (BedCellOf == nullptr || i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
int BedOfCell(int c) {
  if (Cbedcell == nullptr || c < 0 || c >= CellCapacity) return 0;
  const int b = Cbedcell[c];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
double Groundwater(int b) { return Bgroundwater != nullptr && b >= 0 && b < BedCellCapacity ? Bgroundwater[b] : 0.0; }
double Layer(int layer, int row, int b) {
  if (BSedDistrib == nullptr || layer < 0 || layer >= LayerRows || row < 0 || row >= SizeRows || b < 0 ||
      b >= BedCellCapacity || BSedDistrib[layer] == nullptr || BSedDistrib[layer][row] == nullptr)
    return 0.0;
  return BSedDistrib[layer][row][b];
}
int Trunc(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(v);
}
std::string Format(const char* format, double v) {
  char line[160];
  std::snprintf(line, sizeof line, format, v);
  return line;
}

// The grid geometry of one section: n runs along it (i for the longitudinal profile, j for
// the cross-section) and `line` is the fixed index across it.
struct Section {
  bool along_i;
  int line;
  int I(int n) const { return along_i ? n : line; }
  int J(int n) const { return along_i ? line : n; }
};

// The levels of cell u where the section cuts it, through the middle of its column: the
// bottom and top at its side towards the section's start (before) and its far side (after),
// each the mean of the two corners across the section. A bank column whose one side lies on
// a dry grid line (its corners there pressed together at the water level) still shows the
// depth of its wet side.
struct CutLevels {
  double bottom_before, bottom_after, top_after, top_before;
};
CutLevels CutOf(bool along_i, int u) {
  auto mid = [u](const int* a, const int* b) { return 0.5 * (PointZ(a, u) + PointZ(b, u)); };
  // Along i the sides are west (1 4, 5 8) and east (2 3, 6 7); across, south (1 2, 5 6) and
  // north (4 3, 8 7).
  if (along_i) return {mid(Cpoint1, Cpoint4), mid(Cpoint2, Cpoint3), mid(Cpoint6, Cpoint7), mid(Cpoint5, Cpoint8)};
  return {mid(Cpoint1, Cpoint2), mid(Cpoint4, Cpoint3), mid(Cpoint8, Cpoint7), mid(Cpoint5, Cpoint6)};
}

// The plan position of grid line n of the section, in the middle of the columns' row: the
// mean of the grid points on the two lines that bound the row.
void CutPoint(const Section& sec, int n, double* x, double* y) {
  const int i = sec.I(n), j = sec.J(n);
  const int i0 = sec.along_i ? i : i - 1, j0 = sec.along_i ? j - 1 : j;
  *x = 0.5 * (xcoord[i][j] + xcoord[i0][j0]);
  *y = 0.5 * (ycoord[i][j] + ycoord[i0][j0]);
}

}  // namespace

double SectionValue(char variable, int c) {
  switch (variable) {
    case 'p': return CellValue(Cpres, c);
    case 'R': return CellValue(Cpres_res, c);
    case 'h': return std::hypot(CellValue(Cxvel, c), CellValue(Cyvel, c));
    case 'v': return CellValue(Czvel, c);
    case 'd': return CellValue(Cgamma, c);
    case 'c': return Cconc != nullptr && SizeRows > 0 ? CellValue(Cconc[0], c) : 0.0;
    case 'k': return CellValue(Ckinen, c);
    case 'e': return CellValue(Cepsilon, c);
    case 'P': return CellValue(Cporosity, c);
    default: return 0.0;
  }
}

bool SectionComputed(char variable) {
  switch (variable) {
    case 'R': return Cpres_res != nullptr;
    case 'c': return Cconc != nullptr && SizeRows > 0;
    case 'P': return Cporosity != nullptr;
    default: return Cxvel != nullptr;
  }
}

std::string DryLineText(int line) {
  char text[64];
  std::snprintf(text, sizeof text, "no wet cells on line %d", line);
  return text;
}

std::string SectionLegend(bool longitudinal, char variable, double lo, double hi) {
  const char* format = nullptr;
  bool min_first = false;
  switch (variable) {
    case 'p': format = "Pressure: max %lf min %lf Pa"; break;
    case 'R': format = longitudinal ? "Water continuity defect: max %lf min %lf m3/s" : nullptr; break;
    case 'h': format = "Horizontal velocity: max %lf min %lf m/s"; break;
    case 'v': format = "Vertical velocity: max %lf min %lf m/s"; break;
    case 'd':
      format = longitudinal ? "Turbulent viscosity: max %lf Pa.s, min %lf Pa.s" : "Turbulent viscosity: max %lf min %lf Pa.s";
      break;
    case 'k': format = longitudinal ? "Turbulent kinetic energy: max %lf min %lf m2/s2 " : nullptr; break;
    case 'e': format = longitudinal ? "Epsilon: max %lf min %lf m2/s3 " : nullptr; break;
    case 'P': format = "Porosity, min: %lf, max %lf", min_first = true; break;
    default: break;
  }
  if (format == nullptr) return "";
  char line[200];
  if (min_first) std::snprintf(line, sizeof line, format, lo, hi);
  else std::snprintf(line, sizeof line, format, hi, lo);
  return line;
}

namespace {

// A block drawn in a section, with its line across the section and its columns along it.
struct Drawn {
  int block;
  Section sec;
  int first, last;
};

// The blocks a section on `line` draws: block 2 alone, or block 1 (and block 2 with slides,
// on its own line). A line outside its block is not drawn: nothing of it is read.
std::vector<Drawn> DrawnBlocks(bool along_i, int line, int view_block) {
  std::vector<Drawn> drawn;
  std::vector<int> blocks;
  if (view_block == 2) blocks = {2};
  else if (SlideOption > 0) blocks = {1, 2};
  else blocks = {1};
  for (size_t k = 0; k < blocks.size(); ++k) {
    const int b = blocks[k];
    if (!BlockDrawable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    int on = line;
    if (along_i && k + 1 == blocks.size()) on += r.jstart - 2;
    const int lo = along_i ? r.jstart : r.istart, hi = along_i ? r.jend : r.iend;
    if (on < lo || on > hi) continue;
    drawn.push_back({b, {along_i, on}, along_i ? r.istart : r.jstart, along_i ? r.iend : r.jend});
  }
  return drawn;
}

template <class Fn>
void ForColumnCells(const Section& sec, int n, Fn&& fn) {
  int u = ColumnBottomCell(sec.I(n), sec.J(n));
  for (int step = 0; u >= 1 && step < Bound(); ++step) {
    fn(u);
    u = CellLink(Ccellt, u);
  }
}

// What a section measures before it draws: the chainage of its grid lines, the level range
// of the corners of the cells it draws (bed to water of the wet cells: a dry grid point of a
// bank line, whose bed lies above the water, takes no part), the largest velocity component
// and the variable's range.
struct LineMeasure {
  std::vector<double> chain;
  double zmin = 1e10, zmax = -1e9, umax = 0.0, lo = 1e9, hi = -1e9;
  int cells = 0;
  double length = 0.0;  // chainage at the last column of the first block drawn
};

LineMeasure MeasureLine(const std::vector<Drawn>& drawn, bool along_i, char variable, bool ranged) {
  LineMeasure m;
  m.chain.assign(static_cast<size_t>(along_i ? StructRows : StructCols), 0.0);
  if (!along_i) m.hi = -1e8;
  for (const Drawn& d : drawn) {
    m.chain[d.first - 1] = 0.0;
    for (int n = d.first; n <= d.last; ++n) {
      double x0, y0, x1, y1;
      CutPoint(d.sec, n - 1, &x0, &y0);
      CutPoint(d.sec, n, &x1, &y1);
      m.chain[n] = m.chain[n - 1] + std::hypot(x1 - x0, y1 - y0);
      ForColumnCells(d.sec, n, [&](int u) {
        ++m.cells;
        const CutLevels c = CutOf(along_i, u);
        for (double z : {c.bottom_before, c.bottom_after, c.top_after, c.top_before})
          m.zmin = std::min(m.zmin, z), m.zmax = std::max(m.zmax, z);
        m.umax = std::max({m.umax, std::fabs(CellValue(Cxvel, u)), std::fabs(CellValue(Cyvel, u))});
        if (ranged) {
          const double v = SectionValue(variable, u);
          m.lo = std::min(m.lo, v), m.hi = std::max(m.hi, v);
        }
      });
    }
  }
  if (!drawn.empty()) m.length = m.chain[drawn.front().last];
  return m;
}

// Why a line whose columns hold cells cannot be drawn ("" when it can).
std::string UndrawableWhy(const LineMeasure& m, int line) {
  char text[96] = "";
  if (!(m.length > 0.0) || !std::isfinite(m.length))
    std::snprintf(text, sizeof text, "line %d has no length to draw along", line);
  else if (!(m.zmax > m.zmin) || !std::isfinite(m.zmax - m.zmin))
    std::snprintf(text, sizeof text, "the cells on line %d have no height to draw", line);
  return text;
}

}  // namespace

bool SectionLineSize(bool longitudinal, int line, int view_block, double* length, double* levels) {
  if (NoBlocks < 1) return false;
  const LineMeasure m = MeasureLine(DrawnBlocks(longitudinal, line, view_block), longitudinal, 'p', false);
  if (m.cells == 0 || !UndrawableWhy(m, line).empty()) return false;
  *length = m.length + 1e-5;
  *levels = m.zmax - m.zmin + 1e-5;
  return true;
}

SectionScales DrawSection(const SectionView& view, Canvas& canvas) {
  const int W = view.FrameWidth, H = view.FrameHeight;
  const bool along_i = view.Longitudinal;
  const int thick = !along_i && view.ThickLines == 1 ? 2 : 1;
  const PenSpec black{kBlack, thick, false}, green{kGreen, thick, false}, red{kRed, thick, false},
      blue{kBlue, thick, false};
  SectionScales scales;
  const int shown_line = along_i ? P3Option2 : P3_1;
  const std::vector<Drawn> drawn = DrawnBlocks(along_i, shown_line, view.ViewBlock);

  canvas.Clear(W, H);
  // A line that crosses no wet column (a dry bank, an island, a line outside the block) has
  // nothing to draw and no range: it says so and leaves the shared range alone; so does a
  // line whose cells cannot be drawn, saying why.
  auto say = [&](const std::string& why) {
    char text[160];
    std::snprintf(text, sizeof text, along_i ? "Time %lf sec, profile %d" : "Time %lf sec, section %d", stimet.load(),
                  shown_line);
    canvas.Text(text, 50, 30);
    canvas.Text(why, 50, 60);
    return scales;
  };
  if (NoBlocks < 1) return scales;  // no grid: the window says so
  if (drawn.empty()) return say(DryLineText(shown_line));

  const bool ranged = along_i || std::string("phvdP").find(view.Variable) != std::string::npos;
  const LineMeasure m = MeasureLine(drawn, along_i, view.Variable, ranged);
  if (m.cells == 0) return say(DryLineText(shown_line));
  if (const std::string why = UndrawableWhy(m, shown_line); !why.empty()) return say(why);
  const std::vector<double>& chain = m.chain;
  const double zmin = m.zmin, zmax = m.zmax;
  double umax = m.umax, lo = m.lo, hi = m.hi;
  umax += 0.001;
  const double zr = zmax - zmin + 1e-5;
  if (view.RangeMode == 0) {
    // Only a variable with a range measures the shared one.
    if (!ranged) lo = hi = 0.0;
    else ContourMax = hi, ContourMin = lo;
  } else {
    hi = ContourMax;
    lo = ContourMin;
  }
  // The horizontal scale fits the last chainage of the first block drawn.
  const double length = m.length;
  const double sc = std::min(W / (length + 1e-5), H / zr);
  const double p = view.Scale * sc;
  const double a = sc / umax * view.VectorScale;
  const double f = 1.0 / (hi - lo + 1e-15);
  scales = {p, a, zr, length + 1e-5, sc};
  auto X = [&](int n) { return view.XOffset + Trunc(chain[n] * p); };
  auto Y = [&](double z) { return H - view.YOffset - Trunc((z - zmin) * p * view.VerticalScale); };

  const int* before = along_i ? Ccellw : Ccells;
  const int* after = along_i ? Ccelle : Ccelln;
  const int* before_face = along_i ? Csurfw : Csurfs;
  const int* after_face = along_i ? Csurfe : Csurfn;
  const int* normal_face = along_i ? Csurfe : Csurfs;
  ArrowSpacing arrows;
  // Arrows reach into the cells beside theirs: they are drawn once every cell is filled.
  std::vector<std::pair<PixelPoint, PixelPoint>> shafts;

  // The cells, lines and arrows stay between the texts and the scale bars, however far the
  // picture is enlarged or stretched.
  canvas.Clip(view.Clip);
  for (const Drawn& d : drawn) {
    const BlockRecord& r = BlockTable[d.block];
    const bool special = !along_i && r.special != 0;
    for (int n = d.first; n <= d.last; ++n) {
      const int X0 = X(n - 1), X1 = X(n), Xm = (X0 + X1) / 2;
      const int i = d.sec.I(n), j = d.sec.J(n);
      const int bottom = ColumnBottomCell(i, j);
      ForColumnCells(d.sec, n, [&](int u) {
        const CutLevels cut = CutOf(along_i, u);
        const double z1 = cut.bottom_before, z2 = cut.bottom_after, z6 = cut.top_after, z5 = cut.top_before;
        const std::vector<PixelPoint> quad = {{X0, Y(z1)}, {X1, Y(z2)}, {X1, Y(z6)}, {X0, Y(z5)}};
        if (view.GridShown == 1) {
          canvas.SetPen(black);
          for (int k = 0; k < 4; ++k) canvas.Line(quad[k].x, quad[k].y, quad[(k + 1) % 4].x, quad[(k + 1) % 4].y);
        }
        if (view.FillShown == 1) {
          const double t = (SectionValue(view.Variable, u) - lo) * f * 255.0;
          const int c = std::clamp(255 - Trunc(t), 0, 255);
          Rgb fill{along_i ? 128 : (special ? 255 : 0), c, c};
          if (special && BedOfCell(u) >= 1 && Bcellb != nullptr && Bcellb[BedOfCell(u)] == u) fill = {c, c, c};
          if (along_i) canvas.SetPen(view.GridShown == 1 ? PenSpec{kBlack, 1, false} : PenSpec{fill, 1, false});
          else canvas.SetPen(black);
          canvas.Polygon(quad, fill);
        }
        const int y0 = Y(0.25 * (z1 + z2 + z6 + z5));
        if (view.VectorsShown == 1 && arrows.Take(Xm, y0)) {
          const int face = SurfaceLink(normal_face, u);
          const double along = CellValue(Cxvel, u) * SurfaceValue(Fvec_x, face) + CellValue(Cyvel, u) * SurfaceValue(Fvec_y, face);
          shafts.push_back({{Xm, y0}, {Xm + Trunc(along * a), y0 - Trunc(CellValue(Czvel, u) * a)}});
        }
        // The bed below, the surface above, and closed ends of the section.
        if (CellLink(Ccellb, u) == 0) canvas.SetPen(red), canvas.Line(quad[0].x, quad[0].y, quad[1].x, quad[1].y);
        if (CellLink(Ccellt, u) == 0) canvas.SetPen(blue), canvas.Line(quad[3].x, quad[3].y, quad[2].x, quad[2].y);
        if (CellLink(before, u) == 0 && SurfaceValue(Fareas, SurfaceLink(before_face, u)) > 1e-7)
          canvas.SetPen(red), canvas.Line(quad[0].x, quad[0].y, quad[3].x, quad[3].y);
        if (CellLink(after, u) == 0 && SurfaceValue(Fareas, SurfaceLink(after_face, u)) > 1e-7)
          canvas.SetPen(red), canvas.Line(quad[1].x, quad[1].y, quad[2].x, quad[2].y);
      });

      // Bed layers of the column, from the top layer down to the lowest movable bed.
      const int b = BedOfCell(bottom);
      if (along_i && bottom >= 1 && LayeredMorphology() && b > 0 && (view.BedMode == 1 || view.BedMode == 2) &&
          BlayerTop != nullptr && BSedDistrib != nullptr) {
        const int top = std::clamp(BlayerTop[b], 0, LayerRows - 1);
        double T = 1e-20;
        for (int l = 0; l <= top; ++l) T += Layer(l, 0, b);
        const double za = PointZ(Cpoint1, bottom), zb = PointZ(Cpoint2, bottom);
        const double fl = (za - Plane(3, i - 1, j)) / T, fr = (zb - Plane(3, i, j)) / T;
        double yl = Y(za), yr = Y(zb);
        const int sizes = std::min(NoSizes, SizeRows - 1);
        for (int l = top; l >= 0; --l) {
          const double h = Layer(l, 0, b) * p * view.VerticalScale;
          double bl = yl + h * fl, br = yr + h * fr;
          if (l == 0) bl = Y(Plane(3, i - 1, j)), br = Y(Plane(3, i, j));
          int dominant = 0;
          double largest = 0.0;
          for (int s = 1; s <= sizes; ++s)
            if (Layer(l, s, b) > largest) largest = Layer(l, s, b), dominant = s;
          static const Rgb kSizeColours[7] = {{128, 0, 0}, {0, 0, 128}, {0, 0, 255}, {0, 255, 255},
                                              {0, 255, 0}, {255, 128, 128}, {255, 0, 0}};
          const Rgb colour = dominant >= 1 && dominant <= 6 ? kSizeColours[dominant] : kSizeColours[0];
          canvas.SetPen({colour, 1, false});
          canvas.Polygon({{X0, Trunc(yl)}, {X1, Trunc(yr)}, {X1, Trunc(br)}, {X0, Trunc(bl)}},
                         view.BedMode == 2 ? Rgb{255, 255, 255} : colour);
          yl = bl, yr = br;
        }
      }

      if (SlideOption > 0 && d.block == 1) {
        canvas.SetPen({kPink, 1, false});
        canvas.Line(X0, Y(Plane(0, d.sec.I(n - 1), d.sec.J(n - 1))), X1, Y(Plane(0, i, j)));
        if (!along_i) {
          canvas.SetPen({kViolet, 1, false});
          canvas.Line(X0, Y(Plane(3, d.sec.I(n - 1), d.sec.J(n - 1))), X1, Y(Plane(3, i, j)));
        }
      }
      if (GroundwaterOption > 0 && d.block == 2 && n != d.first && Bgroundwater != nullptr) {
        canvas.SetPen({kGroundwater, 1, false});
        canvas.Line(2 * X0 - Xm, Y(Groundwater(BedCellAt(d.sec.I(n - 1), d.sec.J(n - 1)))), Xm,
                    Y(Groundwater(BedCellAt(i, j))));
      }
    }
  }

  canvas.SetPen(green);
  for (const auto& [tail, tip] : shafts) DrawArrow(canvas, tail.x, tail.y, tip.x, tip.y);
  canvas.Clip(kWholePicture);

  if (view.VectorsShown == 1) {
    if (along_i) {
      canvas.SetPen({kMagenta, 1, false});
      canvas.Line(50, 100, 130, 100);
      canvas.Line(100, 80, 130, 100);
      canvas.Line(100, 120, 130, 100);
      canvas.Text(Format("Velocity %le m/s", 80.0 / (1e-15 + a)), 50, 140);
    } else {
      canvas.SetPen(green);
      canvas.Line(50, H - 60, 130, H - 60);
      canvas.Line(100, H - 80, 130, H - 60);
      canvas.Line(100, H - 40, 130, H - 60);
      canvas.SetTextColour(kGreen);
      canvas.Text(Format("Velocity %le m/s", 80.0 / (1e-15 + a)), 50, H - 30);
      canvas.SetTextColour(kBlack);
    }
  }
  const std::string legend =
      SharedRangeLegend(SectionLegend(along_i, view.Variable, lo, hi), view.RangeMode, ranged, lo, hi);
  if (!legend.empty()) canvas.Text(legend, 50, 60);
  char line[160];
  std::snprintf(line, sizeof line, along_i ? "Time %lf sec, profile %d" : "Time %lf sec, section %d", stimet.load(),
                along_i ? P3Option2 : P3_1);
  canvas.Text(line, 50, 30);

  canvas.SetPen(along_i ? PenSpec{kBlack, 1, false} : black);
  if (along_i) {
    // The two bars stand at the right of the foot; the text of the vertical one, right of
    // its bar, keeps inside the window: in a narrow window both bars move left for it.
    const std::string vertical = Format("%.2lf meters", 30.0 / (p * view.VerticalScale));
    const int w3 = W / 3;
    const int room = W - 6 - kTextWidthPerChar * static_cast<int>(vertical.size()) - 20;
    const int shift = std::min(0, room - 5 * W / 6);
    const int w2 = W / 2 + shift, w6 = 5 * W / 6 + shift;
    canvas.Line(w2, H - 20, w6 + 5, H - 20);
    canvas.Line(w2, H - 15, w2, H - 25);
    canvas.Line(w2 + w3, H - 15, w6, H - 25);
    // The length text stands over its bar, between the two ticks and left of the vertical
    // bar (whose foot is the bar's right end); where the bar is too short for it, it goes up
    // beside the vertical bar's top, still left of it.
    const std::string length = Format("%.2lf meters", w3 / p);
    const int text_width = kTextWidthPerChar * static_cast<int>(length.size());
    const int right = std::min(w2 + w3, w6) - 6 - text_width;
    int lx = std::min(w2 + (w3 + 100) / 2 - W / 15, right), ly = H - 40;
    if (lx < w2 + 4) lx = std::max(0, std::min(w6 - 8 - text_width, w2 + 4)), ly = H - 58;
    canvas.Text(length, lx, ly);
    canvas.Line(w6, H - 20, w6, H - 50);
    canvas.Line(w6 - 5, H - 50, w6 + 5, H - 50);
    canvas.Text(vertical, w6 + 20, H - 40);
  } else {
    const int L = W / 3;
    canvas.Line(20, H - 100, 20 + L, H - 100);
    canvas.Line(20, H - 95, 20, H - 105);
    canvas.Line(20 + L, H - 95, 20 + L, H - 105);
    // Right of the arrow legend, whose head reaches up to H - 80 between x 100 and 130.
    canvas.Text(Format("%.2lf meters", L / p), 140, H - 85);
  }
  return scales;
}
