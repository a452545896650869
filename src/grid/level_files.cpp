// The level files "koordina", "koomink" and "koomin".
#include "grid/level_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "grid/grid_services.h"
#include "model/case_files.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/scan.h"

namespace {

// Number of lines a level file may hold.
long LineLimit() { return 5L * inumber * jnumber; }

void SetStatusFormatted(const char* fmt, const char* name) {
  char text[128];
  std::snprintf(text, sizeof text, fmt, name);
  SetStatusText(text);
}

// The plan extent of the points of all blocks, for grids whose file gave none.
PlanExtent BlockExtent() {
  // Grid lines start at istart - 1. The index limits keep a block record that reaches too far
  // inside the tables, and without blocks the extent stays empty.
  PlanExtent e;
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, inumber + 1); ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, jnumber + 1); ++j)
        e.Add(xcoord[i][j], ycoord[i][j]);
  }
  return e;
}

// Applies one lowest-bed line after its checks; returns -58 on a point mismatch.
// kind is "koomin" or "koomink".
int ApplyLowerLimit(const char* kind, int i, int j, double x, double y, double zmin, bool checkPoint,
                    double tolerance) {
  if (checkPoint && (std::fabs(x - xcoord[i][j]) > tolerance || std::fabs(y - ycoord[i][j]) > tolerance)) {
    Log("Error in %s file for point (%d,%d)\n", kind, i, j);
    Log("X-values: grid: %lf, koomin: %lf\n", xcoord[i][j], x);
    Log("Y-values: grid: %lf, koomin: %lf\n", ycoord[i][j], y);
    return -58;
  }
  const double bed = zval[i][j][1];
  // With F249_1 = 0 the lower limit is pulled down to the bed; otherwise the warning is logged and
  // the higher level is stored as read.
  if (zmin > bed) {
    Log("Warning, %s levels above koordina levels at grid line intersection (%d,%d).\n", kind, i, j);
    if (F249_1 == 0) {
      Log("Lowering %s level from %lf m. to %lf m. at this point.\n", kind, zmin, bed);
      zmin = bed;
    }
  }
  Surfaces[3][i][j] = zmin;
  if (SlideOption > 0) Surfaces[5][i][j] = zmin + 0.1;
  return 0;
}

// Takes over f and closes it on each way out. The tolerance grows with the larger side of the plan
// extent, so that coordinates of a large grid may differ more: a span of 2000 allows 0.02. An
// empty extent gives tolerance 0, where only equal coordinates pass.
int ReadKoomink(FILE* f, const PlanExtent& given) {
  const PlanExtent extent = given.Empty() ? BlockExtent() : given;
  const double span = extent.Empty() ? 0.0 : std::max(extent.xmax - extent.xmin, extent.ymax - extent.ymin);
  const double tolerance = 1e-5 * span;
  int code = 0;
  for (long n = 0; n < LineLimit(); ++n) {
    int i, j;
    double x, y, zmin, unused;
    // Anything but six converted values ends the reading with the code still 0. The sixth value
    // has to be present but is not used.
    if (ScanChecked(f, ScanSource{"koomink", 1}, "%d %d %lf %lf %lf %lf\n", &i, &j, &x, &y, &zmin, &unused) != 6) break;
    if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) {
      std::fclose(f);
      Log("Error reading koomink file.\n");
      Log("One of the indexes (%d,%d) in the koomink file is outside\n", i, j);
      LogAndExit(-1, "the G 1 data set values in the control file\n\n");
    }
    if ((code = ApplyLowerLimit("koomink", i, j, x, y, zmin, true, tolerance)) != 0) break;
  }
  std::fclose(f);
  return code;
}

// Differs from ReadKoomink in its fixed tolerance of 0.01, in a point check that runs only when
// F399_1 is 0, and in a narrower index range that ends at inumber - 2 and jnumber - 2.
int ReadKoomin(FILE* f) {
  int code = 0;
  for (long n = 0; n < LineLimit(); ++n) {
    int i, j;
    double x, y, zmin;
    if (ScanChecked(f, ScanSource{"koomin", 1}, "%d %d %lf %lf %lf\n", &i, &j, &x, &y, &zmin) != 5) break;
    if (i < 0 || i > inumber - 2 || j < 0 || j > jnumber - 2) {
      std::fclose(f);
      Log("Error reading koomin file.\n");
      Log("One of the indexes (%d,%d) in the koomin file is larger\n", i, j);
      LogAndExit(-1, "than the G 1 data set values in the control file\n\n");
    }
    if ((code = ApplyLowerLimit("koomin", i, j, x, y, zmin, F399_1 == 0, 0.01)) != 0) break;
  }
  std::fclose(f);
  return code;
}

// Lateral spacing of grid line i of block 1: the mean distance between its points.
double LateralSpacing(const BlockRecord& r, int i) {
  // The points run from jstart - 1 to jend, so this counts the gaps between them: jstart 2 and
  // jend 5 give 4 gaps between points 1 .. 5.
  const int n = r.jend - r.jstart + 1;
  if (n < 1) return 0.0;
  double length = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j)
    length += std::hypot(xcoord[i][j] - xcoord[i][j - 1], ycoord[i][j] - ycoord[i][j - 1]);
  return length / n;
}

// The lower limit from the control data sets when no level file exists.
void DefaultLowerLimit() {
  if (LevelPlaneMode == 41 || LevelPlaneMode == 42 || LevelPlaneMode == 0) {
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) {
        const double bed = zval[i][j][1];
        Surfaces[3][i][j] = LevelPlaneMode == 41 ? bed - F41_1 : LevelPlaneMode == 42 ? F42_1 : bed - 10.0;
      }
  } else if (LevelPlaneMode == 375 && NoBlocks >= 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, inumber + 1); ++i) {
      const double s = LateralSpacing(r, i);
      for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, jnumber + 1); ++j) {
        const int k = j - (r.jstart - 1);
        // Number of gaps to the nearer side of the block, so the movable layer is zero at both
        // sides and thickens inwards. With six gaps w runs 0, 1, 2, 3, 2, 1, 0; spacing 5 then
        // gives thicknesses 0, 1, 2, 3, with F41_1 as the ceiling.
        const int w = std::min(k, r.jend - r.jstart + 1 - k);
        Surfaces[3][i][j] = zval[i][j][1] - std::min(F41_1, 0.2 * s * w);
      }
    }
  }
  if (F450_1 == 1) {
    // Replaces the limit set above. The layer is the water depth minus F450_2, held between 0 and
    // L: bed 2, water 5, F450_2 = 1 and L = 1.5 give a limit of 0.5. In the other modes L is 0 and
    // the limit equals the bed.
    const double L = (LevelPlaneMode == 41 || LevelPlaneMode == 375) ? F41_1 : 0.0;
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) {
        const double bed = zval[i][j][1];
        Surfaces[3][i][j] = bed - std::max(0.0, std::min(zval[i][j][znumber] - bed - F450_2, L));
      }
  }
  if (SlideOption > 0)
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) Surfaces[5][i][j] = std::max(Surfaces[3][i][j], 0.1);
}

}  // namespace

void ReadKoordina() {
  char name[64];
  CaseFileName(name, sizeof name, "koordina");
  FILE* f = OpenOptional(name, "r", -1);
  if (!f) {
    SetStatusFormatted("have not used %s file ", name);
    return;
  }
  for (long n = 0; n < LineLimit(); ++n) {
    int i, j;
    double x, y, zbed, zsurf;
    const ScanSource src{name, 1};
    const int got = ScanChecked(f, src, "%d %d %lf %lf %lf %lf\n", &i, &j, &x, &y, &zbed, &zsurf);
    if (got != 6) {
      AtEndOfRecords(f, src, got, 6);  // a record cut short or not converting is refused
      break;
    }
    // A point outside the tables is skipped silently here, whereas the koomink and koomin readers
    // stop the run.
    if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) continue;
    xcoord[i][j] = x;
    ycoord[i][j] = y;
    zval[i][j][1] = zbed;
    // The water level goes into both of the top two planes, so they agree after reading.
    zval[i][j][znumber] = zval[i][j][znumber + 1] = zsurf;
    Surfaces[0][i][j] = zbed;
  }
  std::fclose(f);
  if (F112_1 == 0) {
    Log("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n");
    Log("you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n");
    Log("correct initially.\n\n\n");
  }
  // Has to come after the loop, because the levels just read would otherwise overwrite those taken
  // from the parent block.
  if (F238Option == 3 || F238Option == 5) SurfaceFromParentBlock();
}

// The first file found wins: "koomink", then "koomin", then the control data. Each route compares
// with or starts from zval[i][j][1], so the bed levels must be final before this call.
int ReadLowerBedLimit(const PlanExtent& extent) {
  if (FILE* f = OpenOptional("koomink", "r", -1)) return ReadKoomink(f, extent);
  char name[64];
  CaseFileName(name, sizeof name, "koomin");
  if (FILE* f = OpenOptional(name, "r", -1)) return ReadKoomin(f);
  SetStatusFormatted("Have not used %s file", name);
  DefaultLowerLimit();
  return 0;
}
