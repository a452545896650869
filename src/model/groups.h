// Discharge groups 1..9 (element 0 is not a group).
#pragma once

constexpr int kGroupMaxPoints = 5000;        // plan points x, y
constexpr int kGroupMaxSurfaces = 1000000;   // surf and ncells
constexpr int kGroupMaxBedCells = 10000;     // bedcells
constexpr int kDischargeGroups = 10;

struct DischargeGroup {
  int inflow;        // 1 inflow, 0 outflow
  int zerograd;      // 1 zero-gradient outflow
  int wqcomponent;   // constituent carried by an inflow group
  int lowlevel;      // lowest cell layer of the side faces (1 = bottom cell)
  int levels;        // highest cell layer; 2 bottom cell only; above the column's cells = top
  int surfaces;      // entries in surf
  int xyno;          // entries in x, y
  double discharge;  // l/s; inactive when |discharge| <= 1e-20
  double wqconc;
  double kinen;      // inflow k
  double epsilon;    // inflow epsilon
  double area;       // sum of Fareas over surf
  double x[kGroupMaxPoints];
  double y[kGroupMaxPoints];
  int surf[kGroupMaxSurfaces];
  int ncells[kGroupMaxSurfaces];  // cells from the surface's cell down to the bed
  int bedcells[kGroupMaxBedCells];
};

extern DischargeGroup DischargeGroups[kDischargeGroups];

// Current discharge of groups 1..9 during a computation (1-based). Room for 20: writers that
// index it by a group number read from a file must still never fall outside it.
constexpr int kGroupDischargeSize = 20;
extern double GroupDischarge[kGroupDischargeSize];
