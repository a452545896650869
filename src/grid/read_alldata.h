// The full-state reader: "alldata", a numbered full-state file "alldata.%d" renamed, back
// into the grid, the flow field, the concentrations, the records, the structured levels and
// planes and the bed-layer composition.
#pragma once

// Reads "alldata" and brings the derived state up to date (geometry, column areas,
// references, roughness, bed cells, the fluxes of block 1); marks the full state, the
// restart and the grid as loaded and the surface fluxes as present. Returns 0, or 1 when
// the file cannot be opened (nothing is marked loaded then). Faulty files end the run:
// -55 a version-4 file without F 404, -5 counts beyond F 65 or sizes and layers that differ
// from "control", -99 an incomplete multi-layer grid-point line, -1 any other fault.
int ReadAlldata();
