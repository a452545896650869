// Source of the pressure-correction equation: the mass imbalance of every active cell (kg/s),
// the storage of a moving water surface and the inflow and outflow of the discharge groups.
#pragma once

// Sets Csource of the active cells (and of group and appended cells), GroupDischarge[1..9],
// NetGroupInflow and, for F 181 with F 234 = 1, Cpres of outlet cells.
void ComputePressureCorrectionSource();

// The group discharges and the downstream level at time `stimet`: from the time series of a
// transient run (linear interpolation; a single step is used as it is), else the groups'
// own discharges.
void UpdateGroupDischarges();

// The inflow and outflow terms of the discharge groups (fine grid or coarse level); with
// `column_block` for the depth-averaged column block, whose zero-gradient outlets spread the
// discharge by face area.
void AddGroupTerms(bool column_block = false);
