// Coefficients of cells that face several cells on one side (non-matching block interfaces,
// F 137): every listed neighbour gets its own coefficient pair.
#pragma once

// For the cells FirstCell .. LastCell of the current equation: per side (east, west, north,
// south) with a list, the coefficients Cae_k ... of the cell toward each listed neighbour and
// the neighbour's coefficient toward the cell; the cell's single coefficient of that side
// becomes 0. Returns at once when F 137 is 0.
void ComputeInterfaceCoefficients();

// A list of n neighbours from cell f on side `side` of cell c must lie inside the grid and
// fit the list width; otherwise the grid is faulty: a message and exit code -1.
void CheckInterfaceList(int c, int n, int f, const char* side);

// The listed neighbours behind face s when s is the face of a cell with several neighbours
// on that side (Finterface): the consecutive cells first .. first + count - 1 and their
// faces toward the cell, facing[cell]. count = 0 for any other face.
struct InterfaceSide {
  int count = 0;
  int first = 0;
  const int* facing = nullptr;
};
InterfaceSide ListedFacesOf(int s);
