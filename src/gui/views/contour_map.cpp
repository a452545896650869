/*
 * Draws plan-view contour maps of the grid and supplies the node values, ranges, legends and
 * fitting that such views need. DrawContourMap sets the scale, PlanNodeValues fills NodeValue,
 * PlanRangeAndLevels derives ContourLevels from it, and PlanTraceLevels runs a Tracer for each
 * level and block; this order matters, as each step reads what the one before stored. Outline,
 * output points and legend are drawn over the lines. Node values, marks, levels and bounds are
 * global, so two drawings must not overlap in time. Cell links are range-checked when read,
 * because a worker may be rewriting them.
 */
#include "gui/views/contour_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "gui/views/bounded.h"
#include "gui/views/plan_contours.h"
#include "gui/views/plan_variables.h"
#include "model/arrays.h"
#include "output/interpol.h"
#include "run/runstart.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "model/shared_values.h"

// Shared by the views: a view in range mode 0 overwrites both bounds with what it measured, the
// other modes read them.
double ContourMin = 0.0;
double ContourMax = 0.0;
double UserContourMin = 0.0, UserContourMax = 0.0;
bool UserContourGiven = false;

// The levels stay off both ends of the range, where no edge would strictly enclose them. A range
// of 0 to 10 gives 0.5, 2, 3.5, 5, 6.5, 8 and 9.5.
const double kContourFractions[7] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};

namespace {

constexpr Rgb kLevelColours[7] = {{0, 0, 128},     {0, 0, 255}, {0, 255, 255}, {0, 255, 0},
                                  {255, 128, 128}, {255, 0, 0}, {128, 0, 0}};
constexpr int kMaxLinePoints = 1000;

// ---- bounded reads of the model arrays ----

bool InStruct(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }
bool InNodes(int i, int j) {
  return NodeValue != nullptr && NodeMark != nullptr && i >= 0 && j >= 0 && i < NodeRows && j < NodeCols;
}
// Nodes outside the arrays read as 0, so callers may ask for the border around a block.
double NodeAt(int i, int j) { return InNodes(i, j) ? NodeValue[i][j] : 0.0; }

using Point2 = PlanPoint;
using Mapping = PlanMapping;
bool CellCorner(int c, int corner, Point2* p) { return PlanCellCorner(c, corner, p); }
Point2 GridPoint(int i, int j) { return PlanGridPoint(i, j); }

// ---- node values ----

// The four corner cells of node (i, j) at the shown level, in the order SW, NW, SE, NE.
void CornerCells(int i, int j, const BlockRecord& r, int down_steps, int cells[4]) {
  int sw = ColumnBottomCell(i, j), nw = ColumnBottomCell(i, j + 1);
  int se = ColumnBottomCell(i + 1, j), ne = ColumnBottomCell(i + 1, j + 1);
  // Gaps from the neighbours, each using what is filled already.
  if (sw == 0) sw = CellLink(Ccellw, se);
  if (sw == 0) sw = CellLink(Ccells, nw);
  if (nw == 0) nw = CellLink(Ccelln, sw);
  if (nw == 0) nw = CellLink(Ccellw, ne);
  if (se == 0) se = CellLink(Ccells, ne);
  if (se == 0) se = CellLink(Ccelle, sw);
  if (ne == 0) ne = CellLink(Ccelln, se);
  if (ne == 0) ne = CellLink(Ccelle, nw);
  // Limits the climb and the descent, so that they end even if the links form a loop while they
  // are being rewritten.
  const int bound = std::max(znumber, 0) + 2;
  auto top = [&](int c) {
    for (int n = 0; n < bound && c >= 1; ++n) {
      const int u = CellLink(Ccellt, c);
      if (u < 1) break;
      c = u;
    }
    return c;
  };
  // All corners go to their top cells first because the shown level is counted downwards from the
  // surface.
  sw = top(sw), nw = top(nw), se = top(se), ne = top(ne);
  // Corners outside the block come from the cells across the block's faces (0 at walls).
  if (i == r.istart - 1) sw = CellLink(Ccellw, se), nw = CellLink(Ccellw, ne);
  if (i == r.iend) se = CellLink(Ccelle, sw), ne = CellLink(Ccelle, nw);
  if (j == r.jstart - 1) sw = CellLink(Ccells, nw), se = CellLink(Ccells, ne);
  if (j == r.jend) nw = CellLink(Ccelln, sw), ne = CellLink(Ccelln, se);
  cells[0] = sw, cells[1] = nw, cells[2] = se, cells[3] = ne;
  // Down to the shown level.
  const int down = std::min(down_steps, bound);
  for (int k = 0; k < 4; ++k)
    for (int n = 0; n < down; ++n) {
      const int d = CellLink(Ccellb, cells[k]);
      if (d < 1) break;
      cells[k] = d;
    }
}

// Weight of a corner: the inverse square root of the area of its top face; a corner without
// a cell or a top face counts 1e-10.
double CornerWeight(int c) {
  // Small cells weigh more: area 1 gives 1, area 4 gives 0.5. The tiny weight of a missing corner
  // leaves it almost without influence, yet keeps the sum of the weights above zero when all four
  // are missing.
  const int top = SurfaceLink(Csurft, c);
  if (c < 1 || top < 1 || Fareas == nullptr) return 1e-10;
  const double area = Fareas[top];
  // Written as a negation so that a NaN area is caught along with a negative one.
  if (!(area >= 0.0)) return 1e-10;
  return 1.0 / std::sqrt(area + 1e-20);
}

void NodeValuesOfBlock(int b, const PlanSelection& sel, bool values, int down_steps) {
  const BlockRecord& r = BlockTable[b];
  // Nodes are the corners of the columns, so n columns have n + 1 node lines, starting at istart -
  // 1.
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      if (!InNodes(i, j)) continue;
      if (!values) {
        // Equal values everywhere leave no edge for a contour line to start on.
        NodeValue[i][j] = 0.0;
      } else if (PlanIsNodeCode(sel.code)) {
        NodeValue[i][j] = PlanNodeValue(sel.code, i, j);
      } else {
        int cells[4];
        CornerCells(i, j, r, down_steps, cells);
        // Value 3 on area 1 and value 6 on area 4 give (3 + 0.5 * 6) / 1.5 = 4.
        double sum = 0.0, weights = 0.0;
        for (int c : cells) {
          const double w = CornerWeight(c);
          sum += w * PlanCellValue(sel, c);
          weights += w;
        }
        NodeValue[i][j] = sum / weights;
      }
    }
}

// ---- contour tracing ----

enum Tri { kSW = 0, kNE = 1 };

// A place on a contour line: column (i, j), one of its two triangles, and the edge by which the
// line comes in. The diagonal from SE to NW splits the column. In the SW triangle edge 1 is the
// south side and edge 2 the west side; in the NE triangle edge 1 is the east side and edge 2 the
// north side. Edge 3 is the diagonal in both.
struct Where {
  int i = 0, j = 0, tri = kSW, entry = 1;
};

// Follows one level from triangle to triangle, also into other blocks, and draws each line found.
// NodeMark remembers the triangles already crossed, so PlanTraceLevels must clear it before each
// level. The mapping and the canvas are held by reference and must outlive the tracer.
class Tracer {
 public:
  Tracer(const Mapping& map, double level, Canvas& canvas) : map_(map), L_(level), canvas_(canvas) {}

  void TraceBlock(const BlockRecord& r) {
    // The cell count of the block caps the number of lines; usually the loop ends sooner, when
    // FindStart finds no unmarked crossing.
    const int lines = r.lastcell - r.firstcell + 1;
    for (int n = 0; n < lines; ++n) {
      Where start;
      if (!FindStart(r, &start)) return;
      Mark(start) = 1;
      Walk(start);
    }
  }

 private:
  // Corner values and screen positions of column (i, j): SW, SE, NE, NW.
  struct Column {
    double v[4];
    double x[4], y[4];
  };
  // Column (i, j) lies between nodes (i - 1, j - 1) and (i, j). Values come from the nodes,
  // positions from the cell's own corner points where there is a cell, and from the grid points as
  // a last resort.
  Column ColumnAt(int i, int j, int tri) const {
    Column col;
    col.v[0] = NodeAt(i - 1, j - 1), col.v[1] = NodeAt(i, j - 1), col.v[2] = NodeAt(i, j), col.v[3] = NodeAt(i - 1, j);
    Point2 p[4];
    const int c = ColumnBottomCell(i, j);
    bool have[4] = {false, false, false, false};
    // A dry column is asked for when a line ends on a wall: Move steps into it and PointOn then
    // computes the last point there. Corners borrowed from the wet neighbours put that point on
    // the face they share.
    if (c >= 1) {
      for (int k = 0; k < 4; ++k) have[k] = CellCorner(c, k + 1, &p[k]);
    } else if (tri == kSW) {
      // From the west neighbour (its SE and NE corners) and the south one (its NW and NE).
      const int w = ColumnBottomCell(i - 1, j), s = ColumnBottomCell(i, j - 1);
      have[0] = CellCorner(w, 2, &p[0]) || CellCorner(s, 4, &p[0]);
      have[3] = CellCorner(w, 3, &p[3]);
      have[1] = CellCorner(s, 3, &p[1]);
    } else {
      // From the east neighbour (its SW and NW corners) and the north one (its SW and SE).
      const int e = ColumnBottomCell(i + 1, j), n = ColumnBottomCell(i, j + 1);
      have[1] = CellCorner(e, 1, &p[1]);
      have[2] = CellCorner(e, 4, &p[2]) || CellCorner(n, 2, &p[2]);
      have[3] = CellCorner(n, 1, &p[3]);
    }
    const int gi[4] = {i - 1, i, i, i - 1}, gj[4] = {j - 1, j - 1, j, j};
    for (int k = 0; k < 4; ++k) {
      if (!have[k]) p[k] = GridPoint(gi[k], gj[k]);
      col.x[k] = map_.X(p[k].x);
      col.y[k] = map_.Y(p[k].y);
    }
    return col;
  }
  // Corners a, b, c of a triangle as indexes into the column's SW, SE, NE, NW.
  static void Corners(int tri, int* a, int* b, int* c) {
    *a = tri == kSW ? 0 : 2;
    *b = 1;
    *c = 3;
  }
  // Ends p, q of edge e: 1 = a-b, 3 = b-c, 2 = c-a.
  static void EdgeEnds(int tri, int e, int* p, int* q) {
    int a, b, c;
    Corners(tri, &a, &b, &c);
    if (e == 1) *p = a, *q = b;
    else if (e == 3) *p = b, *q = c;
    else *p = c, *q = a;
  }
  bool Qualifies(int i, int j, int tri, int e) const {
    // Marks belong to triangles, not edges, so a triangle that a line has crossed starts no
    // further line at this level.
    if (ColumnBottomCell(i, j) < 1 || !InNodes(i, j) || Mark({i, j, tri, e}) != 0) return false;
    const Column col = ColumnAt(i, j, tri);
    int p, q;
    EdgeEnds(tri, e, &p, &q);
    const double lo = std::min(col.v[p], col.v[q]), hi = std::max(col.v[p], col.v[q]);
    // Strict on both sides: with level 5 an edge from 5 to 7 starts nothing, and neither does an
    // edge with equal ends.
    return lo < L_ && L_ < hi;
  }
  int& Mark(const Where& w) const {
    // Stands in for nodes outside the arrays. It is set to 1 again at each such call, so these
    // places count as crossed whatever was written to them.
    static int outside = 0;
    if (!InNodes(w.i, w.j)) return outside = 1;
    return NodeMark[w.i][w.j][w.tri];
  }
  // Searches the block's rim first, going round south, east, north and west, then the inner
  // columns. Walk follows a line in one direction only, so an open line should be picked up at its
  // end on the rim; begun in the middle it would be split. The closed lines inside are left for
  // the last loop.
  bool FindStart(const BlockRecord& r, Where* out) const {
    const int I0 = r.istart, I1 = r.iend, J0 = r.jstart, J1 = r.jend;
    auto test = [&](int i, int j, int tri, int e) {
      if (!Qualifies(i, j, tri, e)) return false;
      *out = {i, j, tri, e};
      return true;
    };
    for (int i = I0; i <= I1; ++i)
      if (test(i, J0, kSW, 1) || test(i, J0, kNE, 2)) return true;
    for (int j = J0; j <= J1; ++j)
      if (test(I1, j, kNE, 1) || test(I1, j, kSW, 2)) return true;
    for (int i = I1; i >= I0; --i)
      if (test(i, J1, kNE, 2) || test(i, J1, kSW, 1)) return true;
    for (int j = J1; j >= J0; --j)
      if (test(I0, j, kSW, 2) || test(I0, j, kNE, 1)) return true;
    for (int j = J0 + 1; j <= J1 - 1; ++j)
      for (int i = I0 + 1; i <= I1 - 1; ++i)
        if (test(i, j, kSW, 1) || test(i, j, kSW, 2) || test(i, j, kNE, 1) || test(i, j, kNE, 2)) return true;
    return false;
  }
  PixelPoint PointOn(const Where& w) const {
    const Column col = ColumnAt(w.i, w.j, w.tri);
    int p, q;
    EdgeEnds(w.tri, w.entry, &p, &q);
    // Linear interpolation along the edge: values 2 and 6 with level 3 give t = 0.25, so x from
    // 100 to 140 gives 110. The 1e-30 prevents 0 / 0 on an edge with equal ends.
    double t = std::fabs(L_ - col.v[p]) / (std::fabs(col.v[q] - col.v[p]) + 1e-30);
    // The negated test also turns a NaN into 0.
    if (!(t > 0.0)) t = 0.0;
    if (t >= 1.0) t = 1.0;
    return {Mapping::Trunc(col.x[p] + t * (col.x[q] - col.x[p])), Mapping::Trunc(col.y[p] + t * (col.y[q] - col.y[p]))};
  }

  // Each round adds the point where the line enters the current triangle, then looks for the way
  // out. A stop set during a round still lets the next one add a final point, which is how a line
  // reaches a wall or closes on itself.
  void Walk(const Where& start) {
    std::vector<PixelPoint> points;
    Where cur = start;
    bool stop = false;
    for (int step = 0;; ) {
      points.push_back(PointOn(cur));
      if (stop) break;
      int& mark = Mark(cur);
      // The start triangle was marked by TraceBlock, hence the exception for step 0. Later, a mark
      // means that a line of this level has already passed here.
      if (mark == 1 && step > 0) stop = true;
      mark = 1;
      // The exit edge: the first of the other two, in the order 1, 3, 2, that the level crosses.
      const Column col = ColumnAt(cur.i, cur.j, cur.tri);
      int exit = 0;
      for (int e : {1, 3, 2}) {
        if (e == cur.entry) continue;
        int p, q;
        EdgeEnds(cur.tri, e, &p, &q);
        // Zero counts as a crossing, unlike in Qualifies, so a line that runs exactly through a
        // node goes on instead of breaking off.
        if ((col.v[p] - L_) * (col.v[q] - L_) <= 0.0) {
          exit = e;
          break;
        }
      }
      if (exit == 0) break;
      if (!Move(&cur, exit, &stop, &points)) break;
      // Back in the start triangle: one more point, on the edge just entered, and the line ends.
      if (cur.i == start.i && cur.j == start.j && cur.tri == start.tri) stop = true;
      if (++step > kMaxLinePoints - 1 || static_cast<int>(points.size()) >= kMaxLinePoints) break;
    }
    // The point that Move repeats can bring the list to 1001.
    if (points.size() > static_cast<size_t>(kMaxLinePoints)) points.resize(kMaxLinePoints);
    if (points.size() >= 3)
      canvas_.Polyline(points);
    else if (points.size() == 2)
      canvas_.Line(points[0].x, points[0].y, points[1].x, points[1].y);
  }

  // Crosses the exit edge; false when the line ends here.
  bool Move(Where* cur, int exit, bool* stop, std::vector<PixelPoint>* points) const {
    // Edge 3 is the diagonal, so the line stays in this column and changes to its other triangle.
    if (exit == 3) {
      *cur = {cur->i, cur->j, cur->tri == kSW ? kNE : kSW, 3};
      return true;
    }
    Where next;
    const int* across = nullptr;
    // Leaving by the south side means entering the column below through its north side, which is
    // edge 2 of the NE triangle. The other three cases follow the same pattern for west, east and
    // north.
    if (cur->tri == kSW && exit == 1) next = {cur->i, cur->j - 1, kNE, 2}, across = Ccells;
    if (cur->tri == kSW && exit == 2) next = {cur->i - 1, cur->j, kNE, 1}, across = Ccellw;
    if (cur->tri == kNE && exit == 1) next = {cur->i + 1, cur->j, kSW, 2}, across = Ccelle;
    if (cur->tri == kNE && exit == 2) next = {cur->i, cur->j + 1, kSW, 1}, across = Ccelln;
    if (ColumnBottomCell(next.i, next.j) >= 1) {
      *cur = next;
      return true;
    }
    // The next column in the index grid is dry, but the face link may still lead to a cell of
    // another block.
    const int c = ColumnBottomCell(cur->i, cur->j);
    const int nb = CellLink(across, c);
    if (nb == 0) {  // a wall or the grid's edge: the line ends on that face
      *cur = next;
      *stop = true;
      return true;
    }
    if (NoBlocks < 2) {
      // Repeating the last point gives a line of one point the two ends that Walk needs to draw
      // it.
      points->push_back(points->back());
      return false;
    }
    // Into the column of another block, through the neighbour's face back to this cell.
    const int b = Cbedcell != nullptr ? Cbedcell[nb] : 0;
    if (b < 1 || b >= BedCellCapacity || Bkooi == nullptr || Bkooj == nullptr) {
      *stop = true;
      return true;
    }
    Where jump{Bkooi[b], Bkooj[b], kSW, 1};
    // The entry side is found from the neighbour's own links, because its block may be turned
    // relative to this one. If this cell is the neighbour's north cell, the line enters through
    // the north side: NE triangle, edge 2.
    if (CellLink(Ccelln, nb) == c) jump.tri = kNE, jump.entry = 2;
    else if (CellLink(Ccelle, nb) == c) jump.tri = kNE, jump.entry = 1;
    else if (CellLink(Ccellw, nb) == c) jump.tri = kSW, jump.entry = 2;
    else if (CellLink(Ccells, nb) == c) jump.tri = kSW, jump.entry = 1;
    else {
      *stop = true;
      return true;
    }
    if (!InNodes(jump.i, jump.j) || ColumnBottomCell(jump.i, jump.j) < 1) {
      *stop = true;
      return true;
    }
    *cur = jump;
    return true;
  }

  const Mapping& map_;
  double L_;
  Canvas& canvas_;
};

std::string Format(const char* format, double v) {
  // Longer texts are cut at 127 characters; the format must take exactly one double.
  char line[128];
  std::snprintf(line, sizeof line, format, v);
  return line;
}

}  // namespace

PenSpec ContourLevelPen(int k, int width) { return {kLevelColours[std::clamp(k, 0, 6)], width, false}; }
PenSpec ContourOutlinePen() { return {{64, 64, 255}, 2, true}; }
PenSpec ContourWallPen(int width) { return {{255, 0, 0}, width, false}; }
PenSpec ContourOpenPen(int width) { return {{0, 0, 255}, width, false}; }

// The number of the lowest cell in column (i, j), or 0 when there is none, which is how the
// drawing code recognises a dry column.
int ColumnBottomCell(int i, int j) {
  if (zval == nullptr || !InStruct(i, j) || StructLevels < 1) return 0;
  const double v = zval[i][j][0];
  // The cell number is stored as a double. The negated tests also refuse NaN, which must not reach
  // the cast to int.
  if (!(v >= 1.0) || !(v < CellCapacity)) return 0;
  return static_cast<int>(v);
}

// Tells whether the block's index range fits the arrays, with one column to spare beyond iend and
// jend for looking at neighbours. The extent loops rely on it before they index xcoord and ycoord,
// which they do not test for null themselves.
bool BlockDrawable(int b) {
  if (b < 1 || b > NoBlocks || b >= kBlockTableSize) return false;
  const BlockRecord& r = BlockTable[b];
  return r.istart >= 1 && r.jstart >= 1 && r.iend >= r.istart && r.jend >= r.jstart &&
         r.iend + 1 < StructRows && r.jend + 1 < StructCols && r.iend + 1 < NodeRows && r.jend + 1 < NodeCols &&
         zval != nullptr && xcoord != nullptr && ycoord != nullptr;
}

bool PlanCellCorner(int c, int corner, PlanPoint* p) {
  // Corners 1 to 4 are SW, SE, NE and NW. On failure the point is left untouched, so callers can
  // try another source.
  const int* table = corner == 1 ? Cpoint1 : corner == 2 ? Cpoint2 : corner == 3 ? Cpoint3 : Cpoint4;
  if (table == nullptr || Px == nullptr || Py == nullptr || c < 1 || c >= CellCapacity) return false;
  const int n = table[c];
  if (n < 1 || n >= PointCapacity) return false;
  *p = {Px[n], Py[n]};
  return true;
}

PlanPoint PlanGridPoint(int i, int j) {
  if (xcoord == nullptr || ycoord == nullptr || !InStruct(i, j)) return {};
  return {xcoord[i][j], ycoord[i][j]};
}

bool PlanCellCentre(int c, PlanPoint* p) {
  if (Cxcenter == nullptr || Cycenter == nullptr || c < 1 || c >= CellCapacity) return false;
  *p = {Cxcenter[c], Cycenter[c]};
  return true;
}

bool WallTowardsDryColumn(int b, int i, int j, int f) {
  if (!BlockDrawable(b)) return false;
  const BlockRecord& r = BlockTable[b];
  // Only a dry column inside the block's own range counts; beyond the block's edge the answer is
  // false.
  if (i < r.istart || i > r.iend || j < r.jstart || j > r.jend || ColumnBottomCell(i, j) != 0) return false;
  const int flow = f >= 1 && f < SurfaceCapacity && Fflagflow != nullptr ? Fflagflow[f] : 0;
  // A face with flow flag 2 is therefore a wall towards a dry column of its block, though
  // DrawContourMap would otherwise draw it as open.
  return flow != 1 && !DischargeGroupFace(f);
}

bool DischargeGroupFace(int s) {
  // Without this, surface 0, which stands for no surface, could match an unused entry of a group.
  if (s < 1) return false;
  for (int g = 1; g < kDischargeGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    const int n = std::clamp(grp.surfaces, 0, kGroupMaxSurfaces);
    for (int k = 0; k < n; ++k)
      if (grp.surf[k] == s) return true;
  }
  return false;
}

PlanExtent PlanExtentOfBlocks() {
  PlanExtent e;
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  auto component = [](const double* a, int c) { return a != nullptr && c >= 1 ? std::fabs(a[c]) : 0.0; };
  for (int b = 1; b <= blocks; ++b) {
    if (!BlockDrawable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    // Every grid line of the block, the first ones (istart - 1, jstart - 1) included: they
    // are the west and south sides of the first column.
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!InStruct(i, j)) continue;
        e.xmin = std::min(e.xmin, xcoord[i][j]), e.xmax = std::max(e.xmax, xcoord[i][j]);
        e.ymin = std::min(e.ymin, ycoord[i][j]), e.ymax = std::max(e.ymax, ycoord[i][j]);
        const int c = ColumnBottomCell(i, j);
        // The largest single component, not the largest speed: a velocity of (3, -4) counts as 4,
        // not 5.
        e.vmax = std::max({e.vmax, component(Cxvel, c), component(Cyvel, c)});
      }
  }
  return e;
}

void PlanNodeValues(const PlanSelection& sel, int shown, int down_steps) {
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  const bool values = PlanHasValues(sel) && PlanComputed(sel);
  // Under P 8 the cell codes keep the node values they had.
  if (!PlanIsNodeCode(sel.code) && P8_1 != 0) return;
  // The shown block comes last, so that its values win at nodes it shares with other blocks.
  for (int pass = 0; pass < 2; ++pass)
    for (int b = 1; b <= blocks; ++b) {
      if ((b == shown) != (pass == 1) || !BlockDrawable(b) || BlockTable[b].appendkind != 0) continue;
      NodeValuesOfBlock(b, sel, values, down_steps);
    }
}

// Only mode 0 measures, over the nodes of the shown block whose column of the same index has a
// cell. The other modes take the shared bounds and return false, just as an unsuccessful
// measurement does.
bool PlanRangeAndLevels(int range_mode, int shown, double* lo_out, double* hi_out) {
  double lo = ContourMin, hi = ContourMax;
  bool measured = false;
  if (range_mode == 0) {
    double a = 1e8, b = -1e8;
    if (BlockDrawable(shown)) {
      const BlockRecord& r = BlockTable[shown];
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j)
          if (ColumnBottomCell(i, j) >= 1 && InNodes(i, j)) {
            a = std::min(a, NodeValue[i][j]);
            b = std::max(b, NodeValue[i][j]);
            measured = true;
          }
    }
    // A block without a wet column has no range: the shared one is left as it is.
    if (measured) {
      lo = a, hi = b;
      ContourMax = hi;
      ContourMin = lo;
    } else {
      // All seven levels become 0, while ContourMin and ContourMax keep their values for the other
      // views.
      lo = hi = 0.0;
    }
  }
  for (int k = 0; k < 7; ++k) ContourLevels[k] = lo + (hi - lo) * kContourFractions[k];
  *lo_out = lo;
  *hi_out = hi;
  return measured;
}

std::string ContourRangeName;

// Cuts at the first comma or colon, so "Depth, min: 0.1" becomes "Depth"; a legend with neither is
// returned whole.
std::string LegendName(const std::string& legend) { return legend.substr(0, legend.find_first_of(",:")); }

std::string SharedRangeLegend(const std::string& own, int range_mode, bool measured, double lo, double hi) {
  if (range_mode == 0) {
    // Remembers whose variable the shared range came from, for the views that use it later without
    // measuring.
    if (measured) ContourRangeName = LegendName(own);
    return own;
  }
  // An empty name means that no view's measurement stands behind the bounds. The same name means
  // that the range fits this variable, so the view's own legend is right in both cases.
  if (ContourRangeName.empty() || ContourRangeName == LegendName(own)) return own;
  char line[256];
  std::snprintf(line, sizeof line, "%s (range of another view), min: %lf, max %lf", ContourRangeName.c_str(), lo, hi);
  return line;
}

void PlanTraceLevels(const PlanMapping& map, int shown, const PenSpec pens[7], Canvas& canvas) {
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  for (int k = 0; k < 7; ++k) {
    // Cleared for each level but not for each block: a line from one block may have run through
    // the next, and its marks keep it from being drawn there a second time.
    if (NodeMark != nullptr)
      for (int i = 0; i < NodeRows && i <= inumber + 1; ++i)
        for (int j = 0; j < NodeCols && j <= jnumber + 1; ++j) NodeMark[i][j][0] = NodeMark[i][j][1] = 0;
    for (int b = 1; b <= blocks; ++b) {
      const BlockRecord& r = BlockTable[b];
      // A shown block of 0 stands for all blocks.
      if (r.appendkind != 0 || r.visible != 1 || !(shown == b || shown == 0) || !BlockDrawable(b)) continue;
      canvas.SetPen(pens[k]);
      if (r.lastcell < r.firstcell) continue;
      Tracer tracer(map, ContourLevels[k], canvas);
      tracer.TraceBlock(r);
    }
  }
}

namespace {
// The limits start inverted, so without a drawable block xmax stays below xmin and FitExtent
// refuses.
void DrawableExtent(int blocks, double* xmin, double* ymin, double* xmax, double* ymax) {
  *xmin = 1e10, *ymin = 1e10, *xmax = -1e9, *ymax = -1e9;
  for (int b = 1; b <= blocks; ++b) {
    if (!BlockDrawable(b)) continue;
    const BlockRecord& r = BlockTable[b];
    // Every grid line, the first column's west and south sides included.
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!InStruct(i, j)) continue;
        *xmin = std::min(*xmin, xcoord[i][j]), *xmax = std::max(*xmax, xcoord[i][j]);
        *ymin = std::min(*ymin, ycoord[i][j]), *ymax = std::max(*ymax, ycoord[i][j]);
      }
  }
}
}  // namespace

void DrawOutputPoints(const PlanMapping& map, Canvas& canvas) {
  if (F365_1 != 1) return;
  // A count of -1 means that the points have not been read yet.
  if (NoInterpolPoints == -1) {
    // A computation reads the file itself for its point series: while one runs the points
    // wait for its reading rather than have two threads fill the same arrays.
    if (InitialFinished.load() != 1 || ComputingFlag.load() != 0) return;
    ReadInterpolPoints();
  }
  // A count that is still negative draws nothing.
  const int n = std::min(NoInterpolPoints, kMaxInterpolPoints);
  for (int k = 0; k < n; ++k) {
    const PixelPoint p = map.Pixel({InterpolX[k], InterpolY[k]});
    canvas.Ellipse(p.x - 2, p.y - 2, 4, 4);
  }
}

ContourMapArea ContourMapDataArea(int W, int H) { return {10, 10, W - 10, H - kContourLegendBand - 5}; }

namespace {
// The zoom and pan that put the extent, centred, into the area `a` of a W x H picture whose
// scale at zoom 1 fits the extent into the whole picture.
bool FitExtent(double xmin, double ymin, double xmax, double ymax, int W, int H, const ContourMapArea& a,
               double* scale, int* xoff, int* yoff, double* unzoomed = nullptr) {
  // The negated comparisons refuse an inverted extent as well as NaN.
  if (!(xmax >= xmin) || !(ymax >= ymin) || W < 50) return false;
  // Must match the scale in DrawContourMap, or the zoom found here would not fit there. An extent
  // of 400 by 200 metres in 800 by 600 pixels gives about 2 and 3 pixels per metre, and the
  // smaller is used. The 1e-5 avoids dividing by zero for an extent without width or height.
  const double xr = xmax - xmin + 1e-5, yr = ymax - ymin + 1e-5, s0 = std::min(W / xr, H / yr);
  if (unzoomed != nullptr) *unzoomed = s0;
  return FitSpanInto(xr, yr, s0, H, a, scale, xoff, yoff);
}
}  // namespace

bool FitContourMap(int W, int H, double* scale, int* xoff, int* yoff) {
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);
  if (blocks < 1) return false;
  double xmin, ymin, xmax, ymax;
  DrawableExtent(blocks, &xmin, &ymin, &xmax, &ymax);
  return FitExtent(xmin, ymin, xmax, ymax, W, H, ContourMapDataArea(W, H), scale, xoff, yoff);
}

bool FitPlanInto(const ContourMapArea& area, int W, int H, double* scale, int* xoff, int* yoff, double* unzoomed) {
  if (NoBlocks < 1) return false;
  const PlanExtent e = PlanExtentOfBlocks();
  return FitExtent(e.xmin, e.ymin, e.xmax, e.ymax, W, H, area, scale, xoff, yoff, unzoomed);
}

// Paints the whole picture in one call: extent and scale, node values, levels, contour lines,
// block outline, then the legend. It also changes shared state: the plot variable, the view's
// layer and size, the marks, and in range mode 0 the contour bounds.
void DrawContourMap(const ContourMapView& view, Canvas& canvas) {
  const int H = view.FrameHeight, W = view.FrameWidth;
  // The view values are shared with the result writers: written once here, then only the
  // local copies are used.
  PlanSelection sel{view.Variable, view.VariableSubcode, view.BedLayer, view.SizeClass};
  PlotVariable = view.Variable;
  ViewBedLayer.store(view.BedLayer, std::memory_order_relaxed);
  ViewSize.store(view.SizeClass, std::memory_order_relaxed);
  const int blocks = std::min(NoBlocks, kBlockTableSize - 1);

  // Extent of every block, and the scale that fits it into the window.
  double xmin, ymin, xmax, ymax;
  DrawableExtent(blocks, &xmin, &ymin, &xmax, &ymax);
  const double xr = xmax - xmin + 1e-5, yr = ymax - ymin + 1e-5;
  const double s = std::min(W / xr, H / yr) * view.Scale;
  const Mapping map{xmin, ymin, s, view.XOffset, view.YOffset, H};

  canvas.Clear(W, H);
  // The picture has been cleared by now, so without a grid it stays blank instead of keeping old
  // contents.
  if (blocks < 1) return;

  // Node values: the shown block and every block a contour line may walk into.
  const int shown = view.ViewBlock;
  const bool values = PlanHasValues(sel) && PlanComputed(sel);
  // Has to come before the node values: level 1 makes the descent znumber - 1 steps, which takes a
  // column to its bottom cell. The setting is shared and also appears in the level text below.
  if (!PlanIsNodeCode(sel.code) && P8_1 == 0 && PlanForcesBedLevel(sel.code)) P3Option3 = 1;
  PlanNodeValues(sel, shown, znumber - P3Option3);

  double lo = 0.0, hi = 0.0;
  const bool measured = PlanRangeAndLevels(view.RangeMode, shown, &lo, &hi);

  PenSpec pens[7];
  for (int k = 0; k < 7; ++k) pens[k] = ContourLevelPen(k, view.LineThickness);
  // The grid's lines stay above the legend band, however far the picture is enlarged.
  canvas.Clip(view.Clip);
  PlanTraceLevels(map, shown, pens, canvas);

  // Outline of the shown block, with its wall and open faces.
  if (BlockDrawable(shown)) {
    const BlockRecord& r = BlockTable[shown];
    auto line = [&](int i1, int j1, int i2, int j2) {
      const PixelPoint a = map.Pixel(GridPoint(i1, j1)), b = map.Pixel(GridPoint(i2, j2));
      canvas.Line(a.x, a.y, b.x, b.y);
    };
    // Draws one side of cell c over the dotted outline, between its corners from and to; (ni, nj)
    // is the dry column beyond. Blue marks a face with flow or a discharge group, red a wall.
    auto face = [&](int c, int surface, int from, int to, int ni, int nj) {
      Point2 p, q;
      if (!CellCorner(c, from, &p) || !CellCorner(c, to, &q)) return;
      const int flow = surface >= 1 && surface < SurfaceCapacity && Fflagflow ? Fflagflow[surface] : 0;
      const bool open = (flow != 0 || DischargeGroupFace(surface)) && !WallTowardsDryColumn(shown, ni, nj, surface);
      canvas.SetPen(open ? ContourOpenPen(view.LineThickness) : ContourWallPen(view.LineThickness));
      const PixelPoint a = map.Pixel(p), b = map.Pixel(q);
      canvas.Line(a.x, a.y, b.x, b.y);
    };
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        canvas.SetPen(ContourOutlinePen());
        if (i == r.istart) line(i - 1, j - 1, i - 1, j);
        if (i == r.iend) line(i, j - 1, i, j);
        if (j == r.jstart) line(i - 1, j - 1, i, j - 1);
        if (j == r.jend) line(i - 1, j, i, j);
        const int c = ColumnBottomCell(i, j);
        if (c < 1) continue;
        // Only sides whose index neighbour is dry are drawn. The corner pairs are 3-4 for north,
        // 3-2 for east, 1-4 for west and 1-2 for south.
        if (ColumnBottomCell(i, j + 1) == 0) face(c, SurfaceLink(Csurfn, c), 3, 4, i, j + 1);
        if (ColumnBottomCell(i + 1, j) == 0) face(c, SurfaceLink(Csurfe, c), 3, 2, i + 1, j);
        if (ColumnBottomCell(i - 1, j) == 0) face(c, SurfaceLink(Csurfw, c), 1, 4, i - 1, j);
        if (ColumnBottomCell(i, j - 1) == 0) face(c, SurfaceLink(Csurfs, c), 1, 2, i, j - 1);
      }
  }

  canvas.SetPen({{0, 0, 0}, 1, false});
  DrawOutputPoints(map, canvas);
  // The legend lies outside the clipped area, so the clipping must be lifted first.
  canvas.Clip(kWholePicture);

  // Legend bars, range texts, time, block and level, variable legend and length scale.
  for (int k = 0; k < 7; ++k) {
    canvas.SetPen(ContourLevelPen(k, view.LineThickness));
    // The lowest level is at the bottom, at H - 170, and the highest at H - 188, between the two
    // captions.
    canvas.Line(20, H - 170 - 3 * k, 80, H - 170 - 3 * k);
  }
  canvas.Text("Minimum", 20, H - 165);
  canvas.Text("Maximum", 20, H - 205);
  // In mode 1 the shared bounds can differ from the typed ones only after something else has
  // stored new bounds, such as a view in mode 0.
  if (view.RangeMode == 1 && UserContourGiven && (ContourMin != UserContourMin || ContourMax != UserContourMax))
    canvas.Text(kRangeSetElsewhere, 20, H - 230);
  // Time, block and level at the band's foot, below the length scale, apart from the data.
  canvas.Text(Format("Time %lf sec.", stimet), 20, H - 60);
  char line[128];
  std::snprintf(line, sizeof line, "Block %d, level %d", shown, P3Option3);
  canvas.Text(line, W / 2, H - 60);
  canvas.Text(values ? SharedRangeLegend(PlanLegend(sel, view.SizeClass, lo, hi), view.RangeMode, measured, lo, hi)
                     : "Choose a variable from the menu",
              20, H - 130);
  // The bar is a third of the picture wide and is labelled with its length in the grid: at W = 900
  // and 2 pixels per metre, 300 pixels read 150 meters.
  const int w = W / 3;
  canvas.Line(20, H - 100, w + 20, H - 100);
  canvas.Line(20, H - 95, 20, H - 105);
  canvas.Line(w + 20, H - 95, w + 20, H - 105);
  canvas.Text(Format("%.2lf meters", w / s), 50, H - 85);
}
