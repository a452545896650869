// Control parameters of the data sets F 1 to F 299.
// Defaults are assigned by the control reader before every reading of "control";
// here every parameter starts at zero.
#pragma once

extern char DebugLetter;                     // F 1: print and debug mode letter read by the computing subsystems
extern char TaskLetters[20];                 // F 2: task letters executed by the run driver (positions 0 to 19)
extern double F3_1;                          // F 3: read and kept (1e-6); no use
extern double F4_1;                          // F 4 1st: read and kept (0.5); no use
extern int F4_2;                             // F 4 2nd: number of inner iterations of the suspended-sediment solvers per call (default 50)
extern double F4_3;                          // F 4 3rd: read and kept (0.01); no use
extern double F5_1;                          // F 5: sine of the angle read in degrees; read and kept, no use
extern double F6_1;                          // F 6 1st: factor of the reference concentration c_a = F6 d T^F6' / (D*^F6'' a), a the reference level (formula letter R, default 0.015)
extern double F6_2;                          // F 6 2nd: exponent of the transport-stage parameter T in the reference concentration (default 1.5)
extern double F6_3;                          // F 6 3rd: exponent of the dimensionless grain size D* in the reference concentration (default 0.3)
extern char F7Text[9];                       // F 7: option letters (positions 1 to 8)
extern int F7CorrectFlag;                    // F 7 letter E: after the pressure correction, reverse the outward velocities of cells that are not in a discharge group
extern int F7PFlag;                          // F 7 letters P (1) and G (2): 1 (letter P) adds a drag 300 |u| dz sqrt(bed area) to isolated shallow side cells thinner than half the F 86 depth; 2 (letter G) no use
extern double F8_1;                          // F 8: read and kept (0.1); no use
extern double F9_1;                          // F 9: read and kept (1); no use
extern char SedimentFormula;                 // F 10: sediment transport formula of the reference concentration
extern double SedimentDensity;               // F 11 1st: relative density of the sediment, no unit (sediment over water density, 2.65 for quartz)
extern double CriticalShields;               // F 11 2nd: critical Shields parameter, no unit: above 0 this fixed value in the critical shear, at or below 0 the Shields curve by the grain Reynolds number there; the other routines take its magnitude
extern double F12_1;                         // F 12: turbulent Schmidt number, no unit: the suspended-sediment diffusivity is the eddy viscosity divided by it
extern double F13_1;                         // F 13: read and kept (0); no use
extern double F14_1;                         // F 14: artificial viscosity in kg/(m s) added to both eddy viscosities (horizontal and vertical) when above 0.001
extern int F15_1;                            // F 15: wall law: 0 rough wall u/u* = 2.5 ln(30 y / ks), 5 smooth wall (y+ below 11.63 linear, else 2.5 ln(9 y+)), 8 transitional rough-smooth (Cebeci-Bradshaw), 9 as 8 with the bed-seepage correction, 11 as 0, 19 smooth side walls with a rough lid and bed; 1 to 4, 6, 7, 10, 12 to 18 and 20 no wall law: the momentum equations take no friction from the bed, the banks or the lid (1 to 4, 6 and 7 give one flow to the last digit); 1000 after F 120 (elsewhere F15Option)
extern double Roughness;                     // F 16: equivalent sand roughness ks of bed and walls in metres (negative: from the Manning-Strickler coefficient of W 1)
extern double TimeStep;                      // F 17: time step in seconds (also set by F 33)
extern double F18_1;                         // F 18: sediment buoyancy factor: above 0.001 the vertical momentum gets the weight 1000 g (s - 1) F18 c of the suspended sediment per volume
extern double F19_1;                         // F 19: read and kept (0); no use
extern int F20_1;                            // F 20: number of passes of the run driver over the task letters of F 2
extern double RhieChowRelax;                 // F 21: relaxation factor of the Rhie-Chow interpolation of the surface fluxes: its magnitude times 1 / velocity relaxation scales the pressure-difference term of the face fluxes
extern double F22_1;                         // F 22 1st, F 25 1st: read and kept (0.35); no use
extern double F22_2;                         // F 22 2nd, F 25 2nd: read and kept (2); no use
extern double F23_1;                         // F 23 1st: read and kept (0); reported after reading when above 1e-10, no other use
extern double F23_2;                         // F 23 2nd: read and kept (0); no use
extern int TurbulenceModel;                  // F 24: turbulence model: 0 k-epsilon (eddy viscosity 1000 0.09 k^2 / epsilon), 1 the same with 0.0845, 4 and 6 constant viscosity (F 72 + F 34; F 77 for 6), 5 and 7 wind-driven algebraic, 15 and 16 k-omega, others k-epsilon variants
extern double F25_3;                         // F 25 3rd: read and kept (0.5); no use
extern double F25_4;                         // F 25 4th: read and kept (0.8); no use
extern int F25_5;                            // F 25 5th: read and kept (5); no use
extern double SolidFraction;                 // F 26: solid volume fraction of deposited sediment, no unit (1 - porosity)
extern int F27_1;                            // F 27: read and kept; only logs 'Using SOU scheme for sediment calculations', no use
extern int F28_1;                            // F 28 1st: read and kept (1); no use
extern int F28_2;                            // F 28 2nd: read and kept (2); no use
extern int F28_3;                            // F 28 3rd: read and kept (0); no use
extern double F28_4;                         // F 28 4th: read and kept (1); no use
extern int F30_1;                            // F 30 1st: bed-concentration flag 1 of the morphology loop: 2 empties the size fractions of the top bed layer at the start; logged
extern int F30_2;                            // F 30 2nd: bed-concentration flag 2 of the morphology loop; logged only, no use
extern int F30_3;                            // F 30 3rd: bed-concentration flag 3; logged only, no use
extern int F30_4;                            // F 30 4th: bed-concentration flag 4; logged only, no use
extern int F30_5;                            // F 30 5th: bed-concentration flag 5; logged only, no use
extern int F30_6;                            // F 30 6th: bed-concentration flag 6; logged only, no use
extern double F31_1;                         // F 31 1st: read and kept (0.8); no use
extern double F31_2;                         // F 31 2nd: read and kept (0.8); no use
extern double F32_1;                         // F 32: read and kept (0); no use
extern int NoInnerIter;                      // F 33 2nd: inner iterations per time step
extern double ArtEddyVisc;                   // F 34: artificial eddy viscosity in kg/(m s) (dynamic: water density times m2/s) added to the computed one
extern double F35_1;                         // F 35: read and kept (0.5); no use
extern int FreeSurfaceOption;                // F 36: free-surface method (its meanings: model/surface_options.h)
extern int FlagTSC;                          // F 37: sediment computation: 0 none (water only), 1 and 2 suspended sediment and bed change by the task letters, 3 the morphology time loop with bed layers and several sizes
extern double F38_1;                         // F 38: report factor of the residual dump: a cell is listed when its residual exceeds F38 times the equation's reference flux per cell (at least 0.01)
extern double F39_1;                         // F 39: read and kept (1); no use
extern double F40_1;                         // F 40: baroclinic factor, no unit: scales the horizontal density-gradient (temperature) force in the momentum sources; 0 switches it off (elsewhere F40Value)
extern double F41_1;                         // F 41 (and F 375): depth in metres of the lower level plane below the bed
extern int LevelPlaneMode;                   // F 41, F 42, F 375: level rule of the grid reader (41, 42 or 375; 0 none)
extern double F42_1;                         // F 42: fixed level in metres of the lower level plane (level rule 42)
extern double F47_1;                         // F 47 1st: snap distance in metres: in debug mode a bed point nearer than this to a grid point gives its level directly
extern double F47_2;                         // F 47 2nd: search window half-width in metres of the nearest bed point per quadrant (1e10: no window)
extern int ResultFormat;                     // F 48: one code choosing files of the results writer beside F 329: 10 or 90 the ParaView 3D file "ParaView3U.vtk", 11 or 91 the ParaView plan view, 15 the binary "resultb" for "result.end", 7, 8, 9, 13, 17, 18, 19, 22, 25 and 1 to 6 others (docs/outputs.md)
extern int NoConstituents;                   // F 50: number of water-quality constituents
extern double Coriolis;                      // F 51, F 80 1st: Coriolis parameter f in 1/s
extern int CoriolisOn;                       // F 51, F 80: Coriolis terms switched on
extern double Wind[3];                       // F 52: constant wind when no wind series is given: element 0 speed in m/s, elements 1 and 2 the x and y direction cosines
extern int PrintInterval;                    // F 53 1st: iterations between progress lines in the log (also every 10th below 100)
extern int F53_2;                            // F 53 2nd: read and kept (100); no use
extern int F53_3;                            // F 53 3rd: read and kept (1); no use
extern int TimeoInterval;                    // F 53 4th: iterations between records of the 'timeo' time series
extern double F54_1;                         // F 54: residual below which a transient run leaves the inner iterations of a time step early (default 0.002)
extern int F56_1;                            // F 56 1st (also F 270 1st): sand-slide passes per bed change (above 0; 203 to 206 special slide forms, 205 and 206 slides to the angle of repose) (elsewhere F56Option)
extern double F56_2;                         // F 56 2nd (also F 270 3rd): tangent of the angle of repose of the bed (slope limit of the sand slide); also the slope of the bed-angle columns (elsewhere F56Value)
extern int F58_1;                            // F 58 1st: read and kept (1); no use
extern int F58_2;                            // F 58 2nd: read and kept (0); no use
extern int F58_3;                            // F 58 3rd: read and kept (0); no use
extern int F58_4;                            // F 58 4th (also F 227): rule of the surface from column changes: 2 first recomputes the column averages
extern double F58_5;                         // F 58 5th: read and kept (0.02); no use
extern double F58_6;                         // F 58 6th (also F 469): share factor of a surface corner on an open side: multiplies the corner weights that take the missing column's share
extern double F58_7;                         // F 58 7th: read and kept (2); no use
extern double F58_8;                         // F 58 8th: read and kept (0); no use
extern double F58_9;                         // F 58 9th: read and kept (1); no use
extern double F58_10;                        // F 58 10th: read and kept (0); no use
extern int F60_1;                            // F 60 1st: reference level of the reference concentration: 1 max(3 d90, half the bed-form height, 0.01 depth), 0 half the bottom cell height
extern int F60_2;                            // F 60 2nd: read and kept (0); no use
extern double NeighbourWeight;               // F 61: weight, 0 to 1, of the neighbour values mixed into the transient term and the equation coefficients (transient runs only; 0 none)
extern int F62_1;                            // F 62: switch: 1 copies the water-quality fields into their previous-step copies before each step
extern int F63_1;                            // F 63: 1: second-order upwind for the equations 8 and 9 (and 7 with sediment); also makes room for the second-neighbour coefficients
extern int GridAlgorithm;                    // F 64: grid-generation algorithm
extern int F64Flag;                          // F 64: 0 for the column-keeping grid algorithms, else 1
extern int MaxCeller;                        // F 65 1st: capacity of the cell arrays (most cells of a grid)
extern int MaxFlater;                        // F 65 2nd: capacity of the surface (face) arrays
extern int MaxPoints;                        // F 65 3rd: capacity of the point arrays
extern int F65Limit4;                        // F 65 4th: capacity of the nested-block boundary lists (at least 2)
extern int F65Limit5;                        // F 65 5th: capacity of the linked-point pair list (at least 2)
extern double F66Value;                      // F 66: nested-block velocity blend, 0 to 1: a cell of a nest surface takes this share of its nearest cell's velocity
extern int F67Option;                        // F 67: 1: constituent 0 is the water temperature, whose density difference drives the baroclinic force
extern int Hydrostatic;                      // F 68: water-flow model: 0 the 3D non-hydrostatic driver, 1 depth-averaged hydrostatic, 3 (and 4 in the morphology loop) depth-averaged two-dimensional, 2 no flow computed (the morphology loop only updates the group wetted areas)
extern int F69_1;                            // F 69 1st: buoyancy variant: above 0 with G 40 the vertical temperature buoyancy; 2 and 3 select the baroclinic force form (elsewhere F69Option1)
extern int F69Option2;                       // F 69 2nd: variant of the baroclinic force (3: form A); above 9 zero fluxes on vertical faces in the flux rule
extern int F69_3;                            // F 69 3rd: vertical velocity in the pressure correction: 0 corrected like u and v, 1 not corrected, 2 neither corrected nor its flux (elsewhere F69Option3)
extern int F69Option4;                       // F 69 4th: vertical velocity from continuity: above 0 the W equation is skipped and the vertical fluxes come from the horizontal ones
extern int F69_5;                            // F 69 5th: switch: non-zero takes the second-order pressure extrapolation in the pressure limits (elsewhere F69Option5)
extern int F69_6;                            // F 69 6th: face-flux rule: 0 the Rhie-Chow rule, 1 and above the baroclinic rule
extern int F69_7;                            // F 69 7th: initial temperature: 0 from the G 40 profile, 1 constant, 2 two values by depth (20 near the surface, 10 below)
extern int F70Option;                        // F 70: face rule of the geometry: 0, 3, 4 walls at dry side faces (friction on the OpenFOAM sides too), 5 and others open faces
extern int TurbDensFlag;                     // F 71: coupling of turbulence and density: 0 none, 1 stratification factor on the vertical diffusion, 2 damped eddy viscosity, 3 vertical viscosity at its minimum, 4 to 6 buoyancy production of k and epsilon
extern double MinGamma;                      // F 72: smallest eddy viscosity in kg/(m s) (dynamic), added to the computed one and the floor of every diffusion
extern int F73Option;                        // F 73: wind drag law of the surface shear: 0 W^2 (1 + 1.9 (1 - 5.6/W)^2) above 5.6 m/s, 1 1.1 W^2, 2 power laws by wind-speed range
extern int F74_1;                            // F 74: order of the transient term in the momentum step: 0 before the source terms, other after them (elsewhere F74Option)
extern double F75_1;                         // F 75: reference temperature in degrees Celsius of the buoyancy term (density difference to the water at this temperature)
extern int BuoyancyOn;                       // F 75: 1: the vertical momentum gets the temperature buoyancy against the F 75 reference temperature
extern double F76Value1;                     // F 76 1st: factor of the horizontal diffusion of the convection-diffusion coefficients, no unit (1: the eddy viscosity as it is)
extern double F76Value2;                     // F 76 2nd: factor of the vertical diffusion (with the power-law weight), no unit
extern double F76_3;                         // F 76 3rd: read and kept (0); no use
extern double F77Value1;                     // F 77 1st: constant horizontal eddy viscosity in kg/(m s) used instead of the turbulence model when F 24 is 6
extern double F77Value2;                     // F 77 2nd: constant vertical eddy viscosity in kg/(m s) used instead of the turbulence model when F 24 is 6
extern int F78Option;                        // F 78 1st: sediment solution method: 1 bed-slope rotation of one size, 2 to 4 and 5 to 9 bed-load variants of several sizes, 10 the side-slope form of the morphology loop
extern double F78Value;                      // F 78 2nd: side-slope transport factor, no unit: the lateral bed-load deflection is F78 slope / sqrt(Shields ratio)
extern int F79_1;                            // F 79 1st: rows of the water-quality state per bed cell allocated (0: none)
extern double F80_2;                         // F 80 2nd: stabilising factor of the Coriolis terms: adds S |1000 f v - 1000 u| F80 to the central coefficient
extern int F81_1;                            // F 81: capacity of the time-series tables of 'timei' (rows)
extern double F82_1;                         // F 82 1st: stratification coefficient alpha of the momentum equations (StratAlpha of U, V, W)
extern double F82_2;                         // F 82 2nd: stratification coefficient beta of the momentum equations (StratBeta of U, V, W)
extern double F82_3;                         // F 82 3rd: stratification coefficient alpha of the k and epsilon equations
extern double F82_4;                         // F 82 4th: stratification coefficient beta of the k and epsilon equations
extern double F82Value5;                     // F 82 5th: smallest velocity in m/s of the stratification length and column time scale (keeps their divisions finite)
extern double F83_1;                         // F 83 1st: factor a of the bed-load reference concentration a D^d T^b Q / (D*^c h) (default 0.053)
extern double F83_2;                         // F 83 2nd: exponent b of the transport-stage parameter T (default 2.1)
extern double F83_3;                         // F 83 3rd: exponent c of the dimensionless grain size D* (default 0.3)
extern double F83_4;                         // F 83 4th: exponent d of the grain diameter D (default 1.5)
extern int F84Option;                        // F 84: bed-load variant of the reference concentration (e.g. 7 critical shear by the hiding rule, 9 and 11 scaled by the inflow, 10 bed-slope rotation)
extern int F85_1;                            // F 85: 1 silences the continuity-defect warning of the residual monitor
extern double F86Value;                      // F 86: smallest water depth in metres taken as wet by the wall laws and grid generation (dry-depth limit)
extern double F87Value;                      // F 87: exponent of the cells-per-column law: cells = (depth / largest depth)^F87 (znumber - 2)
extern double MaxGamma;                      // F 88: largest eddy viscosity in kg/(m s) (dynamic) of the k-epsilon models
extern double F89_1;                         // F 89: largest fraction of a grid line by which a shore point is moved towards the zero-depth point (elsewhere F89Value)
extern int BedroughFlag;                     // F 90: bed roughness source: 0 the F 16 value, 1 the 'bedrough' file (must exist), 2 to 6 from the bed grains and bed forms
extern int iPres;                            // F 91 1st: grid indexes of the reference cell for pressure and water level
extern int jPres;                            // F 91 2nd: grid indexes of the reference cell for pressure and water level
extern int F92Option;                        // F 92: shallow-cell drag: 1 no wall law source in cells thinner than F 86, 2 and 3 the F 95 drag with |u| or the horizontal speed
extern double F93_1;                         // F 93: read and kept (1); no use
extern int F93Given;                         // F 93: 1 when F 93 was read: the pressure correction then averages the supercritical columns
extern double F94Value1;                     // F 94 1st: lower wet/dry depth threshold in metres: shallower columns are dry (one cell)
extern double F94Value2;                     // F 94 2nd: upper wet/dry depth threshold in metres: shallower columns get two cells
extern double F95_1;                         // F 95 1st: shallow-cell height ratio: a cell centre lower than F95 roughnesses above the bed is shallow and gets the extra drag of the 2nd value
extern double F95_2;                         // F 95 2nd: drag coefficient of shallow cells, no unit: adds 2000 |u| dz sqrt(bed area) F95 to the central coefficient of U, V and W
extern int F96_1;                            // F 96: 1: cells marked in Cmark are damped (1000 V added to aP, velocities held near zero)
extern int F98_1;                            // F 98: form of the block correction: 0 one correction per block, 1 one combined over all blocks (elsewhere F98Option)
extern int F99_1;                            // F 99: iterations between bed changes of the morphology loop (elsewhere F99Interval)
extern int F101Options[5];                   // F 101: element 0: iterations between numbered 'unstruc' files (the morphology loop takes the smallest of elements 0 to 4 above 0)
extern int F102_1;                           // F 102: rule of moving shore points in grid generation (2: towards the zero-depth point) (elsewhere F102Option)
extern int F103_1;                           // F 103: bed roughness where the bed is thinner than d90: 0 min(d90, F 16) or F 398 thickness, 1 the F 16 value, 2 bed-form roughness, 3 max(F 16, F 398 thickness)
extern int F104_1;                           // F 104: damping coefficient in kg/(m3 s) of shallow isolated cells: adds F104 V to aP of columns with one or two cells
extern int SurfaceInterval;                  // F 105: iterations between free-surface updates
extern double LayerThickness;                // F 106: reference bed-layer thickness in metres (active layer); negative: the largest grain diameter
extern double F109Value1;                    // F 109 1st: 1 / tan(angle of repose) for flow up the bed slope in the slope factor of the critical shear; also the scale of the bed-change slope ratio
extern double F109Value2;                    // F 109 2nd: 1 / tan(angle of repose) for flow down the bed slope in the slope factor of the critical shear
extern double F109Value3;                    // F 109 3rd: lower bound of the slope factor of the critical shear
extern double F110_1;                        // F 110 1st: upper bound of the Rouse number z = min(F110, 2.5 w / u*) of the reference-concentration profile
extern double F110_2;                        // F 110 2nd: smallest profile factor of the reference concentration between the reference level and the cell centre
extern int F111Option;                       // F 111: external transport formula switch; the reader sets it back to 0 whatever was read, so the data set has no effect
extern int F112_1;                           // F 112: grid reading: 0 reads the level files, 1 scales the coordinates by F 363, 2 rebuilds the grid after reading 'alldata'
extern int F113Option;                       // F 113: water-flow mode option (the drivers restore it from F113OptionRead after a run); 1 or with F 69 6th 0 selects the Rhie-Chow face-flux rule
extern int F113OptionRead;                   // F 113: copy of the value as read (restored by the drivers)
extern int F114Option;                       // F 114: momentum-step variant; a slide step sets it to 6 for its duration
extern int F115Option;                       // F 115: vegetation: above 0 the vegetation drag and porosity enter the flow (101 also the F 513 driving force)
extern int F116_1;                           // F 116: water-level series at the free surface: 3 doubles aP of the group cells, 2 and 4 fix them (neighbour coefficients 0); only the level update from the "timei" series reads it, and no run calls that update, so the data set has no effect
extern int F120_1;                           // F 120: read and kept (sets F 15 to 1000); no further use
extern int F121_1;                           // F 121: turbulence: 0 the vertical eddy viscosity equals the horizontal one; above 0 they are kept apart and the k and epsilon sources keep only their production term
extern int F125_1;                           // F 125: read and kept; no use
extern int F126Option;                       // F 126: nested blocks: above 0 the nest boundaries take no parent cells and no coupling of their fluxes
extern int F128Option;                       // F 128: pressure reset: 1 zeroes the pressures after each flow step of the morphology loop, -1 before a surface regrid, 2 only the surface cells'
extern int F129_1;                           // F 129: bed interpolation: 1 weights the four nearest quadrant points by their distances, 2 gives no level where the nearest point is beyond two cell widths
extern int F130_1;                           // F 130 1st: i1 of the index window of the refined block added by grid generation (above 0 adds it) (elsewhere F130Option)
extern int F130_2;                           // F 130 2nd: i2 of the refined block's window
extern int F130_3;                           // F 130 3rd: j1 of the refined block's window
extern int F130_4;                           // F 130 4th: j2 of the refined block's window
extern double CohesiveShear[21];             // F 131: cohesion in N/m2 added to the critical shear per sediment size, elements 1 to 20 (no erosion below it)
extern double F132Value;                     // F 132: critical Froude number: a column's critical depth is (u^2 + v^2) / (F132^2 g); used when above 0.5
extern int NoLayers;                         // F 134: number of bed layers (above 2 only with F 37 3: bed-layer VTK files follow the unstructured ParaView file, and "bedres" holds all layers)
extern int F135Option;                       // F 135: above 0 adds the bed-slope gravity term to U and V
extern double F136_1;                        // F 136: pressure limiter gradient, no unit: a corner cell's pressure stays within F136 9810 half-distance of its neighbour's (in metres of water per metre) (elsewhere F136Value)
extern int F137Option;                       // F 137: above 0 selects the extra face-neighbour variants of the sediment routines
extern double F138_1;                        // F 138: smallest turbulent kinetic energy in m2/s2 taken by the wall laws and the k equation
extern double F139_1;                        // F 139 1st: lower bound of the log-law velocity ratio u/u* (= ln(30 y / ks) / kappa) in the wall laws
extern double F139_2;                        // F 139 2nd: lower bound of u/u* in the near-wall laws of the turbulence model
extern int F140_1;                           // F 140: read and kept; no use
extern double F141_1;                        // F 141: read and kept; no use
extern int F143Option;                       // F 143: above 0: the column statistics (depth, bed, velocity ratio) are summed each iteration and printed
extern int F144Option;                       // F 144 1st: bed smoothing: 5 smooths the bed levels after each bed change; other values select the smoothing form and added viscosity
extern double F144Value;                     // F 144 2nd: coefficient of the bed smoothing: exchange across column sides per time step (options 1, 3), or the added viscosity (options 2, 4, 7, 8)
extern int F147_1;                           // F 147 1st: passes of moving the fields onto a changed grid (bottom cells filled from neighbours)
extern int F147Option2;                      // F 147 2nd: what the regrid carries by: 0 cell-centre levels, 2 cell heights
extern int F147_3;                           // F 147 3rd: pressure of new cells: 1 from the bottom cell of a neighbour from the 2nd pass, 4 copied along j
extern double F147_4;                        // F 147 4th: factor of the velocities U, V, W carried into a new bottom cell on a changed grid
extern double F147_5;                        // F 147 5th: factor of the turbulent kinetic energy carried into a new bottom cell
extern double F147_6;                        // F 147 6th: factor of epsilon carried into a new bottom cell
extern double F148_1;                        // F 148: largest water-surface slope, no unit: a level may differ from a neighbour by at most F148 times their plan distance (0: no limit) (elsewhere F148Value)
extern double F149_1;                        // F 149 1st: factor of the vertical eddy viscosity (applied when not 1)
extern double F149_2;                        // F 149 2nd: factor of the horizontal eddy viscosity (applied when not 1)
extern int NoGridLevels;                     // F 152: number of nested grid levels of the water solver
extern int F153Option;                       // F 153: 1: residuals normalised by the result variables of G 24 (and an extra residual table)
extern int F154_1;                           // F 154 1st: surface smoothing: 1 smooths the water levels after a column change, 5 adds F 154 2nd to the vertex weight (elsewhere F154Option)
extern double F154_2;                        // F 154 2nd: smoothing weight of the water levels of the surface regrid (elsewhere F154Value)
extern int F157_1;                           // F 157: form of applying the pressure correction to the fluxes and velocities: 0 the default, other values variants by column or face group (F 36 11 sets 30) (elsewhere F157Option)
extern int F159Option1;                      // F 159 1st: 1: columns narrower than one line in j are removed by grid generation (and slide grids read as such)
extern int F159Option2;                      // F 159 2nd: grid-generation option 2 (restored from its read value after flushing)
extern int F159_3;                           // F 159 3rd: read and kept; no use
extern int F159_4;                           // F 159 4th: column filter of grid generation: 2 a filter of single columns, 5 removes protruding columns
extern int F159Option5;                      // F 159 5th: grid-generation option 5; flushing sets it to 2 for its duration
extern int F159Option2Read;                  // F 159 2nd: copy of the value as read (flushing restores it)
extern int F159Option5Read;                  // F 159 5th: copy of the value as read (flushing restores it)
extern int F160_1;                           // F 160: non-zero: the bed supply of a size is averaged with the four neighbours (weight 4 on the cell) (elsewhere F160Option)
extern double F162_1;                        // F 162: smallest mean depth in metres of a column kept by grid generation (shallower columns are removed) (elsewhere F162Value)
extern int F163_1;                           // F 163: least movement of a bed corner: 1 the depth above it, 2 unlimited (elsewhere F163Option)
extern int F164_1;                           // F 164: linear-solver variant: above 20 the alternative sweep order, below 20 with F 235 9 the flux correction
extern int F165_1;                           // F 165: non-zero: the default layers are built from the last j line backwards (elsewhere F165Option)
extern int F166_1;                           // F 166: 1: the surface regrid also runs inside sediment runs
extern int MultigridOption;                  // F 168: multigrid levels of the pressure solver
extern int MultigridOptionRead;              // F 168: copy of the value as read
extern int F169_1;                           // F 169 1st: hiding rule of the critical shear of several sizes: 2 (D / d50)^F169 2nd, 4 exposed/sheltered ratio
extern double F169_2;                        // F 169 2nd: hiding exponent: the critical shear of size D is multiplied by (D / d50)^F169 (the mean diameter when several layers)
extern int F170Option;                       // F 170: at least 1 selects the fast water solver
extern int F171Option;                       // F 171: 1 SIMPLEC (the relaxed 1/aP for U), 2, 4 and 5 the pressure equation step of the outer driver
extern int F172_1;                           // F 172 1st: bed-form correction of the reference concentration: depth over depth less 1: half d90 and form height, 2: half the form height, 3: the same less 0.25
extern double F172_2;                        // F 172 2nd: largest depth ratio of the bed-form correction of the reference concentration
extern double F172_3;                        // F 172 3rd: exponent of the depth ratio of the bed-form correction
extern int F174Option1;                      // F 174 1st: recirculation: above 0 the inflow profiles are read from 'cyclic' every 100 F174 iterations
extern int F174Option3;                      // F 174 2nd: inflow concentration: 1 reference value, 2 outflow value, 3 and 4 99/1 and 90/10 blends, 5 weighted by F 174 3rd
extern double F174_3;                        // F 174 3rd: weight of the outflow concentration in the inflow concentration of variant 5 (1 - weight on the reference value) (elsewhere F174Weight)
extern double F175_1;                        // F 175: relaxation factor of the water-level change of a surface cell
extern int F176_1;                           // F 176 1st: extra horizontal diffusion 1000 A F176 2nd |u|: above 0 on; 2 and 4 not between two bed cells
extern double F176_2;                        // F 176 2nd: extra horizontal diffusion factor, no unit: adds 1000 A F176 |u| to a face's diffusion conductance
extern int F177_1;                           // F 177: read and kept; no use
extern int F178_1;                           // F 178: water-surface slope limiter form (with F 361)
extern int F179_1;                           // F 179 1st: surface-cell weights: 1 and 2 equal shares of the balances (2 with its own corner rule)
extern int F179_2;                           // F 179 2nd: form of the equal shares of F 179 1st
extern int F180_1;                           // F 180: outflow rule of the pressure-correction source: 1 critical depth at the outlet, 3 by the local velocity
extern int F181Option;                       // F 181: 1: the top-cell condition of F 357 is applied before the pressure correction (F 36 1 and 11 to 19 set it); 1 to 3 are refused in a steady run
extern int F182Option;                       // F 182: slope factor of the critical shear: 1 to 9 select the slope rule (the F 7 letter B sets 1)
extern int F183Option;                       // F 183: 1 to 99: debug output of the pressure correction
extern int F184Option;                       // F 184: 4: the pressure-correction coefficients get own terms (face-coefficient variant)
extern int F185_1;                           // F 185 1st: surface epsilon: 1 fixes epsilon = k^1.5 / (F 185 2nd depth) at top cells, 3 a second form
extern double F185_2;                        // F 185 2nd: length-scale factor of the surface epsilon: epsilon = k^1.5 / (F185 depth)
extern int F186Option;                       // F 186: 1: the vertical columns are solved by the tridiagonal algorithm (k and epsilon)
extern int F187_1;                           // F 187: 1: the boundary water levels are copied from the reference level after a column change; also the count of level corrections
extern int F188_1;                           // F 188: sediment range: 0 all blocks, -1 the nested blocks only, others marked blocks
extern int F189Option;                       // F 189 1st: above 0: the roughness-layer drag F 189 2nd is added to U
extern double F189_2;                        // F 189 2nd: drag factor of the velocity excess: adds 1000 (|u| - u_log) V F189 to the central coefficient
extern double F191_1;                        // F 191: coincidence tolerance in metres: two grid points closer than this in x and y are one point
extern double F192Value;                     // F 192: depth factor of the cells-per-column law of the nested and slide blocks (multiplies depth / largest depth)
extern double F193_1;                        // F 193: smallest area in m2 of a side face treated as a flow face by the geometry computation (default 1e-8)
extern int F198_1;                           // F 198: above 0 with F 56 0: sand slides after each bed change (elsewhere F198Option)
extern int F200_1;                           // F 200 1st: inflow and start k and epsilon: 0 from the inflow velocity (k = 0.0025 u^2), above 0 the 2nd and 3rd values; 2 also the residual reference fluxes from the 2nd to 5th values
extern double F200_2;                        // F 200 2nd: k in m2/s2 of the inflow and the start (F 200 1st above 0); with 2 also the reference flux of the k residual
extern double F200_3;                        // F 200 3rd: epsilon in m2/s3 of the inflow and the start (omega for k-omega); with 2 also the reference flux of the epsilon residual
extern double F200_4;                        // F 200 4th: reference flux of the momentum residuals when F 200 1st is 2 (else 0.1 plus the inflow momentum)
extern double F200_5;                        // F 200 5th: reference flux of the continuity residual when F 200 1st is 2 (else 10 plus the inflow discharge)
extern int F201Option1;                      // F 201 1st: rows of the vegetation input per column
extern int F201Option2;                      // F 201 2nd: levels of the vegetation profile
extern int F201Option3;                      // F 201 3rd: times of the vegetation input
extern int F202Option;                       // F 202 1st: inflow profile: 0 uniform, 1 logarithmic above the bed (roughness F 202 2nd), 2 the same from the lower face of the bottom cell
extern double InflowRoughness;               // F 202 2nd: roughness in metres of the logarithmic inflow profile u ~ ln(30 z / ks) (default F 16)
extern int F203_1;                           // F 203: flow limiters: 1 to 3 limit the vertical velocity, 4 the surface fluxes (elsewhere F203Option)
extern double F204_1;                        // F 204: averaging distance in metres along the bed for the bed slope of the critical shear (below 1e-7: face normal)
extern int F205_1;                           // F 205 1st: corner weighting of the bed change (factors or weights of the four corners, value F 205 2nd) (elsewhere F205Option)
extern double F205_2;                        // F 205 2nd: corner weight of the bed-change weighting (meaning by F 205 1st) (elsewhere F205Value)
extern int NoThreads;                        // F 206: number of worker threads of the parallel loops (0: serial; limited to the processors offered)
extern int F208Option;                       // F 208: above 0: second-order (three-level) time discretisation using the older values
extern double F209_1;                        // F 209: largest depth in metres of the cells-per-column law of grid generation (>0 overrides the found depth) (elsewhere F209Value)
extern int F210_1;                           // F 210: read and kept; no use
extern int F212Option;                       // F 212: reports: 8 writes the sloping-area report (the fraction of the bed area steeper than about 17 degrees along the flow) and 9 the discharge report (discharge in l/s through the middle cross-section of block 1) into "boogie.spe" with the other result files; 12 writes "cellvol", the histogram of the bed levels of the cells (and of the "geodata" points), 15 logs the largest, smallest and mean vertical cell size and 16 the mean cell height/width, after each geometry computation
extern int F213_1;                           // F 213 1st: read and kept; no use
extern double F213_2;                        // F 213 2nd: read and kept; no use
extern int F214_1;                           // F 214 1st: slope term of the reference concentration: 1 on, 2 with the G term
extern double F214_2;                        // F 214 2nd: critical angle in degrees subtracted from the bed angle in the slope term of the reference concentration
extern double F214_3;                        // F 214 3rd: slope factor of the erosion enhancement E = (a R^2 + 1)(b S + 1)
extern double F214_4;                        // F 214 4th: ratio factor of the erosion enhancement E = (a R^2 + 1)(b S + 1)
extern double F214_5;                        // F 214 5th: ratio factor of the G term 1 + c R of the reference concentration
extern int F215_1;                           // F 215 1st: bed-direction enhancement: 1 by the sine of the flow angle, 2 by the cosine of the bed angle
extern double F215_2;                        // F 215 2nd: erosion enhancement by bed direction: E times 1 + F215 |sin| of the angle (meaning by F 215 1st)
extern int F216_1;                           // F 216 1st: above 0: slope-induced sediment source of the reference concentration
extern double F216_2;                        // F 216 2nd: critical angle in degrees of the slope-induced sediment source of the reference concentration
extern int F217_1;                           // F 217 1st: above 0: slope-failure sediment source
extern double F217_2;                        // F 217 2nd: rate factor of the slope-failure sediment source: tan(alpha - angle) F217 dt A / V
extern double F217_3;                        // F 217 3rd: critical angle in degrees of the slope-failure sediment source
extern int F218_1;                           // F 218 1st: iteration after which the debug output of cell cellno is written
extern int cellno;                           // F 218 2nd: cell of the debug output (0 none)
extern int F219_1;                           // F 219: number of flushes allowed when the residual exceeds 5e8 and grows
extern int F221_1;                           // F 221: 1: a transient run may also end at convergence
extern int F222_1;                           // F 222: bed at the outflow edge: non-zero sets it from the inner columns (elsewhere F222Option)
extern int F223Option;                       // F 223: 1 checks the coefficients each momentum step; above 0 presets neighbour coefficients
extern double SurfaceUpdateResidual;         // F 224: largest residual below which the free surface is updated (negative: when the pressure residual is below 0.001)
extern double F225_1;                        // F 225 1st: scale factor of the coordinates x, y and z of the geodata bed points
extern double F225_2;                        // F 225 2nd: shift in metres added to x, y and z of the geodata bed points after scaling
extern int F226_1;                           // F 226: 1: the surface fluxes are computed as for F 36 50 (column change)
extern int F229_1;                           // F 229: non-zero: the wall rise update in the level equation (elsewhere F229Option)
extern int F230_1;                           // F 230: 1: the geometry runs its extra face check
extern int F231_1;                           // F 231: 1: bottom-up level planes follow the bed (elsewhere F231Option)
extern int F232_1;                           // F 232 1st: least step in the cell counts that makes a step face (elsewhere F232Option1)
extern int F232_2;                           // F 232 2nd: 1: step faces are built (elsewhere F232Option2)
extern double F232_3;                        // F 232 3rd: bed-slope threshold of a step face in grid generation (steps recorded against it) (elsewhere F232Value3)
extern int F233Option;                       // F 233: column averages: 6 and 7 also average the pressure per column
extern int F234_1;                           // F 234: pressure-correction source at outflows: 1 and 2 level rules, 3 and 4 the Froude switch
extern int F235Option;                       // F 235: cell shape: 8 to 23 triangular cells blended (F 244), 9 and up flux corrections, 10 time blend, 11 nested terms, 24 relaxed eddy viscosity
extern int SlideOption;                      // F 236 1st: sand slide: 0 none, 1 to 3 slide forms (3 the slide zone viscosity F 236 2nd)
extern double F236Value2;                    // F 236 2nd: eddy viscosity of the slide zone (its magnitude); 0 with slide option 3 is refused
extern double SlideCohesion;                 // F 236 3rd: cohesion of the soil in N/m2 (Pa) of the slide strength tau = p tan(phi) + c
extern double SlideFriction;                 // F 236 4th: friction coefficient tan(phi) of the soil in the slide strength
extern double F237Discharge[20];             // F 237: discharge per discharge group g in m3/s (stored times 1000; all -1 when not given)
extern int F238Option;                       // F 238 1st: nested blocks: 1 and 2 fix the top or bottom plane at F 238 2nd, 3 and 5 surface from the parent block, 4 maps the nested cells
extern double F238_2;                        // F 238 2nd: fixed level in metres of the top (1) or bottom (2) grid plane of the nested blocks (by F 238 1st) (elsewhere F238Value)
extern int F239_1;                           // F 239 1st: cycles of the 2D surface equation solver (outer)
extern int F239_2;                           // F 239 2nd: sweeps per cycle of the 2D surface equation solver (below 10 with multigrid presolve)
extern int F241Option;                       // F 241: above 0: nest surfaces also at the top faces of nested blocks
extern int F242_1;                           // F 242: rounds of the bed-change passes (at least 1) (elsewhere F242Rounds)
extern double F244_1;                        // F 244 1st: weight of the previous value in the momentum solution of the triangular cells (time blend)
extern double F244_2;                        // F 244 2nd: blend weight of the fluxes of the triangular cells with their neighbours
extern int F245_2;                           // F 245 2nd: above 0: shore corners of positive depth also moved
extern int F245_3;                           // F 245 3rd: shore corners: 1 marks shallow cells dry (sets F 383 1), 2 a second form
extern int F246_1;                           // F 246 1st: level equation: 1 not below the target depth when flowing out, 2 always, 3 supercritical columns fixed (elsewhere F246Option1)
extern int F246_2;                           // F 246 2nd: Froude weight form of the level equation (elsewhere F246Option2)
extern int F246_3;                           // F 246 3rd: reference Froude number rule: -5 at least the neighbour's, -8 a fixed rule (elsewhere F246Option3)
extern double F246_4;                        // F 246 4th: largest water-surface slope of the level equation (magnitude; negative also sets the Froude weight)
extern double ElasticModulus;                // F 247 1st, F 410 1st: elastic (Young's) modulus E of the soil in N/m2
extern double PoissonRatio;                  // F 247 2nd, F 410 2nd: Poisson ratio nu of the soil, no unit
extern double ElasticModulus2;               // F 247, F 410: derived shear modulus E / (2 (1 + nu)) in N/m2
extern double LameLambda;                    // F 247, F 410: derived first Lame parameter E nu / ((1 - 2 nu)(1 + nu)) in N/m2
extern int F248_1;                           // F 248: above 0: the soil stresses of task letter N (also allocates their arrays)
extern int F249_1;                           // F 249: 0: the level files are read with their own distribution
extern int F250_1;                           // F 250: discharge group whose water level is fixed as the second reference (G 62 4th)
extern int F251_1;                           // F 251: Shields curve (0 to 3) giving the critical Shields number when F 11 2nd is not above 0; above 3 is refused
extern double F252_1;                        // F 252: factor of the sediment inflow (zero-gradient outflow groups ignore it) (elsewhere F252Factor)
extern int F253_1;                           // F 253: 1: the sediment-fraction solver's alternative form
extern double F254_1;                        // F 254: weight of the continuity change in the surface-cell level change (1 - weight on the kinematic change)
extern int BedChangeAlgorithm;               // F 255: bed-change algorithm: 0 none (refused with F 37 3), 1 to 5 its forms (2 and up keep bed layers, 3 corner bed levels, 4 and 5 stacks)
extern double F256Value;                     // F 256: largest reference concentration (the cap of the bed concentrations; also of the concentrations in the morphology loop)
extern int F257Option;                       // F 257: above 0: the grid and result files in variant 2
extern int F258Option;                       // F 258: 0: the current equation is solved after assembly; other values leave it unsolved
extern int F259Option;                       // F 259: soil stresses: 9 adds the shear terms
extern int F260_1;                           // F 260: checked only: non-zero with F 37 below 2 is refused; no further use
extern int F261Option;                       // F 261 1st: nested-block coupling: 11 to 19 couple the block terms (16 and 18 column solvers), 10 none
extern double F261_2;                        // F 261 2nd: relaxation weight of the coarse cell values from their nested cells (elsewhere F261Value)
extern int GroundwaterOption;                // F 262 1st: groundwater: 0 none, 1 a groundwater computation of its own (task letter), 2 coupled to each flow step with conductivity F 262 2nd; above 0 builds the soil block
extern double F262_2;                        // F 262 2nd: hydraulic conductivity of the groundwater in m/s (Darcy: flux K A dh / L)
extern int F263Value[20];                    // F 263: zero-gradient outflow flag per discharge group g (all -1 when not given)
extern int SolidFractionModel;               // F 264: solid-fraction model: 0 constant F 26, above 0 holds the active layer, -1 and -2 from the bed composition
extern double F265_1;                        // F 265: percentile (0 to 1) of the grain diameter written by the visualisation writers (e.g. 0.9 for d90) (elsewhere F265Fraction)
extern int F266_1;                           // F 266 1st: 1: bank failure computed after each bed change (elsewhere F266Option)
extern double F266_2;                        // F 266 2nd: friction coefficient of the bank-failure resistance (times the weight) (elsewhere F266Friction)
extern double F266_3;                        // F 266 3rd: cohesion of the bank in N/m2 (times the bed area) (elsewhere F266Cohesion)
extern int F267_1;                           // F 267: read and kept; no use
extern int F268_1;                           // F 268: 1: the 2D ParaView and Tecplot writers add the bed fields (elsewhere F268Option)
extern int F269_1;                           // F 269 1st: 1: the discharge surfaces are found serially (else in parallel)
extern int F269_2;                           // F 269 2nd: 1: the nested-block maps are found serially
extern double F270_2;                        // F 270 2nd: tangent of the angle of repose of the second bed material (blended with F 56 by the layer weight) (elsewhere F270Value2)
extern int F271Option;                       // F 271: above 0: column changes of the water surface kept (Bdzsurface)
extern int F272_1;                           // F 272: non-zero: the buoyancy source of k without density coupling
extern int F273_1;                           // F 273 1st: wall law additions: 1 adds the pressure gradient term, 4 the lateral gradient reduction of kappa (F 273 2nd)
extern double F273_2;                        // F 273 2nd: reduction factor of the von Karman constant by the lateral velocity gradient: kappa / (1 + F273 g)
extern int F274Option;                       // F 274: above 0: the bed angles of repose per bed cell are read from the 'bedangle' file
extern double F275_1;                        // F 275 1st: factor of the production term of the epsilon equation (times 1.3)
extern double F275_2;                        // F 275 2nd: destruction coefficient of the turbulence sink: adds 1000 r V F275 to the central coefficient
extern int F276_1;                           // F 276: 1: the grid reader accepts columns with fewer levels than znumber
extern int F277Option;                       // F 277: sediment inflow option; above 0 offers the inflow view
extern int F278_1;                           // F 278: vertex update form of the free surface (elsewhere F278Option)
extern int F279_1;                           // F 279: bed shear of the reference concentration: 1 at least the cell above, 2 from the bottom face
extern int F280Option;                       // F 280: nested-block outflow rule: 0 none, others the coupling forms of the fluxes
extern int F281_1;                           // F 281 1st: added eddy viscosity per column: 1 to 6 forms with factor F 281 2nd
extern double F281_2;                        // F 281 2nd: factor of the added eddy viscosity (meaning by F 281 1st, options 1 to 6)
extern int F282_1;                           // F 282: non-zero: upwind vertex update in the level equation (elsewhere F282Option)
extern int F283_1;                           // F 283: 1: supercritical outflow adds the Froude number to aP of the level equation (elsewhere F283Option)
extern int F284_1;                           // F 284: read and kept; no use
extern int F285Option;                       // F 285 1st: 3: the top bed layer's composition kept separately (set by F 376)
extern int F285_2;                           // F 285 2nd: read and kept; no use
extern int F287Option;                       // F 287 1st: reservoir outflow: 4 at most the inflow, 5 and 6 within factors of the previous (6: F 287 2nd and 3rd), 7 level-change storage
extern double F287_2;                        // F 287 2nd: lower factor a: the balancing outflow stays above a times the previous one (option 6)
extern double F287_3;                        // F 287 3rd: upper factor b: the balancing outflow stays below b times the previous one (option 6)
extern int F289Option1;                      // F 289 1st: slide solver choice: 5 the slide flow without sediment; others by the slide driver
extern int F289Option2;                      // F 289 2nd: slide region labelling option (0 the default form)
extern int F289_3;                           // F 289 3rd: read and kept; no use
extern int F289Option4;                      // F 289 4th: above 0: limits the slide velocities
extern double F290_1;                        // F 290 1st: bed-form factor of the vertical eddy viscosity: times max(1, F290 form height / depth)
extern double F290_2;                        // F 290 2nd: read and kept; no use
extern int F291_1;                           // F 291 1st: momentum time blend: 1 half the previous value, 2 a second form (a warning is always written)
extern int F291_2;                           // F 291 2nd: 1 to 3: momentum terms between nested blocks
extern int F291_3;                           // F 291 3rd: at least 1: the pressure correction of wide bed cells divided by twice this (elsewhere F291Option3)
extern int F292_1;                           // F 292 1st: pseudo-time term: 1 to 6 forms with time scale F 292 2nd
extern double F292Value;                     // F 292 2nd: pseudo-time scale in seconds of the transient term (and of the conveyance relaxation)
extern int F293_1;                           // F 293: 1: a residual line is appended to 'vostel' each iteration
extern int F294_1;                           // F 294: number of time steps of the 'inspace' file (sizes its arrays)
extern double F295_1;                        // F 295: factor of the bed roughness taken from the bed points (roughness = F295 mean) (elsewhere F295Value)
extern int F296_1;                           // F 296: pressure correction at the free surface: 1 to 4 forms (4 adds 9810 A / relaxation to aP of the top cells)
extern int F297_1;                           // F 297: layout of the 'unstruc' file written (2 to 4, else 3)
extern int F298_1;                           // F 298 1st: 1: OpenFOAM side walls as symmetry planes (else walls) (elsewhere F298Option)
extern double F298_2;                        // F 298 2nd: inlet level in metres of the OpenFOAM case: cells below it form the inlet patch (elsewhere F298InletLevel)
extern double F298_3;                        // F 298 3rd: outlet level in metres of the OpenFOAM case: cells below it form the outlet patch (1e10: none) (elsewhere F298OutletLevel)
extern int F299_1;                           // F 299: above 0: points of the grid assembly merged (elsewhere F299Option)
