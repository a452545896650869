// Checked writing of the case's files. A write that fails (a full disk, a file-size limit, a
// directory that cannot be written) ends the run with "cannot write file '<name>'" in
// "boogie" (on standard error when "boogie" itself cannot be written) and exit code -3.
//
// A file that a later run reads back is written whole: under a temporary name in the same
// directory, flushed to the disk and renamed over the old file only when complete, so that a
// full disk or a killed run leaves either the previous file or the new one, never a part.
#pragma once
#include <cstdio>
#include <string>

// "cannot write file '<name>'" in "boogie" (or on standard error), then exit code -3.
[[noreturn]] void WriteFailedExit(const std::string& name);
// A file the run must write cannot be created: the status line (`status`, or "cannot open file
// '<name>' "), "cannot open file '<name>'" in "boogie" (or on standard error, as a batch run
// shows no status line), then exit code -3.
[[noreturn]] void OpenFailedExit(const std::string& name, const char* status = nullptr);
// The temporary name under which a file read back later is written whole.
std::string WholeFileTemp(const std::string& name);
// Opens the temporary file of a file written whole (nullptr when it cannot be created).
FILE* OpenWhole(const std::string& name, std::string* temp, const char* mode = "w");
// Flushes and closes a file; when temp is not empty the file was written under that name
// and is renamed over name. False (the temporary file removed) when anything failed.
bool CloseFile(FILE* f, const std::string& name, const std::string& temp = std::string());
// CloseFile, ending the run with WriteFailedExit when it fails.
void CloseOrExit(FILE* f, const std::string& name, const std::string& temp = std::string());
