// Counts of the unstructured grid in use, and the copies of the grid as read or generated.
#pragma once

extern int NoCells;        // cells 1..NoCells
extern int NoSurfaces;     // surfaces 1..NoSurfaces
extern int NoPoints;       // points 1..NoPoints
extern int NoBedCells;     // bed cells (water columns) 1..NoBedCells
extern int NoNestSurf;     // entries 1..NoNestSurf of the nested-block boundary lists
extern int NoLinkedPairs;  // entries 1..NoLinkedPairs of LinkedPairs

// Counts of the grid before column or level blocks were appended (written by the grid writers).
extern int NoCellsGrid;
extern int NoSurfacesGrid;
extern int NoLinkedPairsGrid;
