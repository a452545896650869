// Formatted reading of numbers with the checks every reader of the program applies.
//
// C formatted input accepts "nan" and "inf" and lets an integer that does not fit wrap
// silently. ScanChecked reads like fscanf (same directives, same stop at the first item
// that does not convert, same return value) but refuses a real that is not finite and an
// integer outside the range of int: it logs "Error in file <name>, line <n>: <value> ..."
// to "boogie" and ends the run with the given exit code.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct ScanSource {
  const char* file;  // name of the file being read, for the message
  int exit_code;     // exit code of a refused value
};

// Directives understood: %d, %i (int*), %ld (long*), %lf, %le, %lg (double*), %f (float*),
// %c and %s with an optional width (char*), %*... (skipped), %%; not %[ or %n. Literal
// text and white space between them keep their fscanf meaning.
int ScanChecked(FILE* f, const ScanSource& src, const char* format, ...);

// One decimal integer, read and refused exactly as ScanChecked(f, src, "%d", v) reads and
// refuses it (leading white space skipped, an optional sign, the digits; the first character
// that ends the number is left unread), without going through the formatted reader: the grid
// files hold millions of them. Returns 1, 0 when no number starts here, EOF at the end.
int ScanInt(FILE* f, const ScanSource& src, int* v);

// Line number (from 1) of the position `pos` in the file `name`; 0 when it cannot be read.
long LineOfPosition(const char* name, long pos);

// Opens an optional input file. An absent file (no such name) gives nullptr and the caller
// goes on without it; a name that exists but cannot be read (a directory, no permission, a
// name that cannot be looked up) is no absent file: "Error: cannot read file '<name>':
// <reason>" in "boogie" and the run ends with the given exit code.
FILE* OpenOptional(const char* name, const char* mode, int exit_code);
// Opens a required input file for reading as text: nullptr when it cannot be opened or is no
// regular file (a directory or a device holds no records); a byte-order mark is skipped.
FILE* OpenReadable(const char* name);
// True when the name exists in the directory (a file, a directory, a link, even one whose
// target is gone).
bool NameExists(const char* name);
// Why the file `name` cannot be read, as "'<name>': <reason>" (no such file, a link whose
// target does not exist, a directory, a device, no permission).
std::string UnreadableReason(const char* name);

// After a record read returned `got` of its `want` values: true when the file simply ended
// (nothing but white space left); otherwise the record is cut short or a value does not
// convert, and the run ends with the file's code: "Error in file <name>, line <n>: the
// record ends after <got> of its <want> values" or "... <word> is not a number".
bool AtEndOfRecords(FILE* f, const ScanSource& src, int got, int want);
// A record whose writer ends it with a line end, just read: the rest of its line must be
// blank. The line end is consumed (the end of the file also ends the record). Otherwise the
// record was cut short and its last values came from the next line, or its line holds more
// values than the record: "Error in file <name>, line <n>: the <record> does not end at its
// line end ..." and the run ends with the file's code. `start` is the file position of the
// record's first value (-1 when not known): the message then names the line it began on.
void RequireLineEnd(FILE* f, const ScanSource& src, const char* record, int values, long start = -1);
// The words of the line that begins at `start` checked against their kinds, one letter each
// ('i' a whole number that fits an integer, 'r' a finite number; words beyond the kinds are not
// looked at): the first that does not convert whole ends the run with "Error in file <name>,
// line <n>: '<word>' is not a whole number" (or "... is not a number"). The file position is
// kept. A formatted read takes "1.5" as 1 and ".5", and stops at "-inf" in an integer field as
// if the line were cut: this names the word instead.
void CheckLineWords(FILE* f, const ScanSource& src, long start, const char* kinds);
// Skips the white space before a record and returns the position of its first value.
long RecordStart(FILE* f);
// The same for a record read from a line already in memory (sscanf): the line number given.
[[noreturn]] void RefuseRecord(const ScanSource& src, long line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Skips a UTF-8 byte-order mark at the start of a text file (OpenOptional does it for the
// files it opens for reading as text).
void SkipByteOrderMark(FILE* f);

// A record file read line by line, for readers whose writer puts each record on a line of
// its own: the words of the line just read and its number. The conversions take a word
// whole ("1.5" is no whole number, "1e308" no integer, "nan" no finite number) and refuse
// it with "Error in file <name>, line <n>: '<word>' is not a whole number" (or "... not a
// number", "... not a finite number", "... does not fit an integer") and the file's exit code.
struct LineRecords {
  FILE* f;
  ScanSource src;
  long line = 0;                   // number of the line just read (from 1)
  std::string text;                // the line just read, without its line end
  std::vector<std::string> words;  // its words
  LineRecords(FILE* file, const ScanSource& source) : f(file), src(source) {}
  bool Next();  // the next line; false at the end of the file
  bool Blank() const { return words.empty(); }
  int Whole(size_t k) const;
  double Real(size_t k) const;
  // The line holds exactly n words, or the record is refused as cut short or run on.
  void Expect(size_t n, const char* record) const;
  std::string Shown(size_t k) const;  // word k as shown in a message
  [[noreturn]] void Refuse(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
};
