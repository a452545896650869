// Water-flow drivers besides the default one: the alternative SIMPLE driver built from the
// reusable steps (F 328 = 1) and the fast coupled driver (F 170 = 1), which solves U, V, W,
// k and epsilon as one coupled system on shared coefficients.
#pragma once

// Outer steps of SolveVelocityStep, PressureCorrectionStep and the turbulence steps, stopped
// by the residual monitor (convergence, divergence, continuity, flushing).
void WaterSolveNew();

// Outer steps of the coupled five-variable solve followed by a pressure correction, with its
// own residual lines and stop decisions (convergence, divergence, continuity).
void watersolve_fast();
