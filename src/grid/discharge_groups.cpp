#include "grid/discharge_groups.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "control/params.h"
#include "grid/grid_index.h"
#include "grid/grid_services.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surfaces.h"

namespace {

const char* const kRoutine = "SetDefaultDischargeGroups";

// Twice the mean water depth at the two ends of the segment j of grid line i.
double SegmentDepth(int i, int j) {
  const int zn = znumber;
  return zval[i][j][zn] - zval[i][j][1] + zval[i][j - 1][zn] - zval[i][j - 1][1];
}

// Plan points of the segments of grid line i of block 1: every segment, or the wet ones.
void LinePoints(DischargeGroup& g, int i, bool wet_only) {
  const BlockRecord& b = BlockTable[1];
  int n = 0;
  for (int j = b.jstart; j <= b.jend; ++j) {
    if (wet_only && !(SegmentDepth(i, j) > F94Value1)) continue;
    if (n >= kGroupMaxPoints) {
      Log("Error in SetDefaultDischargeGroups: more than %d points in a discharge group\n",
          kGroupMaxPoints);
      EndProcess(-1);
    }
    g.x[n] = 0.5 * (xcoord[i][j - 1] + xcoord[i][j]);
    g.y[n] = 0.5 * (ycoord[i][j - 1] + ycoord[i][j]);
    ++n;
  }
  g.xyno = n;
}

void SetGroupValues(int group, int inflow, int lowlevel, int levels) {
  DischargeGroup& g = DischargeGroups[group];
  g.inflow = inflow;
  g.lowlevel = lowlevel;
  g.levels = levels;
  g.zerograd = F263Value[group] >= 0 ? F263Value[group] : 0;
  if (F237Discharge[group] > 0.0 && g.discharge < 1e-20) g.discharge = F237Discharge[group] * 1000.0;
  g.surfaces = 0;
  g.wqconc = 0.0;
}

}  // namespace

void SetDefaultDischargeGroups() {
  const int mode1 = DischargeGroupOption, mode2 = F314Option2;
  const bool group1 = (mode1 >= 1 && mode1 <= 7) || mode1 > 10;
  const bool group2 = mode2 >= 1 && mode2 <= 3;
  if (!group1 && !group2) return;
  if (CheckedNoBlocks(kRoutine) < 1) return;
  CheckBlockColumns(kRoutine, 1);
  const BlockRecord& b = BlockTable[1];
  // Grid lines i = istart - 1 and i = iend with the points j - 1 .. j of every segment.
  if (b.istart - 1 < 0 || b.jstart - 1 < 0) {
    Log("Grid error in SetDefaultDischargeGroups: block 1 starts at column (%d, %d)\n", b.istart,
        b.jstart);
    EndProcess(-1);
  }

  if (group1) {
    DischargeGroup& g = DischargeGroups[1];
    const int up = b.istart - 1;
    int low = 1, high = 999;
    bool wet_only = true;
    bool new_points = true;
    switch (mode1) {
      case 1: wet_only = false; break;
      case 2: break;
      case 3: low = 19; high = 20; break;
      case 4: new_points = Iter.load() <= 0; break;
      case 5: low = 17; high = 19; break;
      case 6: high = 36; break;
      case 7: high = 70; break;
      default: low = high = mode1; wet_only = false; break;  // 11 to 1000: one layer
    }
    SetGroupValues(1, 1, low, high);
    if (new_points) LinePoints(g, up, wet_only);
    SetDischargeSurfaces(1);
  }
  if (group2) {
    DischargeGroup& g = DischargeGroups[2];
    const int down = b.iend;
    int low = 1, high = 999;
    bool wet_only = false;
    if (mode2 == 2) wet_only = true;
    if (mode2 == 3) low = high = 2;
    SetGroupValues(2, 0, low, high);
    LinePoints(g, down, wet_only);
    SetDischargeSurfaces(2);
  }
}

int GroupWithoutFace() {
  for (int g = 1; g < kDischargeGroups && g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (std::fabs(grp.discharge) > 1e-20 && grp.surfaces <= 0) return g;
  }
  return 0;
}

double GroupWettedArea(int g) {
  const DischargeGroup& grp = DischargeGroups[g];
  double area = 0.0;
  for (int k = 0; k < std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); ++k) {
    const int f = grp.surf[k];
    if (f >= 1 && f <= NoSurfaces) area += Fareas[f];
  }
  return area;
}

int GroupWithoutWettedArea() {
  for (int g = 1; g < kDischargeGroups && g <= 9; ++g)
    if (std::fabs(DischargeGroups[g].discharge) > 1e-20 && !(GroupWettedArea(g) > 1e-12)) return g;
  return 0;
}

namespace {

// Grid line of a group's face: the grid line i (side 'i') or j (side 'j') of the structured
// grid the face stands on, from the column of its cell (0 when the column is not found).
struct FaceLine {
  char side;
  int line;
  bool operator<(const FaceLine& o) const { return side != o.side ? side < o.side : line < o.line; }
};

FaceLine LineOfFace(int s, const std::vector<std::pair<int, int>>& column_of_bottom) {
  const int c = Fcell1[s] >= 1 ? Fcell1[s] : Fcell2[s];
  if (c < 1 || c > NoCells) return {'i', 0};
  int bottom = c;
  for (int n = 0; Ccellb[bottom] >= 1 && Ccellb[bottom] <= NoCells && n <= znumber + 2; ++n) bottom = Ccellb[bottom];
  const auto [i, j] = column_of_bottom[bottom];
  if (s == Csurfw[c]) return {'i', i - 1};
  if (s == Csurfe[c]) return {'i', i};
  if (s == Csurfs[c]) return {'j', j - 1};
  if (s == Csurfn[c]) return {'j', j};
  return {'i', 0};
}

}  // namespace

void RefuseGroupsWithoutWettedArea() {
  // Bottom cell of every water column -> its column (i, j).
  std::vector<std::pair<int, int>> column_of_bottom(static_cast<size_t>(NoCells) + 1, {0, 0});
  if (zval)
    for (int i = 0; i <= inumber + 1; ++i)
      for (int j = 0; j <= jnumber + 1; ++j) {
        const int c = static_cast<int>(zval[i][j][0]);
        if (c >= 1 && c <= NoCells) column_of_bottom[c] = {i, j};
      }
  int refused = 0;
  for (int g = 1; g < kDischargeGroups && g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (!(std::fabs(grp.discharge) > 1e-20) || grp.surfaces <= 0) continue;
    // The wetted area of the group's faces on each grid line it stands on.
    std::map<FaceLine, double> lines;
    for (int k = 0; k < std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); ++k) {
      const int s = grp.surf[k];
      if (s < 1 || s > NoSurfaces) continue;
      lines[LineOfFace(s, column_of_bottom)] += Fareas[s];
    }
    const double area = GroupWettedArea(g);
    const char* way = grp.inflow == 1 ? "inflow" : "outflow";
    for (const auto& [line, a] : lines) {
      if (a > 1e-12) continue;
      if (area > 1e-12) {
        // The dry line passes no water; the group's water goes through its wet lines.
        Log("Warning: the %s faces of discharge group %d on grid line %c = %d have no wetted area (the bed lies "
            "at or above the water surface there): that line carries none of the group's water\n",
            way, g, line.side, line.line);
      } else {
        Log("Error: discharge group %d carries %lf l/s, but its %s faces on grid line %c = %d have no wetted area: "
            "the bed lies at or above the water surface there, so the water has no section to pass\n",
            g, grp.discharge, way, line.side, line.line);
      }
    }
    if (!(area > 1e-12)) {
      if (grp.xyno > 0) Log("Its first point: x = %lf, y = %lf\n", grp.x[0], grp.y[0]);
      Log("Place the group on a grid line that holds water (F 314 or its points), or lower the bed there\n\n");
      ++refused;
    }
  }
  if (refused > 0) EndProcess(1);
}

void LogGroupWithoutFace(int g) {
  const DischargeGroup& grp = DischargeGroups[g];
  Log("Error: discharge group %d carries %lf l/s but has no %s face in the grid\n", g, grp.discharge,
      grp.inflow == 1 ? "inflow" : "outflow");
  if (grp.xyno > 0) Log("Its first point: x = %lf, y = %lf\n", grp.x[0], grp.y[0]);
}

void StopWhenAGroupLostItsFaces() {
  // Only a running water-flow computation of the flow alone stops here: the sediment loop
  // (F 37) regrids on its own schedule, and a grid rebuilt by a command of the window between
  // runs is refused by the next run's start.
  if (SedimentComputed() || ComputingFlag.load() != 1) return;
  const int g = GroupWithoutFace();
  if (g == 0) return;
  // The water cannot enter or leave where the group's section has dried: going on would
  // drop its discharge from every balance and still end like a finished run.
  LogGroupWithoutFace(g);
  Log("The water surface left no wet face in the group's section at iteration %d, time %lf s: the flow "
      "computation stops\n\n",
      Iter.load(), stimet.load());
  EndProcess(-1);
}

void FindGroupFacesAgain() {
  if (DischargeGroupOption > 0 || F314Option2 > 0)
    SetDefaultDischargeGroups();
  else
    SetAllDischargeSurfaces();
}
