// Equilibrium bed concentrations from the published total-load and bed-load formulas (F 10:
// A Ackers and White, E Engelund and Hansen, I Einstein, M Meyer-Peter and Mueller, S Shen and
// Hung, Y Yang), and the start of a sediment computation (suspinit).
#pragma once

// Bconc of every size and bed cell FirstBedCell..LastBedCell from the formula of F 10: the
// transport rate q per metre width divided by the profile integral K_s of the column (the
// Rouse-shaped concentration over the depth times the speed), or for Einstein's bed load by
// the flux through the bottom cell. Also sets Bd90, the bed-form height and the roughness.
void EquilibriumConcFormulas();

// The profile integral of size s (fall velocity ws) in the column of bottom cell c: sum over its
// cells of speed x height x ((h - z) / z x z_c / (h - z_c))^(ws / (0.4 u*)), z the centre height.
double ProfileIntegral(int c, double h, double ws, double ustar);

// The log line that names the formula of F 10 letter A, E, I, M, S or Y; nullptr for any other.
const char* EquilibriumFormulaLine(char letter);

// The bed concentrations of the formula F 10 chooses: van Rijn's reference concentration for R,
// the published formula for the other letters.
void BedConcentrationsByFormula();

// Logs the formula of F 10 and computes the first bed concentrations.
void suspinit();
