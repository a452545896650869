// Pressure force of the cells of a range added to Csource of the momentum equation
// EquationNo (1 U, 2 V, any other W), by the discretisation that F 114 selects.
#pragma once

void AddPressureForces(int first, int last);
