#include "solver/interface_lists.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/coefficients_sides.h"
#include "solver/face_conductance.h"

void CheckInterfaceList(int c, int n, int f, const char* side) {
  if (n < 1 || n > InterfaceWidth || f < 1 || f > NoCells - n + 1)
    LogAndExit(-1, "Grid error: %s neighbour list of cell %d (first cell %d, %d cells) is out of range\n",
               side, c, f, n);
}

namespace {

// Power-law diffusion conductance of the face s_k between the cell c and its listed
// neighbour m (horizontal eddy viscosity on every side, no face factor, no floor). The face's
// viscosity weights each cell's by the other's distance to the face: Fdist1 is the distance of
// the face's first cell, which is c on an east or north list (the face is the neighbour's west
// or south face) and m on a west or south one. Taken the other way round there, the lists of
// one bank and those of the other were given different viscosities, and a bed and its mirror
// image converged to flows 1.2 % of the mean speed apart.
double ListConductance(int s, int c, int m) {
  const double d1 = Fdist1[s], d2 = Fdist2[s];
  const bool neighbourFirst = Fcell1[s] == m && Fcell2[s] == c;
  const double g1 = neighbourFirst ? Cgamma[m] : Cgamma[c], g2 = neighbourFirst ? Cgamma[c] : Cgamma[m];
  const double visc = (d1 * g2 + d2 * g1) / (d1 + d2 + 1e-20);
  const double d0 = visc * Fareas[s] / (d1 + d2 + 1e-20);
  const double peclet = std::fabs(Fflux[s]) / (d0 + 1e-20);
  return assembly::PowerLawWeight(peclet) * d0;
}

// One side of the lists. `sign` is +1 where a positive flux runs from the cell toward the
// neighbours (east, north) and -1 where it runs from the neighbours toward the cell (west,
// south). Cells beyond and before a neighbour and its half length follow the side.
struct ListSide {
  int* count;
  int** list;
  int* facing;        // the neighbour's surface toward the cell
  double* toward;     // the neighbour's coefficient toward the cell
  double** coef;      // the cell's coefficients toward the neighbours
  double** coef2;     // their second-neighbour partners
  double* single;     // the cell's single coefficient of that side
  int* beyond;        // cell beyond the neighbour, away from the cell
  int* before;        // cell before the neighbour (toward the cell)
  double* length;     // half length across the side
  double sign;
  const char* name;
};

void ListCoefficients(const ListSide& side, int c, bool second_order) {
  const int n = side.count[c];
  if (n <= 0) return;
  const int f = side.list[c][0];
  CheckInterfaceList(c, n, f, side.name);
  for (int k = 0; k < n; ++k) {
    const int m = f + k;
    const int s = side.facing[m];
    const double flux = side.sign * Fflux[s];  // positive toward the neighbour
    const double dd = ListConductance(s, c, m);
    if (!second_order) {
      side.toward[m] = std::fmax(flux, 0.0) + dd;
      side.coef[c][k] = std::fmax(-flux, 0.0) + dd;
      continue;
    }
    if (flux >= 0.0) {
      side.coef[c][k] = dd;
      side.coef2[c][k] = 0.0;
      continue;
    }
    const int mm = side.beyond[m];
    if (mm > 0) {
      const double lsum = side.length[m] + side.length[mm];
      const double h = lsum > 0.0 ? (2.0 * side.length[m] + side.length[mm]) / lsum : 1.0;
      const double hh = side.before[m] > 0 ? 1.33 * h : h;
      side.coef2[c][k] = (h - 1.0) * flux;
      side.coef[c][k] = dd - flux * hh;
    } else {
      side.coef[c][k] = dd - flux;
      side.coef2[c][k] = 0.0;
    }
  }
  side.single[c] = 0.0;
}

}  // namespace

void ComputeInterfaceCoefficients() {
  if (!MultiNeighbourGrid()) return;
  if (!Cnbno_e || !Cae_k) {
    LogOnce("interface-lists-missing", "Warning: F 137 set after the grid arrays were made: no interface lists\n");
    return;
  }
  const bool second_order = EquationScheme[assembly::EquationIndex()] == 1;
  if (second_order && !Caee_k)
    LogAndExit(1, "Error: the second-order scheme of K 6 for equation %d needs the arrays made when K 6 of U, W "
                  "or the sediment is 1\n", EquationNo);
  int first = FirstCell, last = LastCell;
  if (!assembly::ClampCellRange(&first, &last)) return;
  const ListSide sides[4] = {
      {Cnbno_e, Cnbcell_e, Csurfw, Caw, Cae_k, Caee_k, Cae, Ccelle, Ccellw, Cidist, 1.0, "east"},
      {Cnbno_w, Cnbcell_w, Csurfe, Cae, Caw_k, Caww_k, Caw, Ccellw, Ccelle, Cidist, -1.0, "west"},
      {Cnbno_n, Cnbcell_n, Csurfs, Cas, Can_k, Cann_k, Can, Ccelln, Ccells, Cjdist, 1.0, "north"},
      {Cnbno_s, Cnbcell_s, Csurfn, Can, Cas_k, Cass_k, Cas, Ccells, Ccelln, Cjdist, -1.0, "south"},
  };
  for (int c = first; c <= last; ++c)
    for (const ListSide& side : sides) ListCoefficients(side, c, second_order);
}

ListSideArrays ListSideArraysOf(int side) {
  switch (side) {
    case kListEast: return {Cnbno_e, Cnbcell_e, Csurfe, Csurfw, "east"};
    case kListWest: return {Cnbno_w, Cnbcell_w, Csurfw, Csurfe, "west"};
    case kListNorth: return {Cnbno_n, Cnbcell_n, Csurfn, Csurfs, "north"};
    default: return {Cnbno_s, Cnbcell_s, Csurfs, Csurfn, "south"};
  }
}

InterfaceSide ListedFacesOf(int s) {
  if (!MultiNeighbourGrid() || !Finterface || !Cnbno_e || s < 1 || Finterface[s] == 0) return {};
  for (const int c : {Fcell1[s], Fcell2[s]}) {
    if (c < 1 || c > NoCells) continue;
    for (int k = kListEast; k <= kListSouth; ++k) {
      const ListSideArrays side = ListSideArraysOf(k);
      const int n = side.count[c];
      if (n <= 0 || side.own[c] != s) continue;
      const int f = side.list[c][0];
      CheckInterfaceList(c, n, f, side.name);
      return {n, f, side.facing};
    }
  }
  return {};
}

namespace {

double ListSum(const int* count, double* const* coef, int c) {
  if (!count || !coef || !coef[c]) return 0.0;
  double sum = 0.0;
  const int n = std::min(count[c], InterfaceWidth);
  for (int k = 0; k < n; ++k) sum += coef[c][k];
  return sum;
}

}  // namespace

double InterfaceListSum(int c, bool second) {
  if (!MultiNeighbourGrid() || !Cnbno_e) return 0.0;
  double a = ListSum(Cnbno_e, Cae_k, c) + ListSum(Cnbno_w, Caw_k, c) + ListSum(Cnbno_n, Can_k, c) +
             ListSum(Cnbno_s, Cas_k, c);
  if (second)
    a += ListSum(Cnbno_e, Caee_k, c) + ListSum(Cnbno_w, Caww_k, c) + ListSum(Cnbno_n, Cann_k, c) +
         ListSum(Cnbno_s, Cass_k, c);
  return a;
}

bool ListedMean(const double* q, int c, int side, double* value) {
  if (!MultiNeighbourGrid() || !Cnbno_e || c < 1 || c > NoCells) return false;
  const ListSideArrays lists = ListSideArraysOf(side);
  const int n = lists.count[c];
  if (n <= 0) return false;
  const int f = lists.list[c][0];
  CheckInterfaceList(c, n, f, lists.name);
  double sum = 0.0, area = 0.0;
  for (int m = f; m < f + n; ++m) {
    const double a = Fareas[lists.facing[m]];
    sum += a * q[m];
    area += a;
  }
  *value = area > 0.0 ? sum / area : q[f + n / 2];
  return true;
}
