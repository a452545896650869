// The frame every reader harness shares: one reading of a case file per input, inside this
// process. The program's process end becomes a C++ exception caught here, so that a reader
// that refuses its file returns to the fuzzer instead of leaving the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Once per process: a private temporary case directory (the working directory during each
// reading: the readers open their files by name), the process end turned into an exception,
// and the arrays held to a small memory budget so that a file asking for a huge grid is
// refused, not allocated.
// With channel: the case directory holds the harness's "control" and the grid file of the
// 4 x 3 channel (HarnessControl, HarnessGrid) to start with.
void StartHarness(bool channel = false);

// Writes a file of the case directory.
void WriteCaseFile(const char* name, const uint8_t* data, size_t size);
void WriteCaseFile(const char* name, const std::string& text);
void RemoveCaseFile(const char* name);

// Runs one reading: the files the reading leaves open are closed afterwards and an ended
// process is caught. Returns the exit code of the ended process, or 0 when it went on.
int RunReading(void (*reading)());

// Inputs that hold several files: the first line names the file, the rest is its text.
// Returns false when the first line is not one of the names.
bool SplitNamedInput(const uint8_t* data, size_t size, std::initializer_list<const char*> names,
                     std::string* name, std::string* text);

// One reading of a named case file: the harness's "control" with the extra lines, the file
// with its text, the reading, and the file removed again.
void ReadNamedCaseFile(const std::string& name, const std::string& text, const std::string& extra,
                       void (*reading)());

// A "control" that holds the small example channels of the corpus (G 1 64 x 12 x 12, the
// capacities of F 65 kept small), followed by the extra lines.
std::string HarnessControl(const std::string& extra = "");

// The grid file of a channel of 4 x 3 columns of 4 cells.
std::string HarnessGrid();

// Reads "control" and then the grid file of the case directory, as a run starts.
void ReadControlAndGrid();
