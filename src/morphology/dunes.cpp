#include "morphology/dunes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "morphology/grid_walk.h"

using namespace morphology;

int DuneCallCount = 0;
int DuneTotal = 0;
double DuneTroughLevel = 0.0;
std::array<int, kDuneLineTable> DuneFlag{};
std::array<int, kDuneLineTable> DuneFlagOld{};
std::array<double, kDuneLevelTable> DuneProfileSum{};
std::vector<DuneRecord> LastDunes;

namespace {
const RunStartReset kFreshRun([] {
  DuneCallCount = DuneTotal = 0;
  DuneTroughLevel = 0.0;
  DuneFlag.fill(0);
  DuneFlagOld.fill(0);
  DuneProfileSum.fill(0.0);
  LastDunes.clear();
});
}  // namespace

namespace {

constexpr double kGravity = 9.81;
// Surface fluxes are 1000 x velocity x area (kg/s).
constexpr double kFluxToVelocity = 0.001;
// Water viscosity from the eddy viscosity in Pa s: divided by the water density.
constexpr double kInvWaterDensity = 0.001;
constexpr double kSlopeFloor = 1e-8;

enum class Variant { Standard, Gradients, Section };

// Exchange measures per cell: the plain one and the three gradient-weighted ones.
enum Measure { kPlain = 0, kVelocity = 1, kKinen = 2, kEpsilon = 3, kMeasures = 4 };

struct VariantText {
  int max_i2;    // largest last point of the line
  int max_span;  // largest I2 - I1
  const char* limit_message;
  const char* dune_header;
  const char* dune_header_f439;
  const char* diff_header;
};

const VariantText& TextOf(Variant v) {
  static const VariantText standard{
      kDuneLineTable - 2, kDuneLineTable,
      "Error in F 370 data set. Recompile if the grid has more than 9000 profiles\n",
      "Time,  depth,  duneheight, dunelength, dunespeed, K_A, alpha_diff\n",
      "Time,   depth,  duneheigh,  dunelength, dunespeed, K_A, alpha_diff, bech1, bech2\n",
      "K_A [-], a_diff [-], gamma [Pa s], Froude [-], velocity [m/s], duneheight [m], dunelength [m], "
      "waterdepth [m], stimet [s], duneno [-]\n"};
  static const VariantText gradients{
      4998, kDuneLineTable, "Error in F 370 data set. Recompile if the grid has more than 5000 profiles\n",
      "Time,  depth,  duneheight, dunelength, dunespeed, K_A, K_k, K_eps, alpha_diff\n",
      "Time,   depth,  duneheigh,  dunelength, dunespeed, K_A, K_k, K_eps, alpha_diff, bech1, bech2\n",
      standard.diff_header};
  static const VariantText section{
      kDuneLineTable - 2, 5000, "Error in F 370 data set. Recompile if the section has more than 5000 cells\n",
      "Time,     dh,       dz,       dx,      U,   ddif\n",
      "Time,   depth,  duneheigh,  dunelength, dunespeed, ddif,   bech\n",
      "dunediff [-], gamma [Pa s], Froude [-], velocity [m/s], duneheight [-], dunelength [-], waterdepth [m], "
      "stimet [s], duneno [-]\n"};
  switch (v) {
    case Variant::Gradients: return gradients;
    case Variant::Section: return section;
    default: return standard;
  }
}

// Per-level work of one call: A collects a dune's exchange per level, B the call's profile.
std::array<double, kDuneLevelTable> LevelExchange{}, CallProfile{};

FILE* OpenOrEnd(const char* name, const char* mode, const char* message) {
  FILE* f = std::fopen(name, mode);
  if (!f) LogAndExit(-1, "%s", message);
  return f;
}

// The line of F 370 must fit the flag tables, the level table and the structured grid
// before anything is read or written with it.
void CheckLine(Variant v) {
  const VariantText& t = TextOf(v);
  const int I1 = F370_2, I2 = F370_3, J = F370_4;
  if (I2 > t.max_i2 || I2 - I1 > t.max_span || I2 > kDuneLineTable - 2) LogAndExit(-1, "%s", t.limit_message);
  if (znumber >= kDuneLevelTable)
    LogAndExit(-1, "Error in F 370 data set: the dune statistics hold %d levels, the grid has %d (znumber)\n",
               kDuneLevelTable - 1, znumber);
  if (I1 < 0 || I2 < I1 || !PointInTable(I1, J) || !PointInTable(I2, J))
    LogAndExit(-1, "Error in F 370 data set: the line from grid point (%d, %d) to (%d, %d) lies outside the grid\n",
               I1, J, I2, J);
}

void FirstCall(Variant v) {
  DuneFlag.fill(0);
  DuneFlagOld.fill(0);
  DuneProfileSum.fill(0.0);
  const VariantText& t = TextOf(v);
  FILE* f = OpenOrEnd("dune", "w", "Error in opening dune file\n\n");
  std::fputs(F439Option > 0 ? t.dune_header_f439 : t.dune_header, f);
  std::fclose(f);
  f = OpenOrEnd("dunediff", "w", "Error in opening dunediff file\n\n");
  std::fputs(t.diff_header, f);
  std::fclose(f);
}

double Zb(int i) { return zval[i][F370_4][1]; }
double Zs(int i) { return zval[i][F370_4][znumber]; }
double Z0(int i) { return Surfaces[0][i][F370_4]; }
double X(int i) { return xcoord[i][F370_4]; }

// 1. Crests and troughs; returns the first and the last crest (0 when none).
std::pair<int, int> FindCrestsAndTroughs() {
  const int I1 = F370_2, I2 = F370_3, W = F370_5;
  int first = 0, last = 0;
  for (int i = I1; i <= I2; ++i) {
    DuneFlagOld[i] = DuneFlag[i];
    bool crest = true, trough = true;
    for (int p = std::max(i - W, I1); p <= std::min(i + W, I2); ++p) {
      if (p == i) continue;
      if (Zb(p) > Zb(i)) crest = false;
      if (Zb(p) < Zb(i)) trough = false;
    }
    DuneFlag[i] = crest ? 1 : 0;
    if (trough) DuneFlag[i] = -1;
    if (DuneFlag[i] == 1) {
      if (first == 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

// 2. The energy slope: the water-surface slope between the first and the last crest, else the
// bed slope of the line; never below 1e-8.
double Slope(int first, int last) {
  const int I1 = F370_2, I2 = F370_3;
  double S = 0.0;
  if (first != last && last > 0 && X(last) != X(first))
    S = (Zs(first) - Zs(last)) / (X(last) - X(first));
  else if (X(I2) != X(I1))
    S = (Zb(I1) - Zb(I2)) / (X(I2) - X(I1));
  return std::isfinite(S) ? std::max(S, kSlopeFloor) : kSlopeFloor;
}

// The column of grid point p on the line: its cells below the top cell, with the depth, the
// mean velocity and the mean exchange they give.
struct ColumnValues {
  int cells = 0;  // cells walked (the top cell is left out)
  double depth = 0.0, velocity = 0.0, froude = 0.0, eddy = 0.0;
  double exchange[kMeasures] = {};  // mean over the cells walked
};

// Weight of the exchange by the relative vertical gradient of a variable between a cell and
// the cell above it; 0 where it has no finite value.
double GradientWeight(double e, double a, double above) {
  const double den = a - above + 1e-30;
  if (den == 0.0) return 0.0;
  const double w = 0.5 * e * std::fabs((a + above) / den);
  if (std::isfinite(w)) return w;
  LogOnce("dune-gradient-weight", "Dune statistics: a gradient weight without a finite value is taken as 0\n");
  return 0.0;
}

// Walks the column of grid point p; level_e[k] receives the exchange e_c of level k.
ColumnValues WalkColumn(int p, bool gradients, std::array<double, kDuneLevelTable>& level_e) {
  ColumnValues v;
  const int bottom = ColumnBottomCell("DuneStatistics", p, F370_4);
  double depth_sum = 0.0, velocity_sum = 0.0, exchange_sum[kMeasures] = {};
  int k = 0;
  for (int c = bottom; c > 0 && Ccellt[c] > 0; c = Ccellt[c]) {
    if (++k >= kDuneLevelTable || k > ColumnWalkLimit()) ColumnWalkError("DuneStatistics", bottom);
    const int above = Ccellt[c];
    const double h = Ckdist[c];
    depth_sum += h;
    velocity_sum += Cxvel[c];
    v.eddy += Cgamma[c];
    const int f = Csurft[c];
    const double e = f > 0 && Fareas[f] > 0.0 ? std::fabs(Fflux[f] / Fareas[f]) * kFluxToVelocity * h : 0.0;
    exchange_sum[kPlain] += e;
    level_e[k] = e;
    if (gradients) {
      exchange_sum[kVelocity] += GradientWeight(e, Cxvel[c], Cxvel[above]);
      exchange_sum[kKinen] += GradientWeight(e, Ckinen[c], Ckinen[above]);
      exchange_sum[kEpsilon] += GradientWeight(e, Cepsilon[c], Cepsilon[above]);
    }
  }
  v.cells = k;
  if (k == 0) {
    LogOnce("dune-dry-column",
            "Dune statistics: grid point %d of the line has no cell below the top cell of its column; it counts "
            "with depth, velocity and exchange 0\n",
            p);
    return v;
  }
  v.depth = 2.0 * depth_sum;
  v.velocity = velocity_sum / k;
  for (int m = 0; m < kMeasures; ++m) v.exchange[m] = exchange_sum[m] / k;
  v.froude = v.depth > 0.0 ? v.velocity / std::sqrt(kGravity * v.depth) : 0.0;
  return v;
}

// Number of cells of the column of grid point p, top cell included.
int ColumnCells(int p) {
  int n = 0;
  const int bottom = ColumnBottomCell("DuneStatistics", p, F370_4);
  for (int c = bottom; c > 0; c = Ccellt[c])
    if (++n >= kDuneLevelTable || n > ColumnWalkLimit()) ColumnWalkError("DuneStatistics", bottom);
  return n;
}

struct CallSums {
  int dunes = 0;
  double height = 0.0, depth = 0.0, length = 0.0, alpha = 0.0, exchange[kMeasures] = {}, ddif = 0.0;
};

double Ratio(double a, double b, const char* key, const char* what) {
  if (b != 0.0 && std::isfinite(a / b)) return a / b;
  LogOnce(key, "Dune statistics: %s has a zero divisor and is taken as 0\n", what);
  return 0.0;
}

// 3. and 4. The dune from crest i to the next crest i2: its row in "dunediff" and its share of
// the call's sums and profile.
void MeasureDune(Variant v, int i, int i2, double S, FILE* diff, CallSums& sums) {
  const int n = i2 - i;
  double depth = 0.0, velocity = 0.0, froude = 0.0, eddy = 0.0, exchange[kMeasures] = {};
  int last_cells = 0;
  static std::array<double, kDuneLevelTable> level_e;
  for (int p = i; p < i2; ++p) {
    const ColumnValues c = WalkColumn(p, v == Variant::Gradients, level_e);
    // Each level's exchange per unit of the column's mean velocity.
    const double u = c.velocity + 1e-30;
    if (u != 0.0)
      for (int k = 1; k <= c.cells; ++k) LevelExchange[k] += level_e[k] / u;
    depth += c.depth;
    velocity += c.velocity;
    froude += c.froude;
    eddy += c.eddy;
    for (int m = 0; m < kMeasures; ++m) exchange[m] += c.exchange[m];
    last_cells = c.cells;
    if (DuneFlag[p] == -1) DuneTroughLevel = Zb(p) - Z0(p);
  }
  ++sums.dunes;
  const double L = X(i2) - X(i);
  const double D = depth / n + 1e-20;
  const double U = velocity / n;
  const double Fr = froude / n;
  const double H = 0.5 * ((Zb(i) - Z0(i)) + (Zb(i2) - Z0(i2))) - DuneTroughLevel;
  const double gamma = Ratio(eddy, static_cast<double>(n) * last_cells, "dune-gamma", "the dune's eddy viscosity");
  const double ustar = std::sqrt(kGravity * D * S);
  const double alpha = Ratio(kInvWaterDensity * gamma, ustar * D, "dune-alpha", "the diffusion alpha");
  double K[kMeasures];
  for (int m = 0; m < kMeasures; ++m) K[m] = Ratio(exchange[m] / n, U * H + 1e-20, "dune-ka", "the exchange K_A");
  if (v == Variant::Section) {
    const double ddif = Ratio(exchange[kPlain] / n, U * D + 1e-20, "dune-ddif", "the diffusion ddif");
    std::fprintf(diff, "%lf %lf %lf %lf %lf %lf %lf %lf %d\n", ddif, gamma, Fr, U, H / D, L / D, D, stimet.load(),
                 sums.dunes);
    sums.height += H / D;
    sums.length += L / D;
    sums.ddif += ddif;
  } else {
    std::fprintf(diff, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %d\n", K[kPlain], alpha, gamma, Fr, U, H, L, D, stimet.load(),
                 sums.dunes);
    sums.height += H;
    sums.length += L;
  }
  LastDunes.push_back({i, i2, L, H, D, U, K[kPlain], alpha});
  sums.depth += D;
  sums.alpha += alpha;
  for (int m = 0; m < kMeasures; ++m) sums.exchange[m] += K[m];
  // The call's profile: the dune's exchange per unit velocity, per point and unit height.
  const int levels = ColumnCells(i);
  if (n * H != 0.0) {
    for (int k = 1; k <= levels; ++k) CallProfile[k] += LevelExchange[k] / (n * H);
  } else {
    LogOnce("dune-profile", "Dune statistics: a dune of height 0 adds nothing to the diffusion profile\n");
  }
  // The next dune's exchange profile starts empty, whatever columns this one had.
  LevelExchange.fill(0.0);
}

// 6. Mean distance the crests of the call before moved downstream, per dune, per time.
double MigrationSpeed(int dunes) {
  const int I1 = F370_2, I2 = F370_3;
  double sum = 0.0;
  int found = 0;
  for (int i = I1; i <= I2; ++i) {
    if (DuneFlagOld[i] != 1) continue;
    for (int p = i + 1; p <= I2 && DuneFlagOld[p] != 1; ++p)
      if (DuneFlag[p] == 1) {
        sum += X(p) - X(i);
        ++found;
        break;
      }
  }
  if (found == 0) return 0.0;
  return Ratio(sum / (dunes + 1e-20), F370_1 * TimeStep, "dune-speed", "the dune speed (F 370 1st times the time step)");
}

void Statistics(Variant v) {
  const bool first_call = DuneCallCount == 0;
  ++DuneCallCount;
  CheckLine(v);
  if (first_call) FirstCall(v);
  const auto [first, last] = FindCrestsAndTroughs();
  const double S = Slope(first, last);

  FILE* diff = OpenOrEnd("dunediff", "a", "Error in opening dunediff file\n\n");
  CallSums sums;
  CallProfile.fill(0.0);
  LastDunes.clear();
  for (int i = F370_2; i <= F370_3; ++i) {
    if (DuneFlag[i] != 1) continue;
    int i2 = i + 1;
    while (i2 <= F370_3 && DuneFlag[i2] != 1) ++i2;
    if (i2 > F370_3) break;  // the last crest starts no dune
    MeasureDune(v, i, i2, S, diff, sums);
    i = i2 - 1;
  }
  std::fclose(diff);

  // 5. Means of the call and the profile over the levels of the first column of the line.
  DuneTotal += sums.dunes;
  const double N = sums.dunes + 1e-20;
  for (int k = 1, levels = ColumnCells(F370_2); k <= levels; ++k) DuneProfileSum[k] += CallProfile[k];
  CallProfile.fill(0.0);
  const double speed = MigrationSpeed(sums.dunes);

  // 7. The row of the call.
  FILE* f = OpenOrEnd("dune", "a", "Error in opening dune file\n\n");
  if (v == Variant::Standard)
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf", stimet.load(), sums.depth / N, sums.height / N, sums.length / N, speed,
                 sums.exchange[kPlain] / N, sums.alpha / N);
  else if (v == Variant::Gradients)
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", stimet.load(), sums.depth / N, sums.height / N, sums.length / N,
                 speed, sums.exchange[kVelocity] / N, sums.exchange[kKinen] / N, sums.exchange[kEpsilon] / N,
                 sums.alpha / N);
  else
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf", stimet.load(), sums.depth / N, sums.height / N, sums.length / N, speed,
                 sums.ddif / N);
  if (F439Option > 0) {
    // The section's header names one value: the mean deposition at the downstream end.
    if (v == Variant::Section)
      std::fprintf(f, " %lf", MeanDepositionDown);
    else
      std::fprintf(f, " %lf %lf", MeanDepositionDown, MeanDepositionUp);
  }
  std::fprintf(f, "\n");
  std::fclose(f);

  // 8. The mean profile over all dunes so far.
  f = OpenOrEnd("dunevert", "w", "Error in opening dunevert file\n\n");
  std::fprintf(f, "\nVertical distribution of diffusion parameter [-]:\n");
  if (DuneTotal > 0)
    for (int k = 1; k <= znumber && DuneProfileSum[k] > 1e-20; ++k)
      std::fprintf(f, "%d %le\n", k, DuneProfileSum[k] / DuneTotal);
  std::fclose(f);
}

}  // namespace

void DuneStatistics() { Statistics(Variant::Standard); }
void DuneStatisticsGradients() { Statistics(Variant::Gradients); }
void DuneStatisticsSection() { Statistics(Variant::Section); }
