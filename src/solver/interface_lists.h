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

// Sum of the coefficients of cell c toward its listed neighbours on every side (with the
// second-upwind partners when `second`): the part of the central coefficient that the
// listed neighbours add, since the cell's single coefficient on such a side is 0. 0 when
// F 137 is 0 or the lists were not made.
double InterfaceListSum(int c, bool second);

// Sides of the lists, in the order of the cell's faces they replace.
enum ListSideIndex { kListEast = 0, kListWest = 1, kListNorth = 2, kListSouth = 3 };

// The arrays of one side of the lists: the counts and first cells, the cell's own face on
// that side and the listed cells' faces toward it.
struct ListSideArrays {
  int* count;
  int** list;
  int* own;
  int* facing;
  const char* name;
};
ListSideArrays ListSideArraysOf(int side);

// With a list on that side of cell c: the mean of q over the listed cells weighted by the
// areas of their faces toward c (the value beside the whole face of c, which the listed
// cells tile), into *value, and true. Without a list: false.
bool ListedMean(const double* q, int c, int side, double* value);
