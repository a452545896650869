// Inflow and outflow of the discharge groups: the current discharge of every group, the
// reservoir outflow control, the marks of the boundary cells (CgroupMark), and the inflow
// terms of the current equation (Cap += face mass flux, Csource += flux times inflow value).
#pragma once

// For the equation EquationNo (1 U, 2 V, 3 W, 5 k, 6 epsilon; others get the Cap part).
// Discharges in GroupDischarge are l/s; the "timei" series holds m3/s.
void ApplyInflowBoundary();

// Only the discharge of every group at the present time (the fixed discharges or the "timei"
// series at stimet), for a task that takes the fluxes from elsewhere (a restart) and still
// needs the groups' discharges.
void SetGroupDischarges();

// The same for the five-variable solver: Cap5 and Csourcem rows 0 (U), 1 (V), 3 (k), 4 (eps).
void ApplyInflowBoundaryFast();

// Outflow of group g in l/s that keeps the reservoir in balance (never below 0).
double ReservoirOutflowFromBalance(int g);
