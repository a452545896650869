// The reference of every water-level algorithm: the level GlobZRef and the pressure
// GlobPresRef of the reference column of F 91, optionally a second reference, levels that
// follow the time series, the outflow group or the deposition at the ends of the main
// block; and the median group pressure from which the backwater scaling factors are formed.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/control_table.h"
#include "control/timei.h"
#include "grid/references.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

// ZRef2 of the last update that found it, kept for a second-reference group without top cells.
double LastZRef2 = 0.0;
bool LastZRef2Set = false;
const RunStartReset kFreshRun([] {
  LastZRef2 = 0.0;
  LastZRef2Set = false;
});

// True when the grid point (iPres, jPres) belongs to a block: its column lies in the column
// ranges of one, or it lies on a block's first grid lines.
bool ReferenceInBlock() {
  if (!InStructuredTables(iPres, jPres) || iPres < 1 || jPres < 1) return false;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.iend < r.istart || r.jend < r.jstart) continue;
    if (PointInBlock(r, iPres, jPres)) return true;
  }
  return false;
}

void LogDryReference() {
  Log("Error 1 in Surface update, reference cell %d %d is dry\n", iPres, jPres);
  Log("This may be due to drying up of the reference cell area\n");
  Log("If the 2D index does not fit, the problem may be due to that\n");
  Log("the choise of the number of the G 6 data set was done when F 112 1\n");
  Log("was used in the control file.\n\n");
  Log("The problem may be solved by using G 6 0 0 X ... \n");
  Log("where X is the number of the discharge group of the outflow region\n\n");
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, "Error, reference cell %d %d is dry      ", iPres, jPres);
  SetRoutineText(text);
}

// Top cell of column (i, j), 0 for a dry column or a point outside the tables.
int ColumnTop(int i, int j) {
  if (!InStructuredTables(i, j)) return 0;
  return Top(Bottom(i, j));
}

}  // namespace

namespace {

// A dry reference column (top cell a, 0 when dry or outside every block) with nothing to fall
// back on halts the computation; a reference point that lies in no block is a fault of the
// case, not of the flow: it ends the run.
void HaltOnDryReference(int a, bool inBlock) {
  if (a != 0 || RefGroupFound != -1 || RefGroup != 0 || (SurfaceMethodIs(kUniformShift) && inBlock)) return;
  // No reference at all (neither F 91 nor G 6 gave one): the point 0 0 is not a dry column.
  if (!inBlock && iPres == 0 && jPres == 0) {
    Log("Error: F 36 %d measures the water levels against a reference column, and the case gives none: give its "
        "grid point with F 91 (i j), or a reference cell or the outflow group with G 6\n\n",
        FreeSurfaceOption);
    RecordCheck("F 91, G 6", {iPres, jPres, RefCellNo, RefGroup})
        .Rule(false, "a reference column: F 91 i j above 0, or a G 6 reference cell (1st) or group (3rd)")
        .Refuse(1);
  }
  LogDryReference();
  if (!inBlock) {
    Log("The reference point %d %d of F 91 lies in no block of the grid\n\n", iPres, jPres);
    RecordCheck("F 91", {iPres, jPres}).Rule(false, "a grid point of a block (its columns or its first grid lines)").Refuse(1);
  }
  HaltForGood(11, "PauseFlag = 11", -1);
}

}  // namespace

// The same halt on the grid a water-flow task starts with, for the methods whose updates
// measure against the reference column.
void CheckReferenceColumnAtStart() {
  const bool measures = K2Option2 == 1 && ((RigidLid() && RefCellNo > 0) || SurfaceDriverMethod());
  if (!measures) return;
  const bool inBlock = ReferenceInBlock();
  HaltOnDryReference(inBlock ? ColumnTop(iPres, jPres) : 0, inBlock);
}

int RefCellUpdate() {
  // 1. The reference column's top cell.
  ZRef2 = 0.0;
  const bool inBlock = ReferenceInBlock();
  int a = inBlock ? ColumnTop(iPres, jPres) : 0;
  // 2. The second reference column.
  int a2 = RefCellNo2 != 0 ? ColumnTop(iPres2, jPres2) : 0;

  // 3. A dry reference with nothing to fall back on halts the computation.
  HaltOnDryReference(a, inBlock);

  // 4. Times of this and of the previous update.
  PrevSurfaceUpdateTime = SurfaceUpdateTime;
  SurfaceUpdateTime = stimet;
  SurfaceCount += 1;

  // 5. The outflow group that holds the reference top cell, searched until found.
  if (RefGroupFound == -1 && RefGroup > 0) {
    for (int g = 1; g <= 9; ++g) {
      const DischargeGroup& d = DischargeGroups[g];
      if (d.surfaces <= 0 || d.inflow != 0) continue;
      for (int k = 0; k < GroupSurfaces(d); ++k)
        if (a != 0 && GroupSurfaceCell(d.surf[k]) == a) RefGroupFound = g;
    }
  }

  // 6. A dry reference takes the column in the middle of its outflow group.
  if (a == 0 && RefGroupFound > 0 && RefGroupFound <= 9) {
    const DischargeGroup& d = DischargeGroups[RefGroupFound];
    if (GroupSurfaces(d) > 0) a = Top(GroupSurfaceCell(d.surf[GroupSurfaces(d) / 2]));
    if (a == 0 && !SurfaceMethodIs(kUniformShift)) {
      Log("Error 2 in Surface update, reference cell is dry\n");
      Log("This is probablye due to a grid split where the cells in front \n");
      Log("of the outflow area have dried up\n\n");
      Log("Writing alldata file\n\n");
      WriteAlldataNumbered();
      WriteFailureOutputFiles();
      EndProcess(-5);
    }
  }

  // A dry reference whose outflow group was never found (it is searched by the reference
  // cell itself) has nothing to take the level from: it halts like a dry reference without a
  // group, rather than measuring the surface against an unset or zero level.
  if (a == 0 && !SurfaceMethodIs(kUniformShift) && RefGroupFound <= 0) {
    LogDryReference();
    HaltForGood(11, "PauseFlag = 11", -1);
  }

  // 7. Reference level.
  if (SurfaceMethodIs(kUniformShift)) {
    GlobZRef = Z(iPres, jPres);
  } else if (NoTimeiSteps > 0 || RefCellNo2 != 0 || RefGroup != 0 || GlobZRef < -1e10) {
    GlobZRef = TopLevel(a);
  }

  // 8. Reference pressure: of the top cell, or the mean over its column (F 233 6, 7).
  if (a > 0) {
    ReferenceSurfacePressure = Cpres[a] - 9810.0 * Ckdist[a];
    ReferenceSurfacePressureSet = 1;
    if (F233Option == 6 || F233Option == 7) {
      double sum = 0.0;
      int n = 0;
      const int limit = ColumnWalkLimit();
      for (int c = a; c > 0; c = Ccellb[c]) {
        if (++n > limit) ColumnWalkError("RefCellUpdate", a);
        sum += Cpres[c];
      }
      GlobPresRef = sum / n;
    } else {
      GlobPresRef = Cpres[a];
    }
  }

  // 9. Second reference cell.
  if (a2 > 0) {
    ZRef2 = TopLevel(a2);
    PresRef2 = Cpres[a2];
  }

  // 10. Second reference group: an inflow group.
  const int g2 = F250_1;
  if (g2 > 0 && g2 <= 9 && DischargeGroups[g2].inflow == 1 && DischargeGroups[g2].surfaces > 0) {
    const DischargeGroup& d = DischargeGroups[g2];
    double psum = 0.0, zsum = 0.0;
    int ztops = 0;
    for (int k = 0; k < GroupSurfaces(d); ++k) {
      const int c = GroupSurfaceCell(d.surf[k]);
      psum += Cpres[c];
      if (c > 0 && Ccellt[c] == 0) {
        zsum += TopLevel(c);
        ++ztops;
      }
    }
    PresRef2 = psum / GroupSurfaces(d);
    if (ztops > 0) {
      ZRef2 = zsum / ztops;
    } else {
      LogOnce("surface second group", "No top cell in discharge group %d: the second reference level is kept\n", g2);
      ZRef2 = LastZRef2Set ? LastZRef2 : (a2 > 0 ? ZRef2 : GlobZRef);
    }
  }

  // 11. Means over the reference group (F 416); with 2 and 3 the pressure field is referred
  // to the group mean. A selection without cells keeps the values of steps 7 and 8.
  const int h = F416_1;
  if (h > 0 && RefGroup > 0 && RefGroup <= 9 && DischargeGroups[RefGroup].inflow == 0 &&
      DischargeGroups[RefGroup].surfaces > 0) {
    const DischargeGroup& d = DischargeGroups[RefGroup];
    double psum = 0.0, zsum = 0.0;
    int pn = 0, zn = 0;
    for (int k = 0; k < GroupSurfaces(d); ++k) {
      const int c = GroupSurfaceCell(d.surf[k]);
      if (c == 0) continue;
      if (h == 3 && !(std::fabs(Cpres[c]) < F416_2)) continue;
      psum += Cpres[c];
      ++pn;
      if (Ccellt[c] == 0) {
        zsum += TopLevel(c);
        ++zn;
      }
    }
    if (pn > 0)
      GlobPresRef = psum / pn;
    else
      LogOnce("surface group pressure", "No cell of discharge group %d selected by F 416: the reference pressure is kept\n",
              RefGroup);
    if (zn > 0)
      GlobZRef = zsum / zn;
    else
      LogOnce("surface group level", "No top cell of discharge group %d selected by F 416: the reference level is kept\n",
              RefGroup);
    if (h == 2 || h == 3) {
      for (int c = 1; c <= NoCells; ++c) Cpres[c] -= GlobPresRef;
      ReferenceSurfacePressure -= GlobPresRef;
      GlobPresRef = 0.0;
    }
  }

  // 12. Levels from the time series.
  if (NoTimeiSteps > 0 && TimeiTime && TimeiH1 && TimeiH2) {
    const TimeiPoint p = TimeiPosition(stimet);
    GlobZRef = p.w * TimeiH2[p.i0] + (1.0 - p.w) * TimeiH2[p.i1];
    if (a2 > 0) ZRef2 = p.w * TimeiH1[p.i0] + (1.0 - p.w) * TimeiH1[p.i1];
  }

  // 13. Levels raised by the deposition at the ends of block 1.
  const int l = F439Option;
  if (l > 0) {
    if (NoTimeiSteps > 0 && TimeiH1 && TimeiH2) {
      const double D = MeanDepositionDown, U = MeanDepositionUp;
      if (l == 3) {
        GlobZRef = TimeiH2[0] + (D + U) / 2.0;
        ZRef2 = TimeiH1[0] + (D + U) / 2.0;
      } else if (l == 4) {
        GlobZRef = TimeiH2[0] + D + U;
        ZRef2 = TimeiH1[0] + D + U;
      } else {
        GlobZRef = TimeiH2[0] + D;
        if (l == 2) ZRef2 = TimeiH1[0] + U;
      }
    } else {
      LogOnce("surface F 439", "F 439 needs the levels of the timei file: the reference levels are not raised\n");
    }
  }
  if (ZRef2 != 0.0) {
    LastZRef2 = ZRef2;
    LastZRef2Set = true;
  }

  // 14. Trace.
  if (DebugLetter == 'D')
    LogTry("In surface generation, iSurfLocal = %d, iSurfLocal2 = %d, ZRef = %lg, ZRef2 = %lg\n", a, a2, GlobZRef, ZRef2);
  return a;
}

bool GroupHasTopCell(int g) {
  if (g < 1 || g > 9) return false;
  const DischargeGroup& d = DischargeGroups[g];
  for (int k = 0; k < GroupSurfaces(d); ++k) {
    const int c = GroupSurfaceCell(d.surf[k]);
    if (c > 0 && Ccellt[c] == 0) return true;
  }
  return false;
}

double GroupMedianPressure(int g) {
  if (g < 1 || g > 9) return 0.0;
  const DischargeGroup& d = DischargeGroups[g];
  double v[49];
  int n = 0;
  for (int k = 0; k < GroupSurfaces(d) && n < 49; ++k) {
    const int c = GroupSurfaceCell(d.surf[k]);
    if (c > 0 && Ccellt[c] == 0) v[n++] = Cpres[c];
  }
  if (n == 0) return 0.0;
  // Neighbour exchanges until none is needed.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = 0; k + 1 < n; ++k)
      if (v[k] > v[k + 1]) {
        std::swap(v[k], v[k + 1]);
        swapped = true;
      }
  }
  return v[n / 2];
}
