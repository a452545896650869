// The closing sentence of every divergence of the water flow. Whatever path the run took to
// stop (a residual that ran away or became no number, a central coefficient out of range, in
// the default, fast or depth-averaged driver), the user reads in one sentence the iteration,
// the cause, the convection schemes (K 6) and relaxation factors (K 3) the run used, and what
// to try instead.
#pragma once
#include <string>

// The name of equation eq as the residual lines give it ("U", "V", "W", "pressure-correction",
// "k", "epsilon"); "current" outside 1 .. 6.
const char* FlowEquationName(int eq);

// "the residual of the U equation ran away to 1.474456e+11" or "... became not a number".
std::string RunawayResidualCause(int eq, double residual);

// Logs "The water-flow computation diverged in iteration N (in a transient run: time step N
// (T s)): <cause>, under the
// convection schemes K 6 .. and the relaxation factors K 3 ..; <what to try>".
void LogDivergenceSentence(const std::string& cause);
