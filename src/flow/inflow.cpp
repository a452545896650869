/*
 * Turns the discharge groups into boundary terms of the current equation. ApplyInflowBoundary
 * first sets the group discharges, lets the reservoir control change outflows, clears the marks
 * and then chooses a profile routine by the options. The routines spread a discharge over the
 * listed surfaces as a mass flux per area, add flux times area to Cap, and add that times the
 * inflow value to Csource. CgroupMark carries g for inflow cells and -g for outflow cells. The
 * terms are added to what Cap and Csource already hold, so these must be cleared beforehand.
 */
#include "flow/inflow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "control/side_files.h"
#include "control/timei.h"
#include "flow/flow_state.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_state.h"

namespace {

const char* const kRoutine = "ApplyInflowBoundary";

// Cell of listed surface s: Fcell1, or Fcell2 when that is 0.
int SurfaceCell(int g, int s) {
  if (s < 1 || s > NoSurfaces) GridIndexError(kRoutine, "discharge group", g, "surface", s, NoSurfaces);
  return Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
}

int Count(const DischargeGroup& grp) { return std::clamp(grp.surfaces, 0, kGroupMaxSurfaces); }

// Adds the inflow of surface s into cell c with mass flux per area h and velocity vel:
// Cap += A h, Csource += phi h A.
void AddInflow(const DischargeGroup& grp, int s, int c, double h, double vel) {
  // h is in l/s per m2, which for water equals kg/(m2 s), and the callers pass 0.001 h or 0 as
  // velocity. 2000 l/s through 4 m2 gives h = 500 and vel = 0.5; a 1 m2 face with unit direction
  // and sign then adds 500 to Cap and 250 to the U source.
  const double A = Fareas[s];
  Cap[c] += A * h;
  double phi;
  switch (EquationNo) {
    case 1: phi = vel * Fvec_x[s] * Fsign[s]; break;
    case 2: phi = vel * Fvec_y[s] * Fsign[s]; break;
    case 5: phi = grp.kinen; break;
    case 6: phi = grp.epsilon; break;
    default: return;
  }
  Csource[c] += phi * h * A;
}

// Marks the cells of an outflow group, or of a group with a negative discharge, with -g.
// Returns true when the group was marked (it adds no inflow).
bool MarkOutflow(int g) {
  const DischargeGroup& grp = DischargeGroups[g];
  if (grp.inflow == 1 && GroupDischarge[g] >= 0.0) return false;
  for (int k = 0; k < Count(grp); ++k) {
    const int c = SurfaceCell(g, grp.surf[k]);
    if (c > 0) CgroupMark[c] = -g;
  }
  return true;
}

void LogProfile(double uplus, double levbed, int level, double vel, double area, double source) {
  Log("Boundary condition, logarithmic inflow. uplus = %lf\n", uplus);
  Log("levbed = %lf, k = %d, Vel = %lf, Area = %lf\n", levbed, level, vel, area);
  Log("source = %lf, Equation = %d\n", source, EquationNo);
}

void CyclicRecording() {
  const DischargeGroup& g2 = DischargeGroups[2];
  const int top = std::min(znumber + 1, kCyclicLevels - 1);
  for (int r = 0; r <= top; ++r) CyclicU[r] = CyclicK[r] = CyclicEps[r] = 0.0;
  for (int k = 0; k < Count(g2); ++k) {
    const int c = SurfaceCell(2, g2.surf[k]);
    if (c <= 0) continue;
    int level = 0;
    // Counts the cells from c down to the bed, so the bottom cell is level 1 and a cell two above
    // it is level 3.
    for (int x = c; x > 0 && level <= znumber + 2; x = Ccellb[x]) ++level;
    if (level > top) continue;
    CyclicU[level] += Cxvel[c];
    CyclicK[level] += Ckinen[c];
    CyclicEps[level] += Cepsilon[c];
  }
  // The sign of the divisor does not matter to fmod, and F174Option1 is negative here: -2 reports
  // on every 200th iteration. Only then are the sums divided into averages over the lines of block
  // 1.
  if (std::fabs(std::fmod(static_cast<double>(Iter.load()), 100.0 * F174Option1)) < 0.001) {
    Log("Cyclic values, stimet = %lf\n", stimet.load());
    const BlockRecord& b = BlockTable[1];
    const int lines = std::max(1, b.jend - b.jstart + 1);
    for (int r = 1; r <= top; ++r) {
      CyclicU[r] /= lines;
      CyclicK[r] /= lines;
      CyclicEps[r] /= lines;
      Log("U, K, E (%d) = %lf %lf %lf\n", r, CyclicU[r], CyclicK[r], CyclicEps[r]);
    }
    // CyclicCount ends the recording after -F174Option1 rounds, and CyclicCollected keeps
    // ApplyInflowBoundary from choosing Recirculation again.
    ++CyclicCount;
    CyclicCollected = 1;
  }
}

// Feeds group 1 with values from group 2, pairing surfaces by their position in the two lists, so
// both lists must run in the same order. Surfaces beyond the shorter list get neither terms nor
// marks.
void Recirculation() {
  const DischargeGroup& g1 = DischargeGroups[1];
  const DischargeGroup& g2 = DischargeGroups[2];
  const double h = g1.discharge / (g1.area + 1e-30);
  const int n = std::min(Count(g1), Count(g2));
  for (int f = 0; f < n; ++f) {
    const int s = g1.surf[f];
    const int a = SurfaceCell(1, s), b = SurfaceCell(2, g2.surf[f]);
    if (a <= 0 || b <= 0) continue;
    CgroupMark[a] = 1;
    CgroupMark[b] = -2;
    const double A = Fareas[s];
    Cap[a] += A * h;
    switch (EquationNo) {
      // Averages the two cells, so velocities 1.0 and 1.4 bring in 1.2. V and the other equations
      // without a case get only the Cap part, as if the inflow carried zero.
      case 1: Csource[a] += 0.5 * (Cxvel[a] + Cxvel[b]) * h * Fvec_x[s] * Fsign[s] * A; break;
      case 5: Csource[a] += 0.5 * (Ckinen[a] + Ckinen[b]) * h * A; break;
      case 6: Csource[a] += 0.5 * (Cepsilon[a] + Cepsilon[b]) * h * A; break;
      default: break;
    }
  }
}

void CyclicProfile() {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 1) {
      MarkOutflow(g);
      continue;
    }
    const double h = grp.discharge / (grp.area + 1e-30);
    for (int k = 0; k < Count(grp); ++k) {
      const int s = grp.surf[k];
      const int c = SurfaceCell(g, s);
      if (c <= 0) continue;
      const int level = std::clamp(grp.ncells[k], 0, kCyclicLevels - 1);
      CgroupMark[c] = g;
      const double A = Fareas[s];
      Cap[c] += A * h;
      double phi;
      switch (EquationNo) {
        case 1: phi = CyclicU[level] * Fvec_x[s] * Fsign[s]; break;
        case 5: phi = CyclicK[level]; break;
        case 6: phi = CyclicEps[level]; break;
        default: continue;
      }
      Csource[c] += phi * h * A;
    }
  }
}

void InflowFile() {
  for (int g = 1; g <= 9; ++g) MarkOutflow(g);
  const DischargeGroup& grp = DischargeGroups[1];
  if (grp.inflow != 1 || !(GroupDischarge[1] > 0.0)) return;
  const double h = grp.discharge / (grp.area + 1e-30);
  int section = 1;
  for (int k = 0; k < Count(grp); ++k) {
    const int s = grp.surf[k];
    const int c = SurfaceCell(1, s);
    if (c <= 0) continue;
    // A cell with nothing above it starts a new section, so the list must run down each column
    // from the top. The first top cell raises the counter to 2, the first section read for such a
    // list.
    if (Ccellt[c] == 0) ++section;
    if (section > InflowSections || section >= kInflowSections) break;
    Cap[c] += Fareas[s] * h;
    CgroupMark[c] = 1;
    const int point = grp.ncells[k];
    // A point outside the table leaves the mass flux and the mark in place and adds no source.
    // With InflowPoints 5, points 0 to 4 are used.
    if (point + 1 > InflowPoints || point < 0 || point >= kInflowPoints) continue;
    switch (EquationNo) {
      case 1: Csource[c] += InflowU[section][point] * h * Fareax[s] * Fsign[s]; break;
      case 2: Csource[c] += InflowV[section][point] * h * Fareay[s] * Fsign[s]; break;
      case 5: Csource[c] += InflowK[section][point] * h * Fareas[s]; break;
      case 6: Csource[c] += InflowEps[section][point] * h * Fareas[s]; break;
      default: break;
    }
  }
}

void LinearProfile() {
  for (int g = 1; g <= 9; ++g) {
    if (MarkOutflow(g)) continue;
    const DischargeGroup& grp = DischargeGroups[g];
    const double Q = GroupDischarge[g];
    if (!(Q > 0.0) || Count(grp) == 0) continue;
    double levbed = 1e30, top = -1e30;
    for (int k = 0; k < Count(grp); ++k) {
      const int c = SurfaceCell(g, grp.surf[k]);
      if (c <= 0) continue;
      levbed = std::min(levbed, Czcenter[c] - Ckdist[c]);
      top = std::max(top, Czcenter[c] + Ckdist[c]);
    }
    // Zero at the top, rising linearly to 1 at mid depth and constant below. With levbed 0 and top
    // 4, centres at 3.5, 3 and 1 weigh 0.25, 0.5 and 1.
    auto weight = [&](int c) { return std::min(1.0, 2.0 * (top - Czcenter[c]) / (top - levbed)); };
    double sum = 0.0;
    for (int k = 0; k < Count(grp); ++k) {
      const int c = SurfaceCell(g, grp.surf[k]);
      if (c > 0) sum += weight(c) * Fareas[grp.surf[k]];
    }
    // Scales the weights so that flux times area adds up to Q: two 1 m2 faces of weight 0.5 and 1
    // with Q = 300 get 100 and 200.
    const double b = Q / (sum + 1e-30);
    double u = 0.0, vel = 0.0;
    int last_s = 0, last_c = 0;
    for (int k = 0; k < Count(grp); ++k) {
      const int s = grp.surf[k];
      const int c = SurfaceCell(g, s);
      if (c <= 0) continue;
      u = b * weight(c);
      vel = F366_1 == 1 ? 0.0 : 0.001 * u;
      AddInflow(grp, s, c, u, vel);
      CgroupMark[c] = g;
      last_s = s;
      last_c = c;
    }
    if (Iter.load() == 1 && DebugLetter == 'R' && last_s > 0)
      LogProfile(u, levbed, grp.ncells[Count(grp) - 1], vel, Fareas[last_s], Csource[last_c]);
  }
}

void UniformInflow() {
  for (int g = 1; g <= 9; ++g) {
    if (MarkOutflow(g)) continue;
    const DischargeGroup& grp = DischargeGroups[g];
    const double Q = GroupDischarge[g];
    if (!(Q > 0.0)) continue;
    const double h = Q / (grp.area + 1e-30);
    const double vel = F366_1 == 1 ? 0.0 : 0.001 * h;
    for (int k = 0; k < Count(grp); ++k) {
      const int s = grp.surf[k];
      const int c = SurfaceCell(g, s);
      if (c <= 0) continue;
      AddInflow(grp, s, c, h, vel);
      CgroupMark[c] = g;
      // Spreads the extra U source F513_1 over group 1 by area; the shares add up to F513_1 when
      // grp.area is the sum of the listed faces.
      if (g == 1 && EquationNo == 1 && std::fabs(F513_1) > 1e-10 && F115Option == 0)
        Csource[c] += F513_1 * Fareas[s] / (grp.area + 1e-20);
    }
  }
}

void LogarithmicProfile() {
  for (int g = 1; g <= 9; ++g) {
    if (MarkOutflow(g)) continue;
    const DischargeGroup& grp = DischargeGroups[g];
    const double Q = GroupDischarge[g];
    const int n = Count(grp);
    if (!(Q > 0.0) || n == 0) continue;
    double levbed = 100000.0;
    for (int k = 0; k < n; ++k) {
      const int c = SurfaceCell(g, grp.surf[k]);
      if (c > 0 && Ccellb[c] == 0) levbed = std::min(levbed, Czcenter[c] - Ckdist[c]);
    }
    std::vector<double> weight(n, 0.0);
    double sum = 0.0;
    // Runs backwards so that, with F202Option 2, the bottom cell of a column sets levbed before
    // the cells above it use it. This relies on each column being listed from the top down.
    for (int k = n - 1; k >= 0; --k) {
      const int c = SurfaceCell(g, grp.surf[k]);
      if (c <= 0) continue;
      if (F202Option == 2 && Ccellb[c] == 0) levbed = Czcenter[c] - Ckdist[c];
      // A centre 1 m above the bed with roughness 0.3 weighs ln(100) = 4.6. The floor keeps
      // weights positive close to the bed, and with 1e-7 as first argument std::max returns it
      // also when the logarithm is NaN.
      weight[k] = std::max(1e-7, std::log((Czcenter[c] - levbed) * 30.0 / InflowRoughness));
      sum += weight[k] * Fareas[grp.surf[k]];
    }
    double u = 0.0;
    int last_s = 0, last_c = 0;
    for (int k = 0; k < n; ++k) {
      const int s = grp.surf[k];
      const int c = SurfaceCell(g, s);
      if (c <= 0) continue;
      u = Q * weight[k] / (sum + 1e-30);
      AddInflow(grp, s, c, u, 0.001 * u);
      CgroupMark[c] = g;
      last_s = s;
      last_c = c;
    }
    if (Iter.load() == 1 && DebugLetter == 'R' && last_s > 0)
      LogProfile(u, levbed, grp.ncells[n - 1], 0.001 * u, Fareas[last_s], Csource[last_c]);
  }
}

// The cell of c on grid level `level` (ChildLists first entry, level - 1 times).
int CoarseCell(int c, int level) {
  for (int l = 1; l < level && c > 0; ++l) {
    if (!ChildLists || c > NoCells) return 0;
    c = ChildLists[c][0];
  }
  return (c > 0 && c <= NoCells) ? c : 0;
}

void CoarseLevelInflow() {
  const int level = CurrentGridLevel;
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    const double Q = GroupDischarge[g];
    const bool out = grp.inflow != 1 || Q < 0.0;
    const double h = Q / (grp.area + 1e-30);
    // Several fine surfaces can lead to one coarse cell; their terms then add up there.
    for (int k = 0; k < Count(grp); ++k) {
      const int s = grp.surf[k];
      const int c = CoarseCell(SurfaceCell(g, s), level);
      if (c <= 0) continue;
      if (out) {
        CgroupMark[c] = -g;
      } else if (Q > 0.0) {
        AddInflow(grp, s, c, h, 0.001 * h);
        CgroupMark[c] = g;
      }
    }
  }
}

// Vertical-velocity source of F 367 at the bottom cells of columns i = 2..29 on grid line
// j = 2, as far as block 1 has those columns.
void BottomSource() {
  if (NoBlocks < 1) return;
  const BlockRecord& b = BlockTable[1];
  const int j = 2;
  if (j < b.jstart || j > b.jend || j > jnumber) return;
  for (int i = std::max(2, b.istart); i <= std::min({29, b.iend, inumber}); ++i) {
    const int c = static_cast<int>(zval[i][j][0]);
    if (c >= std::max(1, b.firstcell) && c <= std::min(b.lastcell, NoCells)) Csource[c] += F367_1;
  }
}

}  // namespace

// Adds the other groups' discharges, those flagged in G7Records with a minus sign, to the stored
// water volume spread over the step. 5 m3 over 10 s is 500 l/s; with another group bringing 2000
// the outflow is 2500. The other groups count with whatever GroupDischarge holds at the call.
double ReservoirOutflowFromBalance(int g) {
  double S = 0.0;
  for (int j = 1; j <= 9; ++j) {
    if (j == g) continue;
    const bool negative = j <= G7Count && j <= kG7Capacity && G7Records[j].ivalue[0] != 0;
    S += negative ? -GroupDischarge[j] : GroupDischarge[j];
  }
  const double dt = std::max(TimeStep, SurfaceUpdateTime - PrevSurfaceUpdateTime);
  const double volume = dt > 0.0 ? 1000.0 * WaterVolumeBefore / dt : 0.0;
  return std::max(0.0, volume + S);
}

void SetGroupDischarges() {
  const bool series = NoTimeiSteps > 0 && TimeiQ && TimeiTime;
  if (!series) {
    for (int g = 1; g <= 9; ++g) GroupDischarge[g] = DischargeGroups[g].discharge;
  } else {
    const TimeiPoint p = TimeiPosition(stimet);
    for (int g = 1; g <= 9; ++g) {
      if (DischargeGroups[g].surfaces <= 0 && g > 2) continue;
      GroupDischarge[g] = TimeiGroupDischarge(p, g);
      if (DebugLetter == 'H' && EquationNo == 1)
        Log("Discharge for group %d = %lf, stimet = %lf\n", g, GroupDischarge[g], stimet.load());
      // Recirculation, CyclicProfile and InflowFile take their flux from the group record, so they
      // follow the series only through this copy.
      if (F435_1 == 1) DischargeGroups[g].discharge = GroupDischarge[g];
    }
  }
}

void ApplyInflowBoundary() {
  // 1. Discharges, l/s (the series holds m3/s).
  SetGroupDischarges();
  // 2. Reservoir control.
  const int opt = F287Option;
  // Works through the groups in ascending order, so a later outflow group is balanced against the
  // already adjusted value of an earlier one.
  if (opt >= 2 && opt <= 7) {
    for (int g = 1; g <= 9; ++g) {
      const DischargeGroup& grp = DischargeGroups[g];
      if (grp.surfaces <= 0 || grp.inflow != 0) continue;
      const double R = ReservoirOutflowFromBalance(g);
      double& q = GroupDischarge[g];
      switch (opt) {
        case 2: q = R; break;
        case 3:
        case 7: q = std::max(R, q); break;
        case 4: q = std::min(R, q); break;
        default: {
          // Options 5 and 6: the balancing outflow within a and b times the previous one.
          const double a = opt == 6 ? F287_2 : 0.5, b = opt == 6 ? F287_3 : 2.0;
          const double prev = std::max(q, 0.0);
          // The bounds are sorted because std::clamp needs the lower one first. With option 5, a
          // discharge of 100 and a balance of 350, the range is 50 to 200 and 200 is taken. From
          // zero both bounds would be 0, so the balance is used unbounded.
          q = prev > 0.0 ? std::clamp(R, std::min(a, b) * prev, std::max(a, b) * prev) : R;
          break;
        }
      }
    }
  }
  // 3. Marks.
  for (int c = 1; c <= NoCells; ++c) CgroupMark[c] = 0;
  // 4. Recording of the cyclic profile.
  if (F174Option1 < 0 && CyclicFileRead == 0 && CyclicCount < -F174Option1 && EquationNo == 1) {
    bool small = true;
    for (int e = 1; e <= 6; ++e) small = small && MaxResidual[e] < 0.01;
    if (small) CyclicRecording();
  }
  const int iter = Iter.load();
  const bool restart = RestartLoaded.load() != 0;
  // 5. to 8.
  if (F174Option1 != 0 && DischargeGroups[1].inflow == 1 && DischargeGroups[2].inflow == 0 && iter > F174Option1 &&
      CyclicFileRead == 0 && CyclicCollected == 0) {
    Recirculation();
  } else if (F174Option1 > 0 && CurrentGridLevel <= 1 && (restart || CyclicFileRead || CyclicCollected)) {
    CyclicProfile();
  } else if (InflowSections > 0) {
    InflowFile();
  } else if (CurrentGridLevel <= 1) {
    if (F524Option > 0) LinearProfile();
    else if (F202Option == 0 && (F174Option1 == 0 || (iter < F174Option1 && !restart))) UniformInflow();
  }
  // 9. to 11.
  if (F367_1 > 0.0 && EquationNo == 3) BottomSource();
  // UniformInflow needs F202Option 0 and this needs it above 0, so the two never both add the
  // discharge.
  if (F202Option > 0 && F174Option1 == 0 && CurrentGridLevel <= 1) LogarithmicProfile();
  if (CurrentGridLevel > 1) CoarseLevelInflow();
}

void ApplyInflowBoundaryFast() {
  for (int c = 1; c <= NoCells; ++c) CgroupMark[c] = 0;
  if (!Cap5 || !Csourcem || CsourcemRows < 5) return;
  const bool series = NoTimeiSteps > 0 && TimeiQ && TimeiTime;
  const TimeiPoint p = series ? TimeiPosition(stimet) : TimeiPoint{-1, -1, 0.0};
  for (int j = 1; j <= 9; ++j) {
    const DischargeGroup& grp = DischargeGroups[j];
    if (grp.surfaces <= 0) continue;
    double h;
    if (!series || !TimeiGivesDischarge(j)) {
      h = grp.discharge / (grp.area + 1e-30);
    } else {
      // Q is in m3/s here. A negative series value falls back to the fixed discharge of the group;
      // zero marks an outflow group and leaves an inflow group without terms.
      double Q = 0.001 * TimeiGroupDischarge(p, j);
      if (Q < 0.0) Q = grp.discharge * 0.001;  // the stored discharge is in l/s
      if (!(Q > 0.0)) {
        if (grp.inflow != 1) MarkOutflow(j);
        continue;
      }
      h = 1000.0 * Q / (grp.area + 1e-30);
    }
    if (grp.inflow != 1) {
      for (int k = 0; k < Count(grp); ++k) {
        const int c = SurfaceCell(j, grp.surf[k]);
        if (c > 0) CgroupMark[c] = -j;
      }
      continue;
    }
    // Mass flux h times velocity 0.001 h: h = 500 gives 250.
    const double w = 0.001 * h * h;
    for (int k = 0; k < Count(grp); ++k) {
      const int s = grp.surf[k];
      const int c = SurfaceCell(j, s);
      if (c <= 0) continue;
      const double A = Fareas[s];
      // All five rows get the mass flux, while row 2 gets no source below, as if the inflow
      // carried zero of it.
      for (int r = 0; r < 5; ++r) Cap5[r][c] += A * h;
      CgroupMark[c] = j;
      Csourcem[0][c] += Fvec_x[s] * w * Fsign[s] * A;
      Csourcem[1][c] += Fvec_y[s] * w * Fsign[s] * A;
      Csourcem[3][c] += grp.kinen * h * A;
      Csourcem[4][c] += grp.epsilon * h * A;
    }
  }
}
