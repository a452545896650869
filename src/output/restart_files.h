// The restart files of the state the result file does not carry: "compres" (water-quality
// constituents per cell), "con2res" (suspended-sediment concentrations per cell) and
// "fracres" (the bed-layer stack per grid column), their writers and their reader.
#pragma once

// "compres" (P 9: the next free "compres.00%d"). -1 with no constituents (F 50 0, nothing
// written), 1 when the file cannot be opened, 0 after writing.
int WriteCompres();
// "con2res.new" (P 9: the next free "con2res.00%d"), after the total row 0 of Cconc is made
// the sum of the sizes. 1 when the file cannot be opened, 0 after writing.
int WriteCon2res();
// "fracres.new" (P 10, P 15: the next free "fracres_0000%d.new") in the two-layer layout
// (F 37 at most 2 or F 134 2) or the multi-layer layout. Ends with -3 when the file cannot be
// opened.
void WriteFracres();

// Task O: reads "compres" (F 50 set), "con2res" (F 37 set) and "fracres" (unless F 306), in
// that order. 0, or 2 when "fracres" cannot be opened. Faulty files end the run: a header
// that does not fit the grid or a file that ends early (-1), a record outside the grid (-1),
// fractions that do not sum to 1 (-3).
int ReadRestartFiles();
