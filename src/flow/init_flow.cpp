#include "flow/init_flow.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "flow/flow_state.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/turbulence_options.h"

namespace {

const char* const kRoutine = "InitFlowComputation";

// Value at level z of a list of (level, value) pairs that runs from the highest level down.
// Levels above the first pair take its value, levels below the last pair the last value.
double ProfileValue(const double* level, const double* value, int n, double z) {
  if (n <= 0) return 0.0;
  if (z >= level[0]) return value[0];
  for (int i = 1; i < n; ++i)
    if (level[i] <= z && z < level[i - 1]) {
      const double w = (level[i - 1] - z) / (level[i - 1] - level[i] + 1e-20);
      return w * value[i] + (1.0 - w) * value[i - 1];
    }
  return value[n - 1];
}

// Hydrostatic pressure down the column from its top cell `top`: 9810 times the depth of every
// cell centre below the top of `top`, added to Cpres (or assigned). The walk stays within
// cells lo..hi.
void HydrostaticDown(int top, int lo, int hi, bool add) {
  double depth = 0.0;
  int n = 0;
  const int limit = ColumnWalkLimit();
  for (int c = top; c >= lo && c <= hi && c > 0; c = Ccellb[c]) {
    if (++n > limit) ColumnWalkError(kRoutine, top);
    depth += Ckdist[c];
    if (add) Cpres[c] += 9810.0 * depth;
    else Cpres[c] = 9810.0 * depth;
    depth += Ckdist[c];
  }
}

void WaterQualityStart() {
  if (!Cwq || NoConstituents < 1) return;
  if (F67Option == 1 && G40Count > 0 && F69_7 == 0) {
    double lv[kG40Capacity], va[kG40Capacity];
    const int n = std::min(G40Count, kG40Capacity);
    for (int i = 0; i < n; ++i) {
      lv[i] = G40Records[i].level;
      va[i] = G40Records[i].value;
    }
    for (int c = 1; c <= NoCells; ++c) Cwq[0][c] = ProfileValue(lv, va, n, Czcenter[c]);
  }
  for (int r = 0; r < std::min(G41Count, kG41Capacity); ++r) {
    const G41Record& rec = G41Records[r];
    if (rec.constituent < 0 || rec.constituent >= NoConstituents) continue;
    const int n = std::min(rec.count, kG41Points);
    for (int c = 1; c <= NoCells; ++c) {
      const double v = ProfileValue(rec.level, rec.value, n, Czcenter[c]);
      Cwq[rec.constituent][c] = v;
      if (TimeStep > 1e-8 && Cwq_old) Cwq_old[rec.constituent][c] = v;
    }
  }
  if (F67Option == 1 && F69_7 == 1) {
    for (int b = 1; b <= std::min(NoBlocks, kBlockTableSize - 1); ++b) {
      const BlockRecord& r = BlockTable[b];
      const int half = r.firstcell + (r.lastcell - r.firstcell) / 2;
      for (int c = std::max(1, r.firstcell); c <= std::min(r.lastcell, NoCells); ++c) Cwq[0][c] = c <= half ? 10.0 : 20.0;
    }
  } else if (F67Option == 1 && F69_7 == 2) {
    for (int c = 1; c <= NoCells; ++c) Cwq[0][c] = WaterLevel - Czcenter[c] <= 2.0 ? 20.0 : 10.0;
  }
}

void BedRoughness(bool first_start) {
  if (!first_start && BedroughFlag >= 2 && BedroughFlag <= 6 && Broughness) {
    for (int b = std::max(1, FirstBedCell); b <= std::min(LastBedCell, NoBedCells); ++b) {
      const int c = Bcellb[b];
      if (Broughness[b] > 1e-10 && c > 0 && c <= NoCells) Croughness[c] = Broughness[b];
    }
  }
  if (BedroughFlag == 1 && Croughness2D) {
    for (int i = 2; i <= inumber; ++i)
      for (int j = 2; j <= jnumber; ++j) {
        const int c = static_cast<int>(zval[i][j][0]);
        if (c <= 0 || c > NoCells) continue;
        Croughness[c] = Croughness2D[i][j];
        if (Broughness && Cbedcell[c] > 0) Broughness[Cbedcell[c]] = Croughness2D[i][j];
      }
  }
  if (NoGridLevels > 0 && ChildLists) {
    for (int i = 0; i <= inumber + 1; ++i)
      for (int j = 0; j <= jnumber + 1; ++j) {
        const int c = static_cast<int>(zval[i][j][0]);
        if (c <= 0 || c > NoCells) continue;
        const int coarse = ChildLists[c][0];
        if (coarse > 0 && coarse <= NoCells) Croughness[coarse] = Croughness[c];
      }
    const int blk = NoBlocks - NoGridLevels + 2;
    if (NoGridLevels > 2 && ChildListWidth >= 5 && blk >= 1 && blk < kBlockTableSize) {
      for (int c = std::max(1, BlockTable[blk].firstcell); c <= NoCells; ++c) {
        double sum = 0.0;
        for (int k = 1; k <= 4; ++k) {
          const int f = ChildLists[c][k];
          if (f > 0 && f <= NoCells) sum += Croughness[f];
        }
        Croughness[c] = 0.25 * sum;
      }
    }
  }
}

}  // namespace

bool WindNotApplied = false;

namespace {
const RunStartReset kFreshRun([] {
  WindNotApplied = false;
});
}  // namespace

void InitFlowComputation() {
  const bool first_start = FluxesInitialised == 0;
  // 1. Group areas.
  for (int g = 0; g <= 9; ++g) {
    DischargeGroup& grp = DischargeGroups[g];
    if (!(std::fabs(grp.discharge) > 1e-20)) continue;
    double a = 0.0;
    for (int k = 0; k < std::min(grp.surfaces, kGroupMaxSurfaces); ++k) {
      const int s = grp.surf[k];
      if (s < 1 || s > NoSurfaces) GridIndexError(kRoutine, "discharge group", g, "surface", s, NoSurfaces);
      a += Fareas[s];
    }
    grp.area = a;
  }
  // 2., 3. Inflow turbulence and reference sums.
  double k0 = F200_2, e0 = F200_3;
  double Sm = 0.1, Sq = 10.0;
  if (MPIBlocks == 0) {
    for (int g = 0; g <= 9; ++g) {
      DischargeGroup& grp = DischargeGroups[g];
      if (grp.inflow != 1 || !(std::fabs(grp.discharge) > 1e-20)) continue;
      const double Q = grp.discharge;
      Sq += Q;
      const double w = Q * 0.001 / (grp.area + 1e-5);
      Sm += Q * w;
      if (F200_1 == 0) {
        k0 = std::max(1e-6, 0.0025 * w * w);
        e0 = 0.8 * k0 * std::sqrt(k0 / (grp.area + 1e-10));
        // The k-omega models keep omega where the others keep epsilon: the inflow and start
        // value is the same turbulence, omega = epsilon / (C_mu k).
        if (KOmegaModel()) e0 /= 0.09 * k0;
      }
      grp.kinen = k0;
      grp.epsilon = e0;
      ReferenceFlux[5] = Sq * k0;
      ReferenceFlux[6] = Sq * e0;
    }
  } else {
    Sq = Sm = DischargeGroups[1].discharge;
    if (F200_1 == 0) k0 = e0 = 0.01;
    DischargeGroups[1].kinen = k0;
    DischargeGroups[1].epsilon = e0;
    ReferenceFlux[5] = Sq * k0;
    ReferenceFlux[6] = Sq * e0;
  }
  // 4. Wind (none for a driver that does not apply it).
  const double v = WindNotApplied ? 0.0 : Wind[0];
  if (v > 1e-10) {
    // The wind's epsilon at the half height of the cells under the surface, their mean over
    // the surface area. The half height of cell 1 alone, a column at one bank or the other as
    // the grid happens to be numbered, gave a bed and its mirror image other start fields and
    // other references of the k and epsilon residuals (taken again at every regrid).
    double A = 0.0, halfHeights = 0.0;
    for (int c = 1; c <= NoCells; ++c)
      if (Ccellt[c] == 0 && Csurft[c] > 0) {
        A += Fareas[Csurft[c]];
        halfHeights += Fareas[Csurft[c]] * Ckdist[c];
      }
    const double topHalfHeight = A > 0.0 ? halfHeights / A : Ckdist[1];
    if (v > 1e-5) {
      const double T = v * v * 0.001 * 1000.0 * A;
      Sm += T;
      Sq += 0.1 * T;
      if (F200_1 == 0) {
        k0 = 0.0033333 * std::pow(std::fabs(v), 2.5) * 1.2 * 0.5 * 0.001;
        e0 = 0.164317 * std::pow(k0, 1.5) * 2.5 / (topHalfHeight + 1e-20);
      }
      ReferenceFlux[5] = Sq * k0;
      ReferenceFlux[6] = Sq * e0;
    } else {
      const double T = 0.0001 * A;
      Sm += T;
      Sq += 0.1 * T;
      if (F200_1 == 0) {
        k0 = 1.9999800000000003e-11;
        e0 = 3.599928000360001e-17;
      }
      ReferenceFlux[5] = ReferenceFlux[6] = 0.0001 * Sq;
    }
  }
  // 5., 6. Relaxation factors.
  SetRelaxationFactors();
  if (first_start) {
    Log("Relaxation: %lf %lf %lf %lf\n", VelocityRelaxation, PressureRelaxation, KinenRelaxation,
        EpsilonRelaxation);
    if (NoThreads > 0 && DebugLetter == 'D') {
      Log("OpenMP G 50");
      for (int k = 0; k < 10; ++k) Log(" %d", OpenMPOptions[k]);
      Log("\n");
    }
  }
  // 7. Initial fields.
  if (first_start) {
    const bool g18 = G18Count > 0;
    const G18Record* rec = g18 ? &G18Records[std::min(G18Count, kG18Capacity)] : nullptr;
    for (int c = 0; c <= NoCells; ++c) {
      if (CinvAp) CinvAp[c] = 0.0;
      if (Cconc && Cconc[0]) Cconc[0][c] = 0.0;
      if (!g18) {
        Cpres[c] = Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
        Ckinen[c] = k0;
        Cepsilon[c] = e0;
        if (TurbDensFlag == 5 && Cdamping) Cdamping[c] = 1.0;
      }
    }
    if (F181Option > 0)
      for (int c = 1; c <= NoCells; ++c)
        if (Ccellt[c] == 0) HydrostaticDown(c, 1, NoCells, false);
    int slide_block = 0;
    if (SlideOption > 1 && NoBlocks >= 2 && BlockTable[2].special > 0) slide_block = 2;
    else if (SlideOption == 1 && NoBlocks >= 1) slide_block = 1;
    if (slide_block > 0) {
      const BlockRecord& r = BlockTable[slide_block];
      const int lo = std::max(1, r.firstcell), hi = std::min(r.lastcell, NoCells);
      for (int c = lo; c <= hi; ++c)
        if (Ccellt[c] == 0 || Ccellt[c] < r.firstcell) HydrostaticDown(c, lo, hi, true);
    }
    if (g18) {
      for (int c = 0; c <= NoCells; ++c) {
        Cxvel[c] = rec->u;
        Cyvel[c] = rec->v;
        Czvel[c] = rec->w;
        Ckinen[c] = rec->k;
        Cepsilon[c] = rec->epsilon;
        if (rec->pressure > 0.0) Cpres[c] = rec->pressure;
      }
    }
  }
  // 8., 9. References.
  if (F200_1 == 2) {
    ReferenceFlux[5] = F200_2;
    ReferenceFlux[6] = F200_3;
    Sm = F200_4;
    Sq = F200_5;
  }
  ReferenceFlux[1] = ReferenceFlux[2] = ReferenceFlux[3] = Sm;
  ReferenceFlux[4] = Sq;
  BlockTable[0].firstcell = 1;
  BlockTable[0].lastcell = NoCells;
  // 10., 11. Fluxes and water-quality fields.
  if (first_start) {
    for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
    WaterQualityStart();
  }
  // 12. to 14. Roughness.
  const double ks = Roughness < 0.0 ? std::pow(26.0 / Strickler, 6.0) : Roughness;
  Roughness = std::max(ks, 1e-5);
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;
  BedRoughness(first_start);
  // 15., 16.
  if (first_start && F143Option > 0) {
    for (int i = 0; i <= inumber + 1; ++i)
      for (int j = 0; j <= jnumber + 1; ++j) {
        if (F143Sum1) F143Sum1[i][j] = 0.0;
        if (F143Sum2) F143Sum2[i][j] = 0.0;
        if (F143Count1) F143Count1[i][j] = 0;
        if (F143Count2) F143Count2[i][j] = 0;
        if (F143Count3) F143Count3[i][j] = 0;
      }
  }
  if (first_start) RegridFieldsFlag = 0;
}
