// Sand slides by the angle of repose (F 56 or F 270): the bed is kept from becoming steeper
// than tan(phi) by one of nine algorithms.
#pragma once

// Options 200 to 206, or for another positive option that many repetitions of point smoothing
// (one size) or of layered point transfer (several sizes below F 37 3).
void SandSlideRepose();

// Under F 255 5 the grid takes the mean of the layer stacks around every point after the slide
// (the start of the bed change), which rounds off the slope a point slide (F 56 1-199, 200) left
// at the angle of repose. Called after that: when such a slide moved the stacks in this step and
// the steepest slope between the grid points of the wet columns stands more than 2 % under the
// angle, the log says so once, with the figure.
void NoteSlopeAfterStackMeans();
