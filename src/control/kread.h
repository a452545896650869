// The reader of the case file "control".
#pragma once

// Reads "control" into the control parameters (defaults first), checks them, allocates the
// structured arrays and reads the optional side files. Ends the process on any error.
void kread();

// The steps after the main loop of the reader: derived settings, cross-checks, structured
// arrays, title line, warnings, second pass and side files, in their order.
void FinishControlReading();

// Checks the records that carry grid indexes (G 10, G 11, G 13, G 14, G 22, G 28, G 29,
// F 130, W 4, W 6, W 7, P 3, P 16) again against the final grid size of G 1.
void RecheckGridRecords();

// Reads the optional side files "cyclic", "inflow" and "inspace" at the end of the reading.
void ReadControlSideFiles();

// Run state a reading of the case starts from.
void ResetCaseState();

// The printable test of the text data sets (the "C" locale).
inline bool IsPrintableChar(int c) { return c >= 32 && c <= 126; }

// The formatted-input directive of the data-set number after a key letter (F, G, K, P, W);
// nullptr for the letters that read no number of their own.
const char* DataSetNumberFormat(char key);
