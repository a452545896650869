// Running korvu-batch in a fresh temporary case directory.
#pragma once
#include <map>
#include <string>
#include <vector>

// Makes a new empty temporary directory and returns its path.
std::string MakeTempCase(const std::string& name = "case");
// The working directory when made, entered again when it goes: a test (or fixture) that enters
// a case folder of its own holds one, so that the tests after it in the same program write
// their files and their log where they started, not in that folder or in "/".
class KeepWorkingDir {
 public:
  KeepWorkingDir();
  ~KeepWorkingDir();
  KeepWorkingDir(const KeepWorkingDir&) = delete;
  KeepWorkingDir& operator=(const KeepWorkingDir&) = delete;

 private:
  std::string dir_;
};
void WriteFile(const std::string& path, const std::string& text);
// In a forked child (a death test): no further file can be opened, so the next file the
// program creates fails as on a folder it may not write (as root the only way to get there).
void NoFurtherFileCanBeOpened();
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Runs korvu-batch with dir as working directory; returns its exit code as the process
// reports it (0..255, so -1 reads 255), or -1000 when it did not exit normally.
int RunBatch(const std::string& dir, int timeout_seconds = 600);
// How a run is started for the failure tests: a limit on the size of every file it writes
// (bytes, as "ulimit -f" sets it, with SIGXFSZ ignored so that writes fail instead), and a
// file outside the case that receives its standard error.
struct BatchLimits {
  long file_size = -1;      // no limit when negative
  std::string stderr_path;  // standard error left alone when empty
};
int RunBatch(const std::string& dir, const BatchLimits& limits, int timeout_seconds = 600);
// Starts korvu-batch in dir without waiting (for the kill tests); returns its process id.
int StartBatch(const std::string& dir);
// Writes "control" into a new case directory and runs it; the directory is returned in dir.
int RunControl(const std::string& control, std::string* dir, const std::string& name = "case");
// The cell lines ("C c u v w k epsilon p") of a result file written by the program
// ("result.end"): U, V, W, k, epsilon and p by cell number; empty when the file is absent.
std::map<int, std::vector<double>> ResultCellValues(const std::string& path);
// The same six values per cell in increasing cell order.
std::vector<std::vector<double>> ResultCells(const std::string& path);
// The lines of a text (without their line ends), and lines joined again, each ended by "\n":
// for the tests that damage a file line by line.
std::vector<std::string> TextLines(const std::string& text);
std::string JoinedLines(const std::vector<std::string>& lines);
// The last n bytes of a file (the tail of "boogie").
std::string Tail(const std::string& path, size_t n);
// True when s ends with the bytes of tail (the end of a log).
inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// A refused value or rule: after the data set's own message the log holds one more line, the
// data set (and which value), the value read and the range ("F 20, 1st value: read 0, allowed
// value > 0") or the values read and the rule broken ("F 358: read 3 1 0 0 0 0, rule broken:
// 2nd >= 1st").
// The detail line at the end of a log ("" when the log does not end with one).
std::string RefusalDetail(const std::string& log);
// The log without that last line.
std::string WithoutRefusalDetail(const std::string& log);
// True when the log, its detail line left aside, is (tail: ends with) the expected text; a
// message without a line end has one before the detail line.
bool IsRefusalLog(const std::string& log, const std::string& expected, bool tail);
inline bool EndsWithRefusal(const std::string& log, const std::string& message) {
  return IsRefusalLog(log, message, true);
}
// The thread count for the tests that compare a threaded run with the serial one: four, or
// what the machine offers when that is less (F 206 is limited to it); below two there is
// nothing to compare and the caller skips.
int ParallelThreads();
// Process exit status for a program exit code (exit(-1) reads 255).
inline int ExitStatus(int code) { return code & 0xff; }
// s written n times (a data set's values, a file's lines).
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}
