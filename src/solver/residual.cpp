#include "solver/residual.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "control/params.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "model/turbulence_options.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/stencil.h"

using solver_detail::SecondNeighbourArrays;

double ReferenceFlux[7] = {0, 0, 0, 0, 0, 0, 0};

namespace {
const RunStartReset kFreshRun([] {
  for (double& f : ReferenceFlux) f = 0.0;
});
}  // namespace

namespace {

// Cells whose central coefficient is at least this large hold a fixed value.
constexpr double kFixedCap = 1e15;
// Imbalances above this are reported whatever the threshold of F 38 says.
constexpr double kReportAlways = 10000.0;
constexpr double kReferenceNotSet = 1e-10;

// How the imbalance of a cell is formed and what is done with it.
enum Mode {
  kPressureField,   // F 153 = 1, pressure correction: field = Csource
  kField6,          // F 153 = 1, six neighbours
  kField12,         // F 153 = 1, twelve neighbours
  kPressureReport,  // F 153 not 1, pressure correction: short report
  kReport6,         // six neighbours, full report
  kReport12,        // twelve neighbours, full report with the second-neighbour lines
  kList,            // interface lists, first-order
  kList12,          // interface lists with the second-upwind terms
  kListField,       // F 153 = 1 with interface lists, first-order
  kList12Field,     // F 153 = 1 with interface lists and the second-upwind terms
};

double At(const double* a, int i) { return a ? a[i] : 0.0; }
int At(const int* a, int i) { return a ? a[i] : 0; }

// Csource + sum of a_nb phi_nb - Cap phi_c, neighbours east, west, north, south, top,
// bottom, then the second neighbours in the same order.
template <bool Second>
double Imbalance(int c, const double* f) {
  const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c], t = Ccellt[c], b = Ccellb[c];
  double r = Csource[c];
  r += Cae[c] * f[e];
  r += Caw[c] * f[w];
  r += Can[c] * f[n];
  r += Cas[c] * f[s];
  r += Cat[c] * f[t];
  r += Cab[c] * f[b];
  if constexpr (Second) {
    r += Caee[c] * f[Ccelle[e]];
    r += Caww[c] * f[Ccellw[w]];
    r += Cann[c] * f[Ccelln[n]];
    r += Cass[c] * f[Ccells[s]];
    r += Catt[c] * f[Ccellt[t]];
    r += Cabb[c] * f[Ccellb[b]];
  }
  r -= Cap[c] * f[c];
  return r;
}

double ListSide(double r, const double* f, int c, const int* count_of, int neighbour, const int* next,
                const double* a, const double* aa, int* const* list, double* const* ak, double* const* aak,
                bool second) {
  int count = At(count_of, c);
  if (count <= 0) {
    r += a[c] * f[neighbour];
    if (second && aa) r += aa[c] * f[next[neighbour]];
    return r;
  }
  if (count > InterfaceWidth) count = InterfaceWidth;
  const int c0 = list[c][0];
  for (int k = 0; k < count; ++k) {
    const int m = c0 + k;
    if (m < 1 || m > NoCells) continue;
    r += ak[c][k] * f[m];
    if (second && aak) r += aak[c][k] * f[next[m]];
  }
  return r;
}

// The imbalance with the interface lists: top and bottom first neighbours, then per
// horizontal side the single neighbour or the listed ones.
template <bool Second>
double ListImbalance(int c, const double* f) {
  double r = Csource[c];
  r += Cat[c] * f[Ccellt[c]];
  r += Cab[c] * f[Ccellb[c]];
  r = ListSide(r, f, c, Cnbno_e, Ccelle[c], Ccelle, Cae, Caee, Cnbcell_e, Cae_k, Caee_k, Second);
  r = ListSide(r, f, c, Cnbno_w, Ccellw[c], Ccellw, Caw, Caww, Cnbcell_w, Caw_k, Caww_k, Second);
  r = ListSide(r, f, c, Cnbno_s, Ccells[c], Ccells, Cas, Cass, Cnbcell_s, Cas_k, Cass_k, Second);
  r = ListSide(r, f, c, Cnbno_n, Ccelln[c], Ccelln, Can, Cann, Cnbcell_n, Can_k, Cann_k, Second);
  r -= Cap[c] * f[c];
  return r;
}

void Append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  out += buf;
}

void EpsData(std::string& out, const char* which, int c, const char* end) {
  const double conc = (Cconc && Cconc[0]) ? Cconc[0][c] : 0.0;
  Append(out, "Eps-data %s: %d %d %d %d %d %d %lg %lg %lg %lg\n%s", which, At(Fflagflow, At(Csurfw, c)),
         At(Fflagflow, At(Csurfe, c)), At(Fflagflow, At(Csurfn, c)), At(Fflagflow, At(Csurfs, c)),
         At(Fflagflow, At(Csurft, c)), At(Fflagflow, At(Csurfb, c)), At(Cidist, c), At(Cjdist, c), At(Ckdist, c),
         conc, end);
}

// Values of a field at the cell and its west, east, north and south neighbours, then
// (full form) bottom and top.
void Around(std::string& out, const char* label, const double* a, int c, bool full) {
  const int w = Ccellw[c], e = Ccelle[c], n = Ccelln[c], s = Ccells[c];
  if (full) {
    Append(out, "%s: %lg %lg %lg %lg %lg %lg %lg\n", label, At(a, c), At(a, w), At(a, e), At(a, n), At(a, s),
           At(a, Ccellb[c]), At(a, Ccellt[c]));
  } else {
    Append(out, "%s: %lg %lg %lg %lg %lg\n", label, At(a, c), At(a, w), At(a, e), At(a, n), At(a, s));
  }
}

// The report of one cell with a large imbalance; mode kPressureReport writes the short
// form, kReport12 adds the second-neighbour lines. Written with one append, so the lines
// of one report stay together.
void ReportCell(Mode mode, int c, int equation, double imbalance) {
  std::string out;
  Append(out, "Large residual for f(%d,%d) : %lg, value: %lf\n", c, equation, imbalance, Cf[c]);
  if (DebugLetter == 'E') {
    const bool full = mode != kPressureReport;
    const bool second = mode == kReport12;
    Append(out, "Source, ap, anb = %lg %lg %lg %lg %lg %lg %lg %lg\n", Csource[c], Cap[c], Caw[c], Cae[c], Can[c],
           Cas[c], Cat[c], Cab[c]);
    if (second) {
      Append(out, "anbb = %lg %lg %lg %lg %lg %lg\n", At(Caww, c), At(Caee, c), At(Cann, c), At(Cass, c),
             At(Catt, c), At(Cabb, c));
    }
    Append(out, "Vol, Ckdist, areas: %lg %lg %lg %lg %lg %lg\n", At(Cvolume, c), At(Ckdist, c),
           At(Fareas, At(Csurfw, c)), At(Fareas, At(Csurfe, c)), At(Fareas, At(Csurfn, c)),
           At(Fareas, At(Csurfs, c)));
    Around(out, "InvAp", CinvAp, c, full);
    Append(out, "Fluxes: %lg %lg %lg %lg %lg %lg\n", At(Fflux, At(Csurfw, c)), At(Fflux, At(Csurfe, c)),
           At(Fflux, At(Csurfn, c)), At(Fflux, At(Csurfs, c)), At(Fflux, At(Csurfb, c)), At(Fflux, At(Csurft, c)));
    Around(out, "X-velocities", Cxvel, c, full);
    Around(out, "Y-velocities", Cyvel, c, full);
    Around(out, "Z-velocities", Czvel, c, full);
    Around(out, "kinen", Ckinen, c, full);
    Around(out, "epsilon", Cepsilon, c, full);
    if (second) {
      const int w = Ccellw[c], e = Ccelle[c], n = Ccelln[c], s = Ccells[c], b = Ccellb[c], t = Ccellt[c];
      Append(out, "epsilon,nbb: %lg %lg %lg %lg %lg %lg\n", At(Cepsilon, Ccellw[w]), At(Cepsilon, Ccelle[e]),
             At(Cepsilon, Ccelln[n]), At(Cepsilon, Ccells[s]), At(Cepsilon, Ccellb[b]), At(Cepsilon, Ccellt[t]));
    }
    Around(out, "gamma", Cgamma, c, full);
    if (full) Around(out, "Pressure", Cpres, c, true);
    Append(out, "TurbDensFlag: %d, TurbulenceModel %d, MinGamma %lg, ArtEddyVisc %lg\n", TurbDensFlag,
           TurbulenceModelNumber(), MinGamma, ArtEddyVisc);
    EpsData(out, "central", c, "");
    EpsData(out, "west", Ccellw[c], "");
    EpsData(out, "east", Ccelle[c], "");
    EpsData(out, "north", Ccelln[c], "");
    EpsData(out, "south", Ccells[c], "\n");
  }
  Log("%s", out.c_str());
}

Mode ChooseMode(int e) {
  const bool second = EquationScheme[e] == 1 && SecondNeighbourArrays();
  if (F153Option == 1) {
    if (e == 4) return kPressureField;
    // A cell with several neighbours on a side has no single coefficient there (it is 0):
    // the six plain neighbours would leave the listed ones out, and the imbalance of such a
    // cell would never fall to zero however well the equation is solved.
    if (MultiNeighbourGrid()) return second ? kList12Field : kListField;
    return second ? kField12 : kField6;
  }
  if (e == 4) return kPressureReport;
  if (MultiNeighbourGrid()) return second ? kList12 : kList;
  return second ? kReport12 : kReport6;
}


// The threshold above which a cell is reported.
double ReportThreshold(int e) {
  const double per_cell = NoCells > 0 ? F38_1 * ReferenceFlux[e] / NoCells : 0.0;
  return per_cell > 0.01 ? per_cell : 0.01;
}

template <Mode M>
double SumCells(int first, int last, int e, double b) {
  const double* f = Cf;
  double* field = ResidualField(e);
  double sum = 0.0;
  for (int c = first; c <= last; ++c) {
    if constexpr (M == kPressureField) {
      if (field) field[c] = Csource[c];
      sum += std::fabs(Csource[c]);
    } else if constexpr (M == kPressureReport) {
      const double r = std::fabs(Csource[c]);
      sum += r;
      if (r > b) ReportCell(M, c, e, r);
    } else {
      if (Cap[c] >= kFixedCap) continue;
      double r;
      if constexpr (M == kListField || M == kList12Field) {
        r = ListImbalance<M == kList12Field>(c, f);
      } else if constexpr (M == kField12 || M == kReport12) {
        r = Imbalance<true>(c, f);
      } else if constexpr (M == kList || M == kList12) {
        r = ListImbalance<M == kList12>(c, f);
      } else {
        r = Imbalance<false>(c, f);
      }
      const double a = std::fabs(r);
      sum += a;
      if constexpr (M == kField6 || M == kField12 || M == kListField || M == kList12Field) {
        if (field && Cap[c] != 0.0) field[c] = r / Cap[c];
      } else if constexpr (M == kReport6 || M == kReport12) {
        if (a > b || a > kReportAlways) ReportCell(M, c, e, a);
      }
    }
  }
  return sum;
}

// The raw sum of the cell imbalances of the current equation over first..last.
double ImbalanceSum(int first, int last, int e, Mode* mode) {
  *mode = ChooseMode(e);
  const double b = ReportThreshold(e);
  switch (*mode) {
    case kPressureField: return SumCells<kPressureField>(first, last, e, b);
    case kField6: return SumCells<kField6>(first, last, e, b);
    case kField12: return SumCells<kField12>(first, last, e, b);
    case kPressureReport: return SumCells<kPressureReport>(first, last, e, b);
    case kReport6: return SumCells<kReport6>(first, last, e, b);
    case kReport12: return SumCells<kReport12>(first, last, e, b);
    case kList: return SumCells<kList>(first, last, e, b);
    case kList12: return SumCells<kList12>(first, last, e, b);
    case kListField: return SumCells<kListField>(first, last, e, b);
    case kList12Field: return SumCells<kList12Field>(first, last, e, b);
  }
  return 0.0;
}

bool ValidEquation(int e) {
  if (e >= 1 && e <= 6) return true;
  LogOnce("residual-equation", "Warning: no residual is formed for equation %d\n", e);
  return false;
}

// A reference that was never set comes from a flow without inflow: the momentum and pressure
// references and the inflow k and epsilon are taken from the discharge groups that bring water
// in. Names that cause when no group does.
void NameMissingInflow() {
  for (int g = 1; g < kDischargeGroups; ++g)
    if (DischargeGroups[g].inflow == 1 && std::fabs(DischargeGroups[g].discharge) > 1e-20) return;
  const DischargeGroup& one = DischargeGroups[1];
  const char* state = one.inflow != 1 && one.surfaces > 0 ? "an outflow group"
                      : one.surfaces <= 0 && !(std::fabs(one.discharge) > 1e-20) ? "not set"
                                                                                   : "without a discharge";
  Log("Error: no discharge group brings water into the grid (group 1 is %s): the references of the residuals "
      "and the inflow k and epsilon come from the inflow groups\n", state);
  Log("Set an inflow group (F 314 first value with F 237 1, or G 7 with its discharge), or the references with "
      "F 200 2\n");
}

}  // namespace

double* ResidualField(int equation) {
  switch (equation) {
    case 1: return CresU;
    case 2: return CresV;
    case 3: return CresW;
    case 4: return Cpres_res;
    case 5: return CresK;
    case 6: return CresEps;
  }
  return nullptr;
}

void ComputeResidual(int first, int last) {
  const int e = EquationNo;
  if (!ValidEquation(e)) return;
  Mode mode;
  double sum = ImbalanceSum(first, last, e, &mode);
  if (mode == kPressureField) sum -= NetGroupInflow;
  const double ref = ReferenceFlux[e];
  if (ref < kReferenceNotSet) {
    Log("Error, residual not set for Equation no. %d\n", e);
    Log("This error often occur when inflow discharges are not set.\n\n");
    NameMissingInflow();
    EndProcess(1);
  }
  MaxResidual[e] += sum / ref;
}

double ComputeChunkResidual(int first, int last) {
  const int e = EquationNo;
  if (!ValidEquation(e)) return 0.0;
  Mode mode;
  const double sum = ImbalanceSum(first, last, e, &mode);
  const double ref = ReferenceFlux[e];
  if (ref < kReferenceNotSet) {
    Log("Error residual not set for equation %d\n", e);
    Log("This error often occurs when the inflow discharge is not set\n");
    Log("The discharge can be set in the DischargeEditor or on the F 237 data set in the control file\n");
    Log("Default discharge groups can be set on the F 314 data set in the control file\n\n");
    NameMissingInflow();
    EndProcess(1);
  }
  return sum / ref;
}

void AddChunkedResidual(double chunk_sum) {
  const int e = EquationNo;
  if (!ValidEquation(e)) return;
  if (F153Option == 1 && e == 4) chunk_sum -= NetGroupInflow / ReferenceFlux[e];
  MaxResidual[e] += chunk_sum;
}

void ComputeResidualsFast() {
  for (int i = 1; i <= 6; ++i) {
    if (ReferenceFlux[i] < kReferenceNotSet) {
      Log("Error, residual not set for equation no. %d\n", i);
      NameMissingInflow();
      EndProcess(1);
    }
  }
  const bool second = EquationNo >= 1 && EquationNo <= kMaxEquationNo && EquationScheme[EquationNo] == 1 &&
                      SecondNeighbourArrays();
  double* fields[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  if (F153Option == 1) {
    fields[0] = CresU;
    fields[1] = CresV;
    fields[2] = CresW;
    fields[3] = CresK;
    fields[4] = CresEps;
  }
  double sums[5] = {0, 0, 0, 0, 0};
  for (int j = 0; j < 5; ++j) {
    const double* f = Cf5[j];
    const double* inv = Cap5[j];
    solver_detail::Coefs k = solver_detail::SharedCoefs();
    k.src = Csourcem[j];
    for (int c = FirstCell; c <= LastCell; ++c) {
      const double d = inv[c];
      if (!(d > 1e-14)) continue;
      double r = second ? solver_detail::StencilSum<solver_detail::kPoint12>(k, c, f, f, f)
                        : solver_detail::StencilSum<solver_detail::kPoint6>(k, c, f, f, f);
      r -= f[c] / d;
      const double delta = r * d;
      sums[j] += std::fabs(delta);
      if (fields[j]) fields[j][c] = delta;
    }
  }
  MaxResidual[1] = sums[0] / ReferenceFlux[1];
  MaxResidual[2] = sums[1] / ReferenceFlux[2];
  MaxResidual[3] = sums[2] / ReferenceFlux[3];
  MaxResidual[5] = sums[3] / ReferenceFlux[5];
  MaxResidual[6] = sums[4] / ReferenceFlux[6];
}

void ComputeHorizontalResidualField(int first, int last) {
  if (F153Option != 1) return;
  const int e = EquationNo;
  double* field = ResidualField(e);
  if (!field) return;
  const double* f = Cf;
  if (e == 4) {
    for (int c = first; c <= last; ++c) field[c] = Csource[c];
    return;
  }
  for (int c = first; c <= last; ++c) {
    if (Cap[c] >= kFixedCap || Cap[c] == 0.0) {
      field[c] = 0.0;
      continue;
    }
    double r = Csource[c];
    r += Cae[c] * f[Ccelle[c]];
    r += Caw[c] * f[Ccellw[c]];
    r += Can[c] * f[Ccelln[c]];
    r += Cas[c] * f[Ccells[c]];
    r -= Cap[c] * f[c];
    field[c] = r / Cap[c];
  }
}
