// Reusable steps of a SIMPLE inner iteration: the momentum components, the pressure
// correction and one turbulence equation, each a routine of its own. The alternative
// water-flow driver builds its inner iteration from them; the fast coupled driver shares
// the corrections and the pause checkpoints of the pressure step.
#pragma once

// U, V and W of inner iteration n (counted from 1): eddy viscosity and coefficients once,
// then per component the wall laws, pressure forces and momentum sources, finishing,
// K 5 correction and solve. Leaves 1/aP of U in CinvAp and EquationNo at 3.
void SolveVelocityStep(int n);

// The pressure correction of inner iteration n: fluxes, equation 4 assembled, finished,
// corrected by K 5, solved, re-referenced, applied to fluxes, velocities and pressure;
// the continuity record ContinuityDefect, DefectMax, DefectMaxCell. Cf must point at the
// pressure-correction array. Holds the pause checkpoints 3 and 4.
void PressureCorrectionStep(int n);

// One inner-iteration step of k (equation 5) or epsilon (6) over the active cells.
void SolveTurbulenceEquation(int equation);

// The block and multigrid corrections that the K 5 entry `option` asks for before the solve
// of an equation in inner iteration n: 10 multigrid every inner iteration, 11 at n = 1, 12
// at n = 1 of Iter 1 (all three only with F 168 at least 1), then 1 block correction every
// inner iteration, 2 at n = 1, 3 at n = 1 of Iter 1.
void ApplyK5Corrections(int option, int n);
// The corrections that ApplyK5Corrections runs: kMultigridDue | kBlockDue, or 0.
constexpr int kMultigridDue = 1, kBlockDue = 2;
int K5CorrectionsDue(int option, int n);

// Pause checkpoints 3 and 4 of the pressure step: the worker waits while PauseFlag holds the
// number, showing "PauseFlag = 3" (or 4); after checkpoint 3 a PauseFlag of 100 becomes 3
// and then one of 101 becomes 1.
void PressureStepCheckpoint3();
void PressureStepCheckpoint4();
