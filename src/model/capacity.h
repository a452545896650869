// Sizes with which the model arrays were created. They never change after the allocation and
// are what every index must be checked against (0 until the array family exists).
#pragma once

// Unstructured arrays.
extern int CellCapacity;        // elements of a per-cell array (F 65 first value); cells 1..CellCapacity-1
extern int SurfaceCapacity;     // elements of a per-surface array; surfaces 1..SurfaceCapacity-1
extern int PointCapacity;       // elements of a per-point array; points 1..PointCapacity-1
extern int BedCellCapacity;     // elements of a per-bed-cell array: (inumber+3) x (jnumber+3)
extern int NestCapacity;        // entries 0..NestCapacity-1 of the nested-block boundary lists
extern int LinkedPairCapacity;  // entries 0..LinkedPairCapacity-1 of LinkedPairs
extern int SizeRows;            // rows of the per-size tables: NoSizes + 1
extern int LayerRows;           // layers of the bed stack: NoLayers + 1
extern int ConstituentRows;     // rows of Cwq: NoConstituents
extern int CsourcemRows;        // rows of Csourcem (NoSizes + 1, or 5 for the five-variable solver)
extern int InterfaceWidth;      // entries per cell of the interface-neighbour lists (znumber)
extern int ChildListWidth;      // entries per cell of ChildLists (2 or 5)
extern int LevelTableDepth;     // third index range of LevelCellTable
extern int BlockCorrLength;     // elements of BlockCorrLine1 and BlockCorrLine2
extern int WqStateRows;         // rows of Bwqstate
extern int TimeiCapacity;       // steps 0..TimeiCapacity-1 of the time-series tables

// Structured arrays.
extern int StructRows;          // rows of an [i][j] table: inumber + 2
extern int StructCols;          // columns of an [i][j] table: jnumber + 2
extern int StructLevels;        // third index range of zval: znumber + 2
extern int SurfacesPlanes;      // planes of Surfaces: 5 or 8
extern int NodeRows;            // rows of NodeValue and NodeMark
extern int NodeCols;            // columns of NodeValue and NodeMark
extern int DredgeCount;         // operations 0..DredgeCount-1 of the dredging tables
extern int InspaceCapacity;     // records of InspaceTime and InspaceTable (F 294 + 2)
