// Control parameters of the data sets F 1 to F 299.
// Defaults are assigned by the control reader before every reading of "control";
// here every parameter starts at zero.
#pragma once

extern char DebugLetter;                     // F 1: print and debug mode letter read by the computing subsystems
extern char TaskLetters[20];                 // F 2: task letters executed by the run driver (positions 0 to 19)
extern double F3_1;                          // F 3: no further use
extern double F4_1;                          // F 4 1st: no further use
extern int F4_2;                             // F 4 2nd: inner iterations of the suspended-sediment solvers
extern double F4_3;                          // F 4 3rd: no further use
extern double F5_1;                          // F 5: no further use
extern double F6_1;                          // F 6 1st: coefficients of the reference concentration
extern double F6_2;                          // F 6 2nd: coefficients of the reference concentration
extern double F6_3;                          // F 6 3rd: coefficients of the reference concentration
extern char F7Text[9];                       // F 7: option letters (positions 1 to 8)
extern int F7CorrectFlag;                    // F 7 letter E: correction switch
extern int F7PFlag;                          // F 7 letters P (1) and G (2)
extern double F8_1;                          // F 8: no further use
extern double F9_1;                          // F 9: no further use
extern char SedimentFormula;                 // F 10: sediment transport formula of the reference concentration
extern double SedimentDensity;               // F 11 1st: relative density of the sediment
extern double CriticalShields;               // F 11 2nd: critical Shields parameter (used as its absolute value)
extern double F12_1;                         // F 12: used by the suspended-sediment coefficients
extern double F13_1;                         // F 13: no further use
extern double F14_1;                         // F 14: artificial viscosity used by the eddy-viscosity computation
extern int F15_1;                            // F 15: option of the wall laws (elsewhere F15Option)
extern double Roughness;                     // F 16: bed and wall roughness in metres
extern double TimeStep;                      // F 17: time step in seconds (also set by F 33)
extern double F18_1;                         // F 18: used by the water-flow driver
extern double F19_1;                         // F 19: no further use
extern int F20_1;                            // F 20: how many times the run driver executes the task letters of F 2
extern double RhieChowRelax;                 // F 21: relaxation factor of the Rhie-Chow interpolation of the surface fluxes
extern double F22_1;                         // F 22 1st, F 25 1st: no further use
extern double F22_2;                         // F 22 2nd, F 25 2nd: no further use
extern double F23_1;                         // F 23 1st: reported after reading when above 1e-10
extern double F23_2;                         // F 23 2nd: no further use
extern int TurbulenceModel;                  // F 24: turbulence model; logged after reading
extern double F25_3;                         // F 25 3rd: no further use
extern double F25_4;                         // F 25 4th: no further use
extern int F25_5;                            // F 25 5th: no further use
extern double SolidFraction;                 // F 26: solid volume fraction of deposited sediment
extern int F27_1;                            // F 27: on success writes 'Using SOU scheme for sediment calculations\n' to the log
extern int F28_1;                            // F 28 1st: no further use
extern int F28_2;                            // F 28 2nd: no further use
extern int F28_3;                            // F 28 3rd: no further use
extern double F28_4;                         // F 28 4th: no further use
extern int F30_1;                            // F 30 1st: bed-concentration flag of the morphology time loop
extern int F30_2;                            // F 30 2nd: bed-concentration flag of the morphology time loop
extern int F30_3;                            // F 30 3rd: bed-concentration flag of the morphology time loop
extern int F30_4;                            // F 30 4th: bed-concentration flag of the morphology time loop
extern int F30_5;                            // F 30 5th: bed-concentration flag of the morphology time loop
extern int F30_6;                            // F 30 6th: bed-concentration flag of the morphology time loop
extern double F31_1;                         // F 31 1st: no further use
extern double F31_2;                         // F 31 2nd: no further use
extern double F32_1;                         // F 32: no further use
extern int NoInnerIter;                      // F 33 2nd: inner iterations per time step
extern double ArtEddyVisc;                   // F 34: artificial eddy viscosity
extern double F35_1;                         // F 35: no further use
extern int FreeSurfaceOption;                // F 36: free-surface method (its meanings: model/surface_options.h)
extern int FlagTSC;                          // F 37: sediment computation mode (0 none)
extern double F38_1;                         // F 38: used by the residual computation
extern double F39_1;                         // F 39: no further use
extern double F40_1;                         // F 40: used by the water-flow model (elsewhere F40Value)
extern double F41_1;                         // F 41 (and F 375): depth of the lower level plane below the bed
extern int LevelPlaneMode;                   // F 41, F 42, F 375: level rule of the grid reader (41, 42 or 375; 0 none)
extern double F42_1;                         // F 42: fixed level of the lower level plane (level rule 42)
extern double F47_1;                         // F 47 1st: value of the bed interpolation
extern double F47_2;                         // F 47 2nd: value of the bed interpolation (stored only when converted)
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
extern double F56_2;                         // F 56 2nd (also F 270 3rd): bed-change value, slope angle (elsewhere F56Value)
extern int F58_1;                            // F 58 1st: the 4th and 6th values are used by the free-surface algorithms
extern int F58_2;                            // F 58 2nd: the 4th and 6th values are used by the free-surface algorithms
extern int F58_3;                            // F 58 3rd: the 4th and 6th values are used by the free-surface algorithms
extern int F58_4;                            // F 58 4th (also F 227): option of the free-surface algorithms
extern double F58_5;                         // F 58 5th: the 4th and 6th values are used by the free-surface algorithms
extern double F58_6;                         // F 58 6th (also F 469): value of the free-surface algorithms
extern double F58_7;                         // F 58 7th: the 4th and 6th values are used by the free-surface algorithms
extern double F58_8;                         // F 58 8th: the 4th and 6th values are used by the free-surface algorithms
extern double F58_9;                         // F 58 9th: the 4th and 6th values are used by the free-surface algorithms
extern double F58_10;                        // F 58 10th: the 4th and 6th values are used by the free-surface algorithms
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
extern double F66Value;                      // F 66: used by the water-flow model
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
extern double F75_1;                         // F 75: reference temperature of the buoyancy term
extern int BuoyancyOn;                       // F 75: buoyancy term switched on
extern double F76Value1;                     // F 76 1st: factors of the convection-diffusion coefficients
extern double F76Value2;                     // F 76 2nd: factors of the convection-diffusion coefficients
extern double F76_3;                         // F 76 3rd: factors of the convection-diffusion coefficients
extern double F77Value1;                     // F 77 1st: factors of the convection-diffusion coefficients
extern double F77Value2;                     // F 77 2nd: factors of the convection-diffusion coefficients
extern int F78Option;                        // F 78 1st: sediment solution method and side-slope transport factor
extern double F78Value;                      // F 78 2nd: sediment solution method and side-slope transport factor
extern int F79_1;                            // F 79 1st: the 1st value sizes per-size arrays at allocation
extern double F80_2;                         // F 80 2nd: second value of the Coriolis terms
extern int F81_1;                            // F 81: capacity of the time-series tables of 'timei'
extern double F82_1;                         // F 82 1st: constants of the water-flow model and of the stratification factor
extern double F82_2;                         // F 82 2nd: constants of the water-flow model and of the stratification factor
extern double F82_3;                         // F 82 3rd: constants of the water-flow model and of the stratification factor
extern double F82_4;                         // F 82 4th: constants of the water-flow model and of the stratification factor
extern double F82Value5;                     // F 82 5th: constants of the water-flow model and of the stratification factor
extern double F83_1;                         // F 83 1st: coefficients of the reference concentration
extern double F83_2;                         // F 83 2nd: coefficients of the reference concentration
extern double F83_3;                         // F 83 3rd: coefficients of the reference concentration
extern double F83_4;                         // F 83 4th: coefficients of the reference concentration
extern int F84Option;                        // F 84: bed-load variant of the reference concentration
extern int F85_1;                            // F 85: used by the residual monitor and the fast water solver
extern double F86Value;                      // F 86: depth limit; also sets F94Value2 to the value and F94Value1 to 0.25 ...
extern double F87Value;                      // F 87: grid-generation factor
extern double MaxGamma;                      // F 88: upper limit of the eddy viscosity
extern double F89_1;                         // F 89: used by grid generation (elsewhere F89Value)
extern int BedroughFlag;                     // F 90: 1: the 'bedrough' file must exist
extern int iPres;                            // F 91 1st: grid indexes of the reference cell for pressure and water level
extern int jPres;                            // F 91 2nd: grid indexes of the reference cell for pressure and water level
extern int F92Option;                        // F 92: option of the flux and pressure computations (set to 2 by F 95 when it ...
extern double F93_1;                         // F 93: no further use
extern int F93Given;                         // F 93: switch of the pressure correction, 1 when F 93 was read
extern double F94Value1;                     // F 94 1st: lower and upper wet/dry depth thresholds
extern double F94Value2;                     // F 94 2nd: lower and upper wet/dry depth thresholds
extern double F95_1;                         // F 95 1st: used by the momentum source terms; sets F92Option to 2 when it is 0
extern double F95_2;                         // F 95 2nd: used by the momentum source terms; sets F92Option to 2 when it is 0
extern int F96_1;                            // F 96: used by the water-flow drivers
extern int F98_1;                            // F 98: used by the block correction of the solvers (elsewhere F98Option)
extern int F99_1;                            // F 99: used by the bed-change algorithms (elsewhere F99Interval)
extern int F101Options[5];                   // F 101: element 0 interval of numbered unstruc files, elements 1 to 4 as read
extern int F102_1;                           // F 102: grid-generation option; also tested with F 292 (elsewhere F102Option)
extern int F103_1;                           // F 103: option of the reference concentration
extern int F104_1;                           // F 104: water-flow option; refused after reading together with F 206 above 0
extern int SurfaceInterval;                  // F 105: iterations between free-surface updates
extern double LayerThickness;                // F 106: reference bed-layer thickness (negative: from the largest grain diameter)
extern double F109Value1;                    // F 109 1st: coefficients of the sediment and slope computations
extern double F109Value2;                    // F 109 2nd: coefficients of the sediment and slope computations
extern double F109Value3;                    // F 109 3rd: coefficients of the sediment and slope computations
extern double F110_1;                        // F 110 1st: coefficients of the reference concentration
extern double F110_2;                        // F 110 2nd: coefficients of the reference concentration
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
extern double F132Value;                     // F 132: free-surface and bed-change value
extern int NoLayers;                         // F 134: number of bed layers
extern int F135Option;                       // F 135: above 0 adds a slope source to U and V
extern double F136_1;                        // F 136: flow-limiter value (elsewhere F136Value)
extern int F137Option;                       // F 137: above 0 selects the extra face-neighbour variants of the sediment routines
extern double F138_1;                        // F 138: value of the wall laws and water-flow drivers
extern double F139_1;                        // F 139 1st: factors of the wall laws
extern double F139_2;                        // F 139 2nd: factors of the wall laws
extern int F140_1;                           // F 140: no further use
extern double F141_1;                        // F 141: no further use
extern int F143Option;                       // F 143: statistics printout option
extern int F144Option;                       // F 144 1st: bed-level smoothing option and coefficient
extern double F144Value;                     // F 144 2nd: bed-level smoothing option and coefficient
extern int F147_1;                           // F 147 1st: options of moving the fields onto a changed grid
extern int F147Option2;                      // F 147 2nd: options of moving the fields onto a changed grid
extern int F147_3;                           // F 147 3rd: options of moving the fields onto a changed grid
extern double F147_4;                        // F 147 4th: options of moving the fields onto a changed grid
extern double F147_5;                        // F 147 5th: options of moving the fields onto a changed grid
extern double F147_6;                        // F 147 6th: options of moving the fields onto a changed grid
extern double F148_1;                        // F 148: value of the free-surface algorithms (the default lies outside the ... (elsewhere F148Value)
extern double F149_1;                        // F 149 1st: factors of the eddy viscosity
extern double F149_2;                        // F 149 2nd: factors of the eddy viscosity
extern int NoGridLevels;                     // F 152: number of nested grid levels of the water solver
extern int F153Option;                       // F 153: residual normalisation option
extern int F154_1;                           // F 154 1st: regrid option of the free surface (elsewhere F154Option)
extern double F154_2;                        // F 154 2nd: regrid option of the free surface (elsewhere F154Value)
extern int F157_1;                           // F 157: variant of applying the pressure correction; F 36 11 sets it to 30 (elsewhere F157Option)
extern int F159Option1;                      // F 159 1st: grid-generation option
extern int F159Option2;                      // F 159 2nd: grid-generation option
extern int F159_3;                           // F 159 3rd: grid-generation option
extern int F159_4;                           // F 159 4th: grid-generation option
extern int F159Option5;                      // F 159 5th: grid-generation option
extern int F159Option2Read;                  // F 159 2nd: copy of the value as read (flushing restores it)
extern int F159Option5Read;                  // F 159 5th: copy of the value as read (flushing restores it)
extern int F160_1;                           // F 160: option of the suspended-sediment solvers (elsewhere F160Option)
extern double F162_1;                        // F 162: grid-generation value (elsewhere F162Value)
extern int F163_1;                           // F 163: bed-change option (elsewhere F163Option)
extern int F164_1;                           // F 164: linear-solver variant
extern int F165_1;                           // F 165: grid-generation option (elsewhere F165Option)
extern int F166_1;                           // F 166: regrid option of the free surface
extern int MultigridOption;                  // F 168: multigrid levels of the pressure solver
extern int MultigridOptionRead;              // F 168: copy of the value as read
extern int F169_1;                           // F 169 1st: options of the reference concentration
extern double F169_2;                        // F 169 2nd: options of the reference concentration
extern int F170Option;                       // F 170: at least 1 selects the fast water solver
extern int F171Option;                       // F 171: water-flow option
extern int F172_1;                           // F 172 1st: options of the reference concentration
extern double F172_2;                        // F 172 2nd: options of the reference concentration
extern double F172_3;                        // F 172 3rd: options of the reference concentration
extern int F174Option1;                      // F 174 1st: recirculation option (above 0 reads cyclic)
extern int F174Option3;                      // F 174 2nd: inflow-concentration variant
extern double F174_3;                        // F 174 3rd: weight of variant 5 (elsewhere F174Weight)
extern double F175_1;                        // F 175: factor of the free-surface formulas
extern int F176_1;                           // F 176 1st: options of the convection-diffusion coefficients
extern double F176_2;                        // F 176 2nd: options of the convection-diffusion coefficients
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
extern double F185_2;                        // F 185 2nd: option and constant of the wall laws
extern int F186Option;                       // F 186: run-driver and water-flow option
extern int F187_1;                           // F 187: regrid option of the free surface
extern int F188_1;                           // F 188: option of the morphology time loop
extern int F189Option;                       // F 189 1st: water-flow and sediment option
extern double F189_2;                        // F 189 2nd: water-flow and sediment option
extern double F191_1;                        // F 191: grid-generation value
extern double F192Value;                     // F 192: grid-reader and grid-generation factor
extern double F193_1;                        // F 193: smallest area of a side face treated as a flow face by the geometry ...
extern int F198_1;                           // F 198: option of the bed-change algorithms (elsewhere F198Option)
extern int F200_1;                           // F 200 1st: initial k and epsilon of a flow computation
extern double F200_2;                        // F 200 2nd: initial k and epsilon of a flow computation
extern double F200_3;                        // F 200 3rd: initial k and epsilon of a flow computation
extern double F200_4;                        // F 200 4th: initial k and epsilon of a flow computation
extern double F200_5;                        // F 200 5th: initial k and epsilon of a flow computation
extern int F201Option1;                      // F 201 1st: vegetation data counts
extern int F201Option2;                      // F 201 2nd: vegetation data counts
extern int F201Option3;                      // F 201 3rd: vegetation data counts
extern int F202Option;                       // F 202 1st: logarithmic inflow profile option and its roughness
extern double InflowRoughness;               // F 202 2nd: logarithmic inflow profile option and its roughness
extern int F203_1;                           // F 203: option of the surface fluxes and flow limiters (elsewhere F203Option)
extern double F204_1;                        // F 204: value of the reference concentration
extern int F205_1;                           // F 205 1st: bed-change option and value (tested with F 255 after reading) (elsewhere F205Option)
extern double F205_2;                        // F 205 2nd: bed-change option and value (tested with F 255 after reading) (elsewhere F205Value)
extern int NoThreads;                        // F 206: thread set-up, see below
extern int F208Option;                       // F 208: second-order time option
extern double F209_1;                        // F 209: grid-generation value (elsewhere F209Value)
extern int F210_1;                           // F 210: no further use
extern int F212Option;                       // F 212: report-file option
extern int F213_1;                           // F 213 1st: no further use
extern double F213_2;                        // F 213 2nd: no further use
extern int F214_1;                           // F 214 1st: option and coefficients of the reference concentration
extern double F214_2;                        // F 214 2nd: option and coefficients of the reference concentration
extern double F214_3;                        // F 214 3rd: option and coefficients of the reference concentration
extern double F214_4;                        // F 214 4th: option and coefficients of the reference concentration
extern double F214_5;                        // F 214 5th: option and coefficients of the reference concentration
extern int F215_1;                           // F 215 1st: option and coefficient of the reference concentration
extern double F215_2;                        // F 215 2nd: option and coefficient of the reference concentration
extern int F216_1;                           // F 216 1st: option and coefficient of the reference concentration
extern double F216_2;                        // F 216 2nd: option and coefficient of the reference concentration
extern int F217_1;                           // F 217 1st: option and coefficients of the reference concentration
extern double F217_2;                        // F 217 2nd: option and coefficients of the reference concentration
extern double F217_3;                        // F 217 3rd: option and coefficients of the reference concentration
extern int F218_1;                           // F 218 1st: debug output of the water-flow step
extern int cellno;                           // F 218 2nd: cell of the debug output
extern int F219_1;                           // F 219: option of the residual monitor
extern int F221_1;                           // F 221: option of the residual monitor
extern int F222_1;                           // F 222: option of the bed-change algorithms (elsewhere F222Option)
extern int F223Option;                       // F 223: coefficient check and print option
extern double SurfaceUpdateResidual;         // F 224: residual below which the free surface is updated
extern double F225_1;                        // F 225 1st: scale and shift of the bed points of the geodata files
extern double F225_2;                        // F 225 2nd: scale and shift of the bed points of the geodata files
extern int F226_1;                           // F 226: option of the surface fluxes
extern int F229_1;                           // F 229: option of the free-surface solver choice (elsewhere F229Option)
extern int F230_1;                           // F 230: option of the geometry computation
extern int F231_1;                           // F 231: grid-generation option (elsewhere F231Option)
extern int F232_1;                           // F 232 1st: grid-generation options (elsewhere F232Option1)
extern int F232_2;                           // F 232 2nd: grid-generation options (elsewhere F232Option2)
extern double F232_3;                        // F 232 3rd: grid-generation options (elsewhere F232Value3)
extern int F233Option;                       // F 233: option of the column averages and the free surface
extern int F234_1;                           // F 234: option of the pressure-correction source
extern int F235Option;                       // F 235: cell-shape option
extern int SlideOption;                      // F 236 1st: sand-slide option and its parameters
extern double F236Value2;                    // F 236 2nd: sand-slide option and its parameters
extern double SlideCohesion;                 // F 236 3rd: sand-slide option and its parameters
extern double SlideFriction;                 // F 236 4th: sand-slide option and its parameters
extern double F237Discharge[20];             // F 237: discharge per discharge group g (all -1 when not given)
extern int F238Option;                       // F 238 1st: grid-generation option and level
extern double F238_2;                        // F 238 2nd: grid-generation option and level (elsewhere F238Value)
extern int F239_1;                           // F 239 1st: parameters of the two-dimensional surface equation
extern int F239_2;                           // F 239 2nd: parameters of the two-dimensional surface equation
extern int F241Option;                       // F 241: grid-generation option
extern int F242_1;                           // F 242: option of the bed-change algorithm (elsewhere F242Rounds)
extern double F244_1;                        // F 244 1st: factors of the momentum step and of the flux blending
extern double F244_2;                        // F 244 2nd: factors of the momentum step and of the flux blending
extern int F245_2;                           // F 245 2nd: grid-generation option
extern int F245_3;                           // F 245 3rd: 1 sets F 383 to 1
extern int F246_1;                           // F 246 1st: options of the free-surface algorithm (elsewhere F246Option1)
extern int F246_2;                           // F 246 2nd: options of the free-surface algorithm (elsewhere F246Option2)
extern int F246_3;                           // F 246 3rd: options of the free-surface algorithm (elsewhere F246Option3)
extern double F246_4;                        // F 246 4th: options of the free-surface algorithm
extern double ElasticModulus;                // F 247 1st, F 410 1st: elastic modulus of the soil
extern double PoissonRatio;                  // F 247 2nd, F 410 2nd: Poisson ratio of the soil
extern double ElasticModulus2;               // F 247, F 410: derived shear modulus E / (2 (1 + v))
extern double LameLambda;                    // F 247, F 410: derived first Lame parameter
extern int F248_1;                           // F 248: selects what the N task letter computes and sizes arrays at allocation
extern int F249_1;                           // F 249: option of the grid reader
extern int F250_1;                           // F 250: option of the free-surface algorithms
extern int F251_1;                           // F 251: option of the reference concentration
extern double F252_1;                        // F 252: factor of the sediment inflow (elsewhere F252Factor)
extern int F253_1;                           // F 253: option of the sediment-fraction solver
extern double F254_1;                        // F 254: factor of the free-surface formulas
extern int BedChangeAlgorithm;               // F 255: bed-change algorithm
extern double F256Value;                     // F 256: sediment and bed-change value
extern int F257Option;                       // F 257: file-variant option of the grid and result files
extern int F258Option;                       // F 258: water-flow option
extern int F259Option;                       // F 259: water-flow and bed-change option
extern int F260_1;                           // F 260: a value other than 0 while F 37 is below 2 writes 'Error in control file
extern int F261Option;                       // F 261 1st: with NoThreads above 0 (as read so far) and a 1st value of 16 or 18 ...
extern double F261_2;                        // F 261 2nd: with NoThreads above 0 (as read so far) and a 1st value of 16 or 18 ... (elsewhere F261Value)
extern int GroundwaterOption;                // F 262 1st: groundwater computation and its coefficient
extern double F262_2;                        // F 262 2nd: groundwater computation and its coefficient
extern int F263Value[20];                    // F 263: value per discharge group g (all -1 when not given)
extern int SolidFractionModel;               // F 264: solid-fraction model
extern double F265_1;                        // F 265: value of the visualisation writers (elsewhere F265Fraction)
extern int F266_1;                           // F 266 1st: bank-failure option and parameters (elsewhere F266Option)
extern double F266_2;                        // F 266 2nd: bank-failure option and parameters (elsewhere F266Friction)
extern double F266_3;                        // F 266 3rd: bank-failure option and parameters (elsewhere F266Cohesion)
extern int F267_1;                           // F 267: no further use
extern int F268_1;                           // F 268: option of the visualisation writers (elsewhere F268Option)
extern int F269_1;                           // F 269 1st: options of the discharge surfaces and of the nested-block maps
extern int F269_2;                           // F 269 2nd: options of the discharge surfaces and of the nested-block maps
extern double F270_2;                        // F 270 2nd: slope and bed-change value (elsewhere F270Value2)
extern int F271Option;                       // F 271: run-driver and sediment option
extern int F272_1;                           // F 272: option of the turbulence sources
extern int F273_1;                           // F 273 1st: option and value of the wall laws
extern double F273_2;                        // F 273 2nd: option and value of the wall laws
extern int F274Option;                       // F 274: run-driver and sediment option
extern double F275_1;                        // F 275 1st: constants of the turbulence sources
extern double F275_2;                        // F 275 2nd: constants of the turbulence sources
extern int F276_1;                           // F 276: option of the grid reader
extern int F277Option;                       // F 277: sediment inflow option
extern int F278_1;                           // F 278: option of the free surface (elsewhere F278Option)
extern int F279_1;                           // F 279: option of the reference concentration
extern int F280Option;                       // F 280: outflow treatment option
extern int F281_1;                           // F 281 1st: option and factor of the eddy viscosity
extern double F281_2;                        // F 281 2nd: option and factor of the eddy viscosity
extern int F282_1;                           // F 282: option of the free-surface solver choice (elsewhere F282Option)
extern int F283_1;                           // F 283: option of the free-surface algorithm (elsewhere F283Option)
extern int F284_1;                           // F 284: option of the pressure-correction source
extern int F285Option;                       // F 285 1st: the 2nd value has no further use
extern int F285_2;                           // F 285 2nd: the 2nd value has no further use
extern int F287Option;                       // F 287 1st: reservoir and outflow control option
extern double F287_2;                        // F 287 2nd: reservoir and outflow control option
extern double F287_3;                        // F 287 3rd: reservoir and outflow control option
extern int F289Option1;                      // F 289 1st: slide solver choice and options; the 3rd has no further use
extern int F289Option2;                      // F 289 2nd: slide solver choice and options; the 3rd has no further use
extern int F289_3;                           // F 289 3rd: slide solver choice and options; the 3rd has no further use
extern int F289Option4;                      // F 289 4th: slide solver choice and options; the 3rd has no further use
extern double F290_1;                        // F 290 1st: the 1st is used by the eddy viscosity; the 2nd has no further use
extern double F290_2;                        // F 290 2nd: the 1st is used by the eddy viscosity; the 2nd has no further use
extern int F291_1;                           // F 291 1st: always writes 'Warning
extern int F291_2;                           // F 291 2nd: always writes 'Warning
extern int F291_3;                           // F 291 3rd: always writes 'Warning (elsewhere F291Option3)
extern int F292_1;                           // F 292 1st: transient-term option and factor
extern double F292Value;                     // F 292 2nd: transient-term option and factor
extern int F293_1;                           // F 293: creates the residual file 'vostel' (mode 'w') and writes the header ...
extern int F294_1;                           // F 294: number of time steps of the 'inspace' file; also sizes arrays at allocation
extern double F295_1;                        // F 295: value of the bed-roughness conversion (elsewhere F295Value)
extern int F296_1;                           // F 296: pressure-correction option; refused after reading together with F 206 not 0
extern int F297_1;                           // F 297: variant of the 'unstruc' file written
extern int F298_1;                           // F 298 1st: options of the OpenFOAM case writer (elsewhere F298Option)
extern double F298_2;                        // F 298 2nd: options of the OpenFOAM case writer (elsewhere F298InletLevel)
extern double F298_3;                        // F 298 3rd: options of the OpenFOAM case writer (elsewhere F298OutletLevel)
extern int F299_1;                           // F 299: grid-generation option (elsewhere F299Option)
