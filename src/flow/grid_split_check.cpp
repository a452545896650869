// Water that a discharge group brings in must find a way through wet cells to a group that lets
// it out. A reach whose cross-section has dried over its whole width (a raised bed, a surface
// drawn down below a sill) falls into a part with the inflow and a part with the outflow: no
// iteration can then balance the mass, and the run would end at its iteration limit with a
// field that carries part of the inflow through each section. The wet cells are joined into
// connected parts through their shared faces that carry water (a face of no wetted area, as on a
// grid line that stands above the surface between two wet columns, passes none), the linked faces of block interfaces, the
// nested blocks' parent cells and the interface lists of the multi-neighbour grid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "control/params.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "grid/metric.h"
#include "grid/nested.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "model/neighbour_options.h"

namespace {

// A face whose area is below this (m2) carries no water between its cells.
constexpr double kWetFaceArea = 1e-10;
// A grid line whose faces hold less than this share of the wetted area of the lines beside it
// is a gap that the fast coupled and the depth-averaged drivers do not carry the flow through.
constexpr double kNarrowGap = 0.4;
// A sill: one grid line, or two side by side, under water across the whole width (or across
// its wetted width, its wet points all raised, where its ends rise dry onto a bank) whose faces
// each hold less water than the lines beside it; its share is the larger wetted area of its
// lines over the smaller of the two lines beside it. Below these shares no steady field over it
// is the flow: one line under every driver, two lines under every driver, F 170 1, F 68 1 and 3
// (the depth-averaged drivers turn whole columns upstream where the others turn none).
constexpr double kShallowSill = 0.25;
constexpr double kShallowSillPair = 0.2;
constexpr double kNarrowSillFast = 0.5;
constexpr double kNarrowSillDepthAveraged = 0.6;
// A steady run that ends not converged over a sill holding less than this share is stopped: the
// field of its last iteration swings with the jet over the sill.
constexpr double kSillStop = 0.6;

struct Parts {
  std::vector<int> up;
  int Root(int c) {
    while (up[c] != c) c = up[c] = up[up[c]];
    return c;
  }
  void Join(int a, int b) {
    const int n = static_cast<int>(up.size()) - 1;
    if (a < 1 || b < 1 || a > n || b > n) return;
    a = Root(a);
    b = Root(b);
    if (a != b) up[std::max(a, b)] = std::min(a, b);
  }
};

int CellOfFace(int f, int ncells) {
  if (f < 1 || f > NoSurfaces) return 0;
  const int c = Fcell1[f] > 0 ? Fcell1[f] : Fcell2[f];
  return c >= 1 && c <= ncells ? c : 0;
}

void JoinList(Parts& parts, int c, const int* count, int* const* cells) {
  if (!count || !cells || !cells[c]) return;
  for (int k = 0; k < std::min(count[c], znumber); ++k) parts.Join(c, cells[c][k]);
}

bool Active(const DischargeGroup& g) { return std::fabs(g.discharge) > 1e-20 && g.surfaces > 0; }

// Grid line i of block 1 of every cell of its columns (0 for cells outside block 1).
std::vector<int> CrossSectionOfCells(int ncells) {
  std::vector<int> line(ncells + 1, 0);
  const BlockRecord& r = BlockTable[1];
  for (int i = std::max(r.istart, 1); i <= r.iend && i < StructRows; ++i)
    for (int j = std::max(r.jstart, 1); j <= r.jend && j < StructCols; ++j) {
      int c = static_cast<int>(zval[i][j][0]);
      for (int steps = 0; c >= 1 && c <= ncells && steps <= znumber + 2; ++steps) {
        line[c] = i;
        c = Ccellt[c];
      }
    }
  return line;
}

// True when block 1 has cells on both sides of grid line i (between its columns i and i + 1)
// and none of the faces on that line carries water.
bool GridLineDry(int i, int ncells) {
  const BlockRecord& r = BlockTable[1];
  if (i < std::max(r.istart, 1) || i + 1 > r.iend || i + 1 >= StructRows) return false;
  bool cells = false;
  for (int j = std::max(r.jstart, 1); j <= r.jend && j < StructCols; ++j) {
    int c = static_cast<int>(zval[i][j][0]);
    for (int steps = 0; c >= 1 && c <= ncells && steps <= znumber + 2; ++steps) {
      cells = true;
      const int s = Csurfe[c];
      if (s >= 1 && s <= NoSurfaces && Fareas[s] > kWetFaceArea) return false;
      c = Ccellt[c];
    }
  }
  return cells;
}

// Wetted area (m2) of the faces on grid line i of block 1: per column j the larger of the east
// faces of column i and the west faces of column i + 1, so that a line with cells on one side
// only still counts what it holds. `dry` counts the columns j with cells on either side whose
// faces on the line hold no water (the bed stands at or above the surface there).
double LineWetArea(int i, int ncells, int* dry, std::vector<double>* columns) {
  const BlockRecord& r = BlockTable[1];
  double area = 0.0;
  *dry = 0;
  columns->assign(static_cast<size_t>(std::max(r.jend + 1, 1)), 0.0);
  auto column = [&](int ci, int j, bool east) {
    double a = 0.0;
    int c = static_cast<int>(zval[ci][j][0]);
    for (int steps = 0; c >= 1 && c <= ncells && steps <= znumber + 2; ++steps, c = Ccellt[c]) {
      const int s = east ? Csurfe[c] : Csurfw[c];
      if (s >= 1 && s <= NoSurfaces && Fareas[s] > kWetFaceArea) a += Fareas[s];
    }
    return a;
  };
  // The columns under a refined block (F 130) have no cells of block 1: their water runs through
  // the refined block, and a line across them would hold less here than it carries. They are
  // left out of every line alike.
  const bool refined = RefinedBlockNumber() > 0;
  for (int j = std::max(r.jstart, 1); j <= r.jend && j < StructCols; ++j) {
    if (refined && j >= F130_3 - 1 && j <= F130_4 + 1) continue;
    const double a = std::max(column(i, j, true), column(i + 1, j, false));
    const int c1 = static_cast<int>(zval[i][j][0]), c2 = static_cast<int>(zval[i + 1][j][0]);
    if (!(a > kWetFaceArea) && ((c1 >= 1 && c1 <= ncells) || (c2 >= 1 && c2 <= ncells))) ++*dry;
    (*columns)[j] = a;
    area += a;
  }
  return area;
}

// Largest water depth (m) over the grid points of line i of block 1.
double LineDepth(int i) {
  const BlockRecord& r = BlockTable[1];
  double depth = 0.0;
  if (!zval || i < 0 || i >= StructRows) return depth;
  for (int j = std::max(r.jstart - 1, 0); j <= r.jend && j < StructCols; ++j)
    depth = std::max(depth, zval[i][j][znumber] - zval[i][j][1]);
  return depth;
}

// The wetted areas of the grid lines of block 1 (index i: the line between columns i and i + 1)
// and the counts of their dry columns; empty where the grid has no such lines. `column` holds the
// wetted area of every line per column j.
struct GridLines {
  int first = 0, last = -1;
  std::vector<double> area;
  std::vector<int> dry;
  std::vector<std::vector<double>> column;
};

GridLines WetLines() {
  GridLines lines;
  if (NoBlocks < 1) return lines;
  const int ncells = NoCellsGrid > 0 ? std::min(NoCellsGrid, NoCells) : NoCells;
  if (ncells <= 0 || !Fareas || !Csurfe || !Csurfw) return lines;
  if (MetricDone.load() != 1) metric();
  if (MetricDone.load() != 1) return lines;
  const BlockRecord& r = BlockTable[1];
  lines.first = std::max(r.istart, 1);
  lines.last = std::min(r.iend - 1, StructRows - 2);
  if (lines.last - lines.first < 2) return GridLines{};
  lines.area.assign(static_cast<size_t>(lines.last + 2), 0.0);
  lines.dry.assign(lines.area.size(), 0);
  lines.column.assign(lines.area.size(), {});
  for (int i = lines.first; i <= lines.last; ++i)
    lines.area[i] = LineWetArea(i, ncells, &lines.dry[i], &lines.column[i]);
  return lines;
}

// A sill of block 1: grid lines first .. last (one or two), its share of the area beside it.
// Beside a dry bank the sill's own bank points stand dry as well: there it is the wetted width
// of the sill that counts, `held` its lines' larger wetted area and `upstream`, `downstream` the
// areas of the lines beside it over the same columns (over the whole width where no point of
// the sill is dry).
struct Sill {
  int first = 0, last = 0;
  double share = 1.0;
  double held = 0.0, upstream = 0.0, downstream = 0.0;
  bool whole = true;
};

// A wet point of a sill line stands under less than this share of the depth at the points
// beside it on the lines up and down.
constexpr double kRaisedPoint = 0.98;

// The sills of block 1, one line and two lines wide, in the order of the grid lines: lines under
// water across the whole width, or whose wet columns all stand raised against the same columns
// of the lines beside them (a sill whose ends rise dry onto a bank).
std::vector<Sill> Sills(const GridLines& lines) {
  std::vector<Sill> out;
  auto wet = [&](int i) { return lines.area[i] > kWetFaceArea; };
  // The area of line k over the columns where line i or line last holds water.
  auto over = [&](int k, int i, int last) {
    double a = 0.0;
    for (size_t j = 0; j < lines.column[k].size(); ++j)
      if (lines.column[i][j] > kWetFaceArea || lines.column[last][j] > kWetFaceArea) a += lines.column[k][j];
    return a;
  };
  // Every wet point of line k stands under less water than the points of lines up and down
  // beside it (a line left wet at points of the plain bed is a gap, not a sill).
  auto raised = [&](int k, int up, int down) {
    const BlockRecord& r = BlockTable[1];
    if (!zval || down >= StructRows || up < 0) return false;
    auto depth = [&](int i, int j) { return zval[i][j][znumber] - zval[i][j][1]; };
    bool any = false;
    for (int j = std::max(r.jstart - 1, 0); j <= r.jend && j < StructCols; ++j) {
      const double d = depth(k, j);
      if (!(d > 1e-6)) continue;
      if (!(d < kRaisedPoint * std::min(depth(up, j), depth(down, j)))) return false;
      any = true;
    }
    return any;
  };
  for (int i = lines.first + 1; i < lines.last; ++i)
    for (int width = 1; width <= 2; ++width) {
      const int last = i + width - 1;
      if (last >= lines.last || !wet(i) || !wet(last)) continue;
      Sill s;
      s.first = i;
      s.last = last;
      s.whole = lines.dry[i] == 0 && lines.dry[last] == 0;
      s.held = std::max(lines.area[i], lines.area[last]);
      if (s.whole) {
        s.upstream = lines.area[i - 1];
        s.downstream = lines.area[last + 1];
      } else {
        if (!raised(i, i - 1, last + 1) || !raised(last, i - 1, last + 1)) continue;
        s.upstream = over(i - 1, i, last);
        s.downstream = over(last + 1, i, last);
      }
      const double beside = std::min(s.upstream, s.downstream);
      if (beside > 0.0 && s.held < beside) {
        s.share = s.held / beside;
        out.push_back(s);
      }
    }
  return out;
}

const char* ShareName(double share) {
  if (share <= 0.2) return "a fifth";
  if (share <= 0.25) return "a quarter";
  if (share <= 0.34) return "a third";
  if (share <= 0.5) return "a half";
  return "three fifths";
}

// "grid line i = 15" or "grid lines i = 15 and 16", with the depth over it and its area.
struct SillText {
  char lines[64];
  double depth, area;
};
SillText Describe(const GridLines& lines, const Sill& s) {
  SillText t{};
  if (s.first == s.last)
    std::snprintf(t.lines, sizeof t.lines, "grid line i = %d", s.first);
  else
    std::snprintf(t.lines, sizeof t.lines, "grid lines i = %d and %d", s.first, s.last);
  t.depth = std::max(LineDepth(s.first), LineDepth(s.last));
  t.area = s.held;
  return t;
}

// Refuses the run at the first sill that holds less than `one` (one line) or `two` (two lines)
// of the area beside it: `why` says what the drivers do over it, `advice` what to do instead
// (each a sentence without its end).
void RefuseSillBelow(const GridLines& lines, double one, double two, const std::string& why,
                     const std::string& advice) {
  for (const Sill& s : Sills(lines)) {
    const double limit = s.first == s.last ? one : two;
    if (s.share >= limit) continue;
    const SillText t = Describe(lines, s);
    const bool single = s.first == s.last;
    Log("Error: %s %s under only %.3f m of water across the %s, where the lines beside %s "
        "stand under %.3f and %.3f m: %s faces hold %.4f m2 of water where the lines beside %s hold %.4f and %.4f m2 "
        "%s(%.2f of that, less than %s). %s\n",
        t.lines, single ? "stands" : "stand", t.depth, s.whole ? "whole width of the reach" : "wetted width",
        single ? "it" : "them", LineDepth(s.first - 1), LineDepth(s.last + 1), single ? "its" : "their", t.area,
        single ? "it" : "them", s.upstream, s.downstream, s.whole ? "" : "over the same width ", s.share,
        ShareName(limit), why.c_str());
    Log("%s\n\n", advice.c_str());
    SetStatusText(" Error: a sill too near the water surface ");
    EndProcess(1);
  }
}

}  // namespace

void RefuseShallowSillLine() {
  // A transient surface may fall onto a sill as a real state; a steady run over it has no field.
  if (!WaterOnly() || TimeStep > 1e-8) return;
  // Measured with the default driver (F 328 1 and F 152 1 gave the same fields) on a reach of
  // 30 x 7 points, 2 m x 1 m, 0.63 m deep, one line raised across the whole width: below 0.23
  // of the area beside it "not converged" after 3 000 iterations with the jet over the sill
  // turned to one side (mirror images 0.9-3.8 times the mean speed apart), and at the relaxation
  // 0.3 or 0.2 of every equation not converged or converged to such a jet (2.3 apart at 0.23,
  // 2.6 at 0.15); from 0.24 up one field, its own mirror image within 1e-6, at 0.5, 0.3 and 0.2.
  // Two lines raised side by side: not converged at 0.15 (3.3 apart), one field from 0.20 up,
  // on two reaches of our own from 0.15 up. On cells of 1 m by 1 m one field from 0.10 up, on
  // cells of 2 m by 0.5 m not converged from 0.20 to 0.50.
  RefuseSillBelow(WetLines(), kShallowSill, kShallowSillPair,
                  "Over such a sill the jet does not settle: no water-flow driver gives it one steady field, the run "
                  "ends not converged or with the jet turned to one side of a symmetric reach",
                  "Lower the sill so that more water stands over it, or raise the water level over it");
}

namespace {
// The sill of the smallest share below `limit`, or none (first 0).
Sill NarrowestSill(const GridLines& lines, double limit) {
  Sill narrowest;
  for (const Sill& s : Sills(lines))
    if (s.share < limit && (narrowest.first == 0 || s.share < narrowest.share)) narrowest = s;
  return narrowest;
}
}  // namespace

void StopNotConvergedOverSill(int iterations) {
  if (!WaterOnly() || TimeStep > 1e-8 || NoBlocks < 1) return;
  const GridLines lines = WetLines();
  if (lines.area.empty()) return;
  const Sill s = NarrowestSill(lines, kSillStop);
  if (s.first == 0) return;
  // Measured on three reaches with one line or two raised across the whole width, from a
  // quarter to 0.55 of the area beside them: the runs that ended not converged after 3 000
  // iterations had the jet over the sill swinging from side to side, the field of the last
  // iteration 0.03 to 2.4 times the mean speed away from its own mirror image (0.5 of the area
  // on cells twice and four times as long as wide, 0.25 to 0.5 over a sloped bank). It is the
  // velocities' relaxation that lets the jet swing: at 0.3 instead of 0.5 (K 3 0.3 0.3 0.3 0.1
  // 0.5 0.5) the reach at 0.5, the bank at 0.26 and 0.4, the cells twice as long as wide at 0.5
  // and four times at 0.26, 0.3 and 0.5 converged to one field within 3e-5 of its mirror image, the bank at 0.5 with k
  // and epsilon at 0.3 as well; the pressure's relaxation alone (0.05) and the face smoothing's
  // (switched off, or on every face) changed nothing. On cells as long as wide every share
  // converged.
  const SillText t = Describe(lines, s);
  Log("Error: the steady run did not converge in %d iterations over the sill at %s, %.3f m under the water surface "
      "across the %s: its faces hold %.2f of the wetted area of the lines beside it%s (less than "
      "%s). Over such a sill the jet does not settle and swings from side to side: the field of the last iteration "
      "is not a steady flow (on a symmetric reach up to 2.4 times the mean speed off its own mirror image); no "
      "result is written\n",
      iterations, t.lines, t.depth, s.whole ? "whole width of the reach" : "wetted width", s.share,
      s.whole ? "" : " over the same width", ShareName(kSillStop));
  Log("Lower the relaxation of the velocities (K 3 0.3 0.3 0.3 0.1 0.5 0.5) or of every equation (K 3 0.3 0.3 0.3 "
      "0.05 0.3 0.3), give more iterations (K 1), or make the cells beside the sill no longer along the flow than "
      "across it\n\n");
  SetStatusText(" Error: not converged over a sill ");
  EndProcess(-1);
}

void RefuseNarrowGapLine(const char* driver, bool depth_averaged) {
  if (!WaterOnly() || NoBlocks < 1) return;
  const GridLines lines = WetLines();
  if (lines.area.empty()) return;
  const int first = lines.first, last = lines.last;
  const std::vector<double>& area = lines.area;
  const std::vector<int>& dry = lines.dry;
  // Sills under F 68 1 and 3, measured on the reach of 30 x 7 points (2 m x 1 m, 0.63 m deep),
  // one of 24 x 9 points (1.5 m x 0.75 m, 1 m deep) and a sill over a bank rising 0.12 m per m
  // across (26 x 9 points, 1.5 m x 0.6 m): "converged" with the jet turned to one side (2.3 to
  // 3.6 times the mean speed from the mirror image at 0.2-0.24, 2.5 at 0.4 with two lines), and
  // up to 0.55 with one to nine whole columns behind the sill running upstream where the default
  // driver turns none (two at 0.35, six at 0.40, two at 0.50, one at 0.55 over the bank); none
  // at 0.60. F 170 1: "not converged" with mirror images 0.13-0.40 apart up to 0.40, one
  // column upstream over the bank at 0.45 where the default driver turns none; from 0.50 up one
  // field within 5e-4 of its mirror image.
  if (TimeStep <= 1e-8) {
    const double limit = depth_averaged ? kNarrowSillDepthAveraged : kNarrowSillFast;
    RefuseSillBelow(lines, limit, limit,
                    std::string("Over such a sill ") + driver +
                        " ends not converged, with the jet turned to one side of a symmetric reach, or with whole "
                        "columns behind it running upstream where the default driver turns none",
                    "Use the default driver (without F 170 and F 68) for such a sill, or lower it");
  }
  for (int i = first + 1; i < last; ++i) {
    const double beside = std::min(area[i - 1], area[i + 1]);
    // A line without any water is a split, named by the split check; a line under water over
    // its whole width is a sill, refused above where it is too near the surface.
    if (!(area[i] > kWetFaceArea) || !(beside > 0.0) || dry[i] == 0) continue;
    // Measured on a reach of 20 x 11 points with two points of a line left wet: 0.20 of the
    // area beside it, and F 68 1, F 68 3 and F 170 stalled where the default driver (and
    // F 328 1) converged in 670 iterations; on a reach of 30 x 7 points with one line raised
    // at all but one, two or three points, 0.17, 0.33 and 0.50, the default driver converged at
    // 0.50 only. The partial dry lines and sills of the option sweep's drawn beds hold 0.50 and
    // more.
    if (area[i] >= kNarrowGap * beside) continue;
    Log("Error: %s does not carry the flow through grid line i = %d: the bed stands at or above the water surface "
        "over most of the line, and its faces hold %.4f m2 of water where the lines beside it hold %.4f and %.4f "
        "m2 (less than four tenths). Through such a gap this driver stalls and ends \"not converged\"\n",
        driver, i, area[i], area[i - 1], area[i + 1]);
    Log("Use the default driver (without F 170 and F 68) for a reach cut by such a line, or lower the "
        "line so that more of it holds water\n\n");
    SetStatusText(" Error: a narrow gap in the reach ");
    EndProcess(1);
  }
}

void RefuseSplitGrid(bool wet_faces_only, bool levels_moved) {
  const int ncells = NoCellsGrid > 0 ? std::min(NoCellsGrid, NoCells) : NoCells;
  if (ncells <= 0 || !Fcell1 || !Fcell2 || NoBlocks < 1) return;
  // The areas of the faces decide which of them join their cells.
  if (wet_faces_only && MetricDone.load() != 1) metric();
  if (wet_faces_only && (MetricDone.load() != 1 || !Fareas)) return;
  Parts parts;
  parts.up.resize(ncells + 1);
  for (int c = 0; c <= ncells; ++c) parts.up[c] = c;
  for (int f = 1; f <= NoSurfaces; ++f)
    if (!wet_faces_only || Fareas[f] > kWetFaceArea) parts.Join(Fcell1[f], Fcell2[f]);
  for (int p = 1; LinkedPairs && p <= std::min(NoLinkedPairs, LinkedPairCapacity - 1); ++p)
    parts.Join(CellOfFace(LinkedPairs[p][0], ncells), CellOfFace(LinkedPairs[p][1], ncells));
  for (int m = 1; NestCell && NestParent && m <= std::min(NoNestSurf, NestCapacity - 1); ++m)
    for (int q = 0; q < 4; ++q) parts.Join(NestCell[m], NestParent[m][q]);
  if (MultiNeighbourGrid())
    for (int c = 1; c <= ncells; ++c) {
      JoinList(parts, c, Cnbno_s, Cnbcell_s);
      JoinList(parts, c, Cnbno_e, Cnbcell_e);
      JoinList(parts, c, Cnbno_n, Cnbcell_n);
      JoinList(parts, c, Cnbno_w, Cnbcell_w);
    }

  // The parts that hold a face of an outflow group.
  std::vector<char> leaves(ncells + 1, 0);
  bool any_outflow = false;
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (!Active(grp) || grp.inflow == 1) continue;
    for (int k = 0; k < std::min(grp.surfaces, kGroupMaxSurfaces); ++k)
      if (const int c = CellOfFace(grp.surf[k], ncells)) {
        leaves[parts.Root(c)] = 1;
        any_outflow = true;
      }
  }
  // Without an outflow group the water leaves (or not) by other means: nothing to check.
  if (!any_outflow) return;

  const std::vector<int> line = CrossSectionOfCells(ncells);
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (!Active(grp) || grp.inflow != 1) continue;
    int cut = 0, faces = 0, first_cut = 0;
    for (int k = 0; k < std::min(grp.surfaces, kGroupMaxSurfaces); ++k) {
      const int c = CellOfFace(grp.surf[k], ncells);
      if (!c) continue;
      ++faces;
      if (!leaves[parts.Root(c)]) {
        ++cut;
        if (!first_cut) first_cut = c;
      }
    }
    if (cut == 0 || faces == 0) continue;
    if (cut < faces) {
      LogOnce("split-pocket", "Warning: %d of the %d faces of discharge group %d lead into wet cells (cell %d) "
              "that no wet cells join to an outflow group\n", cut, faces, g, first_cut);
      continue;
    }
    // The whole inflow is cut off: the dry cross-sections of block 1 between the inflow and
    // the nearest outflow face in i name where.
    const int from = line[first_cut];
    int to = 0;
    for (int h = 1; h <= 9 && from > 0; ++h) {
      const DischargeGroup& out = DischargeGroups[h];
      if (!Active(out) || out.inflow == 1) continue;
      for (int k = 0; k < std::min(out.surfaces, kGroupMaxSurfaces); ++k) {
        const int c = CellOfFace(out.surf[k], ncells);
        if (c && line[c] > 0 && (to == 0 || std::abs(line[c] - from) < std::abs(to - from))) to = line[c];
      }
    }
    bool named = false;
    if (from > 0 && to > 0)
      for (int i = std::min(from, to) + 1; i < std::max(from, to); ++i)
        if (CrossSectionDry(i)) {
          LogSplitCrossSection(i);
          named = true;
        }
    // A grid line that stands above the water between wet columns: its faces have no area.
    if (!named && wet_faces_only && from > 0 && to > 0)
      for (int i = std::min(from, to); i < std::max(from, to); ++i)
        if (GridLineDry(i, ncells)) {
          Log("Error: Grid split at grid line i = %d: its faces have no wetted area over the whole width (the bed "
              "lies at or above the water surface along the line), so the wet cells on either side are not joined\n",
              i);
          named = true;
        }
    if (!named)
      Log("Error: Grid split: the wet cells of discharge group %d (cell %d) are cut off from every outflow group\n",
          g, first_cut);
    if (levels_moved) {
      // The levels of a steady run cut the reach that its start grid joined: the bed lets the
      // water through, the levels of a flow that had not settled do not.
      const std::string method = LevelMethodName();
      Log("Error in surface update: the water levels of the %s update before iteration %d of the steady run (not "
          "converged, largest residual %.2e) lie at or under the bed where the lines above say, across a reach that "
          "the start's levels kept under water: no steady flow leaves a cross-section between the inflow and the "
          "outflow dry (the water passes the highest bed of a section at its critical depth at least), so the levels "
          "of %s ran away with a flow that had not settled; the run stops before it computes on them, and no result "
          "is written\n",
          method.c_str(), Iter.load(), ResMax, method.c_str());
      Log("Lower the relaxation factors (K 3) or the levels' relaxation (G 6), keep the levels from cutting the grid "
          "with F 371 1, or start from a converged flow of the same bed\n\n");
      SetStatusText(" Error: the water levels ran away ");
      EndProcess(-1);
    }
    Log("No water can pass from the inflow of discharge group %d to an outflow group: the water-flow computation "
        "stops before iteration %d\n\n", g, Iter.load() + 1);
    EndProcess(-77);
  }
}
