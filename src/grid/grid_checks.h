// Checks of the unstructured topology over the active ranges. They report in "boogie" and
// return the number of errors found; neither changes the grid nor stops the run (a number
// outside its table is the exception: it ends the run with -1 before it is used).
#pragma once

// Neighbour symmetry, faces and their corner points of every active cell: each failure
// appends "Error %d in grid for cell %d\n" and shows it in the status line.
int CheckUnstructuredGrid();

// Faces and side codes of every active cell and the side codes of every active surface,
// reported in words, then the two closing lines. Sides without a face (the second generator's)
// are not checked.
int CheckGridConnectivity();

// Both checks over a grid just generated, before its geometry exists: the side codes and face
// areas are taken from the faces' points, and what the generators build on purpose is accepted
// (links across a corner of two block sides, the several neighbours of a top cell listed with
// F 137, the links of an F 348 block coupling, the two surfaces of a linked pair; walls beside
// the lower cells of a column at a bed step). Returns the number of errors.
int CheckGeneratedGrid();

// The same checks on a grid just read from `file` ("unstruc", "alldata"): a file whose numbers
// all lie in their tables may still join cells and faces that do not meet. A grid that fails
// ends the run (-1) with the checks' messages before any flow is computed on it; the window
// program keeps it to show (the status line says it failed).
void RefuseUnsoundGridFile(const char* file);

// Joins between blocks (grid/block_join_checks.cpp).
//
// Lower and upper level of a vertical face (the means of its two lowest and two highest
// corners) and its area, from its corner points (a grid without its geometry yet).
struct FaceSpan {
  double low, high, area;
};
FaceSpan FaceSpanOf(int s);
//
// Blocks whose column sides touch in plan where no cell of one is joined to a cell of the
// other (no block connection, columns of unequal width without F 348, or F 488, which joins no
// blocks): each such pair of blocks is named once in "boogie". Only a warning: the water may
// pass elsewhere; a grid on which none passes from the inflow to the outflow is refused by the
// flow start.
void NameUnjoinedBlockEdges();
// Linked pairs whose two faces do not match (areas more than 2 % apart, or cells that do not
// overlap in height, as where blocks of equal columns meet at a bed step): the run ends (1)
// naming the two blocks and F 348, which joins such blocks. Made before a flow's first
// iteration.
void RefuseMismatchedLinkedPairs();
// F 488 builds every grid anew without joins between blocks: a grid that joins blocks (linked
// pairs, an F 348 interface) would lose them at its first regrid. The run ends (1) naming the
// cause. `where`: the routine that found it, for the message.
void RefuseBlockJoinsUnderF488(const char* where);
