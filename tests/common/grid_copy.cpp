/*
 * Flattens the grid held in global arrays into plain vectors, so that two snapshots can be
 * compared value by value. The counts are stored beside the vectors, and the order in which values
 * are pushed is fixed, so equal grids give equal vectors. The tables are read from index 1, except
 * the connections and the surface lists within a group, which start at 0.
 */
#include "common/grid_copy.h"

#include "model/arrays.h"

GridCopy SnapshotGrid() {
  GridCopy g;
  g.cells = NoCells;
  g.surfaces = NoSurfaces;
  g.points = NoPoints;
  g.blocks = NoBlocks;
  g.bedcells = NoBedCells;
  g.connections = NoConnections;
  g.linkedPairs = NoLinkedPairs;
  for (int c = 1; c <= NoCells; ++c)
    for (int* a : {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Csurfs, Csurfe, Csurfn,
                   Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
      g.topology.push_back(a[c]);
  for (int s = 1; s <= NoSurfaces; ++s)
    for (int* a : {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2}) g.topology.push_back(a[s]);
  for (int p = 1; p <= NoPoints; ++p)
    for (double* a : {Px, Py, Pz}) g.coords.push_back(a[p]);
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    for (int v : {r.istart, r.iend, r.jstart, r.jend, r.level, r.firstcell, r.lastcell, r.firstsurface, r.lastsurface,
                  r.firstpoint, r.lastpoint, r.appendkind})
      g.blockFields.push_back(v);
  }
  for (int n = 1; n <= 9; ++n) {
    // The count goes in front of its list to keep the group boundaries: lists {5, 6}, {} and {5},
    // {6} would otherwise both flatten to 5, 6.
    g.groupSurfaces.push_back(DischargeGroups[n].surfaces);
    for (int k = 0; k < DischargeGroups[n].surfaces; ++k) g.groupSurfaces.push_back(DischargeGroups[n].surf[k]);
  }
  for (int k = 0; k < NoConnections && k < kBlockConnectionsSize; ++k) {
    const BlockConnection& c = BlockConnections[k];
    for (int v : {c.ia, c.ib, c.ja, c.jb}) g.connectionRecords.push_back(v);
  }
  for (int k = 1; k <= NoLinkedPairs && k < LinkedPairCapacity; ++k)
    for (int e = 0; e < 2; ++e) g.pairs.push_back(LinkedPairs[k][e]);
  return g;
}
