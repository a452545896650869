// The STL conversion. The centre line of every water column of block 1 is intersected with
// every triangle of the body's surface (no spatial index: columns times triangles tests);
// the crossing levels, sorted, pair up into the intervals inside the body.
#include "gridgen/stl_conversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/params.h"
#include "grid/plane_predicates.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"

namespace {

// An empty level slot holds this; a level at or below kEmptyBelow is no level.
constexpr double kEmptySlot = -1e20;
constexpr double kEmptyBelow = -1e15;
// Two crossing levels closer than this are one face met twice.
constexpr double kCoincident = 0.0001;
// The profile inside the body and outside it.
constexpr double kInside = 1000.0;
// Offsets of the profile points around the crossings.
constexpr double kBelowLowest = 10.0, kAboveHighest = 100.0, kEdge = 0.01;
constexpr double kFillerStep = 0.2;
// A triangle whose normal has a vertical part below this share of its length stands upright.
constexpr double kVertical = 1e-12;

struct Corner {
  double x, y, z;
};
struct StlTriangle {
  Corner c[3];
};
std::vector<StlTriangle> StlTriangles;
const RunStartReset kFreshRun([] {
  StlTriangles.clear();
});

bool Filled(double level) { return level > kEmptyBelow; }

// Level slots of data set 0: parameter 0 the crossing levels, parameter 1 the orientation.
double* Levels(int b) { return VegParameters[b][0][0]; }
double* Orientation(int b) { return VegParameters[b][0][1]; }
int Slots() { return F201Option2; }

// The vegetation table with its sizes when the vegetation reader has not made it.
bool MakeVegetationTable(double* megabytes) {
  if (VegParameters) return true;
  const size_t cells = static_cast<size_t>(BedCellCapacity > 0 ? BedCellCapacity : 1);
  const size_t sets = static_cast<size_t>(std::max(F201Option3, 1));
  const size_t params = static_cast<size_t>(std::max(F201Option1, 1) + 1);
  const size_t slots = static_cast<size_t>(std::max(F201Option2, 1));
  double* data = new (std::nothrow) double[cells * sets * params * slots]();
  double** rows = new (std::nothrow) double*[cells * sets * params];
  double*** planes = new (std::nothrow) double**[cells * sets];
  double**** table = new (std::nothrow) double***[cells];
  if (!data || !rows || !planes || !table) return false;
  for (size_t r = 0; r < cells * sets * params; ++r) rows[r] = data + r * slots;
  for (size_t p = 0; p < cells * sets; ++p) planes[p] = rows + p * params;
  for (size_t b = 0; b < cells; ++b) table[b] = planes + b * sets;
  VegParameters = table;
  *megabytes += cells * sets * params * slots * sizeof(double) / 1e6;
  return true;
}

FILE* OpenStl() {
  if (FILE* f = std::fopen("stlfile.stl", "r")) return f;
  return std::fopen("stlfileb.stl", "r");
}

// The text of the STL file as words; a byte of value 255 ends it.
std::vector<std::string> Words(FILE* f, long* facets) {
  std::vector<std::string> words;
  std::string word;
  *facets = 0;
  for (int ch; (ch = std::fgetc(f)) != EOF && ch != 255;) {
    if (std::isspace(ch)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += static_cast<char>(ch);
  }
  if (!word.empty()) words.push_back(word);
  for (const std::string& w : words)
    for (size_t at = w.find("facet"); at != std::string::npos; at = w.find("facet", at + 1)) ++*facets;
  return words;
}

[[noreturn]] void BadNumber(const std::string& text) {
  Log("Error in stlfile.stl: the vertex value '%s' is not a number\n\n", text.c_str());
  EndProcess(-4);
}

double Number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) BadNumber(text);
  return v;
}

// The triangles read completely: a "facet" with its three "vertex" lines.
void ReadTriangles(const std::vector<std::string>& words, FILE* geodata) {
  StlTriangles.clear();
  for (size_t k = 0; k < words.size(); ++k) {
    if (words[k] != "facet") continue;
    StlTriangle t{};
    int corners = 0;
    size_t m = k + 1;
    for (; m < words.size() && words[m] != "facet" && words[m] != "endfacet"; ++m) {
      if (words[m] != "vertex" || corners == 3 || m + 3 >= words.size()) continue;
      t.c[corners++] = {Number(words[m + 1]), Number(words[m + 2]), Number(words[m + 3])};
      m += 3;
    }
    if (corners == 3) {
      StlTriangles.push_back(t);
      std::fprintf(geodata, "E %lf %lf %lf\n", t.c[0].x, t.c[0].y, t.c[0].z);
      char text[64];
      std::snprintf(text, sizeof text, "Point %ld  ", static_cast<long>(StlTriangles.size()));
      SetStatusText(text);
    }
    k = m - 1;
  }
}

bool Vertical(const StlTriangle& t) {
  const double ax = t.c[0].x - t.c[1].x, ay = t.c[0].y - t.c[1].y, az = t.c[0].z - t.c[1].z;
  const double bx = t.c[0].x - t.c[2].x, by = t.c[0].y - t.c[2].y, bz = t.c[0].z - t.c[2].z;
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  return std::fabs(nz) <= kVertical * std::sqrt(nx * nx + ny * ny + nz * nz);
}

int BedCellOfColumn(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity ? b : 0;
}

template <class F>
void ForColumnsOfBlock1(F f) {
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j)
      if (const int b = BedCellOfColumn(i, j)) f(i, j, b);
}

int LevelCount(int b) {
  int n = 0;
  for (int s = 0; s < Slots(); ++s) n += Filled(Levels(b)[s]);
  return n;
}

}  // namespace

double TrianglePlaneLevel(int triangle, double x, double y) {
  if (triangle < 0 || triangle >= static_cast<int>(StlTriangles.size())) return NAN;
  const StlTriangle& t = StlTriangles[triangle];
  const Corner &p1 = t.c[0], &p2 = t.c[1], &p3 = t.c[2];
  const double ax = p1.x - p2.x, ay = p1.y - p2.y, az = p1.z - p2.z;
  const double bx = p1.x - p3.x, by = p1.y - p3.y, bz = p1.z - p3.z;
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  return p1.z - (nx * (x - p1.x) + ny * (y - p1.y)) / nz;
}

void SortColumnLevels() {
  if (!VegParameters || NoBlocks < 1) return;
  const int L = Slots();
  ForColumnsOfBlock1([&](int, int, int b) {
    double* z = Levels(b);
    double* h = Orientation(b);
    if (!Filled(z[0])) return;
    for (int pass = 0; pass < L - 1; ++pass) {
      bool swapped = false;
      for (int s = 0; s + 1 < L; ++s)
        if (Filled(z[s + 1]) && z[s + 1] < z[s]) {
          std::swap(z[s], z[s + 1]);
          std::swap(h[s], h[s + 1]);
          swapped = true;
        }
      if (!swapped) break;
    }
    int m = 0;
    for (int k = 1; k < L; ++k)
      if (!Filled(z[k]) && Filled(z[k - 1])) {
        m = k;
        break;
      }
    for (int a = 0; a + 1 < m; ++a) {
      if (!Filled(z[a + 1]) || std::fabs(z[a + 1] - z[a]) >= kCoincident) continue;
      // One face met twice: both crossings go when the column's count is even, one when odd.
      const int shift = m % 2 == 0 ? 2 : 1;
      for (int s = a; s < m; ++s) {
        z[s] = s + shift < L ? z[s + shift] : kEmptySlot;
        h[s] = s + shift < L ? h[s + shift] : 0.0;
      }
    }
  });
}

int ConvertStlToVegdata() {
  FILE* stl = OpenStl();
  if (!stl) LogAndExit(-4, "Could not read 'stlfile.stl' or 'stlfileb.stl' files\n\n");
  FILE* veg = std::fopen("vegdata.sl", "w");
  if (!veg) {
    std::fclose(stl);
    LogAndExit(-4, "Could not open 'vegdata.sl' file\n\n");
  }
  FILE* geo = std::fopen("geodata.sl", "w");
  if (!geo) {
    std::fclose(stl);
    std::fclose(veg);
    LogAndExit(-4, "Could not open 'geodata.sl' file\n\n");
  }
  long facets = 0;
  const std::vector<std::string> words = Words(stl, &facets);
  std::fclose(stl);
  const long count = facets / 2;  // "facet" and "endfacet" of every triangle
  Log("Have read %ld triangles from stlfile.stl file\n", count);
  if (count == 0) {
    std::fclose(veg);
    std::fclose(geo);
    return -1;
  }
  double megabytes = 0.0;
  if (!MakeVegetationTable(&megabytes) || Slots() < 1) {
    Log("Allocated %lf Mbyte when out of memory\n", megabytes);
    std::fclose(veg);
    std::fclose(geo);
    return -1;
  }
  megabytes += count * (9 * sizeof(double)) / 1e6;
  Log("Have allocated %lf MB arrays of vegparameters and %ld triangles\n", megabytes, count);
  ReadTriangles(words, geo);
  std::fprintf(geo, "Z 0 0 0 \n");
  std::fclose(geo);

  const int L = Slots();
  for (int b = 1; b <= NoBedCells && b < BedCellCapacity; ++b)
    for (int s = 0; s < L; ++s) {
      Levels(b)[s] = kEmptySlot;
      Orientation(b)[s] = 0.0;
    }
  std::vector<char> upright(StlTriangles.size());
  for (size_t t = 0; t < StlTriangles.size(); ++t) upright[t] = Vertical(StlTriangles[t]);
  ForColumnsOfBlock1([&](int i, int j, int b) {
    const double xc = 0.25 * (xcoord[i][j] + xcoord[i - 1][j] + xcoord[i][j - 1] + xcoord[i - 1][j - 1]);
    const double yc = 0.25 * (ycoord[i][j] + ycoord[i - 1][j] + ycoord[i][j - 1] + ycoord[i - 1][j - 1]);
    for (size_t t = 0; t < StlTriangles.size(); ++t) {
      // An upright face has no level over a point; the faces beside it close the body.
      if (upright[t]) continue;
      const StlTriangle& tr = StlTriangles[t];
      const int h = PointInTriangle(xc, yc, tr.c[0].x, tr.c[0].y, tr.c[1].x, tr.c[1].y, tr.c[2].x, tr.c[2].y);
      if (h == 0) continue;
      double* z = Levels(b);
      for (int s = 0; s < L; ++s)
        if (!Filled(z[s])) {
          z[s] = TrianglePlaneLevel(static_cast<int>(t), xc, yc);
          Orientation(b)[s] = h;
          break;
        }
    }
  });
  SortColumnLevels();

  int most = 0;
  ForColumnsOfBlock1([&](int, int, int b) { most = std::max(most, LevelCount(b)); });
  const int M = std::max(most, (L - 2) / 2);
  // Every line carries its crossings in pairs and filler groups of four up to M levels: an
  // odd M is rounded up to the next pair, and the header counts what the lines carry.
  const long points = 2L * (M + M % 2) + 2;
  std::fprintf(veg, "U 1 %ld 1\n", points);
  ForColumnsOfBlock1([&](int i, int j, int b) {
    const int w = LevelCount(b);
    const double* z = Levels(b);
    if (w % 2 == 1) {
      // A line through the body crosses its surface an even number of times: this column
      // met a gap or an edge of the surface and is left out.
      Log("Error for cell (%ld,%ld), number of surfaces is %d\n\n", static_cast<long>(i), static_cast<long>(j), w);
      return;
    }
    if (w <= 1) return;
    std::fprintf(veg, "N %ld %ld %lf ", static_cast<long>(i), static_cast<long>(j), z[0] - kBelowLowest);
    for (int a = 0; a + 1 < w; a += 2)
      std::fprintf(veg, "%lf %lf %lf %lf ", z[a] - kEdge, z[a], z[a + 1], z[a + 1] + kEdge);
    int fillers = 0;
    for (int D = w; D < M; D += 2, ++fillers) {
      const double F = z[w - 1] + kBelowLowest + D;
      std::fprintf(veg, "%lf %lf %lf %lf ", F, F + kFillerStep, F + 2 * kFillerStep, F + 3 * kFillerStep);
    }
    std::fprintf(veg, "%lf ", z[w - 1] + kAboveHighest);
    std::fprintf(veg, "0.0 ");
    for (int a = 0; a + 1 < w; a += 2) std::fprintf(veg, "0.0 %.1f %.1f 0.0 ", kInside, kInside);
    for (int k = 0; k < fillers; ++k) std::fprintf(veg, "0.0 0.0 0.0 0.0 ");
    std::fprintf(veg, "0.0 \n");
  });
  std::fclose(veg);
  return 0;
}
