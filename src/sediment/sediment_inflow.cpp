#include "sediment/sediment_inflow.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "control/params.h"
#include "control/side_files.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "sediment/sediment_state.h"

namespace {

constexpr int kGroups = 9;
constexpr double kPeriodEnd[3] = {252000.0, 504000.0, 755990.0};  // s, ends of the outlet periods

double GroupConc[kGroups + 1];  // inflow concentration of each group for the size in hand

bool Valid(int c) { return c >= 1 && c <= NoCells; }
bool ValidSurface(int f) { return f >= 1 && f <= NoSurfaces; }

int CellOf(int f) { return Fcell1[f] >= 1 ? Fcell1[f] : Fcell2[f]; }
bool IsBottom(int c) { return !Valid(Ccellb[c]); }
int BedOf(int c) {
  const int b = Cbedcell[c];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

int GroupSurfaceCount(const DischargeGroup& g) { return std::clamp(g.surfaces, 0, kGroupMaxSurfaces); }

// Calls each(f, c) for every surface f of the group whose cell c exists.
template <class F>
void ForGroupCells(const DischargeGroup& g, F&& each) {
  for (int k = 0; k < GroupSurfaceCount(g); ++k) {
    const int f = g.surf[k];
    if (!ValidSurface(f)) continue;
    const int c = CellOf(f);
    if (Valid(c)) each(f, c);
  }
}

bool Every(int n) { return n != 0 && std::fabs(std::fmod(static_cast<double>(Iter.load()), n)) < 0.001; }

bool DischargeSeries() { return TimeiSedimentInflow > 0 && NoTimeiSteps > 0 && TimeiQ; }
bool ConcentrationSeries() { return NoTimeiSteps > 0 && TimeiConc && MCount == 0; }

// Step 1: the discharges of the groups and their concentrations of size s.
void GroupDischargesAndConc(int s, bool always_first_two) {
  TimeiPoint p{0, 0, 1.0};
  if (DischargeSeries() || ConcentrationSeries()) p = TimeiPosition(stimet);
  if (DischargeSeries() && F377Option > 0 && p.i1 >= F377Option) RecirculationMode = 2;
  int h = 0;  // inflow groups with surfaces counted so far
  for (int g = 1; g <= kGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    const bool has = grp.surfaces > 0;
    if (DischargeSeries()) {
      if (has || (always_first_two && g <= 2))
        GroupDischarge[g] = TimeiGroupDischarge(p, g);
    } else {
      GroupDischarge[g] = grp.discharge;
    }
    double C = 0.0;
    if (ConcentrationSeries()) {
      if (has && grp.inflow == 1) {
        const int k = s + NoSizes * h;
        if (k < kTimeiConcWidth) C = p.w * TimeiConc[p.i0][k] + (1.0 - p.w) * TimeiConc[p.i1][k];
      }
    } else if (MCount > 0) {
      C = s < 20 ? MData[g].value[s] : 0.0;
    } else if (TimeiConc && s < kTimeiConcWidth) {
      C = TimeiConc[0][s];
    }
    if (has && grp.inflow == 1) ++h;
    GroupConc[g] = C;
  }
}

void AppendOutconc(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void AppendOutconc(const char* fmt, ...) {
  FILE* f = std::fopen("outconc", "a");
  if (!f) LogAndExit(-1, "Error in opening outconc file\n\n");
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
  std::fclose(f);
}

// Step 2: the outlet concentration of group 2 fed back to the inlet of group 1.
void Recirculate(int s, bool one_size) {
  const int m = RecirculationMode;
  if (!(m > 0 || F464Option > 0)) return;
  if (DischargeGroups[2].inflow != 0 || DischargeGroups[1].inflow != 1) return;
  const DischargeGroup& out = DischargeGroups[2];
  double num = 0.0, den = 0.0;
  ForGroupCells(out, [&](int f, int c) {
    num += Fareas[f] * Cconc[s][c];
    den += Fareas[f];
  });
  double O = den > 0.0 ? num / den : 0.0;
  if (one_size) O = std::max(O, 0.0);
  if (m > 0 && RecirculatedConc[s] < -0.5) RecirculatedConc[s] = O;
  const double R = RecirculatedConc[s];
  double C = GroupConc[1];
  switch (m) {
    case 1:
    case 2: C = O; break;
    case 3: C = 0.99 * R + 0.01 * O; break;
    case 4: C = 0.9 * R + 0.1 * O; break;
    case 5: C = (1.0 - F174_3) * R + F174_3 * O; break;
    case 6: C = (0.99 * R + 0.01 * O) * 1.05; break;
    default: break;
  }
  if (!one_size) C *= F457_1;
  if (m >= 1) {
    RecirculatedConc[s] = C;
    GroupConc[1] = C;
  }
  const bool logged = (m > 1 && Every(100)) || (!(m > 1) && F464Option > 0 && Every(F464Option));
  if (!logged) return;
  if (one_size) {
    AppendOutconc("%lf sec, %lg\n", stimet.load(), O);
    return;
  }
  if (s == 1) AppendOutconc("%lf sec, ", stimet.load());
  AppendOutconc("%lg ", O);
  if (s == NoSizes) AppendOutconc("\n");
  // Period averages of the logged outlet concentration.
  const int p = OutletAveragePeriod;
  if (p < 3) OutletConcAverage[p][s] += O;
  if (s == NoSizes) ++OutletAverageCount;
  auto close_period = [](int period) {
    for (int k = 1; k <= NoSizes; ++k) OutletConcAverage[period][k] /= std::max(OutletAverageCount, 1);
    OutletAverageCount = 0;
    ++OutletAveragePeriod;
  };
  if (s == 1 && p < 2 && stimet > kPeriodEnd[p]) close_period(p);
  if (s == NoSizes && OutletAveragePeriod == 2 && stimet > kPeriodEnd[2]) {
    close_period(2);
    for (int q = 0; q < 3; ++q) {
      AppendOutconc("Av%d: ", q);
      for (int k = 1; k <= NoSizes; ++k) AppendOutconc("%lf ", OutletConcAverage[q][k]);
      AppendOutconc("\n");
    }
  }
}

double* Central(int s, bool one_size) { return one_size ? Cap : Capm[s]; }
double* Source(int s, bool one_size) { return one_size ? Csource : Csourcem[s]; }

void CountInflow(int s, double qC) {
  const double m = qC * TimeStep * SedimentDensity;
  InflowMassTotal += m;
  SizeInflowMass[s] += m;
}

// Water (kg/s) the inflow terms of the present step hand to each cell, kept with the first size.
std::vector<double> gCellWater;

void AddGroupFlux(int s, bool one_size, int c, double q) {
  if (!(one_size || s == 1)) return;
  if (static_cast<size_t>(c) < gCellWater.size()) gCellWater[c] += q;
  if (!IsBottom(c)) return;
  const int b = BedOf(c);
  if (b > 0 && static_cast<size_t>(b) < Bgroupflux.size()) Bgroupflux[b] += q;
}

// Weight of the logarithmic profile of a cell centred at z above the bed z0.
double LogWeight(double z, double z0) {
  if (!(InflowRoughness > 0.0)) return 1.0;  // no roughness: a uniform profile
  const double arg = 30.0 * (z - z0) / InflowRoughness;
  if (!(arg > 0.0)) return 1e-7;
  const double w = std::log(arg);
  return w < 1e-7 ? 1e-7 : w;
}

// Calls each(f, c, q) for every surface f of an inflow group with the water q (kg/s) the flow
// lets in through it: the group's discharge spread by area (F 202 0) or by the logarithmic
// profile (F 202 above 0) the flow's own inflow uses. The central coefficient of the cell
// beside a face must hold exactly this water: the cell passes on downstream what the flow
// brings in, and a coefficient that holds other water makes or destroys sediment in the cell.
template <class F>
void GroupWater(const DischargeGroup& g, double GD, F&& each) {
  if (F202Option == 0) {
    const double S = GD / (g.area + 1e-30);
    ForGroupCells(g, [&](int f, int c) { each(f, c, Fareas[f] * S); });
    return;
  }
  double lowest = 100000.0;
  ForGroupCells(g, [&](int, int c) {
    if (IsBottom(c)) lowest = std::min(lowest, Czcenter[c] - Ckdist[c]);
  });
  // The surfaces are visited from the last to the first; with F 202 2 each bottom cell sets
  // the bed under the profile of the surfaces that follow it.
  auto visit = [&](auto&& with_weight) {
    double z0 = lowest;
    for (int k = GroupSurfaceCount(g) - 1; k >= 0; --k) {
      const int f = g.surf[k];
      if (!ValidSurface(f)) continue;
      const int c = CellOf(f);
      if (!Valid(c)) continue;
      if (F202Option == 2 && IsBottom(c)) z0 = Czcenter[c] - Ckdist[c];
      with_weight(f, c, LogWeight(Czcenter[c], z0));
    }
  };
  double W = 0.0;
  visit([&](int f, int, double phi) { W += phi * Fareas[f]; });
  const double V = GD / (W + 1e-30);
  visit([&](int f, int c, double phi) { each(f, c, Fareas[f] * V * phi); });
}

// The sediment enters with the water, every size alike, so what the balance counts is what
// the water brings in.
void WaterBorneInflow(int s, bool one_size, const DischargeGroup& g, double GD, double C) {
  double* ap = Central(s, one_size);
  double* src = Source(s, one_size);
  GroupWater(g, GD, [&](int, int c, double q) {
    ap[c] += q;
    src[c] += q * C;
    CountInflow(s, q * C);
    AddGroupFlux(s, one_size, c, q);
  });
}

// The cells of the column of c from c upward (bounded walk).
template <class F>
void ColumnUp(int c, F&& each) {
  for (int steps = 0; Valid(c) && steps <= znumber + 2; ++steps) {
    each(c);
    c = Ccellt[c];
  }
}

// The water of the group into the central coefficients of its cells (several sizes), while the
// sediment goes where F 455 or F 497 puts it.
void GroupWaterOnly(int s, const DischargeGroup& g, double GD) {
  GroupWater(g, GD, [&](int, int c, double q) {
    Capm[s][c] += q;
    AddGroupFlux(s, false, c, q);
  });
}

// F 497: the sediment of the group enters the whole water columns of its low bottom cells,
// each cell of such a column taking the share of the column's bottom face; the shares add up
// to the group's discharge times its concentration.
void ColumnSpreadInflow(int s, const DischargeGroup& g, double GD, double C) {
  GroupWaterOnly(s, g, GD);
  double Z = 1e20;
  ForGroupCells(g, [&](int, int c) {
    if (IsBottom(c)) Z = std::min(Z, Czcenter[c] + 2.0 * Ckdist[c]);
  });
  auto low_faces = [&](auto&& each) {
    ForGroupCells(g, [&](int f, int c) {
      if (IsBottom(c) && Czcenter[c] < Z) each(f, c);
    });
  };
  double Q = 0.0;
  low_faces([&](int f, int c) { ColumnUp(c, [&](int) { Q += Fareas[f]; }); });
  if (!(Q > 0.0)) return;
  low_faces([&](int f, int c) {
    const double qC = GD * C * Fareas[f] / Q;
    ColumnUp(c, [&](int x) {
      Csourcem[s][x] += qC;
      CountInflow(s, qC);
    });
  });
}

// F 455: the sediment of the group enters the lowest F 455 cells of each column whose bottom
// cell lies beside the group, by the area of their group faces; the shares add up to the
// group's discharge times its concentration.
void LowestCellsInflow(int s, const DischargeGroup& g, double GD, double C) {
  GroupWaterOnly(s, g, GD);
  // Group face area of each cell, for the cells of the columns walked below.
  static std::vector<double> face_area;
  if (face_area.size() < static_cast<size_t>(NoCells) + 1) face_area.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  ForGroupCells(g, [&](int f, int c) { face_area[c] += Fareas[f]; });
  auto inflow_cells = [&](auto&& each) {
    ForGroupCells(g, [&](int, int c) {
      if (!IsBottom(c)) return;
      int x = c;
      for (int n = 0; n < F455_1 && Valid(x); ++n) {
        each(x);
        x = Ccellt[x];
      }
    });
  };
  double P = 0.0;
  inflow_cells([&](int x) { P += face_area[x]; });
  if (P > 0.0)
    inflow_cells([&](int x) {
      const double qC = GD * C * face_area[x] / P;
      Csourcem[s][x] += qC;
      CountInflow(s, qC);
    });
  ForGroupCells(g, [&](int, int c) { face_area[c] = 0.0; });
}

// Step 3: the inflow terms of the groups without "inspace".
void GroupInflowTerms(int s, bool one_size) {
  for (int gi = 1; gi <= kGroups; ++gi) {
    const DischargeGroup& g = DischargeGroups[gi];
    if (g.surfaces <= 0 || g.inflow != 1) continue;
    const double GD = GroupDischarge[gi];
    const double C = GroupConc[gi];
    if (one_size || (F455_1 == 0 && F497_1 == 0))
      WaterBorneInflow(s, one_size, g, GD, C);
    else if (F497_1 > 0 && F455_1 == 0)
      ColumnSpreadInflow(s, g, GD, C);
    else if (F455_1 > 0 && F497_1 == 0)
      LowestCellsInflow(s, g, GD, C);
  }
}

// The ten polynomial coefficients of size s at the present time.
void InspaceCoefficients(int s, double* k) {
  const int n = InspaceCount;
  if (n == 0 || !InspaceTime || !InspaceTable) {
    for (int p = 1; p <= kInspacePoints; ++p) k[p] = InspaceConstant[s][p];
    return;
  }
  int t = 1;
  while (t < n && !(InspaceTime[t] > stimet)) ++t;
  if (t >= n) {
    // After the last T time (and with a single T record) the last C record applies.
    for (int p = 1; p <= kInspacePoints; ++p) k[p] = InspaceTable[n - 1][s][p];
    return;
  }
  const double a = std::min(1.0, (InspaceTime[t] - stimet) / (InspaceTime[t] - InspaceTime[t - 1] + 1e-20));
  for (int p = 1; p <= kInspacePoints; ++p)
    k[p] = a * InspaceTable[t - 1][s][p] + (1.0 - a) * InspaceTable[t][s][p];
}

// Step 4: the inflow concentrations of the "inspace" polynomials.
void InspaceInflowTerms(int s, bool one_size) {
  if (!one_size && !(F455_1 == 0 && F497_1 == 0)) return;
  if (s >= kInspaceSizes) return;
  double k[kInspacePoints + 1];
  InspaceCoefficients(s, k);
  double* ap = Central(s, one_size);
  double* src = Source(s, one_size);
  for (int gi = 1; gi <= kGroups; ++gi) {
    const DischargeGroup& g = DischargeGroups[gi];
    if (g.surfaces <= 0 || g.inflow != 1) continue;
    const double S = GroupDischarge[gi] / (g.area + 1e-30);
    double H = -100000.0;
    for (int m = 0; m < GroupSurfaceCount(g); ++m) {
      const int f = g.surf[m];
      if (ValidSurface(f) && Fpoint3[f] >= 1 && Fpoint3[f] <= NoPoints) H = std::max(H, Pz[Fpoint3[f]]);
    }
    for (int m = 0; m < GroupSurfaceCount(g); ++m) {
      const int f = g.surf[m];
      if (!ValidSurface(f)) continue;
      const int c = CellOf(f);
      if (!Valid(c)) continue;
      const double q = Fareas[f] * S;
      ap[c] += q;
      const double x = Cxcenter[c], y = Cycenter[c], d = H - Czcenter[c];
      double C = k[1] + k[2] * x + k[3] * y + k[4] * d + k[5] * x * x + k[6] * y * y + k[7] * d * d + k[8] * x * y +
                 k[9] * x * d + k[10] * y * d;
      if (C > 1.0 || C < -1e-7 || std::isnan(C)) {
        Log("Probable error in inspace file. Concentration for size %d is %lg\n", s, C);
        Log("Location xyz coordinates: (%lf,%lf,%lf)", x, y, Czcenter[c]);
        EndProcess(-1);
      }
      C *= s <= 20 ? G31Table[s] : 1.0;
      src[c] += q * C;
      CountInflow(s, q * C);
      AddGroupFlux(s, one_size, c, q);
    }
  }
}

// M records in "timei" beside M data sets give the M values their course in time for the
// water-quality constituents, which take each M data set's column by its running number. The
// sediment inflow keeps the M data sets' constants: its series columns are those of the I, J
// and C records (by size and inflow group), which the M records do not fill, and with M data
// sets it reads none. On bed A records of 0, 0.0002, 0.0004 and 2 all booked the 1.908 kg a
// size of the M data sets' 0.0001 and the run said nothing of the series it had read. The log
// says so once a run, with the first M value that differs from its M data set.
bool MRecordsNoted = false;
const RunStartReset kFreshRun([] {
  MRecordsNoted = false;
  gCellWater.clear();
  std::fill(GroupConc, GroupConc + kGroups + 1, 0.0);
});

void NoteMRecordsBesideMDataSets() {
  if (MRecordsNoted) return;
  MRecordsNoted = true;
  const std::vector<TimeiMRecord>& records = TimeiMRecords();
  if (records.empty() || MCount <= 0 || InspaceOption != 0) return;
  int sets = 0, dg = 0, ds = 0;
  double dconst = 0.0, dvalue = 0.0, dtime = 0.0;
  bool differs = false;
  for (int g = 1; g <= kGroups; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 1 || grp.surfaces <= 0) continue;
    for (int z = 1; z <= NoSizes && z < 20; ++z) {
      const int order = MData[g].order[z];
      if (order < 0) continue;
      ++sets;
      for (const TimeiMRecord& r : records) {
        if (differs || order >= static_cast<int>(r.values.size())) continue;
        const double v = r.values[static_cast<size_t>(order)], c = MData[g].value[z];
        if (std::fabs(v - c) > 1e-12 * std::max(std::fabs(c), 1e-300)) {
          differs = true;
          dg = g, ds = z, dconst = c, dvalue = v, dtime = r.time;
        }
      }
    }
  }
  if (sets == 0) return;
  const size_t n = records.size();
  std::string which;
  if (differs) {
    char text[240];
    std::snprintf(text, sizeof text, ": M %d %d gives %g, the M record at %g s %g", dg, ds, dconst, dtime, dvalue);
    which = text;
  } else {
    which = " (they carry the M data sets' own values)";
  }
  Log("Note: the timei file holds %zu M record%s beside the M data sets of the sediment inflow. Their times and time "
      "steps set the steps of the morphology loop, but the sediment inflow keeps the constant concentrations of the M "
      "data sets and does not follow the M values of the records%s%s. To give the sediment inflow a course in time, "
      "leave out the M data sets and give the concentrations on I or J records\n",
      n, n == 1 ? "" : "s", which.c_str(),
      NoConstituents > 0 ? "; the water-quality constituents (F 50) take their M values from the records" : "");
}

void SetInflowConc(int s, bool one_size) {
  NoteMRecordsBesideMDataSets();
  if (one_size || s == 1) gCellWater.assign(static_cast<size_t>(NoCells) + 1, 0.0);
  if (InspaceOption == 0) GroupDischargesAndConc(s, false);
  Recirculate(s, one_size);
  if (InspaceOption == 0)
    GroupInflowTerms(s, one_size);
  else if (InspaceOption == 1)
    InspaceInflowTerms(s, one_size);
}

}  // namespace

void ResetSedimentInflowNotes() { MRecordsNoted = false; }

void SetInflowConcOneSize() { SetInflowConc(1, true); }

void SetInflowConcSize(int s) { SetInflowConc(s, false); }

const std::vector<double>& InflowWaterOfCells() { return gCellWater; }

std::vector<double> OutflowFaceWater() {
  std::vector<double> water(static_cast<size_t>(NoSurfaces) + 1, 0.0);
  std::vector<char> outflow_face(static_cast<size_t>(NoSurfaces) + 1, 0);
  std::vector<double> outflow_area(static_cast<size_t>(NoCells) + 1, 0.0);
  for (int gi = 1; gi <= kGroups; ++gi) {
    const DischargeGroup& g = DischargeGroups[gi];
    if (g.surfaces <= 0 || g.inflow != 0) continue;
    ForGroupCells(g, [&](int f, int c) {
      if (outflow_face[f]) return;
      outflow_face[f] = 1;
      outflow_area[c] += Fareas[f];
    });
  }
  // kg/s of water entering each cell through its faces that are not outflow faces.
  std::vector<double> cell_in(static_cast<size_t>(NoCells) + 1, 0.0);
  for (int f = 1; f <= NoSurfaces; ++f) {
    if (outflow_face[f]) continue;
    if (Valid(Fcell1[f])) cell_in[Fcell1[f]] -= Fflux[f];
    if (Valid(Fcell2[f])) cell_in[Fcell2[f]] += Fflux[f];
  }
  // The group's discharge does not enter: what leaves is what the flow brings to the outlet
  // cells. Where the flow is not converged (the first steps after the stack rules of F 255 4 and
  // 5 moved the grid) that is not the group's discharge, and the sediment equations let out
  // this water, not the discharge.
  for (int f = 1; f <= NoSurfaces; ++f) {
    if (!outflow_face[f]) continue;
    const int c = CellOf(f);
    if (Valid(c) && outflow_area[c] > 0.0 && cell_in[c] > 0.0) water[f] = cell_in[c] * Fareas[f] / outflow_area[c];
  }
  return water;
}

void AddSedimentInflow(int s) {
  GroupDischargesAndConc(s, true);
  // The water the outflow books count out of each outflow face.
  const std::vector<double> water = OutflowFaceWater();
  for (int gi = 1; gi <= kGroups; ++gi) {
    const DischargeGroup& g = DischargeGroups[gi];
    if (g.surfaces <= 0 || g.inflow != 0) continue;
    for (int k = 0; k < GroupSurfaceCount(g); ++k) {
      const int f = g.surf[k];
      if (!ValidSurface(f)) continue;
      const int c = CellOf(f);
      if (!Valid(c) || !IsBottom(c)) continue;
      const int b = BedOf(c);
      if (b <= 0) continue;
      // The bottom cell lets out the water its other faces bring it, what the outflow books
      // count out of it, under a fixed outflow, a zero-gradient one and a flow held from its
      // restart alike. Mixing in an even share (F 252 below 1) made the bed's budget send more
      // sand out of the slow bottom cells than their water carries: the bed eroded and the sand
      // went nowhere, 5 % of the feed in 60 steps of the example. The even share of a fixed
      // outflow is the water of a converged flow only: a held flow spreads nothing (one size with
      // no feed on a banked reach whose bank crosses the water lost 0.00165 kg a step, -0.0495 kg
      // after 30 steps against a limit of 0.0024 kg), and the step after the stack rules of F 255
      // 4 moved the grid brought 117.4 of 120 kg/s to the outlet (three sizes, 0.025 % of size 2
      // made in three steps). The zero-gradient outflow's share of the group's discharge by the
      // outward velocities is that water only where the flow keeps continuity in the outlet
      // cells: at the first step of a sediment run the bed's budget let out more than reached them
      // and the books counted out (a reach with a bar, three sizes fed, 3 steps: size 2 0.0028 kg
      // of 10 kg, 28 % of its limit, gone from suspension, bed and outflow alike).
      if (g.zerograd != 0 && g.zerograd != 1) continue;
      const double t = water[f];
      if (g.zerograd == 1 && F252_1 != 1.0)
        LogOnce("zero-gradient-outflow-share",
                "Zero-gradient outflow group %d: its bottom cells let out the water the flow passes "
                "them, F 252 (%g) is not used\n",
                gi, F252_1);
      Bcapm[s][b] += t;
      if (s == 1) Bgroupflux[b] -= t;
    }
  }
  if (NestCell && NestFlux)
    for (int m = 1; m <= NoNestSurf; ++m) {
      const int c = NestCell[m];
      if (!Valid(c) || !IsBottom(c) || !(NestFlux[m] < 0.0)) continue;
      const int b = BedOf(c);
      if (b > 0) Bcapm[s][b] += -1000.0 * NestFlux[m];
    }
}

void MeanDepositionEnds() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  if (F463_1 == 0) F463_1 = r.iend / 6;
  const int N = F463_1;
  auto mean = [&](int i1, int i2) {
    double sum = 0.0;
    int n = 0;
    for (int i = std::max(i1, 0); i <= i2 && i <= inumber + 1; ++i)
      for (int j = std::max(r.jstart, 0); j <= r.jend && j <= jnumber + 1; ++j) {
        sum += zval[i][j][1] - Surfaces[0][i][j];
        ++n;
      }
    return n > 0 ? std::max(sum / n, 0.0) : 0.0;
  };
  MeanDepositionDown = mean(r.iend - N, r.iend - 1);
  MeanDepositionUp = mean(r.istart, std::max(r.istart + 2, r.iend / 5) - 1);
}
