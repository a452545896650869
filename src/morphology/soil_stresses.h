// The whole grid as a linear-elastic soil body: the displacements under the soil's own weight
// (held in U, V and W), the normal and shear stresses of every cell in Csoilstress, and a
// failure ratio per cell in Cslideratio and Cslidecount (task letter N with F 248 1).
#pragma once

void ComputeSoilStresses();
