// The velocity filter of the P 17 windows: the computed velocities stay only at the bottom
// and top cells of the columns inside the windows, so that a plan view or an output file
// shows the flow there alone.
#pragma once

// Copies U, V, W of every cell into the previous-time-step arrays (which they replace), sets
// them to 0, and gives the bottom and top cells of every column of several cells inside a
// P 17 window their values back. Does nothing when the previous-step arrays do not exist.
void FilterVelocitiesToRegions();
