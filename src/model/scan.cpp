/*
 * Reads values from text input and ends the run with the file name and line number when a value
 * cannot be used. ScanInt and ScanChecked take values straight from the stream and run across line
 * ends, while LineRecords holds one line in memory and converts its words. RecordStart gives the
 * position that RequireLineEnd and CheckLineWords need to relate a stream read to its line. The
 * stream readers keep no line count: LineOfPosition counts from the top of the file once a message
 * needs it. Refusals log first and then pass the exit code of the ScanSource to EndProcess.
 */
#include "model/scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/log.h"
#include "model/process.h"

long LineOfPosition(const char* name, long pos) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return 0;
  long line = 1;
  for (long k = 0; k < pos; ++k) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    if (ch == '\n') ++line;
  }
  std::fclose(f);
  return line;
}

namespace {

// The line is the one where the stream stands now, so a caller must not have read past the line
// end after the bad value.
[[noreturn]] void Refuse(FILE* f, const ScanSource& src, const char* value, const char* what) {
  const long line = LineOfPosition(src.file, std::ftell(f));
  Log("Error in file %s, line %ld: %s %s\n", src.file, line, value, what);
  EndProcess(src.exit_code);
}

[[noreturn]] void RefuseInt(FILE* f, const ScanSource& src, long long v) {
  char shown[64];
  std::snprintf(shown, sizeof shown, "%lld", v);
  Refuse(f, src, shown, "does not fit an integer");
}

// One directive of the format: the text before it (literal text and white space) and the
// conversion itself.
struct Directive {
  std::string text;   // literal part + the directive, ready for fscanf
  char conversion;    // 'd', 'i', 'f' (double), 'F' (float), 'L' (long), 'c', 's', '%' or 0
  bool suppressed;
};

// Splits off the next directive starting at *p; false at the end of the format.
bool NextDirective(const char** p, Directive* d) {
  // For " %d , %lf" the first call yields " %lld" with 'd', the second " , %lf" with 'f'. Each
  // text is a complete format with at most one conversion.
  const char* s = *p;
  if (!*s) return false;
  d->text.clear();
  d->conversion = 0;
  d->suppressed = false;
  while (*s && *s != '%') d->text += *s++;
  if (!*s) {  // trailing literal text
    *p = s;
    return true;
  }
  d->text += *s++;  // '%'
  if (*s == '%') {
    d->text += *s++;
    d->conversion = '%';
    *p = s;
    return true;
  }
  if (*s == '*') {
    d->suppressed = true;
    d->text += *s++;
  }
  while (*s >= '0' && *s <= '9') d->text += *s++;
  bool is_long = false;
  // The l is taken out here and put back per conversion below, because a plain integer gets ll in
  // its place.
  if (*s == 'l') {
    is_long = true;
    ++s;
  }
  const char c = *s ? *s++ : 0;
  switch (c) {
    case 'd':
    case 'i':
      // Read every integer as long long so that a value that does not fit int is seen.
      d->text += is_long ? "l" : "ll";
      d->text += c;
      d->conversion = is_long ? 'L' : c;
      break;
    case 'f':
    case 'e':
    case 'g':
      if (is_long) d->text += 'l';
      d->text += c;
      // The letter records the type of the caller's pointer, not the notation: %e and %g without l
      // are float as well, and with l double.
      d->conversion = is_long ? 'f' : 'F';
      break;
    default:
      if (is_long) d->text += 'l';
      if (c) d->text += c;
      d->conversion = c;
      break;
  }
  *p = s;
  return true;
}

}  // namespace

int ScanInt(FILE* f, const ScanSource& src, int* v) {
  // The unlocked read saves a lock per character, so no other thread may use this stream
  // meanwhile.
  int ch = getc_unlocked(f);
  while (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') ch = getc_unlocked(f);
  if (ch == EOF) return EOF;
  bool negative = false;
  if (ch == '-' || ch == '+') {
    negative = ch == '-';
    ch = getc_unlocked(f);
  }
  if (ch < '0' || ch > '9') {
    // As the formatted reader: the sign stays read, the character that is no digit does not.
    if (ch != EOF) ungetc(ch, f);
    return 0;
  }
  // The magnitude saturates like the formatted reader's long long: a number that does not
  // fit shows as the largest long long of its sign.
  unsigned long long m = 0;
  bool saturated = false;
  // The negative side reaches one further, as the magnitude of LLONG_MIN is 2^63.
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; ch >= '0' && ch <= '9'; ch = getc_unlocked(f)) {
    const unsigned d = static_cast<unsigned>(ch - '0');
    // Tests before multiplying, so m never overflows. With the positive limit and d = 7, m may be
    // up to 922337203685477580, which gives exactly the limit; with d = 8 that same m saturates.
    // Later digits are still consumed, so the whole number leaves the stream.
    if (!saturated && m <= (limit - d) / 10) m = m * 10 + d;
    else saturated = true;
  }
  // Putting the character back also keeps the line number right: a line end after a refused number
  // is not yet counted.
  if (ch != EOF) ungetc(ch, f);
  if (saturated) m = limit;
  // 2^63 has no positive long long, so LLONG_MIN is named directly instead of negating a cast
  // value.
  const long long value = negative ? (m == 9223372036854775808ULL ? LLONG_MIN : -static_cast<long long>(m))
                                   : static_cast<long long>(m);
  if (value < INT_MIN || value > INT_MAX) RefuseInt(f, src, value);
  *v = static_cast<int>(value);
  return 1;
}

// Runs fscanf once per directive and adds up the results, so each value can be checked before it
// is stored. With "%d %d" the input "7 x" stores 7 and returns 1, and an input already at its end
// returns EOF.
int ScanChecked(FILE* f, const ScanSource& src, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int converted = 0;
  Directive d;
  const char* p = format;
  bool first = true;
  while (NextDirective(&p, &d)) {
    int got;
    char shown[64];
    if (d.suppressed || d.conversion == '%' || d.conversion == 0) {
      // Literal text, %% and skipped items store nothing and count nothing.
      got = std::fscanf(f, d.text.c_str());
      // EOF is returned only while nothing has been converted; later the count so far is the
      // result, as with fscanf.
      if (got == EOF && first) {
        va_end(args);
        return EOF;
      }
      continue;
    }
    switch (d.conversion) {
      case 'd':
      case 'i': {
        long long v = 0;
        got = std::fscanf(f, d.text.c_str(), &v);
        if (got == 1) {
          // The value is read into a local, and the caller's pointer is fetched only once it has
          // passed, so a refused or missing value leaves the target untouched.
          if (v < INT_MIN || v > INT_MAX) {
            va_end(args);
            RefuseInt(f, src, v);
          }
          *va_arg(args, int*) = static_cast<int>(v);
        }
        break;
      }
      case 'L': {
        long v = 0;
        errno = 0;
        got = std::fscanf(f, d.text.c_str(), &v);
        if (got == 1) {
          // There is no wider type to read into here, so the two end values stand for overflow. A
          // number that is exactly LONG_MAX or LONG_MIN is refused too.
          if (v == LONG_MAX || v == LONG_MIN) {
            std::snprintf(shown, sizeof shown, "%ld", v);
            va_end(args);
            Refuse(f, src, shown, "does not fit an integer");
          }
          *va_arg(args, long*) = v;
        }
        break;
      }
      case 'f': {
        double v = 0.0;
        got = std::fscanf(f, d.text.c_str(), &v);
        if (got == 1) {
          if (!std::isfinite(v)) {
            std::snprintf(shown, sizeof shown, "%g", v);
            va_end(args);
            Refuse(f, src, shown, "is not a finite number");
          }
          *va_arg(args, double*) = v;
        }
        break;
      }
      case 'F': {
        float v = 0.0f;
        got = std::fscanf(f, d.text.c_str(), &v);
        if (got == 1) {
          // The limit is that of float: 1e39 becomes infinite here, although %lf would accept it.
          if (!std::isfinite(v)) {
            std::snprintf(shown, sizeof shown, "%g", static_cast<double>(v));
            va_end(args);
            Refuse(f, src, shown, "is not a finite number");
          }
          *va_arg(args, float*) = v;
        }
        break;
      }
      default:  // %c, %s, %[ and the rest store what they read unchecked
        got = std::fscanf(f, d.text.c_str(), va_arg(args, void*));
        break;
    }
    if (got != 1) {
      va_end(args);
      // A mismatch on the first item gives 0, the end of the file there gives EOF, and a stop
      // after two values gives 2.
      return (got == EOF && first) ? EOF : converted;
    }
    ++converted;
    first = false;
  }
  va_end(args);
  return converted;
}

namespace {

// What a name that exists but holds no readable data is, for the refusal.
std::string NotAFile(const struct stat& st) {
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "it is a pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

}  // namespace

FILE* OpenReadable(const char* name) {
  FILE* f = std::fopen(name, "r");
  struct stat st;
  // Asks the open descriptor rather than the name, so the answer concerns the very file that will
  // be read.
  if (f && fstat(fileno(f), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  if (f) SkipByteOrderMark(f);
  return f;
}

bool NameExists(const char* name) {
  struct stat st;
  // lstat does not follow links, which is what makes a link without a target count as existing.
  return lstat(name, &st) == 0;
}

std::string UnreadableReason(const char* name) {
  struct stat st;
  std::string why = std::string("'") + name + "': ";
  if (lstat(name, &st) != 0) return why + std::strerror(errno);
  // When stat succeeds on a link it overwrites st with the target's data, so the tests below judge
  // the target and not the link.
  if (S_ISLNK(st.st_mode) && stat(name, &st) != 0) {
    char target[512];
    const ssize_t n = readlink(name, target, sizeof target - 1);
    // readlink writes no terminating zero; one byte was kept free for it, and a failure (-1)
    // leaves an empty string.
    target[n > 0 ? n : 0] = 0;
    return why + "it is a link to '" + target + "', which does not exist";
  }
  if (S_ISDIR(st.st_mode)) return why + std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return why + NotAFile(st);
  if (access(name, R_OK) != 0) return why + std::strerror(errno);
  return why + "it cannot be read";
}

// Call it before anything else is read, since a partial match goes back to the start of the file.
// That rewind is needed because only one pushed-back character is guaranteed, while up to three
// were read.
void SkipByteOrderMark(FILE* f) {
  const int a = std::getc(f);
  if (a == 0xEF) {
    const int b = std::getc(f);
    if (b == 0xBB) {
      const int c = std::getc(f);
      if (c == 0xBF) return;
      if (c != EOF) std::ungetc(c, f);
    }
    // Not a mark: the text starts again at its first byte.
    std::rewind(f);
    return;
  }
  if (a != EOF) std::ungetc(a, f);
}

FILE* OpenOptional(const char* name, const char* mode, int exit_code) {
  struct stat st;
  // Other failures of stat, such as a missing permission, fall through to fopen, whose errno then
  // gives the reason.
  if (stat(name, &st) != 0 && errno == ENOENT) {
    // Only a name that does not exist is absent: a link whose target is gone is a name the
    // user gave, and the file it stood for cannot be read.
    struct stat link;
    if (lstat(name, &link) != 0 || !S_ISLNK(link.st_mode)) return nullptr;
    char target[512];
    const ssize_t n = readlink(name, target, sizeof target - 1);
    target[n > 0 ? n : 0] = 0;
    Log("Error: cannot read file '%s': it is a link to '%s', which does not exist\n", name, target);
    EndProcess(exit_code);
  }
  FILE* f = std::fopen(name, mode);
  // Saved at once, because later calls may change errno.
  const int reason = f ? 0 : errno;
  if (f && fstat(fileno(f), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A directory or a device opens on some systems, but holds no data of a case.
    std::fclose(f);
    Log("Error: cannot read file '%s': %s\n", name, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : NotAFile(st).c_str());
    EndProcess(exit_code);
  }
  if (f) {
    // A text file saved with a UTF-8 byte-order mark holds its records after the mark.
    if (!std::strchr(mode, 'b')) SkipByteOrderMark(f);
    return f;
  }
  // Reached when the name vanished between stat and fopen; it then counts as absent like any
  // other.
  if (reason == ENOENT) return nullptr;
  Log("Error: cannot read file '%s': %s\n", name, std::strerror(reason));
  EndProcess(exit_code);
}

void RefuseRecord(const ScanSource& src, long line, const char* fmt, ...) {
  // A longer reason is cut to 255 characters.
  char reason[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(reason, sizeof reason, fmt, ap);
  va_end(ap);
  Log("Error in file %s, line %ld: %s\n", src.file, line, reason);
  EndProcess(src.exit_code);
}

long RecordStart(FILE* f) {
  int ch;
  while ((ch = std::getc(f)) != EOF && std::isspace(ch)) {
  }
  // Putting the character back makes the position that of the value itself. At the end of the file
  // the result is the file's length.
  if (ch != EOF) std::ungetc(ch, f);
  return std::ftell(f);
}

void RequireLineEnd(FILE* f, const ScanSource& src, const char* record, int values, long start) {
  int ch;
  while ((ch = std::getc(f)) == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') {
  }
  if (ch == '\n' || ch == EOF) return;
  // getc has moved one past the offending character, hence the step back.
  const long at = std::ftell(f) - 1;
  const long line = LineOfPosition(src.file, at);
  const long first = start >= 0 ? LineOfPosition(src.file, start) : line;
  if (first < line)
    RefuseRecord(src, first, "the %s is cut short: it holds fewer than its %d values and took the last of them from "
                 "line %ld", record, values, line);
  if (start >= 0)
    RefuseRecord(src, line, "the %s holds more than its %d values", record, values);
  RefuseRecord(src, line, "the %s does not end at its line end after its %d values (this line holds more values, or "
               "the line before is cut short and the record ran on into this one)", record, values);
}

bool AtEndOfRecords(FILE* f, const ScanSource& src, int got, int want) {
  if (got == want) return false;
  // Taken before the white space is skipped, so the message names the line where reading stopped,
  // not a later one.
  const long at = std::ftell(f);
  int ch;
  while ((ch = std::fgetc(f)) != EOF && std::isspace(ch)) {
  }
  // A got of 0 or EOF with nothing left is a normal end; a got of 2 out of 3 is a record broken
  // off.
  if (ch == EOF && got <= 0) return true;
  const long line = LineOfPosition(src.file, at);
  if (ch == EOF) RefuseRecord(src, line, "the record ends after %d of its %d values", got, want);
  std::string word(1, static_cast<char>(ch));
  while (word.size() < 40 && (ch = std::fgetc(f)) != EOF && !std::isspace(ch)) word += static_cast<char>(ch);
  // After EOF or 0 the bad word is value 1; after two converted values it is value 3.
  RefuseRecord(src, line, "%s is not a number (value %d of %d of the record)", word.c_str(), got < 0 ? 1 : got + 1,
               want);
}

bool LineRecords::Next() {
  text.clear();
  words.clear();
  int ch;
  while ((ch = std::getc(f)) != EOF && ch != '\n') text += static_cast<char>(ch);
  // A last line without a line end still counts as a line; only an end with no characters stops
  // the reading, and line then keeps its number.
  if (ch == EOF && text.empty()) return false;
  ++line;
  size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    // A carriage return before the line end is white space to isspace, so it stays in text but
    // never reaches a word.
    const size_t start = k;
    while (k < text.size() && !std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    if (k > start) words.push_back(text.substr(start, k - start));
  }
  return true;
}

void LineRecords::Refuse(const char* fmt, ...) const {
  char reason[320];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(reason, sizeof reason, fmt, ap);
  va_end(ap);
  RefuseRecord(src, line, "%s", reason);
}

std::string LineRecords::Shown(size_t k) const {
  if (k >= words.size()) return std::string();
  std::string w = words[k].substr(0, 40);
  for (char& c : w)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return w;
}

void LineRecords::Expect(size_t n, const char* record) const {
  if (words.size() < n) Refuse("the %s ends after %zu of its %zu values", record, words.size(), n);
  // Shown(n) is the first word too many, as words count from 0.
  if (words.size() > n) Refuse("the %s holds more than its %zu values ('%s' after them)", record, n, Shown(n).c_str());
}

int LineRecords::Whole(size_t k) const {
  if (k >= words.size()) Refuse("the record ends after %zu values", words.size());
  const char* p = words[k].c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  // The conversion must use up the word: "1.5" stops at the point and is refused.
  if (end == p || *end != 0) Refuse("'%s' is not a whole number", Shown(k).c_str());
  // ERANGE catches what overflows long long, the comparisons what overflows only int, such as
  // 3000000000.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) Refuse("'%s' does not fit an integer", Shown(k).c_str());
  return static_cast<int>(v);
}

double LineRecords::Real(size_t k) const {
  if (k >= words.size()) Refuse("the record ends after %zu values", words.size());
  const char* p = words[k].c_str();
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p || *end != 0) Refuse("'%s' is not a number", Shown(k).c_str());
  // strtod accepts "nan" and "inf" as whole words and turns 1e999 into infinity, so this test is
  // what stops them.
  if (!std::isfinite(v)) Refuse("'%s' is not a finite number", Shown(k).c_str());
  return v;
}

void CheckLineWords(FILE* f, const ScanSource& src, long start, const char* kinds) {
  if (start < 0) return;
  const long pos = std::ftell(f);
  if (pos < 0 || std::fseek(f, start, SEEK_SET) != 0) return;
  LineRecords in(f, src);
  const bool read = in.Next();
  // Restored before any check, so the caller goes on reading where it stood even when nothing was
  // read.
  std::fseek(f, pos, SEEK_SET);
  if (!read) return;
  // A line with fewer words than kinds passes here; the number of values is not checked.
  const size_t n = std::min(in.words.size(), std::strlen(kinds));
  for (size_t k = 0; k < n; ++k) {
    // Checked quietly first: the line number is counted only for a refusal.
    const char* p = in.words[k].c_str();
    char* end = nullptr;
    errno = 0;
    bool ok;
    if (kinds[k] == 'i') {
      const long long v = std::strtoll(p, &end, 10);
      ok = end != p && *end == 0 && errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
    } else {
      const double v = std::strtod(p, &end);
      ok = end != p && *end == 0 && std::isfinite(v);
    }
    if (ok) continue;
    in.line = LineOfPosition(src.file, start);
    // Repeats the failed conversion only for its message; these tests match those above, so the
    // call ends the run.
    if (kinds[k] == 'i') in.Whole(k);
    else in.Real(k);
  }
}
