#include "common/sound_grid.h"

#include <algorithm>
#include <cmath>

#include "common/batch.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "solver/active_range.h"

namespace {

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec Point(int p) { return {Px[p], Py[p], Pz[p]}; }

int Corner(int c, int k) {
  int* const t[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  return t[k][c];
}

// Faces by side code 1 S, 2 E, 3 N, 4 W, 5 B, 6 T: the cell corners in the order the face
// lists them, and the sign that makes the vector point out of the cell (the listed order
// points from Fcell1 to Fcell2; the cell is Fcell1 of its E, N and T faces).
constexpr int kFace[7][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3},
                             {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};
constexpr double kOutward[7] = {0, -1, 1, 1, -1, -1, 1};

// Area vector of the quadrilateral of the four corners: half the cross product of its diagonals.
Vec FaceVector(int c, int side) {
  const Vec a = Point(Corner(c, kFace[side][0])), b = Point(Corner(c, kFace[side][1]));
  const Vec d = Point(Corner(c, kFace[side][2])), e = Point(Corner(c, kFace[side][3]));
  const Vec v = Cross(d - a, e - b);
  return {0.5 * v.x, 0.5 * v.y, 0.5 * v.z};
}
Vec Outward(int c, int side) {
  const Vec v = FaceVector(c, side);
  const double s = kOutward[side];
  return {s * v.x, s * v.y, s * v.z};
}

int* FaceTable(int side) {
  int* const t[7] = {nullptr, Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
  return t[side];
}

}  // namespace

GridSoundness MeasureGrid() {
  GridSoundness g;
  metric();
  BedMake();
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
  const std::string before = FileExists("boogie") ? ReadFile("boogie") : "";
  CheckUnstructuredGrid();
  CheckGridConnectivity();
  const std::string after = ReadFile("boogie");
  const std::string added = after.size() >= before.size() ? after.substr(before.size()) : after;
  size_t pos = 0;
  while (pos < added.size()) {
    size_t end = added.find('\n', pos);
    if (end == std::string::npos) end = added.size();
    const std::string line = added.substr(pos, end - pos);
    if (line.find("rror") != std::string::npos) g.checkErrors += line + "\n";
    pos = end + 1;
  }

  g.cells = NoCells;
  g.smallestVolume = NoCells > 0 ? Cvolume[1] : 0.0;
  g.smallestVolumeCell = NoCells > 0 ? 1 : 0;
  double largestFace = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Cvolume[c] < g.smallestVolume) {
      g.smallestVolume = Cvolume[c];
      g.smallestVolumeCell = c;
    }
    Vec sum;
    double largest = 0.0;
    for (int side = 1; side <= 6; ++side) {
      const Vec v = Outward(c, side);
      sum = sum + v;
      largest = std::max(largest, Length(v));
    }
    largestFace = std::max(largestFace, largest);
    const double closure = largest > 0.0 ? Length(sum) / largest : Length(sum);
    if (closure > g.worstClosure) {
      g.worstClosure = closure;
      g.worstClosureCell = c;
    }
  }
  for (int c = 1; c <= NoCells; ++c)
    for (int side : {2, 3, 6}) {  // each shared face once, from its Fcell1
      const int s = FaceTable(side)[c];
      const int other = Fcell2[s];
      if (s <= 0 || other <= 0 || Fcell1[s] != c) continue;
      const int otherSide = side == 2 ? 4 : side == 3 ? 1 : 5;
      if (FaceTable(otherSide)[other] != s) continue;  // the checks report this one
      const double mismatch = Length(Outward(c, side) + Outward(other, otherSide)) / (largestFace + 1e-300);
      if (mismatch > g.worstSharedFace) {
        g.worstSharedFace = mismatch;
        g.worstSharedSurface = s;
      }
    }
  return g;
}
