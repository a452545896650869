// Control parameters of the data sets F 300 to F 534.
// Defaults are assigned by the control reader before every reading of "control";
// here every parameter starts at zero.
#pragma once

extern double F301_1;                        // F 301: divergence limit of the largest residual: above it the flow drivers stop the run as diverged
extern int F303_1;                           // F 303: read and kept; no use
extern int F304_1;                           // F 304: 1: the bed-cell concentration of the pickup is at least the bottom cell's concentration (max of the two) (elsewhere F304Option)
extern int F305_1;                           // F 305: 1: the compact wall laws (u+ by the F 15 law from y+ and y / ks)
extern int F306Option;                       // F 306: above 0: the bed composition is taken from the restart (no initial composition)
extern int MPIBlocks;                        // F 308: number of MPI blocks
extern int F309_1;                           // F 309: interpolated-point series: above 0 written, the value selects its columns (elsewhere F309Option)
extern int F310_1;                           // F 310: restarted bed whose layer thicknesses miss the grid's sediment thickness by over 10 %: 0 stops the run, 1 the layers from layer 0 on take up the difference
extern int F311Option;                       // F 311: 1: builds the shallow-water column block that 2D shallow-water runs (task letter L) require
extern int F312_1;                           // F 312: above 0: the near-wall k of the side walls by its own rule
extern int F313_1;                           // F 313: read and kept; no use
extern int DischargeGroupOption;             // F 314 1st: mode of the default discharge groups: 1 all points of the upstream section, other modes only points deeper than the F 94 depth
extern int F314Option2;                      // F 314 2nd: second mode of the default discharge groups (outflow side)
extern int F315_1;                           // F 315: read and kept; no use
extern int F316Option;                       // F 316: pressure rule: 8 limits the pressures to the reference in MPI runs
extern int F317Table[99];                    // F 317: table element a := b (elements 1 to 98); element 1 is the j index of the reference column of the pressure limit
extern int F318Table[99];                    // F 318: table element a := b (elements 1 to 98); read and kept, no use
extern int F319_1;                           // F 319: read and kept; no use
extern int F320_1;                           // F 320: cell of the turbulent k at the inflow faces: 1 the next cell, 2 and 12 two cells in; 20 and up also at the outflow (21 two cells)
extern int F322_1;                           // F 322 1st: pseudo-time factor of the water-level equation: 2 1 / F 292 2nd, 3 1 / sqrt(dt F 292 2nd) (elsewhere F322Option)
extern int F322_2;                           // F 322 2nd: 1: adds the velocity-difference source to the water-level equation (elsewhere F322Option2)
extern int F323_1;                           // F 323: level method: 1 keeps F 36 9 off the direct-level group, 2 a second surface rule
extern int F324_1;                           // F 324: normal stress source: 1 and 2 its two forms (the routine that reads it is not called in any step) (elsewhere F324Option)
extern int F325Option;                       // F 325: slide location method: 2 depth factor F 418, 3 from the cohesion, 5 none, 1 to 7 forms
extern double F326_1;                        // F 326 1st: time step in seconds of the slide block's own flow computation
extern int F326_2;                           // F 326 2nd: inner iterations of the slide block's own flow computation (above 0 makes the run transient)
extern int F327_1;                           // F 327: 1 averages 1/aP of the velocity equations over thin columns (elsewhere F327Option)
extern int F328Option;                       // F 328: 1 selects the alternative water-flow driver
extern int OutputFlags[20];                  // F 329: output selection switches, one per file of the results writer, in order: 1st "result.end", 2nd "bedres.t" (both 1 by default), 3rd to 5th Tecplot files, 6th the ParaView 3D file "ParaView3U.vtk", 7th and 8th the ParaView plan views, 9th "NagelPkt.dat", 10th "beddata.sim", 11th 1 to 99 the point series (130 profiles), 12th "pendax", 13th "habitat", 14th and 15th "boogie.spe", 16th "fracres.new", 17th a bed-layer section (docs/outputs.md)
extern int F330Count;                        // F 330: number of (depth, cohesion) pairs
extern double F330Depth[99];                 // F 330: erosion depth in metres below the original bed of pair i (from 0), rising: abscissa of the cohesion table
extern double F330Cohesion[99];              // F 330: cohesion in N/m2 at the depth of pair i (from 0); interpolated linearly between pairs
extern int F331_1;                           // F 331: read and kept; no use
extern double F332_1;                        // F 332: swelling factor of rising slide material: the rise of the surface cell is multiplied by it and the top layer's solid fraction follows
extern int F333_1;                           // F 333: groundwater in rising slide cells: 2 from the cell below, 3 a fixed share 0.7
extern double F334Value1;                    // F 334 1st: slide safety factor: above the present safety the slide-zone eddy viscosity adds a creep term; the threshold of layered slide location
extern double F334_2;                        // F 334 2nd: factor of the cohesion of the layered slide material above the work level (elsewhere F334Value2)
extern double MaxTime;                       // F 335: maximum simulated time in seconds; the flow and morphology loops stop there
extern int F336_1;                           // F 336: 1: each block takes its own time step in the outer driver
extern double F337Table[100][20];            // F 337: discharge of row a (group), column b (block); read and kept, no use
extern double F338_1;                        // F 338: bed-friction coefficient of the cell above the bottom cell (adds top-area F338 / dz to its central coefficient) and the base eddy viscosity of the slide zone
extern int F339Option;                       // F 339: slide-block option: above 0 keeps per-column marks for the field regrid
extern int F340_1;                           // F 340: discharge group (1 .. 9) marked as inflow by the grid reader
extern int F341_1;                           // F 341: above 0: energy loss at shallow faces added to U and V
extern int F342_1;                           // F 342: read and kept; no use
extern int F343Option;                       // F 343: surface block solver: 2 column solvers, above 2 with multigrid
extern int F344_1;                           // F 344: multigrid correction: 1 and 2 solve the columns by the tridiagonal algorithm
extern double F345_1;                        // F 345: mean level change in metres below which the sweeps of the 2D water-level equation stop
extern int F346_1;                           // F 346: vertex weight of the surface update by the Froude number: 1 1 - Fr, 2 0.5 - Fr (elsewhere F346Option)
extern int F347_1;                           // F 347: 1: the level change of a surface cell also moves the point on the other side
extern int F348Option;                       // F 348: side selection for the block-interface flux sums
extern int F349_1;                           // F 349: 1: after reading the grid, the geometry is computed and the water levels are set from the volume-fraction file 'alpha1'
extern double F350_1;                        // F 350 1st: factor a of the sediment time step dt = max(a (Q0 / Q)^p, dt_min) in seconds (elsewhere F350Factor)
extern double F350_2;                        // F 350 2nd: smallest sediment time step in seconds (elsewhere F350MinStep)
extern double F350_3;                        // F 350 3rd: reference discharge Q0 in m3/s of the sediment time step (elsewhere F350Discharge)
extern double F350_4;                        // F 350 4th: exponent p of the discharge ratio of the sediment time step (elsewhere F350Exponent)
extern int F350Flag;                         // F 350: 1 when F 350 was read
extern int F351Option;                       // F 351 1st: 1: an energy-level term (Froude number F 351 2nd) in the column averages for the water-level algorithms F 36 7 and 9
extern double F351Value;                     // F 351 2nd: critical Froude number of the energy-level term and of the water-level algorithms that keep the grid from splitting
extern int F352_1;                           // F 352 1st: non-zero: the Froude weight of the level equation from the neighbour's Froude number
extern int F352_2;                           // F 352 2nd: level equation weights set to 0: 1 from slow to fast, 2 from fast to slow, 3 both
extern int F353_1;                           // F 353: rule of the outlet water level of the surface algorithm (1 to 6 boundary forms, 10 and 11 extrapolated)
extern int F354_1;                           // F 354 1st: i of a column: above 0 the volume-fraction reader logs the level found there and leaves the grid levels unchanged
extern int F354_2;                           // F 354 2nd: j of that column
extern int F355Option;                       // F 355 1st: pressure force form: 10 to 12 and 20 to 22 blended level and pressure forces (weight F 355 2nd)
extern double F355Value;                     // F 355 2nd: weight of the level-based pressure force in the blended pressure forces (options 10 to 12, 20 to 22); with F 496 1 the exponent of the face slope
extern int F356_1;                           // F 356: read and kept; no use
extern int F357_1;                           // F 357 1st: top-cell condition: 0 to 2 fix the top cells to the cell below (1 no source, 2 also the bed), -2 pressure coupling, 3 and up coupling of M cells, -1 none
extern double F357_2;                        // F 357 2nd: coupling coefficient G of the top cells to the cell below: mode -2 raises aP by G (p / 9810 dz)^4, modes 3 and up add G to aP of M cells down the column
extern int F358Option1;                      // F 358 1st: i1 of the window whose statistics tables the grid generator keeps (0: none)
extern int F358Option2;                      // F 358 2nd: i2 of the window (sizes the tables)
extern int F358Option3;                      // F 358 3rd: j1 of the window
extern int F358Option4;                      // F 358 4th: j2 of the window (sizes the tables)
extern double F358_5;                        // F 358 5th: start time in seconds of the window in which the grid generator collects its tables
extern double F358_6;                        // F 358 6th: end time in seconds of that window
extern double F359_1;                        // F 359 1st: current speed in m/s below which a surface cell may not rise (used when above 0.001)
extern double F359_2;                        // F 359 2nd: rise rate factor of a surface cell: the rise is at most (speed - F359 1st) F359 dt
extern int F360Option;                       // F 360 1st: section flux correction: 1 scales each section to the discharge, 2 caps the vertical ratio, 3 to 5 other forms (factor F 360 2nd)
extern double F360_2;                        // F 360 2nd: largest correction ratio of the section fluxes: option 1 keeps a section's flux within F360 and 1 / F360 of the discharge, option 2 caps the vertical/horizontal flux ratio at it
extern int F361_1;                           // F 361 1st: 1: the water-surface slope along i is limited to F 361 2nd
extern double F361_2;                        // F 361 2nd: largest water-surface slope, no unit, of the level limiter along i
extern int F362Option;                       // F 362: first-order folding of the second-order upwind coefficients
extern double F363_1;                        // F 363 1st: scale factor of the x coordinates of the grid read
extern double F363_2;                        // F 363 2nd: scale factor of the y coordinates of the grid read
extern int F363Given;                        // F 363: 1 when F 363 was read
extern double F364_1;                        // F 364 1st: read and kept (marks F 364 as given); no use
extern double F364_2;                        // F 364 2nd: read and kept (marks F 364 as given); no use
extern int F364Given;                        // F 364: 1 when F 364 was read
extern int F365_1;                           // F 365: 1: the plan view marks the columns (elsewhere F365Option)
extern int F366_1;                           // F 366: 1: no velocity at the inflow faces of the level rule (zero flux)
extern double F367_1;                        // F 367: source of the vertical momentum added to each bottom cell of the inflow block when above 0 (units of Csource)
extern int F368_1;                           // F 368 1st: first cross-section of the channel-counting statistics
extern double F368_2;                        // F 368 2nd: lower bed-shear threshold in N/m2 of the channel-counting statistics (below: not a channel)
extern double F368_3;                        // F 368 3rd: first upper bed-shear threshold in N/m2 (above: a channel)
extern double F368_4;                        // F 368 4th: second upper bed-shear threshold in N/m2
extern double F368_5;                        // F 368 5th: third upper bed-shear threshold in N/m2
extern int F368_6;                           // F 368 6th: least width in columns that counts as a channel
extern int F368Given;                        // F 368: 1 when F 368 was read
extern int F369Option;                       // F 369: 1 = water-level sanity checks and surface debug data
extern int F370_1;                           // F 370 1st: iterations between dune statistics; the dune speed scale is F370 dt
extern int F370_2;                           // F 370 2nd: i1 of the longitudinal profile of the dune statistics
extern int F370_3;                           // F 370 3rd: i2 of the longitudinal profile
extern int F370_4;                           // F 370 4th: j of the longitudinal profile
extern int F370_5;                           // F 370 5th: width in columns of the dune profile average
extern int F371Option;                       // F 371 1st: water-level algorithms that keep the grid from splitting
extern int F371_2;                           // F 371 2nd (elsewhere F371Option2): columns left out at each side of the grid-split algorithms (elsewhere F371Option2)
extern int F371_3;                           // F 371 3rd (elsewhere F371Option3): bed change at the split: 1 and 2 set the water levels from the split levels (elsewhere F371Option3)
extern double FroudeSplit;                   // F 371 4th (options 8 to 11): Froude number above which the flow is split (options 8 to 11): the split depth keeps this Froude number
extern int F372Option;                       // F 372: 1 limits the pressure correction of edge cells, 2 clamps pressures in slide runs; also the variant of the suspended-sediment iterations
extern int F373Option;                       // F 373: 1 raises each neighbour coefficient of the pressure correction to at least 5 % of its central coefficient; above 1 limits the pressure-correction source to 0.01 times the value
extern int F374_1;                           // F 374: sweeps of the column solver of the multigrid correction (elsewhere F374Sweeps)
extern double F376_1;                        // F 376 1st: read and kept (sets F 285 1st to 3); no use of the value
extern double F376_2;                        // F 376 2nd: read and kept (sets F 285 1st to 3); no use of the value
extern int F377Option;                       // F 377: recirculation: with discharge series, the inflow concentration is the outflow's from this level on
extern int F378_1;                           // F 378: above 0: the thalweg is written to 'thalweg'
extern int F379_1;                           // F 379 1st: water-level correction after a surface change: 1 for shallow flat columns (F 379 2nd and 3rd), above 0 levels from the turbulence
extern double F379_2;                        // F 379 2nd: depth factor: a column is corrected when its depth is below F379 times the dry threshold F 94 1st
extern double F379_3;                        // F 379 3rd: largest surface slope of a corrected column
extern int F380_1;                           // F 380: cell removal by depth: 1 always, 2 after the first iteration
extern double F381_1;                        // F 381 1st: lowest water level in metres after a surface change (elsewhere F381Lower)
extern double F381_2;                        // F 381 2nd: highest water level in metres after a surface change (at least the lowest) (elsewhere F381Upper)
extern int F381Given;                        // F 381: 1 when F 381 was read
extern int F382Option;                       // F 382: above 0 raises the central coefficient of cells with at most two horizontal neighbours
extern int F383_1;                           // F 383: shallow cells marked dry in grid generation: 1 by the minimum depth, 2 a second form
extern double F384_1;                        // F 384 1st: read and kept; no use
extern double F384_2;                        // F 384 2nd: read and kept; no use
extern int CohesionOption;                   // F 385 1st: cohesion of the bed: 0 none, 2 read from the file 'cohesion', 3 and 4 from the depth (value F 385 2nd)
extern double F385_2;                        // F 385 2nd: cohesion in N/m2 of the cohesion option (or its depth factor, by F 385 1st)
extern int Flag;                             // F 386 1st: dredging: above 0 the operations of the file 'bagger' are done; 2 and 3 also dumps and feed maps
extern int MaxNo;                            // F 386 2nd: largest number of dredging operations (sizes their tables)
extern double F387_1;                        // F 387: smallest thickness in metres between the bed and the top plane of the default layers (-1: the dry threshold F 94 1st) (elsewhere F387Value)
extern double F388Value;                     // F 388: factor of the default velocity correction: u' = F388 / V times the pressure-correction gradient
extern int AlldataInterval;                  // F 389: time steps between numbered 'alldata' files
extern int F390_1;                           // F 390: 1: the west corners of the inflow columns of block 1 are put back on their grid points (elsewhere F390Option)
extern int F391_1;                           // F 391: above 0: a column filter of grid generation; 2 also at shore corners
extern int F392_1;                           // F 392: 1: the full-state reader zeroes the first level plane
extern int F393_1;                           // F 393: 1: the full-state reader puts the lower plane at the water surface
extern int F394Option;                       // F 394: flag smoothing option; above 1000: value - 1000 passes of the pond removal
extern int F395Option;                       // F 395 1st: above 0: the grid is changed at the cell of the largest residual (when above F 395 2nd); above 1 also its neighbours
extern double F395_2;                        // F 395 2nd: residual above which the main flow driver changes the grid at the cell of the largest residual (after 10 iterations)
extern double F395_3;                        // F 395 3rd: depth in metres that the grid change keeps the cell's corners below the water surface
extern int F396_1;                           // F 396: non-zero: the bed-change rule of F 396 (elsewhere F396Option)
extern int F397_1;                           // F 397 1st: wall law near the bed: 3 and 5 linear below y+ 11.63, 4 linear below y = F 397 3rd ks
extern int F397_2;                           // F 397 2nd: near-wall law of the turbulence: 3 and 5 linear below y+ 11.63, 1 and 2 the F 397 4th height rule
extern double F397_3;                        // F 397 3rd: height ratio y / ks below which the wall law is linear (and ln(30 F397) its log value at that height)
extern double F397_4;                        // F 397 4th: height ratio y / ks below which the near-wall law of k and epsilon takes its own branch
extern double F398_1;                        // F 398: grain-roughness factor: the grain roughness ks = F398 d90 (and the bed-form roughness floor F398 thickness)
extern int F399_1;                           // F 399: 0: the 'koomin' lower limit also applies to dry points
extern int F400_1;                           // F 400: above 0 raises NoConstituents to NoSizes + 1 after reading; no other use
extern int F401_1;                           // F 401: at most 2: slide regions grow (with F 159 1st) (elsewhere F401Option)
extern double F402_1;                        // F 402: read and kept; no use
extern int F403_1;                           // F 403 1st: 1: the level change of a surface cell is capped at a tenth of the depth (depth limit F 403 2nd)
extern double F403Value;                     // F 403 2nd: smallest depth or movable thickness in metres of the slide and surface routines (below it a column counts as an edge or as not movable)
extern int F404Option;                       // F 404 1st: above 0: the time-filtered bed level and secondary current are kept (filter weight F 404 2nd)
extern double F404_2;                        // F 404 2nd: time-filter weight of the bed-level and secondary-current history (new = w new + (1 - w) old)
extern int F405_1;                           // F 405: pseudo-time coefficient of the level equation: adds F405 / dt to aP (elsewhere F405Option)
extern double F406_1;                        // F 406: weight added to the vertex weight of the surface update (elsewhere F406Value)
extern int F407_1;                           // F 407: 1: supercritical path levels in the grid-split algorithms (elsewhere F407Option)
extern int F408_1;                           // F 408: 1: the slide location fixes its edges (elsewhere F408Option)
extern int F409_1;                           // F 409 1st: 1: the near-wall distance is at least F 409 2nd
extern double F409_2;                        // F 409 2nd: smallest wall distance in metres of the near-wall law (option 1)
extern int F410_3;                           // F 410 3rd: 1: the slide location takes the shear modulus E / (2 (1 + nu)) in place of E (elsewhere F410Option)
extern double F411_1;                        // F 411: cohesion added to the critical shear in N/m2 where the bed has dry neighbours
extern int F412_1;                           // F 412: negative size fractions in the layer update: 0 left, 1 filled from the layers below, 2 down to the layer limit (elsewhere F412Option)
extern int F413Option;                       // F 413: section discharge normalised to the inflow: 2 after U, 3 after the pressure correction
extern int F414Option;                       // F 414: above 0: bed-layer thicknesses checked against the non-erodible level
extern int F415_1;                           // F 415: central coefficient raised at the first and last cells: 1 times 4 for U, V, W, 2 times 2 for k
extern int F416_1;                           // F 416 1st: reference level from the group: 3 leaves out cells with |p| at or above F 416 2nd
extern double F416_2;                        // F 416 2nd: pressure limit of the reference level: group cells with |p| at or above it are left out (option 3)
extern int F417Option;                       // F 417: above 0: per-size bed values of columns that fell dry
extern double F418_1;                        // F 418: depth factor of the slides (F 325 2), bounded to 0.01 .. 0.5 (elsewhere F418Value)
extern int F419_1;                           // F 419: pressure correction at the surface: 1 to 3 forms in the pressure step
extern double F420_1;                        // F 420: depth in metres at which the grid-split algorithm prefers the diagonal neighbour (negative: ten times the dry threshold) (elsewhere F420Value)
extern double F421_1;                        // F 421: smallest share of the start water volume (reservoir flushing): below it the morphology loop stops (-100 absent)
extern int F422_1;                           // F 422: 1: level equation weights scaled by distance ratio D / d
extern int F423_1;                           // F 423: grid split: at least 1 raises the path neighbours, above 2 also the previous path point (elsewhere F423Option)
extern int F424_1;                           // F 424: above 0: tracer stones allocated (count)
extern int F425Option;                       // F 425: 1: per-grid-point block marks for the water-level correction
extern int F426_1;                           // F 426: 1 to 3: bed pressure limiter per column
extern int F427_1;                           // F 427: surface update weight set to 0: 4 when residuals are above a small value, 5 above a threshold
extern double F428_1;                        // F 428: factor of the diagonal neighbours in the level equation (used when above -0.1)
extern int F429_1;                           // F 429: read and kept; no use
extern int F430_1;                           // F 430: above 0: a column filter of grid generation
extern int F431_1;                           // F 431 1st: 1: shallow-column weight 15 - h / F 94 2nd F 431 2nd added to the surface update
extern double F431_2;                        // F 431 2nd: depth ratio factor of the shallow-column weight 15 - h / F 94 2nd F431 (option 1)
extern int F432Option;                       // F 432: surface update: 0 in the outer driver after the flow, 1 after the bed change
extern int F433Option;                       // F 433 1st: above 0: tracer and thickness-weighted layer sums down to F 433 2nd written
extern double F433_2;                        // F 433 2nd: depth in metres down to which the layer sums of the profiles are thickness-weighted (elsewhere F433Depth)
extern int F434_1;                           // F 434: bed layer split: 1 splits the thickest bed layer into a new layer of reference thickness, 2 halves it (elsewhere F434Option)
extern int F435_1;                           // F 435: 1: the group discharges are set from the inflow series
extern int F436_1;                           // F 436: smoothing of the fluxes of corner columns in block 1
extern int F437Option;                       // F 437: above 0: the pressure-correction update sets the pressure of the corner columns near the surface
extern int F438_1;                           // F 438: velocity norm of the surface update: 0 the top-cell velocity, 1 and 2 column forms
extern int F439Option;                       // F 439: above 0: dune statistics with extra columns
extern double F440_1;                        // F 440: factor of the horizontal eddy viscosity in corner columns (no neighbour on an east/west and a north/south side)
extern int F441_1;                           // F 441: sediment pickup of eroding bed cells: 1 the settling flux c w A plus the eroded supply, else the larger of the two (elsewhere F441Option)
extern double F442_1;                        // F 442: reference diameter factor of the reference-concentration formula (d / 10 F442)^1.5
extern int F443Option;                       // F 443: 1: the bed composition of a fractional restart is read as layers
extern int F444_1;                           // F 444: rule of the grid-split levels (elsewhere F444Option)
extern double F445_1;                        // F 445: share of the eroded sediment composition taken from the bed (values times it when below 1) (elsewhere F445Factor)
extern int F446_1;                           // F 446: read and kept; no use
extern int F447_1;                           // F 447: mode 0 to 7 of the limit of the bed change per bed cell (elsewhere F447Option)
extern int F448Option;                       // F 448: concentration after a grid move: 1 and 2 two scaling forms
extern int F449_1;                           // F 449 1st: first row of the 2D bed ParaView files (elsewhere F449Option1)
extern int F449_2;                           // F 449 2nd: last row of the 2D bed ParaView files (elsewhere F449Option2)
extern int F450_1;                           // F 450 1st: 1: the lower level plane kept at least F 450 2nd below the surface
extern double F450_2;                        // F 450 2nd: smallest depth in metres kept above the lower level plane by the grid reader
extern int F451_1;                           // F 451 1st: above 0: bed layers smoothed with the slope limit F 451 2nd (elsewhere F451Option)
extern double F451_2;                        // F 451 2nd: largest bed slope, no unit, allowed between neighbouring columns by the bed-change stack (times their distance) (elsewhere F451Slope)
extern double F452_1;                        // F 452 1st: blend weight a of the inner line with its inward neighbour in the boundary levels (F 353 5 and 6)
extern double F452_2;                        // F 452 2nd: blend weight b of the line's own level in the boundary levels
extern int F452Option3;                      // F 452 3rd: lines blended inward at the boundary (F 353 5 and 6); also the last section line of the section helpers
extern int F453_1;                           // F 453: interval of the 'profiles' series of the morphology loop
extern int F454_1;                           // F 454: the morphology loop recomputes the water flow every F 454 time steps
extern int F455_1;                           // F 455: passes of the inflow concentration extrapolation (0 none) (elsewhere F455Option)
extern int F456_1;                           // F 456: shore corners: 1 and 2 move points of deeper neighbours
extern double F457_1;                        // F 457: factor of the inflow concentrations of several sizes (elsewhere F457Factor)
extern int F458_1;                           // F 458: above 0 with more than two bed layers: the initial layers by their own rule
extern int F459_1;                           // F 459: critical shear correction of the reference concentration: 1 to 5 forms
extern int F460_1;                           // F 460: 1 and 2: bed forms smoothed along single-line blocks (with bed roughness from the bed)
extern double F461_1;                        // F 461: read and kept; no use
extern int F462_1;                           // F 462: above 0: the bed ParaView writers also write the layers (elsewhere F462Option)
extern int F463_1;                           // F 463: columns averaged at the ends for the mean deposition (0: a sixth of the block) (elsewhere F463Option)
extern int F464Option;                       // F 464: above 0: the 'outconc' series is written
extern int F465_1;                           // F 465 1st: passes of the slide location over the sizes
extern int F465_2;                           // F 465 2nd: layers searched by the slide location
extern double F466_1;                        // F 466: weight of the old level in the surface vertex update: level = w old + (1 - w) mean (elsewhere F466Value)
extern int F467_1;                           // F 467: 1: concentrations scaled after a grid move (elsewhere F467Option)
extern int F468_1;                           // F 468: level offset of the column levels in the surface presolve
extern int F470_1;                           // F 470: conveyance of the level equation: 0 a floor 1e-4, 1 and 2 the face coefficient on west (and south) sides
extern int F471_1;                           // F 471: 1: bed change with slides takes the slide form (elsewhere F471Option)
extern int F472_1;                           // F 472: above 0: surface corners on an open side take equal weights
extern int F473_1;                           // F 473: above 0: conveyance with the wall rule on the west side
extern int F474_1;                           // F 474: 1: the reference corrections also for the second reference
extern int F475_1;                           // F 475: roughness of the backwater: 1 from the d90 of the bed fractions, 2 also no bed forms
extern int F476_1;                           // F 476: bed-form height rule: 2 and 3 the dune height ratio (coefficient F476Coef), above 3 with the critical shear
extern double F476Coef;                      // F 476: coefficient of the bed-form (dune) height ratio (0.085 for option 2, 0.47 for 3)
extern int F477_1;                           // F 477: pressure-level factor in the surface routines: above 0 in the level equation, 3 also in the direct levels (elsewhere F477Option)
extern int F478_1;                           // F 478: 1: the grid reader puts the water surface at W 1 3rd
extern double F479_1;                        // F 479: smallest pressure-level factor (water-level change over pressure head change) accepted by the surface update (F 477 1)
extern int F480_1;                           // F 480: at least 1: the direct levels take their second rule
extern int F481_1;                           // F 481: above 0: the pressure re-referenced after a surface update
extern int F482_1;                           // F 482: transient term: 1 off outside slides, 2 pseudo-time only in slides
extern int F483_1;                           // F 483: read and kept; no use
extern int F484_1;                           // F 484: suspended-sediment iteration form: 1 and 2 (elsewhere F484Option)
extern int F485_1;                           // F 485: read and kept; no use
extern int F486_1;                           // F 486: 0: the 2D level equation presolve with column averages (F 36 9)
extern int F487_1;                           // F 487: vertical pressure-force term: 1 dropped, 2 scaled by the face slope (elsewhere F487Option)
extern int F488Option;                       // F 488: above 0 the grid is generated by the second generator
extern int F489_1;                           // F 489: inner iterations of the first time step (at least F 33 2nd)
extern int F490_1;                           // F 490 1st: 1: extrapolated pressures of the field regrid checked
extern double F490_2;                        // F 490 2nd: gradient threshold above which the field regrid reports a cell (debug)
extern double F491_1;                        // F 491: depth fraction: a pond shallower than F491 times the deepest depth is removed
extern int F492_1;                           // F 492: above 0: shore neighbours from the bottom cells; 1 also in the second generator
extern int F493_1;                           // F 493: 1 to 5: variants of the bed-point rule of the grid generators (0 and 6 too) (elsewhere F493Option)
extern int F494_1;                           // F 494: 1: the von Karman constant reduced by the sediment concentration kappa / (1 + 2.5 c)
extern int F495_1;                           // F 495 1st: read and refused (discontinued); no use
extern double F495_2;                        // F 495 2nd: read and refused (discontinued); no use
extern int F496_1;                           // F 496: form of the pressure force on sloping faces: 0 linear in the slope, 1 the slope to the power F 355 2nd (elsewhere F496Option)
extern int F497_1;                           // F 497: above 0: inflow concentrations of several sizes by their own rule (elsewhere F497Option)
extern int F498_1;                           // F 498: 1: bed-form drag added to the momentum
extern int F499Option;                       // F 499: above 0: the bed shear of the transport formulas from the column averages (Bshear)
extern double F500_1;                        // F 500: coefficient of the velocity-ratio bed-load formula of the reference concentration
extern double F501Value;                     // F 501: largest bed change in metres before a warning dump of the column
extern int F502_1;                           // F 502: 1: the bed change keeps its corner rule (elsewhere F502Option)
extern int F503_1;                           // F 503: above 0: the second generator sets the cell counts from the point counts
extern double F504_1;                        // F 504: exponent of the cells-per-column law of the slide block builder (elsewhere F504Value)
extern double F505_1;                        // F 505: extra gravity term factor: adds 9810 V F505 to the vertical momentum source (a buoyancy in units of g)
extern int F506_1;                           // F 506: shallow cells of the second generator: removed when above 0 (0 with F 394 2 too)
extern double F507Table[11];                 // F 507: factor of the bed shear by the number of cells in the column, elements 1 to 10 (all 1.0: none)
extern int F508_1;                           // F 508: 1 and 2: grid points follow the opposite neighbour in grid generation
extern double F509_1;                        // F 509: thickness in metres of the first level above the bed of the second grid generator
extern double F510_1;                        // F 510: exponent of the level planes of the second grid generator: z = zmin + (zmax - zmin) (k / (znumber - 1))^F510
extern double F511_1;                        // F 511: distribution exponent of the point levels of the second grid generator: levels (o / m)^p above the bed (p > 1 closer at the bed)
extern double F512_1;                        // F 512 1st: smallest bed shear in N/m2 kept at inflow cells (k is raised by F512 / 300)
extern double F512_2;                        // F 512 2nd: depth in metres below which the inflow cells get the minimum k
extern double F513_1;                        // F 513: driving force of the inflow (added to the U source per face area) and of the vegetation term
extern int F514_1;                           // F 514 1st: above 0: the vegetation input is weighted in time by the erosion
extern double F514_2;                        // F 514 2nd: erosion depth in metres added to the largest vegetation erosion
extern double F514_3;                        // F 514 3rd: factor of the vegetation parameters read
extern double F515_1;                        // F 515: read and kept; no use
extern int F516_1;                           // F 516 1st: subdivisions of the blocks of the OpenFOAM case writer (elsewhere F516Option1)
extern int F516_2;                           // F 516 2nd: subdivisions of the blocks of the OpenFOAM case writer (elsewhere F516Option2)
extern int F516_3;                           // F 516 3rd: subdivisions of the blocks of the OpenFOAM case writer (elsewhere F516Option3)
extern int F517_1;                           // F 517: 1: the direct levels take the pressure form
extern int F518_1;                           // F 518: 1: the field regrid scales by the volume ratio when below 1
extern int F519_1;                           // F 519: 1: the second generator keeps levels below the surface
extern int F520_1;                           // F 520: horizontal sweeps of the multigrid correction
extern int DebugTrace;                       // F 521: 1 writes the debug trace lines of the grid, flow, surface, sediment and bed routines to the log
extern int F522Option1;                      // F 522 1st: iterations between the 2D bed ParaView files of the morphology loop
extern int F522Option2;                      // F 522 2nd: row of the 2D bed ParaView cross-section file
extern int F523_1;                           // F 523: non-zero makes the geometry computation run in full each time it is called
extern int F524Option;                       // F 524: above 0: linear inflow profile and top-weighted inflow of the pressure correction
extern double F525_1;                        // F 525: limit of the negative buoyancy production of k (share of P) and exponent of the buoyancy damping factor
extern int F526Option;                       // F 526: 1: column length scale in the stratification factor
extern double F527_1;                        // F 527: factor c of epsilon = c k^1.5 / depth (or c k^2 / nu_t) for the turbulence models F 24 19 and up
extern int F528_1;                           // F 528: 1: sigma-level counts in grid generation
extern int F529_1;                           // F 529: 1: a column filter of grid generation
extern int F530_1;                           // F 530: limit of the level change of a surface cell: 2, 3, 4 a share 0.2, 0.1, 0.3 of the depth, else 0.25
extern double F531_1;                        // F 531: bed-roughness to depth ratio above which the second grid generator uses the rough-bed cells-per-column law (off below 1e-5)
extern int F532_1;                           // F 532 1st: steps over which the morphology time step rises from F 532 2nd to 3rd
extern double F532_2;                        // F 532 2nd: first time step in seconds of the morphology loop (rising geometrically to the 3rd over F 532 1st steps)
extern double F532_3;                        // F 532 3rd: largest time step in seconds of the morphology loop
extern int F533_1;                           // F 533: above 0: shore corners slide along the grid lines to the contour of the shore depth (elsewhere F533Option)
extern double F534_1;                        // F 534: buoyancy production factor of k: P + F534 G
