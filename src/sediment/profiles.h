// The "profiles" file of a multi-layer sediment run: the mass balance of size 1 along the
// centre line of block 1, one line per cross-section, with the run totals at its end.
#pragma once

// The balance lines weigh sediment volumes with this relative density, whatever F 11 holds;
// the totals of the last two lines use F 11.
constexpr double kProfileDensity = 2.65;

// Rewrites "profiles" from the present state. Per cross-section i of block 1, on the column
// line j = (jstart + jend) / 2: X, the defect sdef = sdefb - sdefc + sdefv (kg) of its
// terms (flux, time change, bed change), the bed change of size 1 and the bed movement.
// With F 277 2 each cross-section's sdef is also kept in Bdefect of its bed cell. A file that
// cannot be opened ends the run with exit code -5.
void WriteProfiles();
