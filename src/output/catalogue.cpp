/*
 * Gives the output writers the value and the column name of one result entry, chosen by a letter
 * and, for letter Z, a number code. A caller runs SelectEntry first, which stores the entry's size
 * and bed layer in ViewSize and ViewBedLayer; CellLetterValue then reads those two globals, not
 * the entry's own fields, and picks an array element or works out a figure over the water column.
 * The column figures walk the Ccellb and Ccellt links between cells. ScalarName builds the
 * matching name from the entry alone, so it doesn't depend on SelectEntry, and tidies it for the
 * ParaView and cross-section writers.
 */
#include "output/catalogue.h"

#include <algorithm>
#include <cmath>

#include "model/arrays.h"
#include "output/file_names.h"
#include "output/out_file.h"

namespace {

constexpr double kDegrees = 57.29746936176985;  // 180 / 3.1415

// Horizontal speed of a cell; the vertical component Czvel is left out.
double Sp(int c) {
  const double u = Get(Cxvel, c, CellCapacity), v = Get(Cyvel, c, CellCapacity);
  return std::sqrt(u * u + v * v);
}
// Index 0 is not a cell, so the link helpers can return 0 to mean that there is no neighbour, and
// a walk that meets it stops.
bool ValidCell(int c) { return c >= 1 && c < CellCapacity; }
int Below(int c) { return ValidCell(c) && Ccellb ? Ccellb[c] : 0; }
int Above(int c) { return ValidCell(c) && Ccellt ? Ccellt[c] : 0; }
// The bottom and top cells of the column of e (bounded walks).
int BottomOf(int e) {
  // The step limit ends the walk even if the links form a loop. An e that is not a valid cell
  // comes back unchanged, because Below gives 0 for it, and a following Upward then visits
  // nothing.
  for (int steps = 0; steps <= znumber + 2; ++steps) {
    const int d = Below(e);
    if (!ValidCell(d)) return e;
    e = d;
  }
  return e;
}
// Calls fn for e and every cell above it.
template <class Fn>
void Upward(int e, Fn fn) {
  // Validity is tested before fn runs, so fn never sees an invalid index. The walk starts at e
  // itself: callers that need the whole column must pass BottomOf(e).
  for (int steps = 0; ValidCell(e) && steps <= znumber + 2; ++steps) {
    fn(e);
    e = Above(e);
  }
}
// Sums over the whole column of e: the speeds, the water depth (twice the half heights) and
// the cell count.
struct ColumnSums {
  double speed = 0.0, depth = 0.0;
  int n = 0;
};
// Any cell of the column gives the same sums, since the walk first drops to the bottom. Three
// cells with half heights 0.1, 0.2 and 0.2 give depth 1.0 and n 3; an invalid e leaves all sums
// zero.
ColumnSums SumColumn(int e) {
  ColumnSums r;
  Upward(BottomOf(e), [&](int c) {
    r.speed += Sp(c);
    r.depth += 2.0 * Get(Ckdist, c, CellCapacity);
    ++r.n;
  });
  return r;
}
// Keeps rounding from pushing an argument of acos or asin just outside -1 to 1, which would give
// NaN.
double Clamp1(double v) { return std::max(-1.0, std::min(1.0, v)); }

double BedValue(const double* a, int b) { return Get(a, b, BedCellCapacity); }
double Layered(double** a, int row, int b) { return Get2(a, row, LayerRows, b, BedCellCapacity); }
// The layer picks a table from BSedDistrib, hence its own range test before the lookup. Row 0 is
// read as the layer's thickness, rows from 1 as the size fractions.
double Distrib(int layer, int size, int b) {
  if (!BSedDistrib || layer < 0 || layer >= LayerRows) return 0.0;
  return Get2(BSedDistrib[layer], size, SizeRows, b, BedCellCapacity);
}
// The three indices are checked here because Surfaces is indexed directly; an index out of range
// or a null Surfaces gives 0.
double Plane(int plane, int i, int j) {
  if (!Surfaces || plane < 0 || plane >= SurfacesPlanes || i < 0 || i >= StructRows || j < 0 || j >= StructCols)
    return 0.0;
  return Surfaces[plane][i][j];
}

// Value of plane `plane` at the column of bed cell b.
double BedPlane(int plane, int b) {
  // Bkooi and Bkooj turn the bed cell into its grid position. With b out of range or the maps
  // absent, both indices become 0 and the value at position 0,0 is returned.
  const int ki = b >= 1 && b < BedCellCapacity && Bkooi ? Bkooi[b] : 0;
  const int kj = b >= 1 && b < BedCellCapacity && Bkooj ? Bkooj[b] : 0;
  return Plane(plane, ki, kj);
}

// Weighted sum of row 0 of Cwq near the top of the column, with weights fixed for 12 or 20 levels;
// other values of znumber give 0.
double TemperatureGradient(int e) {
  int top = e;
  Upward(e, [&](int c) { top = c; });
  double T[8] = {};
  int c = top;
  // T[0] is the top cell and higher indices lie deeper. Once the column runs out, Below keeps
  // giving 0, so the remaining entries stay 0.0.
  for (int k = 0; k < 8; ++k) {
    T[k] = ValidCell(c) ? Get2(Cwq, 0, ConstituentRows, c, CellCapacity) : 0.0;
    c = Below(c);
  }
  // The weights add up to zero, so a uniform column gives 0. Values 20, 18, 15, 12 from the top
  // down give -4.44 - 11.502 + 6.66 + 5.004 = -4.278: negative when the values fall with depth.
  if (znumber == 12) return -0.222 * T[0] - 0.639 * T[1] + 0.444 * T[2] + 0.417 * T[3];
  if (znumber == 20)
    return -0.1667 * T[1] - 0.5 * T[2] - 0.3333 * T[3] + 0.4167 * T[4] + 0.0833 * T[5] + 0.4167 * T[6] +
           0.0833 * T[7];
  return 0.0;
}

// Values for letter Z. The code comes as an argument of its own, while ZName reads item.zcode, so
// a caller must pass the same code for the value and the name to agree.
double ZValue(int code, int e, int b, int s) {
  switch (code) {
    case 100: return BedPlane(6, b);
    case 101: return BedPlane(7, b);
    case 102:
      // Share of size s in the total held in row 0; the 1e-20 turns a cell without sediment into 0
      // instead of a division by zero.
      return Get2(Cconc, s, SizeRows, e, CellCapacity) / (Get2(Cconc, 0, SizeRows, e, CellCapacity) + 1e-20);
    case 103: {
      double f[51] = {};
      // Sizes are numbered from 1 and f has 51 places, so at most 50 sizes fit and f[0] stays
      // unused.
      const int n = std::min(NoSizes, 50);
      const double total = Get2(Cconc, 0, SizeRows, e, CellCapacity) + 1e-20;
      for (int k = 1; k <= n; ++k) f[k] = Get2(Cconc, k, SizeRows, e, CellCapacity) / total;
      return GrainPercentile(f, n, F265_1);
    }
    case 104: return BedValue(Bfractionsum, b);  // tracer fraction of the upper layers
    case 105: {
      // The sum is taken in the cell that Bcellb names for this bed cell, not in e, so it is the
      // same whichever level the writer is on.
      const int bottom = static_cast<int>(Get(Bcellb, b, BedCellCapacity));
      double sum = 0.0;
      for (int k = 1; k <= NoSizes; ++k) sum += Get2(Cconc, k, SizeRows, bottom, CellCapacity);
      return sum;
    }
    case 106: return 0.0;  // plastic deposits (F 417) are not kept
    case 107: return BedValue(Bwlevel, b);
    default: return 0.0;
  }
}

}  // namespace

// Must run before CellLetterValue for each entry, or the value is taken for the size and layer of
// the entry before. Levels 0 and 1 both select bed layer 0, level 2 selects layer 1, level 3 layer
// 2.
void SelectEntry(const G24Item& item) {
  ViewSize = item.size;
  ViewBedLayer = item.level < 2 ? 0 : item.level - 1;
}

// CellLetterValue has no case for these letters and would return 0 for them, so a caller has to
// test for them first and take their values elsewhere.
bool IsPlaneLetter(char letter) {
  return letter == 'y' || letter == 'z' || letter == 'v' || letter == 's' || letter == 't';
}

// Adds the fractions from size n down to size 1 and interpolates linearly in SedimentSize between
// the midpoints of two neighbouring sizes. f is read from index 1 to n. It doesn't scale f, so p
// is only a true share of the whole when the fractions add up to 1.
double GrainPercentile(const double* f, int n, double p) {
  if (n < 1) return 0.0;
  double cum = 0.0;
  int k = n;
  for (;; --k) {
    // Half of the fraction is added before the test and half after it, so at the break cum stands
    // at the midpoint of size k, not at its edge.
    cum += f[k] / 2.0;
    if (cum > p) break;
    if (k == 1) break;
    cum += f[k] / 2.0;
  }
  // p lies before the midpoint of size n, where there is no neighbour k + 1 to interpolate with.
  // This return also keeps f[k + 1] below within the n fractions.
  if (n == 1 || k == n) return SedimentSize[n];
  // The loop reached size 1 without passing p, so the value is held at that end. Fractions that
  // are all zero end here too for a positive p.
  if (p > cum) return SedimentSize[1];
  // w is the weight of size k + 1. With fractions 0.5, 0.3, 0.2 for sizes 1 to 3 and p 0.5, cum
  // runs 0.1, 0.35, 0.75 and stops at k = 1; w = 2 * 0.25 / 0.8 = 0.625, giving 0.625 of size 2
  // plus 0.375 of size 1.
  double w = 2.0 * (cum - p) / (f[k] + f[k + 1] + 1e-20);
  w = std::max(0.0, std::min(1.0, w));
  return w * SedimentSize[k + 1] + (1.0 - w) * SedimentSize[k];
}

// e is the water cell, b the bed cell, and each letter uses one or both. Letters without a case
// give 0.
double CellLetterValue(const G24Item& item, int e, int b, ResultWriter writer, int zcode) {
  const int L = ViewBedLayer, s = ViewSize;
  const bool tecplot = writer == ResultWriter::TecplotPlan || writer == ResultWriter::TecplotFE;
  auto cell = [&](const double* a) { return Get(a, e, CellCapacity); };
  switch (item.letter) {
    case 'A': {
      const ColumnSums col = SumColumn(e);
      // Mean speed times depth times 1e6: speeds 0.5, 1.0 and 1.5 over a depth of 2 give 2e6. The
      // small term only matters for an empty column, where it avoids 0 / 0.
      return col.speed * 1e6 / (col.n + 1e-20) * col.depth;
    }
    case 'B': {
      const int bottom = BottomOf(e);
      const int face = ValidCell(bottom) && Csurfb ? Csurfb[bottom] : 0;
      // Angle between the bottom face's normal and the vertical, in degrees: a z component of 1
      // gives 0, and 0.5 gives about 60.
      return std::acos(Clamp1(Get(Fvec_z, face, SurfaceCapacity))) * kDegrees;
    }
    case 'C': {
      const int bottom = BottomOf(e);
      int top = bottom;
      Upward(bottom, [&](int c) { top = c; });
      const double ub = Get(Cxvel, bottom, CellCapacity), vb = Get(Cyvel, bottom, CellCapacity);
      const double ut = Get(Cxvel, top, CellCapacity), vt = Get(Cyvel, top, CellCapacity);
      // The cross product of bottom and top velocity over the product of their lengths is the sine
      // of the angle between them. It is positive when the top flow is turned anticlockwise from
      // the bottom flow: bottom (1, 0) and top (0, 1) give 90. Still water gives 0 through the
      // 1e-20.
      return std::asin(Clamp1((ub * vt - ut * vb) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20))) *
             kDegrees;
    }
    case 'D': {
      double num = 0.0, den = 0.0;
      // Half heights serve as weights, as the factor 2 would cancel. Speeds 1 and 2 with half
      // heights 0.1 and 0.3 give 0.7 / 0.4 = 1.75.
      Upward(BottomOf(e), [&](int c) {
        const double k = Get(Ckdist, c, CellCapacity);
        num += Sp(c) * k;
        den += k;
      });
      return num / (den + 1e-20);
    }
    case 'E': return cell(CresEps);
    case 'F': {
      const ColumnSums col = SumColumn(e);
      // Mean speed over the square root of 9.81 times the depth: a mean of 1 at depth 2 gives
      // about 0.226.
      return col.speed / (col.n * std::sqrt(9.81 * col.depth) + 1e-20);
    }
    case 'G': return BedValue(Bgroundwater, b);
    case 'H': {
      const double u = cell(CresU), v = cell(CresV);
      return std::sqrt(u * u + v * v);
    }
    case 'I': return cell(Cgammav);
    case 'J': {
      double k = 0.0;
      // Starts at e, unlike the letters that go through BottomOf, so cells below e are not
      // counted. The same holds for h and i.
      Upward(e, [&](int c) { k = std::max(k, Get(Ckinen, c, CellCapacity)); });
      return k;
    }
    case 'K': return cell(CresK);
    case 'L': return Distrib(L, 0, b);
    // The Tecplot plan writer uses the entry's level itself as the row; the others use the layer
    // set by SelectEntry, which is one lower from level 2 on.
    case 'N': return Layered(Bsolidfraction, writer == ResultWriter::TecplotPlan ? item.level : L, b);
    case 'O': return Get2(Bconc, s, SizeRows, b, BedCellCapacity);
    case 'P': return cell(Cporosity);
    case 'Q': return BedValue(Bdefect, b);
    case 'R': return cell(Cpres_res);
    case 'T': return Get2(Csoilstress, 0, 13, e, CellCapacity);
    case 'U': return BedValue(Bedmove, b);
    case 'V':
    case 'u': return Sp(e);
    case 'W': return cell(CresW);
    case 'X': return BedPlane(5, b);
    case 'Y': return std::fabs(BedValue(Bslopediff, b));
    case 'Z': return ZValue(zcode, e, b, s);
    case 'a': {
      double f[51] = {};
      const int n = std::min(NoSizes, 50);
      // Unlike code 103, the fractions are used as stored, without dividing by a total.
      for (int k = 1; k <= n; ++k) f[k] = Distrib(L, k, b);
      return GrainPercentile(f, n, F265_1);
    }
    case 'b': return BedValue(Bformheight, b);
    case 'c': return Get2(Cconc, s, SizeRows, e, CellCapacity);
    case 'd': return cell(Cgamma);
    case 'e': return cell(Cepsilon);
    case 'f': return Distrib(L, s, b);
    case 'h': {
      double h = 0.0;
      Upward(e, [&](int c) { h += 2.0 * Get(Ckdist, c, CellCapacity); });
      return BedValue(Broughness, b) / (h + 1e-20);
    }
    case 'i': {
      int n = 0;
      Upward(e, [&](int) { ++n; });
      return n;
    }
    case 'j': return Layered(Bcohesion, L, b);
    case 'k': return cell(Ckinen);
    case 'l': {
      double sum = 0.0;
      for (int l = 0; l < NoLayers; ++l) sum += Distrib(l, 0, b);
      return sum;
    }
    // Takes the turbulent energy from the cell that Bcellb gives for b, not from e; an energy of
    // 0.01 gives 3.
    case 'm': return 300.0 * Get(Ckinen, static_cast<int>(Get(Bcellb, b, BedCellCapacity)), CellCapacity);
    case 'o': {
      int best = 0;
      double largest = 0.0;
      for (int k = 1; k <= NoSizes; ++k) {
        const double v = Distrib(1, k, b);
        // The strict comparison keeps the lowest size number on a tie, and the result stays 0 when
        // layer 1 holds no positive fraction.
        if (v > largest) {
          largest = v;
          best = k;
        }
      }
      return best;
    }
    case 'p': return cell(Cpres);
    // The Tecplot writers get row 0 whatever size is selected; the others get the row of the
    // selected size.
    case 'q': return Get2(Cwq, tecplot ? 0 : s, ConstituentRows, e, CellCapacity);
    case 'r': {
      const double r = BedValue(Broughness, b);
      // A bed roughness that is practically zero counts as not set, and the water cell's own
      // roughness is used instead.
      return r < 1e-15 ? cell(Croughness) : r;
    }
    case 'w': return cell(Czvel);
    case 'x': return TemperatureGradient(e);
    default: return 0.0;
  }
}

namespace {

// An empty string means that the writer has no name for the code; ScalarName then makes one from
// the number, such as Z_101. Writers other than the two ParaView ones get "Error".
std::string ZName(const G24Item& item, ResultWriter writer) {
  const int code = item.zcode;
  if (writer == ResultWriter::ParaViewPlan) {
    // The option affects only the name: ZValue returns the value either way, and without the
    // option the array is called Z_104.
    if (code == 104 && F433Option == 1) return "Tracer_fractions";
    if (code == 105) return "Bed_concentration";
    if (code == 106 && F417Option > 0) return "Plastic_deposits";
    if (code == 107) return "Bminwaterlevel";
    return "";
  }
  if (writer == ResultWriter::ParaViewUnstructured) {
    switch (code) {
      case 100: return "Averaged_secondary_current[]";
      case 102: return Format("Fraction_size_%d_[]", item.size);
      case 103: return "D50_of_concentration";
      case 104: return "Tracer_fraction";
      case 105: return "Bed_concentration";
      case 107: return "Bminwaterlevel";
      default: return "";
    }
  }
  return "Error";
}

// The name as the table gives it, per writer: 0 Tecplot plan, 1 finite element, 2 ParaView
// plan, 3 ParaView unstructured, 4 cross-section.
std::string RawName(const G24Item& item, ResultWriter writer) {
  const int w = static_cast<int>(writer);
  const int lev = item.level, siz = item.size;
  // Layer number counted from 1, one more than the ViewBedLayer that SelectEntry sets: levels 0
  // and 1 give 1, level 3 gives 3.
  const int lay = (item.level < 2 ? 0 : item.level - 1) + 1;
  const int pct = static_cast<int>(100 * F265_1);
  // Takes the five names in writer order, with nullptr where a writer doesn't offer the letter,
  // which becomes "Error". The enum values must keep the order 0 to 4, as they index the array
  // directly.
  auto pick = [&](const char* a, const char* b, const char* c, const char* d, const char* e) {
    const char* names[5] = {a, b, c, d, e};
    return std::string(names[w] ? names[w] : "Error");
  };
  switch (item.letter) {
    case 'A': return pick("Reynolds number", "Reynolds number", "Reynolds_number", "Reynolds_number", "Reynolds_number");
    case 'B': return pick("Bed slope ", "Bed slope ", nullptr, "Bed_slope", "Bed_slope");
    case 'C':
      return pick("Secondary current angle ", "Secondary current angle ", "Secondary_current_angle",
                  "Secondary_current_angle", "Secondary_current_angle");
    case 'D':
      return pick("Depth-averaged velocity", "Depth-averaged velocity", "Depth-averaged_velocity",
                  "Depth-averaged_velocity", "Depth-averaged_velocity");
    case 'E':
      if (w <= 1) return Format("Residual epsilon %d ", lev);
      if (w == 2) return Format("Residual_epsilon_%d", lev);
      return "Residual_epsilon";
    case 'F': return pick("Froude number", "Froude number", "Froude_number", "Froude_number", "Froude_number");
    case 'G':
      return pick(nullptr, nullptr, "Groundwater_level_[m]", "Groundwater_level_[m]", "Groundwater_level_[m]");
    case 'H':
      if (w <= 1) return Format("Residual horizontal velocity %d ", lev);
      if (w == 2) return Format("Residual_horizontal_velocity_%d", lev);
      return "Residual_horizontal_velocity";
    case 'I':
      if (w == 0) return Format("Eddy-viscosity-vert%d ", lev);
      if (w == 1) return Format("Eddy-viscosity-vert %d ", lev);
      return "Error";
    case 'J': return pick(nullptr, nullptr, "Max_kinetic_energy", nullptr, nullptr);
    case 'K':
      if (w <= 1) return Format("Residual k %d ", lev);
      if (w == 2) return Format("Residual_k_%d", lev);
      return "Residual_k";
    case 'L':
      if (w == 0) return Format("Sediment layer %d thickness", lev);
      if (w == 1) return "Top sediment layer thickness";
      if (w == 2) return Format("Sediment_layer_thickness_level_%d", lay);
      return "Top_sediment_layer_thickness";
    case 'M':
      return pick(nullptr, nullptr, "Sediment_slide_elevation_changes_[m]", "Sediment_slide_elevation_changes_[m]",
                  "Sediment_slide_elevation_changes_[m]");
    case 'N':
      if (w == 0) return Format("Bed solid fraction layer %d ", lev);
      if (w == 2) return Format("Bed_sediment_fraction_layer_%d", lev);
      return "Error";
    case 'O':
      if (w <= 1) return "Potential bed concentration ";
      if (w == 2) return Format("Potential_sediment_concentration_%d", siz);
      return "Potential_bed_concentration";
    case 'P':
      if (w <= 1) return Format("Porosity %d ", lev);
      if (w == 2) return Format("Porosity_%d", lev);
      return "Porosity";
    case 'R':
      if (w <= 1) return Format("Residual pressure %d ", lev);
      if (w == 2) return Format("Residual_pressure_%d", lev);
      return "Residual_pressure";
    case 'U':
      return pick(nullptr, nullptr, "Bed_movement_in_time_step_[m]", "Bed_movement_in_time_step_[m]",
                  "Bed_movement_in_time_step_[m]");
    case 'V':
    case 'u': return pick("Horiz. velocity", "Horiz. velocity", "Horiz_velocity", "Horiz_velocity", "Horiz_velocity");
    case 'W':
      if (w <= 1) return Format("Residual vertical velocity %d ", lev);
      if (w == 2) return Format("Residual_vertical_velocity_%d", lev);
      return "Residual_vertical_velocity";
    case 'X':
      return pick(nullptr, nullptr, "Bed_movement_averaged_[m]", "Averaged_bed_movements_[m]",
                  "Averaged_bed_movements_[m]");
    case 'Z': return ZName(item, writer);
    case 'a':
      if (w == 0) return Format("D%2d level %d", pct, lev);
      if (w == 1) return Format("D%2d layer %d", pct, lay);
      if (w == 2) return Format("D%d_level_%d", pct, lay);
      return Format("D%d_level%d", pct, lay);
    case 'b': return pick("Bed form height", "Bed form height", "Bed_form_height", "Bed_form_height", "Bed_form_height");
    case 'c':
      if (w <= 1) return Format("Sediment conc. lev %d size %d", lev, siz);
      if (w == 2) return Format("Sediment_conc_lev_%d_size_%d", lev, siz);
      return Format("Sediment_conc_size_%d", siz);
    case 'd':
      if (w <= 1) return Format("Eddy-viscosity-horiz %d ", lev);
      if (w == 2) return Format("Eddy-viscosity_%d", lev);
      return "Eddy-viscosity";
    case 'e': return "Epsilon";
    case 'f':
      if (w == 0) return Format("Bed sediment fraction, size %d, level %d", siz, lev);
      if (w == 1) return Format("Bed sediment fraction, size %d", siz);
      if (w == 2) return Format("Bed_sediment_fraction_layer_%d_size_%d", lev, siz);
      return Format("Bed_sediment_fraction_layer_%d_size_%d", lay - 1, siz);
    case 'g': return pick(nullptr, "Water_level", nullptr, nullptr, nullptr);
    case 'h': return "Roughness/Depth";
    case 'i':
      return pick("No. cells vertical direction", "No_cells vertical direction", "No_cells_vertical_direction",
                  "No_cells_vertical_direction", "No_cells_vertical_direction");
    case 'j':
      if (w == 2 || w == 3) return Format("Bed_cohesion_%d", lay);
      return "Error";
    case 'k':
      if (w <= 1) return Format("Turbulent k %d ", lev);
      if (w == 2) return Format("Turbulent_k_%d", lev);
      return "Turbulent_k";
    case 'l':
      return pick("Bed sediment thickness", "Bed sediment thickness", "Bed_sediment_thickness",
                  "Bed_sediment_thickness", "Bed_sediment_thickness");
    case 'm': return w == 0 ? "Bed shear" : "Bed_shear";
    case 'o': return pick("Maximum size fraction ", nullptr, nullptr, nullptr, nullptr);
    case 'p':
      if (w == 0) return Format("Pressure %d ", lev);
      if (w == 1) return Format("Pressure_%d ", lev);
      if (w == 2) return Format("Pressure_%d", lev);
      return "Pressure";
    case 'q':
      if (w <= 1) return Format("Water Quality %d ", lev);
      if (w == 2) return Format("Water_Quality_%d ", lev);
      return Format("Water_Quality_%d ", siz);
    case 'r': return "Roughness";
    case 's': return pick("Bed movement", "Bed movement", "Bed_movement", "Bed_movement", "Bed_movement");
    case 't':
      return pick("Sediment thickness", "Sediment thickness", "Sediment_thickness", "Sediment_thickness",
                  "Sediment_thickness");
    case 'v': return pick("Water level", "Water level", "Water_level", "Water_level", "Water_level");
    case 'w':
      if (w <= 1) return Format("Uz %d ", lev);
      if (w == 2) return Format("Uz_%d", lev);
      return "Uz";
    case 'x':
      return pick("Temperature gradient", "Temperature gradient", "Temperature_gradient", "Temperature_gradient",
                  "Temperature_gradient");
    case 'y': return "Depth";
    case 'z': return pick("Bed level", "Bed level", "Bed_level", "Bed_level", "Bed_level");
    default: return "Error";
  }
}

}  // namespace

// The Tecplot names go out untouched, trailing blanks included; the rest are made fit for VTK.
std::string ScalarName(const G24Item& item, ResultWriter writer) {
  std::string name = RawName(item, writer);
  if (writer != ResultWriter::ParaViewPlan && writer != ResultWriter::ParaViewUnstructured &&
      writer != ResultWriter::CrossSection)
    return name;
  // VTK array names: no blank, never empty.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Trailing blanks must be gone before this step: "Water_Quality_3 " would otherwise become
  // "Water_Quality_3_".
  std::replace(name.begin(), name.end(), ' ', '_');
  if (name.empty()) name = item.letter == 'Z' ? Format("Z_%d", item.zcode) : "Error";
  return name;
}
