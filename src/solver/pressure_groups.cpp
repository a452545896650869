// Inflow and outflow terms of the discharge groups in the pressure-correction source: each
// group's discharge spread over the cells behind its surfaces by the rule its options select.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "control/side_files.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_options.h"
#include "solver/pressure_source.h"
#include "solver/pressure_state.h"

namespace {

struct GroupView {
  int g;
  const DischargeGroup* rec;
  std::vector<int> surf;  // valid surface numbers of the list, in order
  std::vector<int> cell;  // their cells
  std::vector<int> level; // their ncells entries
};

int SurfaceCell(int s) { return Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s]; }

GroupView MakeView(int g) {
  GroupView v;
  v.g = g;
  v.rec = &DischargeGroups[g];
  const int k = std::min(v.rec->surfaces, kGroupMaxSurfaces);
  for (int n = 0; n < k; ++n) {
    const int s = v.rec->surf[n];
    if (s < 1 || s > NoSurfaces) {
      LogOnce("pg-surface", "Error: discharge group %d names surface %d outside the grid\n", g, s);
      continue;
    }
    const int c = SurfaceCell(s);
    if (c < 1 || c > NoCells) continue;
    v.surf.push_back(s);
    v.cell.push_back(c);
    v.level.push_back(v.rec->ncells[n]);
  }
  return v;
}

// Each cell receives w_n x total / (sum of w + eps), added or subtracted.
void Spread(const GroupView& v, const std::vector<double>& w, double total, double eps, double sign) {
  double sum = 0.0;
  for (double x : w) sum += x;
  const double den = sum + eps;
  for (size_t n = 0; n < w.size(); ++n) Csource[v.cell[n]] += sign * w[n] * total / den;
}

double Outward(int c, int s) {
  return -(Cxvel[c] * Fvec_x[s] + Cyvel[c] * Fvec_y[s]) * Fsign[s];
}

bool OutflowByLocalVelocity(const GroupView& v) {
  for (size_t n = 0; n < v.surf.size(); ++n) {
    const int s = v.surf[n], c = v.cell[n];
    Csource[c] -= std::max(0.0, Outward(c, s) * Fareas[s] * 1000.0);
  }
  return true;
}

bool CriticalOutlet(const GroupView& v) {
  if (v.surf.empty()) return true;
  double A = 1e-20;
  for (int s : v.surf) A += Fareas[s];
  const int ca = v.cell.front(), cb = v.cell.back();
  const double W = std::hypot(Cxcenter[cb] - Cxcenter[ca], Cycenter[cb] - Cycenter[ca]) + 1e-20 +
                   Cjdist[ca] + Cjdist[cb];
  const double Qrec = v.rec->discharge;
  if (std::fabs(Qrec) < 1e-20) return true;
  const double r = 1000.0 * std::sqrt(9.81 * A / W) / Qrec;
  double out;
  if (r > 3.0) out = Qrec * 1.316;
  else if (r < 0.3) out = Qrec * 0.74;
  else out = Qrec * std::pow(r, 0.25);
  for (size_t n = 0; n < v.surf.size(); ++n) Csource[v.cell[n]] -= Fareas[v.surf[n]] * out / A;
  return true;
}

void TopWeightedInflow(const GroupView& v, double Q) {
  double ztop = -100000.0, zbot = 100000.0;
  for (int c : v.cell) {
    ztop = std::max(ztop, Czcenter[c] + Ckdist[c]);
    zbot = std::min(zbot, Czcenter[c] - Ckdist[c]);
  }
  const double range = ztop - zbot;
  std::vector<double> w(v.surf.size());
  for (size_t n = 0; n < w.size(); ++n) {
    const double rel = range > 0.0 ? 2.0 * (ztop - Czcenter[v.cell[n]]) / range : 1.0;
    w[n] = Fareas[v.surf[n]] * std::min(1.0, rel);
  }
  Spread(v, w, Q, 1e-30, 1.0);
}

double LogWeight(double height) {
  const double arg = 30.0 * height / InflowRoughness;
  if (!(arg > 0.0)) return 1e-7;
  return std::max(1e-7, std::log(arg));
}

void LogarithmicInflow(const GroupView& v, double Q) {
  if (!(InflowRoughness > 0.0)) {
    Log("Error: the logarithmic inflow profile of F 202 needs a roughness above 0, found %g\n",
        InflowRoughness);
    EndProcess(1);
  }
  std::vector<double> w(v.surf.size());
  if (F202Option == 2) {
    // Every surface is referred to the bed of its own column.
    for (size_t n = 0; n < w.size(); ++n) {
      const int c = v.cell[n];
      const int b = ColumnBottomCell(c);
      w[n] = Fareas[v.surf[n]] * LogWeight(Czcenter[c] - (Czcenter[b] - Ckdist[b]));
    }
  } else {
    double zb = 100000.0;
    for (int c : v.cell)
      if (Ccellb[c] == 0) zb = std::min(zb, Czcenter[c] - Ckdist[c]);
    for (size_t n = 0; n < w.size(); ++n)
      w[n] = Fareas[v.surf[n]] * LogWeight(Czcenter[v.cell[n]] - zb);
  }
  Spread(v, w, Q, 1e-30, 1.0);
}

double CyclicAt(int level) {
  if (level < 0 || level >= kCyclicLevels) {
    LogOnce("pg-cyclic-level", "Error: level %d outside the cyclic profile, weight 0\n", level);
    return 0.0;
  }
  return CyclicU[level];
}

void LevelProfileInflow(const GroupView& v) {
  std::vector<double> w(v.surf.size());
  for (size_t n = 0; n < w.size(); ++n) w[n] = Fareas[v.surf[n]] * CyclicAt(v.level[n]);
  Spread(v, w, v.rec->discharge, 1e-30, 1.0);
}

void Recirculation(const GroupView& v1) {
  const GroupView v2 = MakeView(2);
  std::vector<double> w(v1.surf.size(), 0.0);
  for (size_t n = 0; n < w.size(); ++n) {
    const double u2 = n < v2.cell.size() ? Cxvel[v2.cell[n]] : 0.0;
    w[n] = Fareas[v1.surf[n]] * std::max(1e-4, 0.5 * (u2 + Cxvel[v1.cell[n]]));
  }
  Spread(v1, w, v1.rec->discharge, 1e-30, 1.0);
}

void InflowFileSections(const GroupView& v) {
  std::vector<double> w;
  int m = 1;
  for (size_t n = 0; n < v.surf.size(); ++n) {
    const int s = v.surf[n], c = v.cell[n];
    if (Ccellt[c] == 0) ++m;
    const int p = v.level[n] + 1;
    double x = 0.0;
    if (p <= InflowPoints && p >= 0 && p < kInflowPoints && m < kInflowSections)
      x = Fareax[s] * InflowU[m][p] + Fareay[s] * InflowV[m][p];
    w.push_back(x);
    if (m > InflowSections) break;
  }
  GroupView part = v;
  part.surf.resize(w.size());
  part.cell.resize(w.size());
  Spread(part, w, v.rec->discharge, 1e-30, 1.0);
}

void FroudeSwitch(const GroupView& v, double Q, bool byLevel) {
  if (!(v.rec->area > 0.0)) {
    LogOnce("pg-area", "Warning: discharge group %d has no area, outlet rule skipped\n", v.g);
    return;
  }
  const double vel = 0.001 * Q / v.rec->area;
  bool subcritical;
  if (!byLevel) {
    double top = 0.0, bottom = 0.0;
    int nb = 0;
    for (int c : v.cell) {
      if (Ccellt[c] == 0) top += Czcenter[c] + Ckdist[c];
      if (Ccellb[c] == 0) {
        bottom += Czcenter[c] - Ckdist[c];
        ++nb;
      }
    }
    if (nb == 0) {
      LogOnce("pg-depth", "Warning: discharge group %d has no bottom cell, outlet rule skipped\n", v.g);
      return;
    }
    const double h = (top - bottom) / nb;
    subcritical = vel * vel / 9.81 < h;
  } else {
    double zs = 0.0;
    int nt = 0;
    for (int c : v.cell)
      if (Ccellt[c] == 0) {
        zs += Czcenter[c] + Ckdist[c];
        ++nt;
      }
    if (nt == 0) {
      LogOnce("pg-level", "Warning: discharge group %d has no top cell, outlet rule skipped\n", v.g);
      return;
    }
    subcritical = zs / nt > DownstreamLevel;
  }
  for (size_t n = 0; n < v.surf.size(); ++n) {
    const int s = v.surf[n], c = v.cell[n];
    const double q = -(Cxvel[c] * Fareax[s] + Cyvel[c] * Fareay[s] + 1e-20) * Fsign[s];
    const double qv = vel * Fareas[s];
    Csource[c] -= 1000.0 * (subcritical ? std::max(q, qv) : std::min(q, qv));
  }
}

void DefaultRule(const GroupView& v, double Q) {
  const DischargeGroup& r = *v.rec;
  if (r.zerograd != 0 && r.inflow != 1) return;
  std::vector<double> w(v.surf.size());
  for (size_t n = 0; n < w.size(); ++n) w[n] = Fareas[v.surf[n]];
  Spread(v, w, Q, 1e-30, r.inflow == 1 ? 1.0 : -1.0);
}

void FineGroup(int g, bool column_block) {
  const GroupView v = MakeView(g);
  const DischargeGroup& r = *v.rec;
  const double Q = GroupDischarge[g];
  const bool cyclic = CyclicFileRead == 1 || CyclicCollected == 1;
  // Rule 1: outlets of the free-surface options.
  if (r.inflow == 0 && (SurfaceMethodIs(kTopPressureCells) || TopCellContinuityRule())) {
    if (F180_1 == 3) { OutflowByLocalVelocity(v); return; }
    if (F180_1 == 1) { CriticalOutlet(v); return; }
  } else if (r.inflow == 1) {
    // Rule 2: inflow profiles.
    if (F524Option > 0 && Q > 0.0) { TopWeightedInflow(v, Q); return; }
    if (F202Option > 0 && Q > 0.0) { LogarithmicInflow(v, Q); return; }
    if (F174Option1 != 0 && cyclic) { LevelProfileInflow(v); return; }
  }
  // Rule 3: group 1 as an inflow group.
  if (g == 1 && r.inflow == 1) {
    if (F174Option1 > 0 && DischargeGroups[2].inflow == 0 && Iter.load() > F174Option1 && !cyclic) {
      Recirculation(v);
      return;
    }
    if (InflowSections > 0) { InflowFileSections(v); return; }
  }
  // Rule 4: outlets by F 234.
  if (r.inflow == 0) {
    if (F234_1 == 3) { FroudeSwitch(v, Q, false); return; }
    if (F234_1 == 4) { FroudeSwitch(v, Q, true); return; }
    if (F174Option1 < 0 && CyclicCollected == 1) {
      std::vector<double> w(v.surf.size());
      for (size_t n = 0; n < w.size(); ++n)
        w[n] = std::max(0.0, -(CyclicAt(v.level[n]) * Fareax[v.surf[n]] + 1e-20) * Fsign[v.surf[n]]);
      Spread(v, w, Q, 1e-40, -1.0);
      return;
    }
    if (r.zerograd == 1) {
      // The outlet's cells pass the discharge on as they carry it. On the depth-averaged
      // column block the three-dimensional cells' velocities are those of the hydrostatic
      // phase, not the block's: weighed by them, the outlet columns' shares fed that phase
      // back into the block's pressure, and on a channel four columns wide the lower half of
      // the reach ran backwards. The block's columns leave by the area they present.
      std::vector<double> w(v.surf.size());
      for (size_t n = 0; n < w.size(); ++n) {
        const int s = v.surf[n], c = v.cell[n];
        w[n] = column_block ? Fareas[s]
                            : std::max(0.0, -((Cxvel[c] + 1e-10) * Fareax[s] + Cyvel[c] * Fareay[s]) * Fsign[s]);
      }
      Spread(v, w, Q, 1e-40, -1.0);
      return;
    }
  }
  DefaultRule(v, Q);
}

int CoarseCell(int c, int L) {
  for (int k = 1; k < L; ++k) {
    if (!ChildLists || c < 1 || c > NoCells) return 0;
    c = ChildLists[c][0];
  }
  return (c >= 1 && c <= NoCells) ? c : 0;
}

void CoarseGroup(int g, int L) {
  GroupView v = MakeView(g);
  const DischargeGroup& r = *v.rec;
  const double Q = GroupDischarge[g];
  std::vector<int> coarse(v.cell.size());
  for (size_t n = 0; n < coarse.size(); ++n) coarse[n] = CoarseCell(v.cell[n], L);
  if (r.zerograd == 0 || r.inflow == 1) {
    double sum = 0.0;
    for (int s : v.surf) sum += Fareas[s];
    const double den = sum + 1e-30;
    const double sign = r.inflow == 1 ? 1.0 : -1.0;
    for (size_t n = 0; n < coarse.size(); ++n)
      if (coarse[n] > 0) Csource[coarse[n]] += sign * Fareas[v.surf[n]] * Q / den;
  } else if (r.zerograd == 1 && r.inflow == 0) {
    // The outflow leaves each coarse cell by the share its fine cells carry: the weights of
    // the sum and of the spread are the same fine-cell fluxes, so the coarse outlet takes Q
    // exactly. (Weighting the spread by the coarse cells' own velocities, which are zero when
    // a coarse level starts, took nothing out while the inflow came in, and the level ended
    // on a continuity error.) Fine cells with no outward flow yet spread Q by area.
    std::vector<double> w(v.surf.size());
    double S = 0.0;
    for (size_t n = 0; n < w.size(); ++n) S += (w[n] = std::max(0.0, Outward(v.cell[n], v.surf[n])) * Fareas[v.surf[n]]);
    if (!(S > 1e-20)) {
      S = 0.0;
      for (size_t n = 0; n < w.size(); ++n) S += (w[n] = Fareas[v.surf[n]]);
    }
    for (size_t n = 0; n < coarse.size(); ++n)
      if (coarse[n] > 0) Csource[coarse[n]] -= w[n] * Q / (S + 1e-30);
  }
}

}  // namespace

void AddGroupTerms(bool column_block) {
  const int L = CurrentGridLevel;
  for (int g = 1; g <= 9; ++g) {
    if (DischargeGroups[g].surfaces <= 0) continue;
    if (L <= 1) FineGroup(g, column_block);
    else CoarseGroup(g, L);
  }
}
