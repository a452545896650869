// The slope-stability angles of every water column: the control values, overwritten column by
// column from the optional file "bedangle".
#include <cmath>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "morphology/grid_walk.h"

using namespace morphology;

namespace {

// Degrees to radians as the angles of the file have always been converted (3.1415 / 180), so
// that 90 degrees gives a small cotangent rather than 0.
constexpr double kDegree = 0.01745277777777778;
const ScanSource kSource{"bedangle", 1};

void SetColumn(int b, double a1, double a2, double a3, double a4) {
  if (!BedValid(b)) return;
  if (Bbedangle1) Bbedangle1[b] = a1;
  if (Bbedangle2) Bbedangle2[b] = a2;
  if (Bbedangle3) Bbedangle3[b] = a3;
  if (Bbedangle4) Bbedangle4[b] = a4;
}

bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int ch;
  while ((ch = std::fgetc(f)) != EOF && ch != '\n') line->push_back(static_cast<char>(ch));
  return ch != EOF || !line->empty();
}

}  // namespace

void ReadBedAngles() {
  FILE* f = OpenOptional("bedangle", "r", 1);
  if (!f) {
    SetStatusText("have not used 'bedangle' file ");
    return;
  }
  if (NoBedCells == 0) BedMake();
  for (int i = 2; i <= inumber; ++i)
    for (int j = 2; j <= jnumber; ++j)
      SetColumn(BedOfCell(ColumnCell(i, j)), F109Value1, F109Value2, F109Value3, F56_2);
  const long limit = 5L * inumber * jnumber;
  int used = 0;
  std::string line;
  for (long read = 0; read < limit && ReadLine(f, &line); ++read) {
    int i = 0, j = 0;
    double a1, a2, a3, a4;
    // A line with fewer numbers ends the lines; one with a value that is no finite number is
    // refused (it would set the column's angles from NaN).
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &a1, &a2, &a3, &a4) != 6) break;
    if (!std::isfinite(a1) || !std::isfinite(a2) || !std::isfinite(a3) || !std::isfinite(a4))
      RefuseRecord(kSource, read + 1, "'%s' holds a value that is not a finite number", line.c_str());
    if (!(i > 0 && i < inumber && j > 0 && j < jnumber)) continue;
    SetColumn(BedOfCell(ColumnCell(i, j)), 1.0 / std::tan(a1 * kDegree), 1.0 / std::tan(a2 * kDegree), a3,
              std::tan(a4 * kDegree));
    ++used;
  }
  std::fclose(f);
  Log("Have read %d bed angle data sets bedangle file\n", used);
  F274Option = 2;
}
