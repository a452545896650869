// Names of the output files: a fixed name, or the first free number of a numbered family,
// and the opening of either with the program's failure rule.
#pragma once
#include <cstdio>
#include <string>

// "<prefix><n><suffix>" with n zero-padded to width digits (wider numbers in full; width 0
// for the unpadded families).
std::string NumberedName(const std::string& prefix, int width, const std::string& suffix, int n);
// The first number 0..999998 for which no file of that name exists, a link included (999998 when all exist).
std::string FirstFreeName(const std::string& prefix, int width, const std::string& suffix);
// Opens the name for writing; when that fails the status reads "cannot open file '%s' "
// with the name and the process ends with exit code -3.
FILE* CreateOrExit(const std::string& name, const char* mode = "w");
// Opens a file that a later run reads back, to be written whole (model/file_write.h): its
// temporary name goes to temp, for the OutFile that renames it when complete. Ends the run
// like CreateOrExit, naming the file itself, when the temporary file cannot be created.
FILE* CreateWholeOrExit(const std::string& name, std::string* temp, const char* mode = "w");
// The first free name of a family, opened for writing like a fixed name.
FILE* CreateNumberedOrExit(const std::string& prefix, int width, const std::string& suffix,
                           std::string* name, const char* mode = "w");
// Whether P 10 or P 15 asks for numbered files.
bool NumberedOutput();
// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
