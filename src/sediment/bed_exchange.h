// The exchange between the bottom cell of a water column and the bed under it for the
// multi-layer bed (F 37 3), and the transverse transfer of suspended sediment down a sloping bed
// (F 78 1 and 3).
#pragma once

// Bed-level change of every size (Bbedchange[s][b]) and of the column (Bedmove[b]) in this time
// step from settling minus pick-up, in bulk metres at the top layer's solid fraction (positive
// deposition); adds the mass of the change to BedchangeMassStep. A column without a bottom cell
// gets 0.
void computeBedmove(int b);

// Moves suspended sediment of size s from the bottom cell of every column of the active range to
// its horizontal neighbours, at right angles to the near-bed velocity and towards the side the
// bed leans to, in proportion to the bed slope and to the square root of critical over actual
// Shields stress. Changes only the sources of the present solve.
void TransverseSlopeTransfer(int s);
