// The slide steps of the morphology loop, run before the water flow. SlideMovement treats the
// soil block as a flow domain: the flow driver runs on it with a slide time step of its own
// and the block's surface moves with the fluxes; the simulated time is restored afterwards.
// SlideBodyMovement (F 236 3) moves each located slide as one body from its force balance.
#pragma once

// 0 on success; -1 when there is no soil block (after its message) or the flow failed (after
// writing the outputs).
int SlideMovement();
void SlideBodyMovement();
// The velocity step of SlideBodyMovement: U = V = W = 0 in block 2, then in the cell above the
// bottom cell of every column of each slide (the bottom cell of a one-cell column) the velocity
// of the slide's excess drive over its resistance, times its thickness over F 236 second value,
// each component within the half length of the label column's bottom cell (or the thickness)
// per time step.
void SetSlideBodyVelocities();
