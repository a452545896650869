#include "output/weir_stl.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/scan.h"
#include "output/file_names.h"
#include "output/out_file.h"

namespace {

constexpr int kMaxWeirPairs = 499;

struct Point3 {
  double x, y, z;
};

void Facet(OutFile& out, const Point3& a, const Point3& b, const Point3& c) {
  out.Print(" facet normal 0 0 0\n");
  out.Print("  outer loop\n");
  for (const Point3* p : {&a, &b, &c})
    out.Print("   vertex %lf %lf %lf\n", out.Value(p->x), out.Value(p->y), out.Value(p->z));
  out.Print("  endloop\n");
  out.Print(" endfacet\n");
}

}  // namespace

int WriteWeirStl() {
  FILE* in = OpenOptional("weir.txt", "r", 1);
  if (!in) return 1;
  // Rows of the two rings; reading stops at the first line without six numbers.
  std::vector<Point3> p1, p2;
  char* line = nullptr;
  size_t capacity = 0;
  // The line buffer goes back also when a refusal ends the reading.
  const std::unique_ptr<char*, void (*)(char**)> release(&line, [](char** t) { std::free(*t); });
  // A blank line ends the rows; a row that does not hold six finite numbers is refused.
  const ScanSource src{"weir.txt", 1};
  long lineNumber = 0;
  while (static_cast<int>(p1.size()) < kMaxWeirPairs && getline(&line, &capacity, in) > 0) {
    ++lineNumber;
    Point3 a, b;
    if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z) != 6) {
      if (std::strspn(line, " \t\r\n") == std::strlen(line)) break;
      line[std::strcspn(line, "\r\n")] = 0;
      RefuseRecord(src, lineNumber, "'%s' does not hold the six coordinates of a row", line);
    }
    for (double v : {a.x, a.y, a.z, b.x, b.y, b.z})
      if (!std::isfinite(v)) {
        line[std::strcspn(line, "\r\n")] = 0;
        RefuseRecord(src, lineNumber, "'%s' holds a value that is not a finite number", line);
      }
    p1.push_back(a);
    p2.push_back(b);
  }
  std::fclose(in);
  const int n = static_cast<int>(p1.size());
  Point3 m1{0, 0, 0}, m2{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    m1 = {m1.x + p1[k].x, m1.y + p1[k].y, m1.z + p1[k].z};
    m2 = {m2.x + p2[k].x, m2.y + p2[k].y, m2.z + p2[k].z};
  }
  if (n > 0) {
    m1 = {m1.x / n, m1.y / n, m1.z / n};
    m2 = {m2.x / n, m2.y / n, m2.z / n};
    // Both polylines are closed rings.
    p1.push_back(p1[0]);
    p2.push_back(p2[0]);
  }

  OutFile out(CreateOrExit("weir.stl"), "weir.stl");
  out.Print("solid weir_construction\n");
  // The wall between the two rings, then the cap of each ring towards its mean point.
  for (int k = 0; k < n; ++k) {
    Facet(out, p1[k], p2[k], p1[k + 1]);
    Facet(out, p1[k + 1], p2[k], p2[k + 1]);
  }
  for (int k = 0; k < n; ++k) Facet(out, p1[k], p1[k + 1], m1);
  for (int k = 0; k < n; ++k) Facet(out, p2[k + 1], p2[k], m2);
  out.Print("endsolid korvusurf");
  out.Close();
  return 0;
}
