// Corrections of the water columns after the pressure correction: vertical fluxes and W from
// continuity (F 69 fourth value), column means in supercritical columns, and the velocities
// of the failing parts of a sand-slide block (F 289 fourth value).
#pragma once

void ComputeVerticalFluxes();
void AverageSupercriticalColumns();
void LimitSlideVelocities();
