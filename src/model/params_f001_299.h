// Control parameters of the data sets F 1 to F 299.
// Defaults are assigned by the control reader before every reading of "control";
// here every parameter starts at zero.
#pragma once

extern char DebugLetter;                     // F 1: print and debug mode letter read by the computing subsystems
extern char TaskLetters[20];                 // F 2: task letters executed by the run driver (positions 0 to 19)
extern double F3_1;                          // F 3: read and kept (1e-6); no use
extern double F4_1;                          // F 4 1st: read and kept (0.5); no use
extern int F4_2;                             // F 4 2nd: inner iterations of the suspended-sediment solvers
extern double F4_3;                          // F 4 3rd: read and kept (0.01); no use
extern double F5_1;                          // F 5: sine of the angle read in degrees; read and kept, no use
extern double F6_1;                          // F 6 1st: factor a of the reference concentration c = a d T^b / (D*^c z) (formula letter R, default 0.015)
extern double F6_2;                          // F 6 2nd: exponent b of the transport-stage parameter T in the reference concentration (default 1.5)
extern double F6_3;                          // F 6 3rd: exponent c of the dimensionless grain size D* in the reference concentration (default 0.3)
extern char F7Text[9];                       // F 7: option letters (positions 1 to 8)
extern int F7CorrectFlag;                    // F 7 letter E: correction switch
extern int F7PFlag;                          // F 7 letters P (1) and G (2)
extern double F8_1;                          // F 8: read and kept (0.1); no use
extern double F9_1;                          // F 9: read and kept (1); no use
extern char SedimentFormula;                 // F 10: sediment transport formula of the reference concentration
extern double SedimentDensity;               // F 11 1st: relative density of the sediment
extern double CriticalShields;               // F 11 2nd: critical Shields parameter (used as its absolute value)
extern double F12_1;                         // F 12: turbulent Schmidt number, no unit: the suspended-sediment diffusivity is the eddy viscosity divided by it
extern double F13_1;                         // F 13: read and kept (0); no use
extern double F14_1;                         // F 14: artificial viscosity added to both eddy viscosities (horizontal and vertical) when above 0.001, in the units of Cgamma
extern int F15_1;                            // F 15: option of the wall laws (elsewhere F15Option)
extern double Roughness;                     // F 16: bed and wall roughness in metres
extern double TimeStep;                      // F 17: time step in seconds (also set by F 33)
extern double F18_1;                         // F 18: sediment buoyancy factor: above 0.001 the vertical momentum gets the weight 1000 g (s - 1) F18 c of the suspended sediment per volume
extern double F19_1;                         // F 19: read and kept (0); no use
extern int F20_1;                            // F 20: how many times the run driver executes the task letters of F 2
extern double RhieChowRelax;                 // F 21: relaxation factor of the Rhie-Chow interpolation of the surface fluxes
extern double F22_1;                         // F 22 1st, F 25 1st: read and kept (0.35); no use
extern double F22_2;                         // F 22 2nd, F 25 2nd: read and kept (2); no use
extern double F23_1;                         // F 23 1st: read and kept (0); reported after reading when above 1e-10, no other use
extern double F23_2;                         // F 23 2nd: read and kept (0); no use
extern int TurbulenceModel;                  // F 24: turbulence model; logged after reading
extern double F25_3;                         // F 25 3rd: read and kept (0.5); no use
extern double F25_4;                         // F 25 4th: read and kept (0.8); no use
extern int F25_5;                            // F 25 5th: no further use
extern double SolidFraction;                 // F 26: solid volume fraction of deposited sediment
extern int F27_1;                            // F 27: on success writes 'Using SOU scheme for sediment calculations\n' to the log
extern int F28_1;                            // F 28 1st: no further use
extern int F28_2;                            // F 28 2nd: no further use
extern int F28_3;                            // F 28 3rd: no further use
extern double F28_4;                         // F 28 4th: read and kept (1); no use
extern int F30_1;                            // F 30 1st: bed-concentration flag of the morphology time loop
extern int F30_2;                            // F 30 2nd: bed-concentration flag of the morphology time loop
extern int F30_3;                            // F 30 3rd: bed-concentration flag of the morphology time loop
extern int F30_4;                            // F 30 4th: bed-concentration flag of the morphology time loop
extern int F30_5;                            // F 30 5th: bed-concentration flag of the morphology time loop
extern int F30_6;                            // F 30 6th: bed-concentration flag of the morphology time loop
extern double F31_1;                         // F 31 1st: read and kept (0.8); no use
extern double F31_2;                         // F 31 2nd: read and kept (0.8); no use
extern double F32_1;                         // F 32: read and kept (0); no use
extern int NoInnerIter;                      // F 33 2nd: inner iterations per time step
extern double ArtEddyVisc;                   // F 34: artificial eddy viscosity
extern double F35_1;                         // F 35: read and kept (0.5); no use
extern int FreeSurfaceOption;                // F 36: free-surface algorithm
extern int FlagTSC;                          // F 37: sediment computation mode (0 none)
extern double F38_1;                         // F 38: report factor of the residual dump: a cell is listed when its residual exceeds F38 times the equation's reference flux per cell (at least 0.01)
extern double F39_1;                         // F 39: read and kept (1); no use
extern double F40_1;                         // F 40: baroclinic factor, no unit: scales the horizontal density-gradient (temperature) force in the momentum sources; 0 switches it off (elsewhere F40Value)
extern double F41_1;                         // F 41 (and F 375): depth of the lower level plane below the bed
extern int LevelPlaneMode;                   // F 41, F 42, F 375: level rule of the grid reader (41, 42 or 375; 0 none)
extern double F42_1;                         // F 42: fixed level of the lower level plane (level rule 42)
extern double F47_1;                         // F 47 1st: snap distance in metres: in debug mode a bed point nearer than this to a grid point gives its level directly
extern double F47_2;                         // F 47 2nd: search window half-width in metres of the nearest bed point per quadrant (1e10: no window)
extern int ResultFormat;                     // F 48: result-file variant
extern int NoConstituents;                   // F 50: number of water-quality constituents
extern double Coriolis;                      // F 51, F 80 1st: Coriolis parameter
extern int CoriolisOn;                       // F 51, F 80: Coriolis terms switched on
extern double Wind[3];                       // F 52: constant wind, three values (elements 0 to 2)
extern int PrintInterval;                    // F 53 1st: progress-print interval and 'timeo' interval
extern int F53_2;                            // F 53 2nd: progress-print interval and 'timeo' interval
extern int F53_3;                            // F 53 3rd: progress-print interval and 'timeo' interval
extern int TimeoInterval;                    // F 53 4th: progress-print interval and 'timeo' interval
extern double F54_1;                         // F 54: used by the water-flow drivers and the residual monitor
extern int F56_1;                            // F 56 1st (also F 270 1st): bed-change and morphology option (elsewhere F56Option)
extern double F56_2;                         // F 56 2nd (also F 270 3rd): tangent of the angle of repose of the bed (slope limit of the sand slide); also the slope of the bed-angle columns (elsewhere F56Value)
extern int F58_1;                            // F 58 1st: the 4th and 6th values are used by the free-surface algorithms
extern int F58_2;                            // F 58 2nd: the 4th and 6th values are used by the free-surface algorithms
extern int F58_3;                            // F 58 3rd: the 4th and 6th values are used by the free-surface algorithms
extern int F58_4;                            // F 58 4th (also F 227): option of the free-surface algorithms
extern double F58_5;                         // F 58 5th: read and kept (0.02); no use
extern double F58_6;                         // F 58 6th (also F 469): share factor of a surface corner on an open side: multiplies the corner weights that take the missing column's share
extern double F58_7;                         // F 58 7th: read and kept (2); no use
extern double F58_8;                         // F 58 8th: read and kept (0); no use
extern double F58_9;                         // F 58 9th: read and kept (1); no use
extern double F58_10;                        // F 58 10th: read and kept (0); no use
extern int F60_1;                            // F 60 1st: the 1st value is used by the reference concentration
extern int F60_2;                            // F 60 2nd: the 1st value is used by the reference concentration
extern double NeighbourWeight;               // F 61: weight of neighbour values mixed into the equation coefficients
extern int F62_1;                            // F 62: used by the water-flow drivers
extern int F63_1;                            // F 63: a value of 1 sets the discretisation scheme (EquationScheme) of ...
extern int GridAlgorithm;                    // F 64: grid-generation algorithm
extern int F64Flag;                          // F 64: 0 for the column-keeping grid algorithms, else 1
extern int MaxCeller;                        // F 65 1st: capacities of the cell, surface and point arrays, of the nested-block ...
extern int MaxFlater;                        // F 65 2nd: capacities of the cell, surface and point arrays, of the nested-block ...
extern int MaxPoints;                        // F 65 3rd: capacities of the cell, surface and point arrays, of the nested-block ...
extern int F65Limit4;                        // F 65 4th: capacities of the cell, surface and point arrays, of the nested-block ...
extern int F65Limit5;                        // F 65 5th: capacities of the cell, surface and point arrays, of the nested-block ...
extern double F66Value;                      // F 66: nested-block velocity blend, 0 to 1: a cell of a nest surface takes this share of its nearest cell's velocity
extern int F67Option;                        // F 67: a value of 1 puts 'Temperature ' into the first name of QNames and ...
extern int Hydrostatic;                      // F 68: depth-averaged and hydrostatic solver switch (selects the water-flow ...
extern int F69_1;                            // F 69 1st: option of the flux, pressure and initial-state computations (elsewhere F69Option1)
extern int F69Option2;                       // F 69 2nd: option of the flux, pressure and initial-state computations
extern int F69_3;                            // F 69 3rd: option of the flux, pressure and initial-state computations (elsewhere F69Option3)
extern int F69Option4;                       // F 69 4th: option of the flux, pressure and initial-state computations
extern int F69_5;                            // F 69 5th: option of the flux, pressure and initial-state computations (elsewhere F69Option5)
extern int F69_6;                            // F 69 6th: option of the flux, pressure and initial-state computations
extern int F69_7;                            // F 69 7th: option of the flux, pressure and initial-state computations
extern int F70Option;                        // F 70: option of the geometry computation and the result files
extern int TurbDensFlag;                     // F 71: coupling of turbulence and density
extern double MinGamma;                      // F 72: minimum eddy viscosity
extern int F73Option;                        // F 73: wind drag law
extern int F74_1;                            // F 74: used by the momentum step of the water-flow drivers (elsewhere F74Option)
extern double F75_1;                         // F 75: reference temperature in degrees Celsius of the buoyancy term (density difference to the water at this temperature)
extern int BuoyancyOn;                       // F 75: buoyancy term switched on
extern double F76Value1;                     // F 76 1st: factor of the horizontal diffusion of the convection-diffusion coefficients, no unit (1: the eddy viscosity as it is)
extern double F76Value2;                     // F 76 2nd: factor of the vertical diffusion (with the power-law weight), no unit
extern double F76_3;                         // F 76 3rd: read and kept (0); no use
extern double F77Value1;                     // F 77 1st: constant horizontal eddy viscosity used instead of the turbulence model when F 24 is 6
extern double F77Value2;                     // F 77 2nd: constant vertical eddy viscosity used instead of the turbulence model when F 24 is 6
extern int F78Option;                        // F 78 1st: sediment solution method and side-slope transport factor
extern double F78Value;                      // F 78 2nd: side-slope transport factor, no unit: the lateral bed-load deflection is F78 slope / sqrt(Shields ratio)
extern int F79_1;                            // F 79 1st: the 1st value sizes per-size arrays at allocation
extern double F80_2;                         // F 80 2nd: stabilising factor of the Coriolis terms: adds S |1000 f v - 1000 u| F80 to the central coefficient
extern int F81_1;                            // F 81: capacity of the time-series tables of 'timei'
extern double F82_1;                         // F 82 1st: stratification coefficient alpha of the momentum equations (StratAlpha of U, V, W)
extern double F82_2;                         // F 82 2nd: stratification coefficient beta of the momentum equations (StratBeta of U, V, W)
extern double F82_3;                         // F 82 3rd: stratification coefficient alpha of the k and epsilon equations
extern double F82_4;                         // F 82 4th: stratification coefficient beta of the k and epsilon equations
extern double F82Value5;                     // F 82 5th: smallest velocity in m/s of the stratification length and column time scale (keeps their divisions finite)
extern double F83_1;                         // F 83 1st: factor a of the bed-load reference concentration a D^d T^b Q / (D*^c h) (default 0.053)
extern double F83_2;                         // F 83 2nd: exponent b of the transport-stage parameter T (default 2.1)
extern double F83_3;                         // F 83 3rd: exponent c of the dimensionless grain size D* (default 0.3)
extern double F83_4;                         // F 83 4th: exponent d of the grain diameter D (default 1.5)
extern int F84Option;                        // F 84: bed-load variant of the reference concentration
extern int F85_1;                            // F 85: used by the residual monitor and the fast water solver
extern double F86Value;                      // F 86: smallest water depth in metres taken as wet by the wall laws and grid generation (dry-depth limit)
extern double F87Value;                      // F 87: exponent of the cells-per-column law: cells = (depth / largest depth)^F87 (znumber - 2)
extern double MaxGamma;                      // F 88: upper limit of the eddy viscosity
extern double F89_1;                         // F 89: largest fraction of a grid line by which a shore point is moved towards the zero-depth point (elsewhere F89Value)
extern int BedroughFlag;                     // F 90: 1: the 'bedrough' file must exist
extern int iPres;                            // F 91 1st: grid indexes of the reference cell for pressure and water level
extern int jPres;                            // F 91 2nd: grid indexes of the reference cell for pressure and water level
extern int F92Option;                        // F 92: option of the flux and pressure computations (set to 2 by F 95 when it ...
extern double F93_1;                         // F 93: read and kept (1); no use
extern int F93Given;                         // F 93: switch of the pressure correction, 1 when F 93 was read
extern double F94Value1;                     // F 94 1st: lower wet/dry depth threshold in metres: shallower columns are dry (one cell)
extern double F94Value2;                     // F 94 2nd: upper wet/dry depth threshold in metres: shallower columns get two cells
extern double F95_1;                         // F 95 1st: shallow-cell height ratio: a cell centre lower than F95 roughnesses above the bed is shallow and gets the extra drag of the 2nd value
extern double F95_2;                         // F 95 2nd: drag coefficient of shallow cells: adds 2000 u dz F95 to the central coefficient of U, V and W
extern int F96_1;                            // F 96: used by the water-flow drivers
extern int F98_1;                            // F 98: used by the block correction of the solvers (elsewhere F98Option)
extern int F99_1;                            // F 99: used by the bed-change algorithms (elsewhere F99Interval)
extern int F101Options[5];                   // F 101: element 0 interval of numbered unstruc files, elements 1 to 4 as read
extern int F102_1;                           // F 102: grid-generation option; also tested with F 292 (elsewhere F102Option)
extern int F103_1;                           // F 103: option of the reference concentration
extern int F104_1;                           // F 104: water-flow option; refused after reading together with F 206 above 0
extern int SurfaceInterval;                  // F 105: iterations between free-surface updates
extern double LayerThickness;                // F 106: reference bed-layer thickness in metres (active layer); negative: the largest grain diameter
extern double F109Value1;                    // F 109 1st: 1 / tan(angle of repose) for flow up the bed slope in the slope factor of the critical shear; also the scale of the bed-change slope ratio
extern double F109Value2;                    // F 109 2nd: 1 / tan(angle of repose) for flow down the bed slope in the slope factor of the critical shear
extern double F109Value3;                    // F 109 3rd: lower bound of the slope factor of the critical shear
extern double F110_1;                        // F 110 1st: upper bound of the Rouse number z = min(F110, 2.5 w / u*) of the reference-concentration profile
extern double F110_2;                        // F 110 2nd: smallest profile factor of the reference concentration between the reference level and the cell centre
extern int F111Option;                       // F 111: the option is then set to 0 whatever value was read
extern int F112_1;                           // F 112: option of the grid and full-state readers
extern int F113Option;                       // F 113: water-flow mode option
extern int F113OptionRead;                   // F 113: copy of the value as read (restored by the drivers)
extern int F114Option;                       // F 114: a value of 4 while F 37 is above 0 writes 'Warning
extern int F115Option;                       // F 115: run-driver and water-flow option
extern int F116_1;                           // F 116: option of the water-level time series of the free surface
extern int F120_1;                           // F 120: also sets the 1st value of F 15 to 1000
extern int F121_1;                           // F 121: option of the turbulence model
extern int F125_1;                           // F 125: no further use
extern int F126Option;                       // F 126: option of the grid readers and the water flow
extern int F128Option;                       // F 128: option of the free surface and bed change
extern int F129_1;                           // F 129: option of the bed interpolation
extern int F130_1;                           // F 130 1st: an index window of the structured grid used by grid generation (elsewhere F130Option)
extern int F130_2;                           // F 130 2nd: an index window of the structured grid used by grid generation
extern int F130_3;                           // F 130 3rd: an index window of the structured grid used by grid generation
extern int F130_4;                           // F 130 4th: an index window of the structured grid used by grid generation
extern double CohesiveShear[21];             // F 131: cohesion (critical shear addition) per sediment size, elements 1 to 20
extern double F132Value;                     // F 132: critical Froude number: a column's critical depth is (u^2 + v^2) / (F132^2 g); used when above 0.5
extern int NoLayers;                         // F 134: number of bed layers
extern int F135Option;                       // F 135: above 0 adds a slope source to U and V
extern double F136_1;                        // F 136: pressure limiter gradient, no unit: a corner cell's pressure stays within F136 9810 half-distance of its neighbour's (in metres of water per metre) (elsewhere F136Value)
extern int F137Option;                       // F 137: above 0 selects the extra face-neighbour variants of the sediment routines
extern double F138_1;                        // F 138: smallest turbulent kinetic energy in m2/s2 taken by the wall laws and the k equation
extern double F139_1;                        // F 139 1st: lower bound of the log-law velocity ratio u/u* (= ln(30 y / ks) / kappa) in the wall laws
extern double F139_2;                        // F 139 2nd: lower bound of u/u* in the near-wall laws of the turbulence model
extern int F140_1;                           // F 140: no further use
extern double F141_1;                        // F 141: read and kept; no use
extern int F143Option;                       // F 143: statistics printout option
extern int F144Option;                       // F 144 1st: bed-level smoothing option and coefficient
extern double F144Value;                     // F 144 2nd: bed-level smoothing coefficient (diffusion of the bed level per time step) and added viscosity of the smoothing option
extern int F147_1;                           // F 147 1st: options of moving the fields onto a changed grid
extern int F147Option2;                      // F 147 2nd: options of moving the fields onto a changed grid
extern int F147_3;                           // F 147 3rd: options of moving the fields onto a changed grid
extern double F147_4;                        // F 147 4th: factor of the velocities carried into a new bottom cell on a changed grid
extern double F147_5;                        // F 147 5th: factor of the turbulent kinetic energy carried into a new bottom cell
extern double F147_6;                        // F 147 6th: factor of epsilon carried into a new bottom cell
extern double F148_1;                        // F 148: largest water-surface slope, no unit: a level may differ from a neighbour by at most F148 times their plan distance (0: no limit) (elsewhere F148Value)
extern double F149_1;                        // F 149 1st: factor of the vertical eddy viscosity (applied when not 1)
extern double F149_2;                        // F 149 2nd: factor of the horizontal eddy viscosity (applied when not 1)
extern int NoGridLevels;                     // F 152: number of nested grid levels of the water solver
extern int F153Option;                       // F 153: residual normalisation option
extern int F154_1;                           // F 154 1st: regrid option of the free surface (elsewhere F154Option)
extern double F154_2;                        // F 154 2nd: smoothing weight of the water levels of the surface regrid (elsewhere F154Value)
extern int F157_1;                           // F 157: variant of applying the pressure correction; F 36 11 sets it to 30 (elsewhere F157Option)
extern int F159Option1;                      // F 159 1st: grid-generation option
extern int F159Option2;                      // F 159 2nd: grid-generation option
extern int F159_3;                           // F 159 3rd: grid-generation option
extern int F159_4;                           // F 159 4th: grid-generation option
extern int F159Option5;                      // F 159 5th: grid-generation option
extern int F159Option2Read;                  // F 159 2nd: copy of the value as read (flushing restores it)
extern int F159Option5Read;                  // F 159 5th: copy of the value as read (flushing restores it)
extern int F160_1;                           // F 160: option of the suspended-sediment solvers (elsewhere F160Option)
extern double F162_1;                        // F 162: smallest mean depth in metres of a column kept by grid generation (shallower columns are removed) (elsewhere F162Value)
extern int F163_1;                           // F 163: bed-change option (elsewhere F163Option)
extern int F164_1;                           // F 164: linear-solver variant
extern int F165_1;                           // F 165: grid-generation option (elsewhere F165Option)
extern int F166_1;                           // F 166: regrid option of the free surface
extern int MultigridOption;                  // F 168: multigrid levels of the pressure solver
extern int MultigridOptionRead;              // F 168: copy of the value as read
extern int F169_1;                           // F 169 1st: options of the reference concentration
extern double F169_2;                        // F 169 2nd: hiding exponent: the critical shear of size D is multiplied by (D / d50)^F169 (the mean diameter when several layers)
extern int F170Option;                       // F 170: at least 1 selects the fast water solver
extern int F171Option;                       // F 171: water-flow option
extern int F172_1;                           // F 172 1st: options of the reference concentration
extern double F172_2;                        // F 172 2nd: largest depth ratio of the bed-form correction of the reference concentration
extern double F172_3;                        // F 172 3rd: exponent of the depth ratio of the bed-form correction
extern int F174Option1;                      // F 174 1st: recirculation option (above 0 reads cyclic)
extern int F174Option3;                      // F 174 2nd: inflow-concentration variant
extern double F174_3;                        // F 174 3rd: weight of the outflow concentration in the inflow concentration of variant 5 (1 - weight on the reference value) (elsewhere F174Weight)
extern double F175_1;                        // F 175: relaxation factor of the water-level change of a surface cell
extern int F176_1;                           // F 176 1st: options of the convection-diffusion coefficients
extern double F176_2;                        // F 176 2nd: extra horizontal diffusion factor: adds 1000 A F176 |u| to a face's diffusion conductance (m)
extern int F177_1;                           // F 177: no further use
extern int F178_1;                           // F 178: option of the free-surface algorithms
extern int F179_1;                           // F 179 1st: options of the free-surface algorithms
extern int F179_2;                           // F 179 2nd: options of the free-surface algorithms
extern int F180_1;                           // F 180: option of the pressure-correction source
extern int F181Option;                       // F 181: switch of the equation assembly (F 36 sets it too)
extern int F182Option;                       // F 182: variant of the reference concentration (the F 7 letter B sets it to 1)
extern int F183Option;                       // F 183: debug stop option (99 stops for debug output)
extern int F184Option;                       // F 184: variant of the face-coefficient kernel
extern int F185_1;                           // F 185 1st: option and constant of the wall laws
extern double F185_2;                        // F 185 2nd: length-scale factor of the surface epsilon: epsilon = k^1.5 / (F185 depth)
extern int F186Option;                       // F 186: run-driver and water-flow option
extern int F187_1;                           // F 187: regrid option of the free surface
extern int F188_1;                           // F 188: option of the morphology time loop
extern int F189Option;                       // F 189 1st: water-flow and sediment option
extern double F189_2;                        // F 189 2nd: drag factor of the velocity excess: adds 1000 (|u| - u_log) V F189 to the central coefficient
extern double F191_1;                        // F 191: coincidence tolerance in metres: two grid points closer than this in x and y are one point
extern double F192Value;                     // F 192: depth factor of the cells-per-column law of the nested and slide blocks (multiplies depth / largest depth)
extern double F193_1;                        // F 193: smallest area of a side face treated as a flow face by the geometry ...
extern int F198_1;                           // F 198: option of the bed-change algorithms (elsewhere F198Option)
extern int F200_1;                           // F 200 1st: initial k and epsilon of a flow computation
extern double F200_2;                        // F 200 2nd: initial turbulent kinetic energy in m2/s2 (also the reference flux of the k residual)
extern double F200_3;                        // F 200 3rd: initial epsilon in m2/s3 (also the reference flux of the epsilon residual)
extern double F200_4;                        // F 200 4th: reference flux of the momentum residual (Sm)
extern double F200_5;                        // F 200 5th: reference flux of the continuity residual (Sq)
extern int F201Option1;                      // F 201 1st: vegetation data counts
extern int F201Option2;                      // F 201 2nd: vegetation data counts
extern int F201Option3;                      // F 201 3rd: vegetation data counts
extern int F202Option;                       // F 202 1st: logarithmic inflow profile option and its roughness
extern double InflowRoughness;               // F 202 2nd: roughness in metres of the logarithmic inflow profile u ~ ln(30 z / ks) (default F 16)
extern int F203_1;                           // F 203: option of the surface fluxes and flow limiters (elsewhere F203Option)
extern double F204_1;                        // F 204: averaging distance in metres along the bed for the bed slope of the critical shear (below 1e-7: face normal)
extern int F205_1;                           // F 205 1st: bed-change option and value (tested with F 255 after reading) (elsewhere F205Option)
extern double F205_2;                        // F 205 2nd: corner weight of the bed-change weighting (meaning by F 205 1st) (elsewhere F205Value)
extern int NoThreads;                        // F 206: thread set-up, see below
extern int F208Option;                       // F 208: second-order time option
extern double F209_1;                        // F 209: largest depth in metres of the cells-per-column law of grid generation (>0 overrides the found depth) (elsewhere F209Value)
extern int F210_1;                           // F 210: no further use
extern int F212Option;                       // F 212: report-file option
extern int F213_1;                           // F 213 1st: no further use
extern double F213_2;                        // F 213 2nd: read and kept; no use
extern int F214_1;                           // F 214 1st: option and coefficients of the reference concentration
extern double F214_2;                        // F 214 2nd: critical angle in degrees subtracted from the bed angle in the slope term of the reference concentration
extern double F214_3;                        // F 214 3rd: slope factor of the erosion enhancement E = (a R^2 + 1)(b S + 1)
extern double F214_4;                        // F 214 4th: ratio factor of the erosion enhancement E = (a R^2 + 1)(b S + 1)
extern double F214_5;                        // F 214 5th: ratio factor of the G term 1 + c R of the reference concentration
extern int F215_1;                           // F 215 1st: option and coefficient of the reference concentration
extern double F215_2;                        // F 215 2nd: erosion enhancement by bed direction: E times 1 + F215 |sin| of the angle (meaning by F 215 1st)
extern int F216_1;                           // F 216 1st: option and coefficient of the reference concentration
extern double F216_2;                        // F 216 2nd: critical angle in degrees of the slope-induced sediment source of the reference concentration
extern int F217_1;                           // F 217 1st: option and coefficients of the reference concentration
extern double F217_2;                        // F 217 2nd: rate factor of the slope-failure sediment source: tan(alpha - angle) F217 dt A / V
extern double F217_3;                        // F 217 3rd: critical angle in degrees of the slope-failure sediment source
extern int F218_1;                           // F 218 1st: debug output of the water-flow step
extern int cellno;                           // F 218 2nd: cell of the debug output
extern int F219_1;                           // F 219: option of the residual monitor
extern int F221_1;                           // F 221: option of the residual monitor
extern int F222_1;                           // F 222: option of the bed-change algorithms (elsewhere F222Option)
extern int F223Option;                       // F 223: coefficient check and print option
extern double SurfaceUpdateResidual;         // F 224: largest residual below which the free surface is updated (negative: when the pressure residual is below 0.001)
extern double F225_1;                        // F 225 1st: scale factor of the coordinates x, y and z of the geodata bed points
extern double F225_2;                        // F 225 2nd: shift in metres added to x, y and z of the geodata bed points after scaling
extern int F226_1;                           // F 226: option of the surface fluxes
extern int F229_1;                           // F 229: option of the free-surface solver choice (elsewhere F229Option)
extern int F230_1;                           // F 230: option of the geometry computation
extern int F231_1;                           // F 231: grid-generation option (elsewhere F231Option)
extern int F232_1;                           // F 232 1st: grid-generation options (elsewhere F232Option1)
extern int F232_2;                           // F 232 2nd: grid-generation options (elsewhere F232Option2)
extern double F232_3;                        // F 232 3rd: bed-slope threshold of a step face in grid generation (steps recorded against it) (elsewhere F232Value3)
extern int F233Option;                       // F 233: option of the column averages and the free surface
extern int F234_1;                           // F 234: option of the pressure-correction source
extern int F235Option;                       // F 235: cell-shape option
extern int SlideOption;                      // F 236 1st: sand-slide option and its parameters
extern double F236Value2;                    // F 236 2nd: eddy viscosity of the slide zone (its magnitude); 0 with slide option 3 is refused
extern double SlideCohesion;                 // F 236 3rd: cohesion of the soil in N/m2 (Pa) of the slide strength tau = p tan(phi) + c
extern double SlideFriction;                 // F 236 4th: friction coefficient tan(phi) of the soil in the slide strength
extern double F237Discharge[20];             // F 237: discharge per discharge group g in m3/s (stored times 1000; all -1 when not given)
extern int F238Option;                       // F 238 1st: grid-generation option and level
extern double F238_2;                        // F 238 2nd: fixed level in metres of the top (1) or bottom (2) grid plane of the nested blocks (by F 238 1st) (elsewhere F238Value)
extern int F239_1;                           // F 239 1st: parameters of the two-dimensional surface equation
extern int F239_2;                           // F 239 2nd: parameters of the two-dimensional surface equation
extern int F241Option;                       // F 241: grid-generation option
extern int F242_1;                           // F 242: option of the bed-change algorithm (elsewhere F242Rounds)
extern double F244_1;                        // F 244 1st: weight of the previous value in the momentum solution of the triangular cells (time blend)
extern double F244_2;                        // F 244 2nd: blend weight of the fluxes of the triangular cells with their neighbours
extern int F245_2;                           // F 245 2nd: grid-generation option
extern int F245_3;                           // F 245 3rd: 1 sets F 383 to 1
extern int F246_1;                           // F 246 1st: options of the free-surface algorithm (elsewhere F246Option1)
extern int F246_2;                           // F 246 2nd: options of the free-surface algorithm (elsewhere F246Option2)
extern int F246_3;                           // F 246 3rd: options of the free-surface algorithm (elsewhere F246Option3)
extern double F246_4;                        // F 246 4th: largest water-surface slope of the level equation (magnitude; negative also sets the Froude weight)
extern double ElasticModulus;                // F 247 1st, F 410 1st: elastic modulus of the soil
extern double PoissonRatio;                  // F 247 2nd, F 410 2nd: Poisson ratio of the soil
extern double ElasticModulus2;               // F 247, F 410: derived shear modulus E / (2 (1 + v))
extern double LameLambda;                    // F 247, F 410: derived first Lame parameter
extern int F248_1;                           // F 248: selects what the N task letter computes and sizes arrays at allocation
extern int F249_1;                           // F 249: option of the grid reader
extern int F250_1;                           // F 250: option of the free-surface algorithms
extern int F251_1;                           // F 251: option of the reference concentration
extern double F252_1;                        // F 252: factor of the sediment inflow (zero-gradient outflow groups ignore it) (elsewhere F252Factor)
extern int F253_1;                           // F 253: option of the sediment-fraction solver
extern double F254_1;                        // F 254: weight of the continuity change in the surface-cell level change (1 - weight on the kinematic change)
extern int BedChangeAlgorithm;               // F 255: bed-change algorithm
extern double F256Value;                     // F 256: largest reference concentration (volume fraction); also the cap of concentrations in the morphology loop
extern int F257Option;                       // F 257: file-variant option of the grid and result files
extern int F258Option;                       // F 258: water-flow option
extern int F259Option;                       // F 259: water-flow and bed-change option
extern int F260_1;                           // F 260: a value other than 0 while F 37 is below 2 writes 'Error in control file
extern int F261Option;                       // F 261 1st: with NoThreads above 0 (as read so far) and a 1st value of 16 or 18 ...
extern double F261_2;                        // F 261 2nd: relaxation weight of the coarse cell values from their nested cells (elsewhere F261Value)
extern int GroundwaterOption;                // F 262 1st: groundwater computation and its coefficient
extern double F262_2;                        // F 262 2nd: hydraulic conductivity of the groundwater in m/s (Darcy: flux K A dh / L)
extern int F263Value[20];                    // F 263: value per discharge group g (all -1 when not given)
extern int SolidFractionModel;               // F 264: solid-fraction model
extern double F265_1;                        // F 265: percentile (0 to 1) of the grain diameter written by the visualisation writers (e.g. 0.9 for d90) (elsewhere F265Fraction)
extern int F266_1;                           // F 266 1st: bank-failure option and parameters (elsewhere F266Option)
extern double F266_2;                        // F 266 2nd: friction coefficient of the bank-failure resistance (times the weight) (elsewhere F266Friction)
extern double F266_3;                        // F 266 3rd: cohesion of the bank in N/m2 (times the bed area) (elsewhere F266Cohesion)
extern int F267_1;                           // F 267: no further use
extern int F268_1;                           // F 268: option of the visualisation writers (elsewhere F268Option)
extern int F269_1;                           // F 269 1st: options of the discharge surfaces and of the nested-block maps
extern int F269_2;                           // F 269 2nd: options of the discharge surfaces and of the nested-block maps
extern double F270_2;                        // F 270 2nd: tangent of the angle of repose of the second bed material (blended with F 56 by the layer weight) (elsewhere F270Value2)
extern int F271Option;                       // F 271: run-driver and sediment option
extern int F272_1;                           // F 272: option of the turbulence sources
extern int F273_1;                           // F 273 1st: option and value of the wall laws
extern double F273_2;                        // F 273 2nd: reduction factor of the von Karman constant by the lateral velocity gradient: kappa / (1 + F273 g)
extern int F274Option;                       // F 274: run-driver and sediment option
extern double F275_1;                        // F 275 1st: factor of the production term of the epsilon equation (times 1.3)
extern double F275_2;                        // F 275 2nd: destruction coefficient of the turbulence sink: adds 1000 r V F275 to the central coefficient
extern int F276_1;                           // F 276: option of the grid reader
extern int F277Option;                       // F 277: sediment inflow option
extern int F278_1;                           // F 278: option of the free surface (elsewhere F278Option)
extern int F279_1;                           // F 279: option of the reference concentration
extern int F280Option;                       // F 280: outflow treatment option
extern int F281_1;                           // F 281 1st: option and factor of the eddy viscosity
extern double F281_2;                        // F 281 2nd: factor of the added eddy viscosity (meaning by F 281 1st, options 1 to 6)
extern int F282_1;                           // F 282: option of the free-surface solver choice (elsewhere F282Option)
extern int F283_1;                           // F 283: option of the free-surface algorithm (elsewhere F283Option)
extern int F284_1;                           // F 284: option of the pressure-correction source
extern int F285Option;                       // F 285 1st: the 2nd value has no further use
extern int F285_2;                           // F 285 2nd: the 2nd value has no further use
extern int F287Option;                       // F 287 1st: reservoir and outflow control option
extern double F287_2;                        // F 287 2nd: lower factor a: the balancing outflow stays above a times the previous one (option 6)
extern double F287_3;                        // F 287 3rd: upper factor b: the balancing outflow stays below b times the previous one (option 6)
extern int F289Option1;                      // F 289 1st: slide solver choice and options; the 3rd has no further use
extern int F289Option2;                      // F 289 2nd: slide solver choice and options; the 3rd has no further use
extern int F289_3;                           // F 289 3rd: slide solver choice and options; the 3rd has no further use
extern int F289Option4;                      // F 289 4th: slide solver choice and options; the 3rd has no further use
extern double F290_1;                        // F 290 1st: bed-form factor of the vertical eddy viscosity: times max(1, F290 form height / depth)
extern double F290_2;                        // F 290 2nd: read and kept; no use
extern int F291_1;                           // F 291 1st: always writes 'Warning
extern int F291_2;                           // F 291 2nd: always writes 'Warning
extern int F291_3;                           // F 291 3rd: always writes 'Warning (elsewhere F291Option3)
extern int F292_1;                           // F 292 1st: transient-term option and factor
extern double F292Value;                     // F 292 2nd: pseudo-time scale in seconds of the transient term (and of the conveyance relaxation)
extern int F293_1;                           // F 293: creates the residual file 'vostel' (mode 'w') and writes the header ...
extern int F294_1;                           // F 294: number of time steps of the 'inspace' file; also sizes arrays at allocation
extern double F295_1;                        // F 295: factor of the bed roughness taken from the bed points (roughness = F295 mean) (elsewhere F295Value)
extern int F296_1;                           // F 296: pressure-correction option; refused after reading together with F 206 not 0
extern int F297_1;                           // F 297: variant of the 'unstruc' file written
extern int F298_1;                           // F 298 1st: options of the OpenFOAM case writer (elsewhere F298Option)
extern double F298_2;                        // F 298 2nd: inlet level in metres of the OpenFOAM case: cells below it form the inlet patch (elsewhere F298InletLevel)
extern double F298_3;                        // F 298 3rd: outlet level in metres of the OpenFOAM case: cells below it form the outlet patch (1e10: none) (elsewhere F298OutletLevel)
extern int F299_1;                           // F 299: grid-generation option (elsewhere F299Option)
