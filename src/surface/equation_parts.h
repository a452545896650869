// Pieces shared by the assemblies of the water-level equations (one unknown per water column
// on its bottom cell): the switch path's and the free-surface driver's own forms.
#pragma once

#include "grid/references.h"
#include "surface/surface_internal.h"

namespace surfacework {

// Visits every column of the points of the blocks that take part (istart - 1 .. iend,
// jstart - 1 .. jend) that has a bottom cell.
template <class F>
void EachColumn(F&& f) {
  ForTakingPartPoints([&](int i, int j) {
    if (!InStructuredTables(i, j)) return;
    const int p = Bottom(i, j);
    if (p >= 1) f(i, j, p);
  });
}

// Equation of the active cell range cleared (with the diagonal coefficients of the
// eight-neighbour forms, which also clear Ckdist[0] and put the reference point's level copy
// at GlobZRef); cells that carry no unknown solve to 0.
void ClearEquation(bool eightNeighbours);
// A column whose equation is nearly free (diagonal below 0.01) gets the diagonal 1 and the
// source s.
void RegularWhenFree(int p, double s);
// The change from depth h to the critical depth of its Froude number Fr.
double CriticalDepthChange(double h, double Fr);
// The eight neighbours of bottom cell p in the order N, NW, W, SW, S, SE, E, NE.
enum { kN, kNW, kW, kSW, kS, kSE, kE, kNE };
void EightNeighbours(int p, int nb[8]);
// The eight coefficients of bottom cell p in Can, Cann, Caw, Caww, Cas, Cass, Cae, Caee.
void StoreEight(int p, const double w[8]);
// Twice the summed half heights of the column of bottom cell p.
double Depth(int p);
// Bdepth of the bed cell of cell c (0 without one).
double BedDepth(int c);
// A neighbour whose centre coincides with the column's: left out, said once.
bool Coincides(double d);
// F 36 7: the level difference between the tops of the columns of p (top t) and n (top nt)
// that the pressure field asks for (F 233), less the one the grid has.
double LevelDifference7(int p, int t, int n, int nt);
// F 36 7, F 246 third value: the depth that a fast column keeps at least.
double TargetDepth7(double Fr0, double h);
// F 36 8: the equation of the column of bottom cell p.
void Assemble8(int p);
// Fixes the lowest cell of the column of `cell` at level z: the level itself, or, when the
// unknown is a correction, the level less the column's top level.
void FixColumn(int cell, double z, bool level);
// The bottom cells of the surfaces of group g fixed at level z (other cells are skipped).
void FixGroup(int g, double z, bool level);

}  // namespace surfacework
