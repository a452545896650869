// A copy of the unstructured grid in memory, for comparing a grid written to "unstruc" with
// the grid read back from it.
#pragma once
#include <vector>

struct GridCopy {
  int cells = 0, surfaces = 0, points = 0, blocks = 0, bedcells = 0;
  int connections = 0, linkedPairs = 0;
  std::vector<int> topology;       // corner points, faces and neighbours of the cells; points and cells of the surfaces
  std::vector<double> coords;      // x, y, z of the points
  std::vector<int> blockFields;    // ranges, level, first and last cell, surface and point, kind
  std::vector<int> groupSurfaces;  // surface lists of the discharge groups 1..9
  std::vector<int> connectionRecords;  // ia, ib, ja, jb of every block connection
  std::vector<int> pairs;              // both surfaces of every linked pair
};

GridCopy SnapshotGrid();
