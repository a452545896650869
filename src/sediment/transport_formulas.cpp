/*
 * Turns the flow in each bed cell's water column into an equilibrium sediment concentration per
 * grain size, using the formula letter of F 10. For each bed cell the main pass derives shear
 * stress and slope from the bottom cell's turbulent energy, and lets the chosen formula give a
 * transport rate. It divides that rate by a flux integral to get Bconc. The bed-form height
 * follows from the same shear, and the roughness is set last because it reads that height.
 * suspinit checks the letter and the grain sizes before the first pass, while
 * BedConcentrationsByFormula only dispatches.
 */
#include "sediment/transport_formulas.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "sediment/bed_forms.h"
#include "sediment/column.h"
#include "sediment/critical_shear.h"
#include "sediment/reference_conc.h"
#include "solver/pressure_state.h"

namespace {

const char* const kRoutine = "EquilibriumConcFormulas";
constexpr double kAckersWhiteThird = 0.33333;           // exponent of the grain-size parameter
constexpr double kAckersWhiteGrain = 9999.907897020428; // 1 / nu^(2/3) of the grain-size parameter
constexpr double kSqrt32 = 5.656854249492381;           // sqrt(32) of the rough-bed log law

// Transported volume per metre width of a formula that gives the concentration C_ppm (parts
// per million by weight) of the whole flow: C_ppm 1e-6 / s of the volume, times V h.
double PpmToRate(double ppm, double V, double h) { return ppm * 1e-6 / SedimentDensity * V * h; }

// Roughness of bed cell b: grain roughness F 398 d90, with the bed-form roughness for F 90 3..6;
// where the bed is thinner than d90 the ground's roughness F 16 (F 103 1) or the larger of it
// and F 398 x thickness (F 103 0). Other options leave it.
void FormulaRoughness(int b, double h, double d90, double thick) {
  const bool grain = BedroughFlag == 2, forms = BedroughFlag >= 3 && BedroughFlag <= 6;
  if (!(grain || forms) || (F103_1 != 0 && F103_1 != 1)) return;
  if (thick > d90) {
    const double kg = F398_1 * d90;
    Broughness[b] = forms ? BedFormRoughness(Bformheight[b], h) + kg : kg;
  } else {
    // Bed forms are ignored on a bed this thin. With F 103 0, Roughness 0.02, F 398 at 3 and a
    // thickness of 0.01, the result is max(0.02, 0.03) = 0.03.
    Broughness[b] = F103_1 == 1 ? Roughness : std::max(Roughness, F398_1 * thick);
  }
}

double AckersWhite(double D, double V, double h, double ustar, double Ks) {
  const double gp = SedimentDensity - 1.0;
  const double Dgr = std::pow(9.81 * gp, kAckersWhiteThird) * D * kAckersWhiteGrain;
  double n, A, m, C;
  if (Dgr <= 60.0) {
    const double lg = std::log10(Dgr);
    n = 1.0 - 0.56 * lg;
    A = 0.23 / std::sqrt(Dgr) + 0.14;
    m = 9.66 / Dgr + 1.34;
    C = std::pow(10.0, 2.86 * lg - lg * lg - 3.53);
  } else {
    // With n = 0 the shear velocity drops out, since its powers become 1, and only the mean speed
    // drives coarse grains.
    n = 0.0;
    A = 0.17;
    C = 0.025;
    m = 1.5;
  }
  if (Dgr < 1.0) {
    Log("Ackers/White formula not valid for this situation\n");
    // Below Dgr = 1 the logarithm is negative and n would exceed 1. Setting it to 1 leaves the
    // shear velocity alone in Fgr, while A, m and C keep their fitted values.
    n = 1.0;
  }
  const double Fgr = std::pow(ustar, n) / std::sqrt(9.81 * D * gp) *
                     std::pow(V / (std::log10(10.0 * h / D) * kSqrt32), 1.0 - n);
  const double G = Fgr / A - 1.0;
  // Written as a negated test so that a NaN also gives no transport, as does a mobility below the
  // threshold A.
  if (!(G >= 0.0)) return 0.0;
  // Density and depth cancel again in PpmToRate, leaving q = C G^m D (V/u*)^n V. For C 0.025, G 1,
  // n 0, D 0.01 and V 2 that is 0.0005 m2/s.
  const double ppm = C * std::pow(G, m) * 1000000.0 * SedimentDensity * D * std::pow(V / ustar, n) / h;
  return PpmToRate(ppm, V, h) / Ks;
}

double ShenHung(double V, double S, double ws, double h, double Ks) {
  if (!(ws > 0.0)) {
    LogOnce("shen-hung-fall", "Shen and Hung's formula: no concentration for a fall velocity of 0\n");
    return 0.0;
  }
  // The factors 3.28 turn metres into feet, the unit the fitted coefficients expect.
  const double Y = std::pow(3.28 * V * std::pow(S, 0.57) / std::pow(3.28 * ws, 0.32), 0.0075);
  // Large terms almost cancel here, so the coefficients must keep all their digits: Y = 1 leaves
  // an exponent of 4.5, about 31600 ppm.
  const double ppm = std::pow(10.0, -107404.5 + 324214.7 * Y - 326309.6 * Y * Y + 109503.9 * Y * Y * Y);
  return PpmToRate(ppm, V, h) / Ks;
}

double Yang(double D, double V, double S, double ws, double ustar, double h, double Ks) {
  if (!(ws > 0.0)) return 0.0;
  const double Re = D * ustar / kWaterViscosity;
  double Vcr;
  if (Re < 70.0) {
    const double lg = std::log10(Re) - 0.06;
    // Below Re* = 10^0.06 the critical-velocity ratio has no value: no motion.
    if (!(lg > 0.0)) return 0.0;
    // Re = 10 gives lg = 0.94 and Vcr = 3.32 ws; near Re = 70 the ratio falls to about 2.06, close
    // to the constant used above that.
    Vcr = (2.5 / lg + 0.66) * ws;
  } else {
    Vcr = 2.05 * ws;
  }
  // V must exceed Vcr, or the logarithm of (V - Vcr) S / ws below would have no value.
  if (!(V > Vcr)) return 0.0;
  const double a = std::log10(ws * D / kWaterViscosity), u = std::log10(ustar / ws);
  const double lgC = 5.435 - 0.286 * a - 0.457 * u + (1.799 - 0.409 * a - 0.314 * u) * std::log10((V - Vcr) * S / ws);
  return PpmToRate(std::pow(10.0, lgC), V, h) / Ks;
}

}  // namespace

double ProfileIntegral(int c, double h, double ws, double ustar) {
  const double zc = Ckdist[c];
  const double exponent = ws / (0.4 * ustar);
  double below = 0.0, Ks = 0.0;
  WalkColumnUp(kRoutine, c, [&](int x) {
    const double z = below + Ckdist[x];
    below += 2.0 * Ckdist[x];
    // Equals 1 in the bottom cell, so Ks is relative to the concentration there and q / Ks is the
    // bottom-cell value. With two cells 0.2 high, h = 0.4 and the upper centre at 0.3, the shape
    // is 1/3 x 1/3 = 0.11 before the exponent.
    const double shape = (h - z) / z * (zc / (h - zc));
    Ks += HorizontalSpeed(x) * 2.0 * Ckdist[x] * std::pow(shape, exponent);
  });
  return Ks;
}

void EquilibriumConcFormulas() {
  // The log is kept open for the pass in the design: it must be writable from the start.
  Log("%s", "");
  CheckGridIndexes(kRoutine);
  const char letter = SedimentFormula;
  const double s = SedimentDensity, gp = s - 1.0;
  const int first = std::max(FirstBedCell, 1), last = std::min(LastBedCell, NoBedCells);
  for (int b = first; b <= last; ++b) {
    const int c = Bcellb[b];
    // A bed cell without a water cell is skipped and keeps its earlier Bconc, roughness and
    // bed-form height.
    if (c < 1) continue;
    if (c > NoCells) GridIndexError(kRoutine, "bed cell", b, "cell", c, NoCells);
    const int L = NoLayers == 2 ? 1 : std::min(std::max(BlayerTop[b], 0), NoLayers);
    const GrainSizes g = GrainStatistics(L, b);
    Bd90[b] = g.d90;

    const ColumnSums col = SumColumn(kRoutine, c);
    const double h = col.h, V = DepthAveragedSpeed(col);
    // Bed shear from turbulent kinetic energy: k = 0.01 gives tau = 3 Pa and u* = 0.055 m/s. The
    // tiny addend keeps u* above 0, which the divisions by it rely on.
    const double tau = 300.0 * Ckinen[c] + 1e-20;
    const double ustar = std::sqrt(0.001 * tau);
    double tau_eff = tau;
    // Only the grain share of the shear moves sediment for these two options; u* and the slope S
    // still use the total.
    if (BedroughFlag == 4 || BedroughFlag == 5) tau_eff = tau * GrainShearFactor(c, g.d90);
    const double S = tau / (9810.0 * h + 1e-20);

    double stage_sum = 0.0;
    for (int k = 1; k <= NoSizes; ++k) {
      const double D = SedimentSize[k], ws = FallVelocity[k];
      const double theta = tau_eff / (9.81 * gp * 1000.0 * D);
      const double shields = CriticalShields > 0.0 ? std::fabs(CriticalShields) : ShieldsParameter(0, ustar * D / kWaterViscosity);
      const double tau_c = shields * gp * 9810.0 * D + 1e-20;
      // Each size below its threshold counts as 0, so it cannot offset the excess shear of the
      // others in the mean stage.
      stage_sum += std::max((tau_eff - tau_c) / tau_c, 0.0);

      const double Ks = ProfileIntegral(c, h, ws, ustar);
      double conc = 0.0;
      // A column practically at rest gets concentration 0 instead of a division by almost nothing.
      // This test also applies to 'I', although that formula divides by W.
      if (Ks >= 1e-10) {
        switch (letter) {
          case 'A':
            conc = AckersWhite(D, V, h, ustar, Ks);
            break;
          case 'E': {
            const double q = 0.05 * V * V * std::sqrt(D / (gp * 9.81)) * std::pow(theta, 1.5);
            conc = q / Ks;
            if (conc > 2.65) {
              Log("Error Engelund Bconc(%d,%d) = %e\n", k, b, conc);
              Log("  engelund,konc,eqshear = %e %e %e\n", q, Ks, tau_c);
              Log("  velocity,slope,partfroude = %e %e %e\n", V, S, theta);
            }
            break;
          }
          case 'I': {
            const double W = 2.0 * Ckdist[c] * HorizontalSpeed(c);
            // Reached only when the column as a whole moves but its bottom cell does not; the run
            // is then ended.
            if (W <= 1e-20) {
              Log("Einsteins formula not valid for this situation");
              EndProcess(1);
            }
            // 3.6e-11 is 36 nu^2 for nu = 1e-6 m2/s, so Z compares viscous effects with the
            // grain's submerged weight.
            const double Z = 3.6e-11 / (9.81 * D * D * D * gp);
            const double F1 = std::sqrt(0.66667 + Z) - std::sqrt(Z);
            const double q = 40.0 * theta * theta * theta * F1 * std::sqrt(gp * 9.81 * D * D * D);
            conc = q / W;
            break;
          }
          case 'S':
            conc = ShenHung(V, S, ws, h, Ks);
            break;
          case 'Y':
            conc = Yang(D, V, S, ws, ustar, h, Ks);
            break;
          case 'M':
            // The test also keeps a negative base out of the power 1.5, which would give NaN.
            if (tau_eff >= tau_c) conc = s / gp * 0.02578 * std::pow(tau_eff - tau_c, 1.5) / (1000.0 * s) / Ks;
            break;
          default:
            break;
        }
      }
      // Written for zero transport too, so no value from an earlier pass survives.
      Bconc[k][b] = conc;
    }

    BedFormInput in;
    in.h = h;
    in.dm = g.dm;
    in.d90 = g.d90;
    in.stage = NoSizes > 0 ? stage_sum / NoSizes : 0.0;
    in.tau = tau;
    in.V = V;
    in.thick = BSedDistrib[L][0][b] + BSedDistrib[0][0][b];
    // Must precede FormulaRoughness, which reads this height.
    Bformheight[b] = BedFormHeight(0, in);
    FormulaRoughness(b, h, g.d90, in.thick);
  }
}

// Both callers also use nullptr as the test for an unknown letter, so they handle R separately. A
// new formula needs a line here and a case in EquilibriumConcFormulas, whose default gives 0.
const char* EquilibriumFormulaLine(char letter) {
  switch (letter) {
    case 'A': return "Using Ackers and White's formula\n";
    case 'E': return "Using Engelund-Hansen's total load formula\n";
    case 'I': return "Using Einstein's beload formula\n";
    case 'M': return "Using Mayer-Peter-Mueller's bedload formula\n";
    case 'S': return "Using Shen and Hung's formula\n";
    case 'Y': return "Using Yang's streampower formula\n";
    default: return nullptr;
  }
}

// An unknown letter leaves Bconc as it is, without a message; suspinit is where it is rejected.
void BedConcentrationsByFormula() {
  if (SedimentFormula == 'R')
    concRijn();
  else if (EquilibriumFormulaLine(SedimentFormula))
    EquilibriumConcFormulas();
}

void suspinit() {
  const bool quiet = DebugLetter == 'N';
  if (!quiet) {
    SetStatusText(" Initializing sediment conc.");
    SetRoutineText(" In suspinit                ");
    Log(" In suspinit\n\n");
  }
  const char letter = SedimentFormula;
  const char* line = EquilibriumFormulaLine(letter);
  if (letter != 'R' && !line) {
    Log("Error in bed concentration calling - suspinit\n");
    EndProcess(1);
  }
  if (!quiet) {
    if (letter == 'R') {
      Log("Using van Rijn's method ");
      Log("with parameters: %lf %lf %lf\n", F6_1, F6_2, F6_3);
    } else {
      Log("%s", line);
    }
  }
  // The formulas divide by the diameter, so a size of practically zero stops the initialisation
  // here, before any bed concentration is computed.
  for (int k = 1; k <= NoSizes; ++k)
    if (SedimentSize[k] < 1e-30) {
      Log("Error, diameter for size %d = %lf\n", k, SedimentSize[k]);
      return;
    }
  if (letter == 'R')
    concRijn();
  else
    EquilibriumConcFormulas();
  Log("Have calculated bed sediment concentration\n");
}
