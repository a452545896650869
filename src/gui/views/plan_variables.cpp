/*
 * Turns a one-letter variable code, with its size, layer or subcode, into the numbers and the
 * legend line of a plan view. Node codes are read at grid points by PlanNodeValue, the others at a
 * cell by PlanCellValue, which finds the bed cell and walks the column as the code requires.
 * PlanComputed is meant to be asked first, since it tells whether the arrays behind a selection
 * exist. The code lists in PlanIsNodeCode, PlanHasValues, PlanComputed and the two value functions
 * must be kept in step when a code is added.
 */
#include "gui/views/plan_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "gui/views/bounded.h"
#include "output/catalogue.h"
#include "output/out_file.h"

// The start value is not a variable code: a selection with it passes PlanComputed, reads as 0 and
// gets the legend that asks for a choice.
char PlotVariable = '*';

namespace {

// The short pi shows in the results: a right angle comes out as about 90.003 degrees.
constexpr double kDegrees = 57.29746936176985;  // 180 / 3.1415, as the program has always shown

double Cell(const double* a, int c) { return Get(a, c, CellCapacity); }
double Bed(const double* a, int b) { return Get(a, b, BedCellCapacity); }

// A missing array, a cell out of range or an unusable link gives 0, and callers go on to read
// entry 0 without a test of their own.
int BedCellOfCell(int c) {
  if (Cbedcell == nullptr || c < 0 || c >= CellCapacity) return 0;
  const int b = Cbedcell[c];
  return b >= 0 && b < BedCellCapacity ? b : 0;
}
int BottomCellOfBed(int b) {
  if (Bcellb == nullptr || b < 0 || b >= BedCellCapacity) return 0;
  const int c = Bcellb[b];
  return c >= 0 && c < CellCapacity ? c : 0;
}

double Speed(int c) {
  const double u = Cell(Cxvel, c), v = Cell(Cyvel, c);
  return std::sqrt(u * u + v * v);
}
// Walks of at most znumber + 2 steps: the links may be rewritten while a view draws.
int Bound() { return std::max(znumber, 0) + 2; }
// Follows the links down until one is below 1, so a cell without a neighbour below is returned
// itself. The bound also ends a walk through links that form a loop: with znumber 3 it takes at
// most 5 steps.
int BottomOf(int c) {
  for (int n = 0; n < Bound(); ++n) {
    const int d = CellLink(Ccellb, c);
    if (d < 1) break;
    c = d;
  }
  return c;
}
int TopOf(int c) {
  for (int n = 0; n < Bound(); ++n) {
    const int u = CellLink(Ccellt, c);
    if (u < 1) break;
    c = u;
  }
  return c;
}
// Calls fn for c and every cell above it (c at least 1).
template <class Fn>
void Upward(int c, Fn fn) {
  // The test of c comes before the call, so fn never gets cell 0. The walk starts at c and not at
  // the foot of the column; a caller that wants the whole column passes BottomOf(c).
  for (int n = 0; c >= 1 && n < Bound(); ++n) {
    fn(c);
    c = CellLink(Ccellt, c);
  }
}
// Rounding can push a sine or cosine just past 1, where asin and acos give NaN. The argument order
// matters too: a NaN fails the comparison in std::min and comes out as 1.
double Clamp1(double v) { return std::max(-1.0, std::min(1.0, v)); }

double Plane(int plane, int i, int j) {
  if (Surfaces == nullptr || plane < 0 || plane >= SurfacesPlanes || i < 0 || i >= StructRows || j < 0 ||
      j >= StructCols)
    return 0.0;
  return Surfaces[plane][i][j];
}
// A bed cell has no plane value of its own; it takes the one at the grid point (Bkooi, Bkooj).
double BedPlane(int plane, int b) {
  const int i = static_cast<int>(Get(Bkooi, b, BedCellCapacity));
  const int j = static_cast<int>(Get(Bkooj, b, BedCellCapacity));
  return Plane(plane, i, j);
}
// Outside the table the level is 0, so a depth taken as the difference of two such reads is 0 as
// well.
double Level(int i, int j, int k) {
  if (zval == nullptr || i < 0 || i >= StructRows || j < 0 || j >= StructCols || k < 0 || k >= StructLevels)
    return 0.0;
  return zval[i][j][k];
}
// The layer selects a pointer and must be checked before it is followed; size and bed cell are
// passed to Get2 with their limits.
double Distrib(int layer, int size, int b) {
  if (BSedDistrib == nullptr || layer < 0 || layer >= LayerRows) return 0.0;
  return Get2(BSedDistrib[layer], size, SizeRows, b, BedCellCapacity);
}
// The limit of 50 protects the local arrays f[51], which are filled from index 1 to this count.
int Sizes() { return std::min(std::max(NoSizes, 0), 50); }

// Ckdist counts as half a cell height, and the speed is the plain mean over the cells, not
// weighted by height. Two cells with Ckdist 0.5 and speeds 1 and 3 give depth 2 and mean speed 2:
// a Froude number of 2 / sqrt(19.62), about 0.45, or a flux value of 4000000. The 1e-20 keeps the
// division defined.
double ColumnFroudeOrFlux(int c, bool froude) {
  if (c < 1) return 0.0;
  double depth = 0.0, speed = 0.0;
  int n = 0;
  Upward(BottomOf(c), [&](int e) {
    depth += 2.0 * Cell(Ckdist, e);
    speed += Speed(e);
    ++n;
  });
  if (froude) return speed / (std::sqrt(9.81 * depth) * n + 1e-20);
  return depth * (speed * 1000000.0 / (n + 1e-20));
}

// w[0] is the top cell and the following entries lie one cell lower each. Weights exist for 12 and
// 20 levels only, and other grids give 0. Each set sums to zero, so a column with the same value
// throughout gives 0 apart from rounding.
double SurfaceContrast(int c) {
  double w[8];
  int e = TopOf(c);
  for (double& v : w) {
    v = Get2(Cwq, 0, ConstituentRows, e, CellCapacity);
    e = CellLink(Ccellb, e);
  }
  if (znumber == 12) return -0.222 * w[0] - 0.639 * w[1] + 0.444 * w[2] + 0.417 * w[3];
  if (znumber == 20)
    return -0.1667 * w[1] - 0.5 * w[2] - 0.3333 * w[3] + 0.4167 * w[4] + 0.0833 * w[5] + 0.4167 * w[6] +
           0.0833 * w[7];
  return 0.0;
}

double ZValue(int sub, int c, int b, int size) {
  switch (sub) {
    case 100: return BedPlane(6, b);
    case 101: return BedPlane(7, b);
    case 102:
      return Get2(Cconc, size, SizeRows, c, CellCapacity) / (Get2(Cconc, 0, SizeRows, c, CellCapacity) + 1e-20);
    // Row 0 of Cconc serves as the total that turns the sizes into fractions before the percentile
    // is taken; f[0] stays unused.
    case 103: {
      double f[51] = {};
      const double total = Get2(Cconc, 0, SizeRows, c, CellCapacity) + 1e-20;
      for (int s = 1; s <= Sizes(); ++s) f[s] = Get2(Cconc, s, SizeRows, c, CellCapacity) / total;
      return PlanGrainPercentile(f, Sizes(), kGrainPercentile);
    }
    case 104: return Bed(Bfractionsum, b);
    // Sums the sizes in the bottom cell that belongs to the bed cell, whichever cell of the column
    // was asked for.
    case 105: {
      const int bottom = BottomCellOfBed(b);
      double sum = 0.0;
      for (int s = 1; s <= Sizes(); ++s) sum += Get2(Cconc, s, SizeRows, bottom, CellCapacity);
      return sum;
    }
    case 107: return Bed(Bwlevel, b);
    default: return 0.0;
  }
}

// Options 1 and 2 hold the inverse of the slope, option 4 the slope itself and option 3 the
// finished angle. A stored 2 gives about 26.6 degrees under option 1 and about 63.4 under option
// 4; a stored 0 under options 1 and 2 becomes a right angle through the infinite quotient.
double BedAngle(int b) {
  switch (kBedAngleOption) {
    case 1: return std::atan(1.0 / Bed(Bbedangle1, b)) * kDegrees;
    case 2: return std::atan(1.0 / Bed(Bbedangle2, b)) * kDegrees;
    case 3: return Bed(Bbedangle3, b);
    case 4: return std::atan(Bed(Bbedangle4, b)) * kDegrees;
    default: return 0.0;
  }
}

// Must name the subcodes that ZValue handles; 106 is not among them.
bool ZHasValues(int sub) { return (sub >= 100 && sub <= 105) || sub == 107; }

bool LayerOk(int layer) { return layer >= 0 && layer < LayerRows; }
// Size 0 passes even when the case has no sizes, since row 0 is read as a total.
bool SizeOk(int size) { return size >= 0 && size < SizeRows && size <= std::max(NoSizes, 0); }
bool PlaneOk(int plane) { return Surfaces != nullptr && plane < SurfacesPlanes; }

}  // namespace

// Decides which value function holds a code: PlanCellValue returns 0 for these, and PlanNodeValue
// returns 0 for the rest.
bool PlanIsNodeCode(char code) {
  switch (code) {
    case 'z': case 'v': case 'y': case 's': case 't': case 'M': return true;
    default: return false;
  }
}

// For codes such as 'h' and 'i' the level matters to the result: they add up from the given cell
// to the top, so only a bottom cell yields the whole column.
bool PlanForcesBedLevel(char code) {
  switch (code) {
    case 'a': case 'b': case 'm': case 'r': case 'h': case 'i': case 'j': case 'F': case 'f': case 'S': return true;
    default: return false;
  }
}

// A code that PlanCellValue handles but this list lacks would pass PlanComputed without a look at
// its arrays.
bool PlanHasValues(const PlanSelection& s) {
  if (PlanIsNodeCode(s.code)) return true;
  switch (s.code) {
    case 'u': case 'V': case 'w': case 'p': case 'k': case 'e': case 'd': case 'I': case 'c': case 'P':
    case 'R': case 'E': case 'K': case 'W': case 'H': case 'T': case 'q': case 'J': case 'i':
    case 'A': case 'D': case 'F': case 'B': case 'C': case 'h': case 'x':
    case 'G': case 'U': case 'Q': case 'O': case 'L': case 'N': case 'f': case 'l': case 'o': case 'a':
    case 'b': case 'r': case 'm': case 'j': case 'Y': case 'X':
      return true;
    case 'S': return kBedAngleOption >= 1 && kBedAngleOption <= 4;
    case 'Z': return ZHasValues(s.subcode);
    default: return false;
  }
}

// The tests run from general to special: no values to read, then node codes with zval, then Cxvel
// for the cell codes, and last the array, layer or size of the single code. A code that reaches
// the final default needs no test beyond Cxvel.
bool PlanComputed(const PlanSelection& s) {
  if (!PlanHasValues(s)) return true;  // nothing is read: one common value
  if (PlanIsNodeCode(s.code)) {
    if (zval == nullptr) return false;
    if (s.code == 's') return PlaneOk(1);
    if (s.code == 't') return PlaneOk(3);
    if (s.code == 'M') return PlaneOk(6);
    return true;
  }
  if (Cxvel == nullptr) return false;
  switch (s.code) {
    case 'I': return Cgammav != nullptr;
    case 'c': return Cconc != nullptr && SizeOk(s.size);
    case 'P': return Cporosity != nullptr;
    case 'R': return Cpres_res != nullptr;
    case 'E': return CresEps != nullptr;
    case 'K': return CresK != nullptr;
    case 'W': return CresW != nullptr;
    case 'H': return CresU != nullptr && CresV != nullptr;
    case 'T': return Csoilstress != nullptr;
    case 'q': case 'x': return Cwq != nullptr && ConstituentRows > kPlotComponent;
    case 'G': return Bgroundwater != nullptr;
    case 'U': return Bedmove != nullptr;
    case 'Q': return Bdefect != nullptr;
    case 'O': return Bconc != nullptr && SizeOk(s.size);
    case 'L': case 'l': return BSedDistrib != nullptr && LayerOk(s.layer);
    case 'N': return Bsolidfraction != nullptr && LayerOk(s.layer);
    case 'f': case 'a': return BSedDistrib != nullptr && LayerOk(s.layer) && SizeOk(s.size);
    // This code reads layer 1 whatever layer is selected, so that layer is the one tested.
    case 'o': return BSedDistrib != nullptr && LayerOk(1);
    case 'b': return Bformheight != nullptr;
    case 'r': case 'h': return Broughness != nullptr;
    case 'j': return Bcohesion != nullptr && LayerOk(s.layer);
    case 'Y': return Bslopediff != nullptr;
    case 'S': return Bbedangle1 != nullptr;
    case 'X': return PlaneOk(5);
    case 'Z':
      switch (s.subcode) {
        case 100: return PlaneOk(6);
        case 101: return PlaneOk(7);
        case 104: return Bfractionsum != nullptr;
        case 107: return Bwlevel != nullptr;
        // Reached by 102, 103 and 105, which read Cconc; PlanHasValues has already sorted out the
        // unknown subcodes.
        default: return Cconc != nullptr && SizeOk(s.size);
      }
    default: return true;
  }
}

// Level 1 is the bed and level znumber the water surface. With the bed at 101.5 and plane 3 at
// 100.2, 't' gives 1.3.
double PlanNodeValue(char code, int i, int j) {
  switch (code) {
    case 'z': return Level(i, j, 1);
    case 'v': return Level(i, j, znumber);
    case 'y': return Level(i, j, znumber) - Level(i, j, 1);
    case 's': return Plane(1, i, j);
    case 't': return Level(i, j, 1) - Plane(3, i, j);
    case 'M': return Plane(6, i, j);
    default: return 0.0;
  }
}

// The bed cell is looked up once for the codes that read bed arrays; it is 0 when the cell has
// none. An unknown code gives 0.
double PlanCellValue(const PlanSelection& s, int c) {
  const int b = BedCellOfCell(c);
  switch (s.code) {
    case 'u': case 'V': return Speed(c);
    case 'w': return Cell(Czvel, c);
    case 'p': return Cell(Cpres, c);
    case 'k': return Cell(Ckinen, c);
    case 'e': return Cell(Cepsilon, c);
    case 'd': return Cell(Cgamma, c);
    case 'I': return Cell(Cgammav, c);
    case 'c': return Get2(Cconc, s.size, SizeRows, c, CellCapacity);
    case 'P': return Cell(Cporosity, c);
    case 'R': return Cell(Cpres_res, c);
    case 'E': return Cell(CresEps, c);
    case 'K': return Cell(CresK, c);
    case 'W': return Cell(CresW, c);
    case 'H': {
      const double u = Cell(CresU, c), v = Cell(CresV, c);
      return std::sqrt(u * u + v * v);
    }
    case 'T': return Get2(Csoilstress, kSoilStressComponent, 13, c, CellCapacity);
    case 'q': return Get2(Cwq, kPlotComponent, ConstituentRows, c, CellCapacity);
    // The largest value from this cell to the top; the search starts at 0, so the result is never
    // negative.
    case 'J': {
      double k = 0.0;
      Upward(c, [&](int e) { k = std::max(k, Cell(Ckinen, e)); });
      return k;
    }
    // Counts this cell and those above it: a cell with two above gives 3. Without a cell the
    // result is 1.
    case 'i': {
      if (c < 1) return 1.0;
      int n = 0;
      Upward(c, [&](int) { ++n; });
      return n;
    }
    case 'A': return ColumnFroudeOrFlux(c, false);
    case 'F': return ColumnFroudeOrFlux(c, true);
    // The mean speed weighted by cell height, unlike the plain mean in 'A' and 'F'. Ckdist of 0.5
    // and 1.5 with speeds 1 and 3 give 5 / 2 = 2.5.
    case 'D': {
      if (c < 1) return 0.0;
      double num = 0.0, den = 0.0;
      Upward(BottomOf(c), [&](int e) {
        num += Speed(e) * Cell(Ckdist, e);
        den += Cell(Ckdist, e);
      });
      return num / (den + 1e-20);
    }
    // A z component of 1 gives 0 degrees, and 0.5 gives about 60.
    case 'B': {
      const int bottom = BottomOf(c);
      const int face = static_cast<int>(Get(Csurfb, bottom, CellCapacity));
      return std::acos(Clamp1(Get(Fvec_z, face, SurfaceCapacity))) * kDegrees;
    }
    // The cross product over the product of the two speeds is the sine of the turn from bottom to
    // top flow, positive when counterclockwise. Bottom (1, 0) and top (1, 1) give about 45
    // degrees. The arcsine stays within a right angle, so a turn of 135 degrees also reads as 45.
    // Still water gives 0 thanks to the 1e-20.
    case 'C': {
      const int bottom = BottomOf(c), top = TopOf(c);
      const double ub = Cell(Cxvel, bottom), vb = Cell(Cyvel, bottom);
      const double ut = Cell(Cxvel, top), vt = Cell(Cyvel, top);
      return std::asin(Clamp1((ub * vt - vb * ut) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20))) *
             kDegrees;
    }
    case 'h': {
      double depth = 0.0;
      Upward(c, [&](int e) { depth += 2.0 * Cell(Ckdist, e); });
      return Bed(Broughness, b) / (depth + 1e-20);
    }
    case 'x': return SurfaceContrast(c);
    case 'G': return Bed(Bgroundwater, b);
    case 'U': return Bed(Bedmove, b);
    case 'Q': return Bed(Bdefect, b);
    case 'O': return Get2(Bconc, s.size, SizeRows, b, BedCellCapacity);
    case 'L': return Distrib(s.layer, 0, b);
    case 'N': return Get2(Bsolidfraction, s.layer, LayerRows, b, BedCellCapacity);
    case 'f': return Distrib(s.layer, s.size, b);
    case 'l': {
      double sum = 0.0;
      for (int l = 0; l < NoLayers; ++l) sum += Distrib(l, 0, b);
      return sum;
    }
    // The number of the size with the largest share. The strict comparison lets the lower number
    // win a tie: shares 0.3, 0.4 and 0.4 give 2. With no positive share the result is 0.
    case 'o': {
      int best = 0;
      double largest = 0.0;
      for (int k = 1; k <= Sizes(); ++k) {
        const double f = Distrib(1, k, b);
        if (f > largest) {
          largest = f;
          best = k;
        }
      }
      return best;
    }
    case 'a': {
      double f[51] = {};
      for (int k = 1; k <= Sizes(); ++k) f[k] = Distrib(s.layer, k, b);
      return PlanGrainPercentile(f, Sizes(), kGrainPercentile);
    }
    case 'b': return Bed(Bformheight, b);
    // A bed value that is practically zero counts as not set, and the roughness of the cell takes
    // its place.
    case 'r': {
      const double r = Bed(Broughness, b);
      return r < 1e-15 ? Cell(Croughness, c) : r;
    }
    // Uses the bottom cell linked to the bed cell, not c itself; a kinetic energy of 0.01 there
    // gives 3.
    case 'm': return 300.0 * Cell(Ckinen, BottomCellOfBed(b));
    case 'j': return Get2(Bcohesion, s.layer, LayerRows, b, BedCellCapacity);
    case 'Y': return std::fabs(Bed(Bslopediff, b));
    case 'S': return BedAngle(b);
    case 'X': return BedPlane(5, b);
    case 'Z': return ZValue(s.subcode, c, b, s.size);
    default: return 0.0;
  }
}

// The count must be tested first, because the shared rule needs at least one size.
double PlanGrainPercentile(const double* f, int n, double p) {
  // The shared rule of the result writers; with no size at all the spare diameter d[0].
  if (n < 1) return SedimentSize[0];
  return GrainPercentile(f, n, p);
}

// A format chosen in the switch must take exactly two doubles, minimum then maximum, because the
// call at the end passes nothing else. Texts that also show a number are printed and returned in
// their own case. A line too long for the buffer is cut off.
std::string PlanLegend(const PlanSelection& s, int size_class, double min, double max) {
  char line[256];
  const char* format = nullptr;
  switch (s.code) {
    case 'z': format = "Bed level, min: %lf m, max %lf m"; break;
    case 'v': format = "Water elevation, min: %lf m, max %lf m"; break;
    case 'y': format = "Water depth, min: %lf m, max %lf m"; break;
    case 's': format = "Bed movements, min: %lf m, max %lf m"; break;
    case 't': format = "Sediment thickness, min: %lf m, max %lf m (Surfaces[LB])"; break;
    case 'M': format = "Slide movements, min: %lf m, max %lf m"; break;
    case 'u': format = "Water velocity, min: %lf m/s, max %lf m/s"; break;
    case 'w': format = "Vertical water velocity, min: %lf m/s, max %lf m/s"; break;
    case 'p': format = "Pressure, min: %lf Pa, max %lf Pa"; break;
    case 'k': format = "Turbulent kinetic energy, min: %lf m2/s2, max %lf m2/s2"; break;
    case 'e': format = "Epsilon, min: %lf m2/s3, max %lf m2/s3"; break;
    case 'd': format = "Horizontal turbulent diffusion, min: %lf Pa.s, max %lf Pa.s"; break;
    case 'I': format = "Vertical turbulent diffusion, min: %lf Pa.s, max %lf Pa.s"; break;
    case 'P': format = "Porosity, min: %lf, max %lf"; break;
    case 'R': format = "Pressure residual, min: %lf m3/s, max %lf m3/s"; break;
    case 'F': format = "Froude number, min: %lf, max %lf "; break;
    case 'C': format = "Secondary current, min: %lf, max %lf degrees"; break;
    case 'h': format = "Roughness to depth ratio, min: %lf m, max %lf m"; break;
    case 'G': format = "Groundwater level, min: %lf m, max %lf m"; break;
    case 'U': format = "Bedchange this time step, min: %lf, max %lf m"; break;
    case 'b': format = "Bed form height, min: %lf m, max %lf m"; break;
    case 'r': format = "Bed roughness, min: %lf m, max %lf m"; break;
    case 'm': format = "Bed shear stress, min: %lf Pa, max %lf Pa"; break;
    case 'j': format = "Bed cohesion, min: %lf Pa, max %lf Pa"; break;
    case 'X': format = "Bedchange history (F 404), min: %lf m, max %lf m"; break;
    // Shows the size_class argument, whereas the bed fraction 'f' shows s.size.
    case 'c':
      std::snprintf(line, sizeof line, "Sediment concentration, size %d, min: %lf, max %lf (volume fraction)",
                    size_class, min, max);
      return line;
    case 'Q':
      std::snprintf(line, sizeof line, "Bed change defect %d, min: %lf m, max %lf m", F277Option, min, max);
      return line;
    case 'f':
      std::snprintf(line, sizeof line, "Bed sediment fraction level %d, size %d, min: %lf, max %lf", s.layer,
                    s.size, min, max);
      return line;
    case 'Z':
      if (s.subcode == 100) format = "Secondary current history (F 404), min: %lf degrees, max %lf degrees";
      if (s.subcode == 101) format = "Safety factor, min: %lf, max %lf";
      if (s.subcode == 104) format = "Bed tracer, min: %lf, max %lf";
      break;
    default: break;
  }
  // Also reached by codes that have values but no text here, such as 'K', and by the other
  // subcodes of 'Z'.
  if (format == nullptr) return "Choose a variable from the menu";
  std::snprintf(line, sizeof line, format, min, max);
  return line;
}
