// Sand slides by the angle of repose (F 56 or F 270): the bed is kept from becoming steeper
// than tan(phi) by one of nine algorithms.
#pragma once

// Options 200 to 206, or for another positive option that many repetitions of point smoothing
// (one size) or of layered point transfer (several sizes below F 37 3).
void SandSlideRepose();
