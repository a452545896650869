// Tracer stones: marked stones lying on the bed whose paths are followed over time (F 424).
// They are read from "tracer", moved along the bed in the direction of the near-bed flow, and
// their positions are appended to "traceres". They do not act on the flow or on the bed.
#pragma once

// Stones at most (numbered from 0; the tracer arrays hold one more element).
constexpr int kMaxTracerStones = 999;

// Stones in use, positions in TracerX and TracerY (TracerZ is read and kept), each lying on the
// bed cell TracerBedCell. -1 until "tracer" has been read: the next call of TracerStones reads
// it (again).
extern int NoTracerStones;

// On the first call reads "tracer" (every "P x y z" is the next stone; reading ends at a P
// without three numbers, after 999 stones or after 100000 characters), places each stone on
// the bed cell of block 1 whose bottom cell holds it (the last one tested when several do;
// a stone on none is left out with a line in "boogie" and the stones after it move up one
// number) and creates "traceres" with its header. Every call then moves every stone and
// appends the time and the stones' x and y to "traceres".
// A missing "tracer", a value in it that is not a finite number, or a "traceres" that cannot
// be created or appended to ends the run with exit code -1.
void TracerStones();

// Moves stone n one time step along the bed: by Bconc[1] x Ckdist / Cjdist of its bottom cell
// per second, in the direction of the bottom cell's horizontal velocity. A stone that leaves
// its column takes the bed cell of the neighbouring column that holds it; when none does, it
// keeps its bed cell and the step is reported as too large.
void MoveTracerStones(int n);
