// The reader of the case file "control".
#pragma once

// Reads "control" into the control parameters (defaults first), checks them, allocates the
// structured arrays and reads the optional side files. Ends the process on any error.
void kread();

// The steps after the main loop of the reader: derived settings, cross-checks, structured
// arrays, title line, warnings, second pass and side files, in their order.
void FinishControlReading();

// Run state a reading of the case starts from.
void ResetCaseState();

// The printable test of the text data sets (the "C" locale).
inline bool IsPrintableChar(int c) { return c >= 32 && c <= 126; }
