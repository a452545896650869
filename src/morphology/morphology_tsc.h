// The morphology time loop: a sediment and bed-change computation of K 1 time steps on the
// present grid and flow (task S and the window's sediment command). Runs on the caller's
// thread and returns when the run ends; fatal errors end the process. Returns 1 when the run
// stopped because its slide step failed (no soil block, or the soil block's flow failed),
// else 0.
#pragma once

int morphology_tsc();
