#include "solver/divergence_note.h"

#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/log.h"
#include "model/runstate.h"

const char* FlowEquationName(int eq) {
  static const char* const kNames[7] = {"", "U", "V", "W", "pressure-correction", "k", "epsilon"};
  return eq >= 1 && eq <= 6 ? kNames[eq] : "current";
}

std::string RunawayResidualCause(int eq, double residual) {
  char text[160];
  if (std::isfinite(residual))
    std::snprintf(text, sizeof text, "the residual of the %s equation ran away to %e", FlowEquationName(eq), residual);
  else
    std::snprintf(text, sizeof text, "the residual of the %s equation became %s", FlowEquationName(eq),
                  std::isnan(residual) ? "not a number" : "infinite");
  return text;
}

void LogDivergenceSentence(const std::string& cause) {
  const bool transient = TimeStep > 1e-8;
  char when[96];
  if (transient)
    std::snprintf(when, sizeof when, "time step %d (%g s)", Iter.load(), stimet.load());
  else
    std::snprintf(when, sizeof when, "iteration %d", Iter.load());
  std::string schemes = "K 6", relax = "K 3", second;
  bool higher = false;
  for (int e = 1; e <= 6; ++e) {
    char v[32];
    std::snprintf(v, sizeof v, " %d", EquationScheme[e]);
    schemes += v;
    std::snprintf(v, sizeof v, " %g", Relaxation[e]);
    relax += v;
    if (EquationScheme[e] != 0) {
      higher = true;
      second += std::string(second.empty() ? "" : ", ") + FlowEquationName(e);
    }
  }
  // A higher-order or TVD scheme is the usual cause of a run that diverges in its first
  // iterations: the first-order scheme is the first thing to try; with it already in use only
  // the relaxation and the start field remain.
  std::string advice = "lower the relaxation factors (K 3), ";
  if (higher) advice += "use a first-order convection scheme (K 6 0) for " + second + " ";
  else if (transient) advice += "shorten the time step ";
  else advice += "smooth the bed where it changes within a cell or two ";
  advice += "or start from a calmer field";
  Log("The water-flow computation diverged in %s: %s, under the convection schemes %s and the relaxation factors %s; "
      "%s\n",
      when, cause.c_str(), schemes.c_str(), relax.c_str(), advice.c_str());
}
