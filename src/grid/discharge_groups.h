// Default discharge groups 1 and 2 on the upstream and downstream grid lines of block 1
// (data set F 314). The group record itself is DischargeGroup of model/groups.h.
#pragma once

// Rebuilds group 1 when the first value of F 314 is 1 to 7 or above 10, and group 2 when the
// second value is 1 to 3: layers, direction, discharge (from F 237 while still unset), the
// zero-gradient flag (from F 263), and one plan point per (wet) segment of the grid line.
// Then the surfaces of each rebuilt group are searched again.
void SetDefaultDischargeGroups();
// The faces of the discharge groups searched again on a grid built anew: the default groups
// rebuilt (F 314), or the faces of the groups as given.
void FindGroupFacesAgain();

// The first group 1..9 with a discharge but no face, 0 when there is none.
int GroupWithoutFace();
// The summed area of group g's listed faces (m2).
double GroupWettedArea(int g);
// The first group 1..9 with a discharge whose faces have no wetted area left (or no faces), 0
// when every group can pass its water.
int GroupWithoutWettedArea();
// Before a flow starts: every group with a discharge is checked for wetted area on each grid
// line its faces stand on. A dry line of a group that is wet elsewhere gets a warning (it
// carries none of the water); a group with no wetted area at all is named with its dry lines,
// and the run ends with 1 after every group was checked.
void RefuseGroupsWithoutWettedArea();
// "Error: discharge group %d carries %lf l/s but has no inflow (outflow) face in the grid" and
// the group's first point.
void LogGroupWithoutFace(int g);
// After a regrid while a water-flow computation runs (F 37 0, ComputingFlag 1): a group that carries a discharge but was left
// without a face (its section dried) ends the run with -1, the group named in "boogie".
void StopWhenAGroupLostItsFaces();
