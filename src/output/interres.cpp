/*
 * Writes the results at the "interpol" points as text series, unit discharges and ParaView
 * sections. WriteInterres reads the points on first use, then lets the mode settings choose the
 * writers, of which several can run in one call. CornerWeights averages values stored at grid
 * points, such as bed and water level, while FourColumns averages cell values and is stepped down
 * the water columns level by level. The section writers instead leave their FourColumns at the top
 * cells and reach deeper cells from there. MeasuredLines adds to the deviation sums that
 * LogMeasuredComparison reports later.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "flow/gradients.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/interpol.h"
#include "output/interres_columns.h"
#include "output/out_file.h"
#include "output/paracross.h"

using namespace interres;

namespace {

double Speed(int c) { return std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]); }

// Gives 0 when the planes are not allocated, the plane does not exist or (i, j) lies outside the
// grid, so callers can average a plane without testing for it. The plane index must be 0 or more.
double Plane(int plane, int i, int j) {
  return Surfaces && plane < SurfacesPlanes && InGrid(i, j) ? Surfaces[plane][i][j] : 0.0;
}
// Index 1 of zval is the bed and znumber the water surface.
double Bed(int i, int j) { return InGrid(i, j) ? zval[i][j][1] : 0.0; }
double WaterLevel(int i, int j) { return InGrid(i, j) ? zval[i][j][znumber] : 0.0; }

// Blocks of the computational grid that are not the special (slide or groundwater) block.
bool OrdinaryBlock(int b) {
  const BlockRecord& r = BlockTable[b];
  return r.special == 0 && r.appendkind == 0 && r.gridlevel == 0;
}

// The settings are copied once per WriteInterres call, so all writers of that call decide on the
// same values.
struct Modes {
  int m = OutputFlags[10];
  int rf = ResultFormat;
  int f309 = F309_1;
};

// Slide movement at the point: near the first or last row of a block, the smallest movement
// of the ten rows there; elsewhere the value at the nearest column.
void SlideMovementLines(OutFile& out, double x, double y, double* sum, int* count) {
  // Blocks count from 1. NearestBlockColumn has no distance limit, so the point gets a line from
  // each ordinary block with a column in the grid.
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (!OrdinaryBlock(b)) continue;
    CornerWeights cw;
    if (!NearestBlockColumn(b, x, y, &cw)) continue;
    const BlockRecord& r = BlockTable[b];
    const int k = cw.k, l = cw.l;
    int from = 0, step = 0;
    // With jstart 2 and jend 60, a column l below 12 searches rows 2 to 11 and one above 50
    // searches rows 60 down to 51. In a block narrow enough for both tests the first rows win.
    if (l < r.jstart + 10) {
      from = r.jstart;
      step = 1;
    } else if (l > r.jend - 10) {
      from = r.jend;
      step = -1;
    }
    // If step stayed 0, or no row gave a value below 1000, where remains -1 and the value at the
    // nearest column is written instead.
    double smallest = 1000.0;
    int where = -1;
    for (int n = 0; step != 0 && n < 10; ++n) {
      const int line = from + step * n;
      if (!InGrid(k, line)) continue;
      const double v = Plane(6, k, line);
      if (v < smallest) {
        smallest = v;
        where = line;
      }
    }
    if (where >= 0) {
      // Water level and movement both come from the row that was found, not from the nearest
      // column. Only these lines enter the average at the end of the file; the "direct value"
      // lines do not.
      out.Print("SM %lf %lf %lf %lf %d %d\n", out.Value(x), out.Value(y), out.Value(WaterLevel(k, where)),
                out.Value(smallest), k, where);
      *sum += smallest;
      ++*count;
    } else {
      out.Print("SM %lf %lf %lf %lf %d %d direct value\n", out.Value(x), out.Value(y), out.Value(WaterLevel(k, l)),
                out.Value(Plane(6, k, l)), k, l);
    }
  }
}

void LevelLines(OutFile& out, double x, double y) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (!OrdinaryBlock(b)) continue;
    CornerWeights cw;
    if (!NearestBlockColumn(b, x, y, &cw)) continue;
    const double slide = SlideOption == 0 ? 0.0 : cw.Mean([](int i, int j) { return Plane(6, i, j); });
    // The order must match the "Variables:" line that Series writes for these modes: plane 1 is
    // the bed movement, plane 0 the original bed and plane 3 the limit of the movable bed.
    out.Print("Z %lf %lf %lf %lf %lf %lf %lf %lf\n", out.Value(x), out.Value(y), out.Value(cw.Mean(Bed)),
              out.Value(cw.Mean(WaterLevel)), out.Value(slide),
              out.Value(cw.Mean([](int i, int j) { return Plane(1, i, j); })),
              out.Value(cw.Mean([](int i, int j) { return Plane(0, i, j); })),
              out.Value(cw.Mean([](int i, int j) { return Plane(3, i, j); })));
  }
}

// Bed and water level, and with a measured bed change the computed one beside it.
void MeasuredLines(OutFile& out, int p) {
  const double x = InterpolX[p], y = InterpolY[p];
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    if (!OrdinaryBlock(b)) continue;
    CornerWeights cw;
    if (!NearestBlockColumn(b, x, y, &cw)) continue;
    const double bed = cw.Mean(Bed), surface = cw.Mean(WaterLevel);
    // ReadInterpolPoints stores 1e20 for a point without a measurement and refuses measured values
    // beyond 1e9, so 1e10 separates the two cases.
    if (NoMeasuredPoints == 0 || InterpolValue[p] > 1e10) {
      out.Print("Z %lf %lf %lf %lf\n", out.Value(x), out.Value(y), out.Value(bed), out.Value(surface));
      continue;
    }
    // Present bed minus original bed, so a positive change is a rise.
    const double change = cw.Mean([](int i, int j) { return Bed(i, j) - Plane(0, i, j); });
    out.Print("Z %lf %lf %lf %lf %lf %lf\n", out.Value(x), out.Value(y), out.Value(bed), out.Value(surface),
              out.Value(change), out.Value(InterpolValue[p]));
    // Absolute values keep rises and falls from cancelling: 0.3 computed against 0.5 measured adds
    // 0.2.
    BedChangeDeviationSum += std::fabs(change - InterpolValue[p]);
    ++BedChangeComparisons;
  }
}

// Call this before the first Down, because f.cell holds the top cells only until then. The weights
// are printed as they are, not scaled to a sum of 1.
void ColumnsHead(OutFile& out, double x, double y, const FourColumns& f) {
  out.Print("M %lf %lf %d %d %d %d %lf %lf %lf %lf\n", out.Value(x), out.Value(y), f.cell[0], f.cell[1], f.cell[2],
            f.cell[3], out.Value(f.weight[0]), out.Value(f.weight[1]), out.Value(f.weight[2]), out.Value(f.weight[3]));
}

// The series lines of one point by the four-column interpolation.
void ColumnLines(OutFile& out, const Modes& md, double x, double y) {
  const int C = NearestTopCell(x, y, 1e20);
  if (C == 0) {
    out.Print("M %lf %lf point is more than 10 000 meters outside grid\n", out.Value(x), out.Value(y));
    return;
  }
  FourColumns f(C, x, y);
  // The lambda holds f by reference, so the same call gives the next level's mean after each Down.
  auto idw = [&](const double* a) { return out.Value(f.Mean([&](int c) { return a[c]; })); };
  // The loops normally end when all four columns have run out; this bound ends them if the links
  // between cells do not.
  const int maxLevels = 2 * znumber + 1;
  // The first matching branch wins: ResultFormat 5 together with an 11th F 329 value of 3 writes
  // the Q columns, not the N line.
  if (md.rf == 2 || md.m == 2) {
    ColumnsHead(out, x, y, f);
    for (int level = 0; level < maxLevels && f.AnyLeft(); ++level, f.Down())
      out.Print("%lf %lf %lf %lf %lf %lf\n", idw(Czcenter), idw(Cxvel), idw(Cyvel), idw(Czvel), idw(Ckinen),
                idw(Cepsilon));
  } else if (md.rf == 3 || md.m == 3) {
    out.Print("Q %lf %lf\n", out.Value(x), out.Value(y));
    for (int level = 0; level < maxLevels && f.AnyLeft(); ++level, f.Down()) {
      out.Print("%lf", idw(Czcenter));
      for (int q = 0; q < NoConstituents && Cwq && q < ConstituentRows; ++q) out.Print(" %e", idw(Cwq[q]));
      out.Print("\n");
    }
  } else if (md.rf == 6 || md.m == 6) {
    out.Print("C %lf %lf\n", out.Value(x), out.Value(y));
    for (int level = 0; level < maxLevels && f.AnyLeft(); ++level, f.Down()) {
      out.Print("%lf", idw(Czcenter));
      // Starts at row 0, so a line holds one concentration more than there are sizes; the mode
      // with the cell heights below starts at row 1.
      for (int r = 0; r <= NoSizes && Cconc && r < SizeRows; ++r) out.Print(" %e", idw(Cconc[r]));
      out.Print("\n");
    }
  } else if (md.rf == 5 || md.m == 5 || md.m == 18) {
    // A column farther than four half lengths of C (a missing one counts as infinitely far)
    // makes the point lie outside the wetted grid.
    bool inside = true;
    // Inverting the weight gives back the distance: with Cidist 5, a weight of 0.04 means 25,
    // which is beyond 20, and the point gets the value 0.
    for (double w : f.weight)
      if (1.0 / (w + 1e-20) > 4.0 * Cidist[C]) inside = false;
    double v = 0.0;
    // Down has not been called here, so both means are taken over the top cells.
    if (inside) v = (md.rf == 5 || md.m == 5) ? f.Mean(Speed) : 300.0 * f.Mean([](int c) { return Ckinen[c]; });
    out.Print("N %lf %lf %lf\n", out.Value(x), out.Value(y), out.Value(v));
  } else if (md.f309 == 101 || md.m == 16) {
    ColumnsHead(out, x, y, f);
    for (int level = 0; level < znumber + 1 && f.AnyLeft(); ++level, f.Down()) {
      out.Print("%lf %lf %lf %lf %lf %lf ", idw(Czcenter), idw(Cxvel), idw(Cyvel), idw(Czvel), idw(Ckinen),
                idw(Cepsilon));
      for (int s = 1; s <= NoSizes && Cconc && s < SizeRows; ++s) out.Print(" %e", idw(Cconc[s]));
      // Ckdist is half the cell height, hence the factor 2.
      out.Print(" %lf\n", out.Value(2.0 * f.Mean([](int c) { return Ckdist[c]; })));
    }
  }
}

void Series(const Modes& md, int fromDispatcher) {
  std::string name = "interres";
  FILE* file = fromDispatcher > 0 || NumberedOutput() ? CreateNumberedOrExit("interres.", 3, "", &name)
                                                      : CreateOrExit(name);
  OutFile out(file, name);
  if (md.f309 == 101 || md.m == 16)
    out.Print("Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell "
              "height\n");
  if (md.rf == 1 || md.m == 7 || md.m == 17)
    out.Print("Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, "
              "original bed, limit movable bed level\n");
  double slideSum = 0.0;
  int slideCount = 0;
  for (int p = 0; p < NoInterpolPoints; ++p) {
    const double x = InterpolX[p], y = InterpolY[p];
    // The order decides when settings overlap: mode 17 goes before ResultFormat 1, and
    // ResultFormat 1 before mode 4.
    if (md.m == 17)
      SlideMovementLines(out, x, y, &slideSum, &slideCount);
    else if (md.m == 7 || md.rf == 1)
      LevelLines(out, x, y);
    else if (md.rf == 4 || md.m == 4)
      MeasuredLines(out, p);
    else
      ColumnLines(out, md, x, y);
  }
  if (md.m == 17) out.Print("Average slide movement: %lf\n", out.Value(slideCount > 0 ? slideSum / slideCount : 0.0));
  out.Close();
}

// The unit direction of the point line at point p.
void LineDirection(int p, double* dx, double* dy) {
  // Inner points take the difference between their two neighbours, end points that to their only
  // neighbour. For (0,0), (10,0), (10,10) the middle point gets (5,5), scaled to about (0.71,
  // 0.71).
  const int n = NoInterpolPoints;
  int a = p - 1, b = p + 1;
  double f = 0.5;
  if (p == 0) {
    a = 0;
    b = 1;
    f = 1.0;
  } else if (p == n - 1) {
    a = p - 1;
    b = p;
    f = 1.0;
  }
  *dx = *dy = 0.0;
  // A single point has no direction; the zero vector left here makes its discharge 0.
  if (n < 2) return;
  *dx = f * (InterpolX[b] - InterpolX[a]);
  *dy = f * (InterpolY[b] - InterpolY[a]);
  // The small term prevents a division by zero when the points used coincide; the direction is
  // then (0, 0).
  const double length = std::sqrt(*dx * *dx + *dy * *dy) + 1e-20;
  *dx /= length;
  *dy /= length;
}

// Discharge per unit width across the point line (m2/s).
void UnitDischarges() {
  std::string name = "interres14";
  FILE* file = NumberedOutput() ? CreateNumberedOrExit("interres14.", 3, "", &name) : CreateOrExit(name);
  OutFile out(file, name);
  for (int p = 0; p < NoInterpolPoints; ++p) {
    const double x = InterpolX[p], y = InterpolY[p];
    double dx, dy;
    LineDirection(p, &dx, &dy);
    // With no top cell within 10000 the columns are empty, the loop does not run and the point
    // still gets its line, with discharge 0.
    FourColumns f(NearestTopCell(x, y, 10000.0), x, y);
    double q = 0.0;
    // Velocity across the line times half the cell height; the factor 2 follows in the output. For
    // a line along x, Cyvel 0.5 and five cells with Ckdist 0.1 sum to -0.25 and print as 0.5, that
    // is 0.5 m/s over 1 m of depth. The absolute value drops the side the flow comes from.
    for (int level = 0; level < znumber + 1 && f.AnyLeft(); ++level, f.Down())
      q += f.Mean([&](int c) { return (Cxvel[c] * dy - Cyvel[c] * dx) * Ckdist[c]; });
    out.Print("Q %lf %lf %lf\n", out.Value(x), out.Value(y), out.Value(2.0 * std::fabs(q)));
  }
  out.Close();
}

// The cell d levels below the top cell t, or the column's bottom cell (ended) when the
// column holds fewer cells.
int CellBelow(int t, int d, bool* ended) {
  *ended = false;
  // In a column of three cells, d = 2 gives the bottom cell with ended false, and d = 3 gives the
  // same cell with ended true.
  int c = t;
  for (int n = 0; n < d && c > 0; ++n) {
    if (!ValidCell(Ccellb[c])) {
      *ended = true;
      return c;
    }
    c = Ccellb[c];
  }
  return c;
}

// Distance of each point along the point line; after a point with a break the distance
// grows by 0.1 instead of the segment length when `breaks` is set.
std::vector<double> Distances(bool breaks) {
  // Points at x = 0, 10, 200 and 210 with a break after the second get 0, 10, 10.1 and 20.1 when
  // breaks is set.
  std::vector<double> d(NoInterpolPoints > 0 ? NoInterpolPoints : 0, 0.0);
  for (int p = 1; p < NoInterpolPoints; ++p) {
    const double segment = std::hypot(InterpolX[p] - InterpolX[p - 1], InterpolY[p] - InterpolY[p - 1]);
    d[p] = d[p - 1] + (breaks && InterpolBreak[p - 1] ? 0.1 : segment);
  }
  return d;
}

// The levels are the first dimension, which runs fastest in a VTK structured grid. Coordinates and
// values must therefore both be written with the level loop inside the point loop.
void SectionHeader(OutFile& out, int levels) {
  out.Print("# vtk DataFile Version 2.0\n");
  out.Print("KORVU 2 %s \n", GetTitle().c_str());
  out.Print("ASCII\n");
  out.Print("DATASET STRUCTURED_GRID\n");
  out.Print("DIMENSIONS %d %d %d\n", levels, NoInterpolPoints, 1);
  out.Print("POINTS %d float\n", levels * NoInterpolPoints);
}

// Level n of the section at point p (n = 0 the water surface, then the cell centres down
// the columns; a column that has ended stays at its bottom cell, column C at the bed).
double SectionLevel(const FourColumns& f, int n) {
  if (n == 0) return f.Mean([](int c) { return Czcenter[c] + Ckdist[c]; });
  double sum = 0.0, w = 0.0;
  for (int k = 0; k < 4; ++k) {
    if (!f.top[k]) continue;
    bool ended;
    const int c = CellBelow(f.top[k], n - 1, &ended);
    sum += f.weight[k] * ((k == 0 && ended) ? Czcenter[c] - Ckdist[c] : Czcenter[c]);
    w += f.weight[k];
  }
  return w > 0.0 ? sum / w : 0.0;
}

// Inverse-distance mean of a cell value at level n; ended columns take part with their
// bottom cell when keepEnded is set, else not at all.
double SectionValue(const FourColumns& f, int n, const double* a, bool keepEnded) {
  // Levels 0 and 1 both read the top cell, so the surface takes that cell's value. Where all
  // columns have ended and keepEnded is false the result is 0.
  double sum = 0.0, w = 0.0;
  for (int k = 0; k < 4; ++k) {
    if (!f.top[k]) continue;
    bool ended;
    const int c = CellBelow(f.top[k], n > 0 ? n - 1 : 0, &ended);
    if (ended && !keepEnded) continue;
    sum += f.weight[k] * a[c];
    w += f.weight[k];
  }
  return w > 0.0 ? sum / w : 0.0;
}

// A point with no top cell within 10000 keeps an entry with empty columns, so the number of points
// still agrees with the file header.
std::vector<FourColumns> SectionColumns() {
  std::vector<FourColumns> columns;
  for (int p = 0; p < NoInterpolPoints; ++p) {
    InterpolCell[p] = NearestTopCell(InterpolX[p], InterpolY[p], 10000.0);
    columns.emplace_back(InterpolCell[p], InterpolX[p], InterpolY[p]);
  }
  return columns;
}

FILE* SectionFile(const char* fixed, const char* prefix, std::string* name) {
  if (NumberedOutput()) return CreateNumberedOrExit(prefix, 5, ".vtk", name);
  *name = fixed;
  return CreateOrExit(fixed);
}

// "ParaView2c.vtk" (horizontal speed) or "ParaView2cc.vtk" (one array per concentration row):
// the vertical section along the point line at the cell levels of the columns.
void PlanSection(bool concentrations) {
  std::string name;
  FILE* file = concentrations ? SectionFile("ParaView2cc.vtk", "pav2cc_", &name)
                              : SectionFile("ParaView2c.vtk", "pav2c_", &name);
  OutFile out(file, name);
  // For a column of znumber - 1 cells these are the surface (n = 0), the cell centres, and the bed
  // under column C (n = znumber).
  const int levels = znumber + 1;
  const std::vector<FourColumns> columns = SectionColumns();
  const std::vector<double> distance = Distances(false);
  SectionHeader(out, levels);
  for (int p = 0; p < NoInterpolPoints; ++p)
    for (int n = 0; n < levels; ++n)
      out.Print("%lf %lf %lf\n", out.Value(distance[p]), 0.0, out.Value(SectionLevel(columns[p], n)));
  out.Print("\nPOINT_DATA %d\n", levels * NoInterpolPoints);
  if (!concentrations) {
    std::vector<double> speed(NoCells + 1 > 0 ? NoCells + 1 : 1, 0.0);
    for (int c = 1; c <= NoCells && c < CellCapacity; ++c) speed[c] = Speed(c);
    out.Print("SCALARS Velocities float\n");
    out.Print("LOOKUP_TABLE default\n");
    for (int p = 0; p < NoInterpolPoints; ++p) {
      // Ended columns are left out, which brings the speed to 0 at the bed; the concentrations
      // below keep the bottom cell's value there.
      for (int n = 0; n < levels; ++n) out.Print("%lf ", out.Value(SectionValue(columns[p], n, speed.data(), false)));
      out.Print("\n");
    }
  } else {
    for (int r = 0; r <= NoSizes && Cconc && r < SizeRows; ++r) {
      out.Print("SCALARS Concentrations_%d float\n", r);
      out.Print("LOOKUP_TABLE default\n");
      for (int p = 0; p < NoInterpolPoints; ++p) {
        for (int n = 0; n < levels; ++n) out.Print("%le ", out.Value(SectionValue(columns[p], n, Cconc[r], true)));
        out.Print("\n");
      }
    }
  }
  out.Close();
}

// The concentration section with levels equally spaced from the water surface to the bed.
void EvenSection() {
  std::string name;
  OutFile out(SectionFile("ParaView2cc.vtk", "pav2cc_", &name), name);
  // Integer arithmetic: znumber 11 gives 16 intervals and so 17 levels.
  const int H = znumber * 3 / 2;
  const std::vector<FourColumns> columns = SectionColumns();
  const std::vector<double> distance = Distances(true);
  std::vector<double> top(NoInterpolPoints), bed(NoInterpolPoints);
  for (int p = 0; p < NoInterpolPoints; ++p) {
    const FourColumns& f = columns[p];
    top[p] = f.Mean([](int c) { return Czcenter[c] + Ckdist[c]; });
    // The bed is the weighted mean over the bottoms of all columns present, whereas SectionLevel
    // moves only column C down to the bed.
    double sum = 0.0, w = 0.0;
    for (int k = 0; k < 4; ++k)
      if (f.top[k]) {
        const int b = BottomOf(f.top[k]);
        sum += f.weight[k] * (Czcenter[b] - Ckdist[b]);
        w += f.weight[k];
      }
    bed[p] = w > 0.0 ? sum / w : 0.0;
  }
  // With top 10, bed 4 and H 16, n = 8 lies at 7. The product is formed in double before the
  // division, so no fraction is lost.
  auto level = [&](int p, int n) { return top[p] - (top[p] - bed[p]) * n / (H > 0 ? H : 1); };
  SectionHeader(out, H + 1);
  for (int p = 0; p < NoInterpolPoints; ++p)
    for (int n = 0; n <= H; ++n) out.Print("%lf %lf %lf\n", out.Value(distance[p]), 0.0, out.Value(level(p, n)));
  out.Print("\nPOINT_DATA %d\n", (H + 1) * NoInterpolPoints);
  for (int r = 0; r <= NoSizes && Cconc && r < SizeRows; ++r) {
    out.Print("SCALARS Concentrations_%d float\n", r);
    out.Print("LOOKUP_TABLE default\n");
    for (int p = 0; p < NoInterpolPoints; ++p) {
      const FourColumns& f = columns[p];
      for (int n = 0; n <= H; ++n) {
        double sum = 0.0, w = 0.0;
        for (int k = 0; k < 4; ++k)
          if (f.top[k]) {
            // Each column is read at the same height, not at the same cell number, so columns with
            // different cell heights can be averaged.
            sum += f.weight[k] * ValueAtLevel(Cconc[r], level(p, n), f.top[k]);
            w += f.weight[k];
          }
        out.Print("%le ", out.Value(w > 0.0 ? sum / w : 0.0));
      }
      out.Print("\n");
    }
  }
  out.Close();
}

}  // namespace

int WriteInterres(int fromDispatcher) {
  if (NoInterpolPoints == -1) ReadInterpolPoints();
  if (NoInterpolPoints == -2) return 0;
  const Modes md;
  // The sums restart with each call, so the end-of-run line covers the last call only.
  BedChangeDeviationSum = 0.0;
  BedChangeComparisons = 0;
  if (md.m <= 99 || md.f309 > 0 || (md.rf >= 1 && md.rf <= 6)) Series(md, fromDispatcher);
  // These tests are independent: ResultFormat 14 with an 11th F 329 value of 103 writes both
  // "interres14" and "ParaView2c.vtk".
  if (md.rf == 14 || md.m == 102) UnitDischarges();
  if (md.rf == 12 || md.m == 103) PlanSection(false);
  if (md.rf == 16 || md.m == 104) PlanSection(true);
  if (md.rf == 20 || md.m == 120) EvenSection();
  for (int k = 1; k <= P18Count && k <= kP18Capacity; ++k) {
    WriteParaCross(1, P18List[k]);
    if (NoBlocks >= 2 && BlockTable[2].special == 1) WriteParaCross(2, P18List[k]);
  }
  return 0;
}

void LogMeasuredComparison() {
  // Without a comparison there is nothing to divide by, and no line is written.
  if (BedChangeComparisons <= 0) return;
  Log("Standard deviation measured-computed bed changes: %lf meters. Av. measured: %lf meters.\n\n",
      BedChangeDeviationSum / BedChangeComparisons, MeasuredSum / BedChangeComparisons);
}
