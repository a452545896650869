#include "morphology/braiding.h"

#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "morphology/channel_measures.h"
#include "morphology/grid_walk.h"

using namespace morphology;

BraidingMemory Braiding;

namespace {
const RunStartReset kFreshRun([] {
  Braiding = BraidingMemory();
});
}  // namespace

namespace {

constexpr const char* kRoutine = "BraidingStatistics";
// A bank column carries flow when its bed shear stress exceeds this, Pa.
constexpr double kBankShear = 0.01;
constexpr double kLeastChannels = 0.1;

enum Index { kActive1, kActive2, kActive3, kTotal, kCell, kDepth, kIndexes };

FILE* OpenOrEnd(const char* name, const char* message) {
  FILE* f = std::fopen(name, "a");
  if (!f) LogAndExit(-1, "%s", message);
  return f;
}

// Water depth summed over the four corner points of column (i, j).
double CornerDepth(int i, int j) {
  double d = 0.0;
  for (int di = -1; di <= 0; ++di)
    for (int dj = -1; dj <= 0; ++dj)
      if (PointInTable(i + di, j + dj)) d += Water(i + di, j + dj) - Bed(i + di, j + dj);
  return d;
}

double BottomLevel(int c) { return Czcenter[c] - Ckdist[c]; }

// Cross-section position of the thalweg: the vertex of the parabola through the centre levels
// of the thalweg cell and its south and north neighbours; the cell centre where either
// neighbour is missing or the three levels lie on a line.
double ThalwegY(int t) {
  const int n = Ccelln[t], s = Ccells[t];
  if (!CellValid(n) || !CellValid(s)) return Cycenter[t];
  const double zn = Czcenter[n], zs = Czcenter[s], zt = Czcenter[t];
  const double den = zn + zs - 2.0 * zt + 1e-10;
  const double shift = Cjdist[t] * (zn - zs) / den;
  return den != 0.0 && std::isfinite(shift) ? Cycenter[t] - shift : Cycenter[t];
}

}  // namespace

void BraidingStatistics() {
  FILE* braided = OpenOrEnd("braided", "Error in opening braided file\n\n");
  FILE* thalweg = nullptr;
  if (F378_1 > 0) {
    thalweg = std::fopen("thalweg", "a");
    if (!thalweg) {
      std::fclose(braided);
      LogAndExit(-1, "Error in opening thalweg file\n\n");
    }
    std::fprintf(thalweg, "\n\nTime %lf sec.\n", stimet.load());
  }

  const BlockRecord& r = BlockTable[1];
  Ckinen[0] = 0.0;
  const double lower = F368_2, upper[3] = {F368_3, F368_4, F368_5};
  const int minimum = F368_6;
  int channels[kIndexes] = {}, sections = 0, banks = 0;
  double path = 0.0, straight = 0.0;
  int previous_thalweg = 0;
  for (int i = FirstChannelSection(); i <= LastChannelSection(); ++i) {
    ++sections;
    if (ColumnShear(kRoutine, i, r.jstart) > kBankShear || ColumnShear(kRoutine, i, r.jend) > kBankShear) ++banks;
    ChannelRun run[kIndexes];
    int t = 0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const double tau = ColumnShear(kRoutine, i, j);
      for (int a = 0; a < 3; ++a) run[kActive1 + a].Column(tau > upper[a], tau <= lower, minimum);
      run[kTotal].Column(tau > lower, tau <= lower, minimum);
      const int c = ColumnCell(i, j);
      run[kCell].Column(c > 0, c == 0, minimum);
      const bool deep = CornerDepth(i, j) > 0.0;
      run[kDepth].Column(deep, !deep, minimum);
      if (c > 0 && (t == 0 || BottomLevel(c) < BottomLevel(t))) t = c;
    }
    for (int a = 0; a < kIndexes; ++a) {
      run[a].Close(minimum);
      channels[a] += run[a].channels;
    }
    // Sinuosity: the thalweg path between neighbouring sections against their length.
    if (t > 0 && previous_thalweg > 0) {
      path += std::hypot(Cxcenter[t] - Cxcenter[previous_thalweg], Cycenter[t] - Cycenter[previous_thalweg]);
      straight += Cidist[t] + Cidist[previous_thalweg];
    }
    previous_thalweg = t;
    if (thalweg && t > 0) std::fprintf(thalweg, "%lf %lf %lf\n", Cxcenter[t], ThalwegY(t), BottomLevel(t));
  }

  double bi[kIndexes];
  for (int a = 0; a < kIndexes; ++a) bi[a] = channels[a] / (sections + 1e-20);
  std::fprintf(braided, "%lf %lf %lf %lf %lf %lf %lf %lf %lf\n", stimet.load(), bi[kActive1], bi[kActive2], bi[kActive3],
               bi[kTotal], bi[kCell], bi[kDepth], path / (straight + 1e-20), banks / (sections + 1e-20));

  if (Braiding.previous_active1 / 3.0 > bi[kActive1]) {
    const int jm = r.jend / 2;
    const double down = PointInTable(r.iend, jm) ? Water(r.iend, jm) : 0.0;
    const double up = PointInTable(r.istart, jm) ? Water(r.istart, jm) : 0.0;
    Log("Drop in BI index, %lf -> %lf, wl downstream %lf, wl upstream %lf\n\n", Braiding.previous_active1,
        bi[kActive1], down, up);
  }
  Braiding.previous_active1 = bi[kActive1];

  // Averages over three windows of 252000 s, written once at the end of the third.
  const int w = stimet < kBraidingWindow ? 0 : stimet < 2.0 * kBraidingWindow ? 1 : 2;
  Braiding.window[w] += bi[kActive1];
  if (stimet > 3.0 * kBraidingWindow - 1.0 && stimet < 3.0 * kBraidingWindow + 1.0) {
    if (TimeStep > 0.0) {
      for (double& sum : Braiding.window) sum /= kBraidingCallsPerWindowStep / TimeStep;
    } else {
      LogOnce("braiding-average", "Braiding statistics: no time step, the window sums are written unaveraged\n");
    }
    std::fprintf(braided, "Averaged BI: %lf %lf %lf\n", Braiding.window[0], Braiding.window[1], Braiding.window[2]);
  }
  std::fclose(braided);
  if (thalweg) std::fclose(thalweg);

  if (Iter.load() > 10 && bi[kTotal] < kLeastChannels) {
    // The log keeps the reason where no status line shows it (a batch run ends here).
    Log("PauseFlag = 111, BI problem\n");
    HaltForGood(111, "PauseFlag = 111, BI problem", -1);
  }
}
