#include "grid/geodata.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <string>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/scan.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

constexpr long kScanLimit = 500000000;  // records or characters of one pass
constexpr int kSpare = 5002;            // room for points added by the grid editor

enum class Layout { Tagged, Numbered, Commas, Blanks, Raster };

struct Source {
  const char* name;
  Layout layout;
};

constexpr Source kSources[] = {{"geodata", Layout::Tagged},
                               {"geodatk", Layout::Numbered},
                               {"geodatm", Layout::Commas},
                               {"geodatn", Layout::Blanks},
                               {"lumbrix", Layout::Raster}};

// The side log "boogie.bed", open for the whole read.
struct BedLog {
  FILE* f = nullptr;
  void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
  }
  // A refused file: the line in "boogie.bed" (and, with `alsoLog`, in "boogie"), then the end.
  [[noreturn]] void Refuse(bool alsoLog, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::fputs(text, f);
    std::fclose(f);
    if (alsoLog) Log("%s", text);
    EndProcess(-1);
  }
};

// What the scan of a file saw last, for the "Probable error" lines.
struct ScanState {
  ScanSource file;         // the file, for the refusal of a value that is not finite
  int lastChar = ' ';      // last character taken by the character scan ("geodata")
  int lastConverted = -1;  // values converted by the last formatted read (-1: end of file)
};

// A tagged record ("E x y z", "S x1 y1 x2 y2") that did not convert whole: cut short (the
// next record's letter or the end of the file follows) or holding a word that is no number.
[[noreturn]] void RefuseTaggedRecord(FILE* f, const ScanSource& src, char letter, long start, int got, int want) {
  int ch;
  while ((ch = std::fgetc(f)) != EOF && std::isspace(ch)) {
  }
  const long line = LineOfPosition(src.file, start);
  const int values = got < 0 ? 0 : got;
  if (ch == EOF || ch == 'E' || ch == 'S' || ch == 'Z')
    RefuseRecord(src, line, "the %c record ends after %d of its %d values", letter, values, want);
  std::string word(1, static_cast<char>(ch));
  while (word.size() < 40 && (ch = std::fgetc(f)) != EOF && !std::isspace(ch)) word += static_cast<char>(ch);
  for (char& c : word)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  RefuseRecord(src, line, "'%s' is not a number (value %d of the %c record)", word.c_str(), values + 1, letter);
}

// The last value of a tagged record ends at a blank, a line end or the end of the file: "1.#QNAN"
// would read as 1 and pass its rest over as text between records.
void RequireValueEnd(FILE* f, const ScanSource& src, char letter, long start) {
  const int ch = std::fgetc(f);
  if (ch == EOF || std::isspace(ch)) {
    if (ch != EOF) std::ungetc(ch, f);
    return;
  }
  std::string word(1, static_cast<char>(ch));
  for (int c; word.size() < 40 && (c = std::fgetc(f)) != EOF && !std::isspace(c);) word += static_cast<char>(c);
  for (char& c : word)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  RefuseRecord(src, LineOfPosition(src.file, start), "the last value of the %c record runs on into '%s': it is not a "
               "number", letter, word.c_str());
}

// The largest plan coordinate and the largest level of a bed point, in metres after the scale
// and shift of F 225: a survey lies within a million kilometres of its origin and no bed
// within a hundred kilometres of its datum. A value beyond them is a damaged number (1e308,
// a word turned 4294967296): the interpolation would overflow on it and write its grid
// points as 0, or build its bed out of it.
constexpr double kPlanLimit = 1e9;
constexpr double kLevelLimit = 1e5;

// A bed point whose plan position or level lies beyond those limits ends the run, with the
// file, the line and the value. `scaled`: the values still get F 225's scale and shift.
void RequireBedPointValues(const ScanSource& src, long start, const double* v, bool scaled) {
  static const char* const kNames[3] = {"x", "y", "level"};
  for (int k = 0; k < 3; ++k) {
    const double value = scaled ? v[k] * F225_1 + F225_2 : v[k];
    const double limit = k < 2 ? kPlanLimit : kLevelLimit;
    if (!(std::fabs(value) <= limit)) {
      const long line = LineOfPosition(src.file, start);
      if (scaled && (F225_1 != 1.0 || F225_2 != 0.0))
        RefuseRecord(src, line, "the bed point's %s %g (%g after the scale and shift of F 225) lies beyond %g m",
                     kNames[k], v[k], value, limit);
      RefuseRecord(src, line, "the bed point's %s %g lies beyond %g m", kNames[k], v[k], limit);
    }
  }
}

// A Z record ends the points: an E record after it (a "Z 0 0 0" line left inside the file
// when two files were joined, or typed in) would end the reading there and leave every point
// below it out of the bed without a word. Only text that holds no point record may follow.
void RequireNoPointAfterEnd(FILE* f, const ScanSource& src, long zAt) {
  const long back = std::ftell(f);
  for (long chars = 0; chars < kScanLimit; ++chars) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    if (ch != 'E') continue;
    const long start = std::ftell(f);
    double v[3];
    if (std::fscanf(f, "%lf %lf %lf", &v[0], &v[1], &v[2]) != 3) {
      std::fseek(f, start, SEEK_SET);
      continue;
    }
    const long line = LineOfPosition(src.file, start);
    RefuseRecord(src, line, "an E record follows the Z record of line %ld, which ends the points: the points "
                 "after it would be left out of the bed", LineOfPosition(src.file, zAt));
  }
  std::fseek(f, back, SEEK_SET);
}

// The point records of the four point layouts, in file order, up to `limit` points: calls
// take(x, y, z, number) for each complete record (number: the line number of "geodatk",
// 0 otherwise) and returns how many it took. A record that does not convert ends the scan;
// a value that is not a finite number ends the run (the checked scan of the file).
template <class Take>
long ScanPoints(FILE* f, Layout layout, long limit, ScanState& st, Take&& take) {
  long taken = 0;
  double v[4];
  if (layout == Layout::Tagged) {
    for (long chars = 0; chars < kScanLimit && taken < limit; ++chars) {
      const int ch = std::fgetc(f);
      if (ch == EOF) break;
      st.lastChar = ch;
      if (ch == 'Z') {
        RequireNoPointAfterEnd(f, st.file, std::ftell(f) - 1);
        break;
      }
      if (ch == 'E') {
        const long start = std::ftell(f);
        st.lastConverted = ScanChecked(f, st.file, "%lf %lf %lf", &v[0], &v[1], &v[2]);
        if (st.lastConverted != 3) RefuseTaggedRecord(f, st.file, 'E', start, st.lastConverted, 3);
        RequireValueEnd(f, st.file, 'E', start);
        RequireBedPointValues(st.file, start, v, true);
        take(v[0], v[1], v[2], 0L);
        ++taken;
      } else if (ch == 'S') {
        // A window x1 y1 x2 y2: read and not used.
        const long start = std::ftell(f);
        st.lastConverted = ScanChecked(f, st.file, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
        if (st.lastConverted != 4) RefuseTaggedRecord(f, st.file, 'S', start, st.lastConverted, 4);
        RequireValueEnd(f, st.file, 'S', start);
      }
    }
    return taken;
  }
  for (long records = 0; records < kScanLimit && taken < limit; ++records) {
    long number = 0;
    int want = 3;
    const long start = RecordStart(f);
    switch (layout) {
      case Layout::Numbered:
        want = 4;
        st.lastConverted = ScanChecked(f, st.file, "%ld,%lf,%lf,%lf,", &number, &v[0], &v[1], &v[2]);
        break;
      case Layout::Commas:
        st.lastConverted = ScanChecked(f, st.file, "%lf,%lf,%lf", &v[0], &v[1], &v[2]);
        break;
      default:
        st.lastConverted = ScanChecked(f, st.file, "%lf %lf %lf", &v[0], &v[1], &v[2]);
        break;
    }
    // Only the end of the file ends the points: a record cut short or a word that is no
    // number in mid-file would leave every later point unread.
    if (st.lastConverted != want && AtEndOfRecords(f, st.file, st.lastConverted, want)) break;
    RequireBedPointValues(st.file, start, v, false);
    take(v[0], v[1], v[2], number);
    ++taken;
  }
  return taken;
}

// The first line of a raster: nrows and ncols, refused unless both are positive and their
// product is a usable point count.
void RasterSize(FILE* f, BedLog& bed, int* nrows, int* ncols) {
  if (std::fscanf(f, "%d %d", nrows, ncols) != 2) {
    std::fclose(f);
    bed.Refuse(false, "Error reading file, two integers are required initially\n\n");
  }
  if (*nrows < 1 || *ncols < 1 || static_cast<long>(*nrows) * *ncols > kScanLimit) {
    std::fclose(f);
    bed.Refuse(true, "Error reading file lumbrix: a raster of %d rows and %d columns cannot be used\n\n", *nrows,
               *ncols);
  }
  // Every level takes at least a digit and a separator: a header that asks for far more
  // levels than the file can hold is refused before any memory is reserved for them (a file
  // cut short within reach of its count meets the line checks of the reading pass).
  struct stat st;
  const long points = static_cast<long>(*nrows) * *ncols;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && points > static_cast<long>(st.st_size) + 1000) {
    std::fclose(f);
    bed.Refuse(true,
               "Error reading file lumbrix: a raster of %d rows and %d columns needs %ld levels, more than its %ld "
               "bytes can hold\n\n",
               *nrows, *ncols, points, static_cast<long>(st.st_size));
  }
}

// Counting pass: the number of points of the file.
long CountPoints(FILE* f, Layout layout, BedLog& bed, ScanState& st) {
  if (layout == Layout::Raster) {
    int nrows = 0, ncols = 0;
    RasterSize(f, bed, &nrows, &ncols);
    return static_cast<long>(nrows) * ncols;
  }
  return ScanPoints(f, layout, kScanLimit, st, [](double, double, double, long) {});
}

template <class T>
T* NewZeroed(long n, BedLog& bed) {
  T* p = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
  if (!p) bed.Refuse(true, "Error: no memory for %ld bed points\n", n);
  return p;
}

// Reading pass of a raster: the points and, while no block exists, the structured grid of
// block 1 (columns 2 .. nrows in i, 2 .. ncols in j).
long ReadRaster(FILE* f, BedLog& bed) {
  int nrows = 0, ncols = 0;
  RasterSize(f, bed, &nrows, &ncols);
  const bool makeGrid = NoBlocks == 0;
  if (makeGrid && (nrows >= inumber || ncols >= jnumber || !xcoord || !ycoord || !zval)) {
    std::fclose(f);
    bed.Refuse(true,
               "Error reading file lumbrix: a raster of %d rows and %d columns does not fit the grid of G 1 "
               "(%d x %d grid lines)\n\n",
               nrows, ncols, inumber, jnumber);
  }
  std::vector<double> ys(ncols);
  for (int k = 0; k < ncols; ++k) {
    if (std::fscanf(f, "%lf", &ys[k]) != 1 || !std::isfinite(ys[k])) {
      std::fclose(f);
      bed.Refuse(false, "Error reading file, first line, j=%d\n\n", k + 1);
    }
    if (makeGrid) ycoord[1][k + 1] = ys[k];
  }
  long stored = 0;
  for (int r = 0; r < nrows; ++r) {
    double x;
    if (std::fscanf(f, "%lf", &x) != 1 || !std::isfinite(x)) {
      std::fclose(f);
      bed.Refuse(false, "Error reading file, first number line, j=%d\n\n", r + 1);
    }
    for (int k = 0; k < ncols; ++k) {
      double z;
      if (std::fscanf(f, "%lf", &z) != 1 || !std::isfinite(z)) {
        std::fclose(f);
        bed.Refuse(false, "Error reading file, line %d, number, %d\n\n", k + 1, r + 1);
      }
      if (!(std::fabs(z) <= kLevelLimit && std::fabs(x) <= kPlanLimit && std::fabs(ys[k]) <= kPlanLimit)) {
        std::fclose(f);
        bed.Refuse(true, "Error reading file lumbrix: the point of row %d, column %d (x %g, y %g, level %g) lies beyond "
                   "%g m in plan or %g m in level\n\n", r + 1, k + 1, x, ys[k], z, kPlanLimit, kLevelLimit);
      }
      const long p = static_cast<long>(r) * ncols + k;
      GeoX[p] = x;
      GeoY[p] = ys[k];
      GeoZ[p] = z;
      ++stored;
      if (makeGrid) {
        xcoord[r + 1][k + 1] = x;
        ycoord[r + 1][k + 1] = ys[k];
        zval[r + 1][k + 1][1] = z;
      }
    }
  }
  if (makeGrid) {
    BlockTable[1].istart = 2;
    BlockTable[1].iend = nrows;
    BlockTable[1].jstart = 2;
    BlockTable[1].jend = ncols;
    NoBlocks = 1;
  }
  return stored;
}

// Reading pass of the point layouts.
long ReadPoints(FILE* f, const Source& src, BedLog& bed) {
  ScanState st{{src.name, -1}};
  const bool scaled = src.layout == Layout::Tagged;
  long stored = 0;
  long position = 0;    // where the next point goes
  long previous = -1;   // "geodatk": the number of the line before
  ScanPoints(f, src.layout, NoGeoPoints, st, [&](double x, double y, double z, long number) {
    if (scaled) {
      x = x * F225_1 + F225_2;
      y = y * F225_1 + F225_2;
      z = z * F225_1 + F225_2;
      if (std::fabs(x) > 1e12) bed.Line("xg = %le\n", x);
    }
    if (src.layout == Layout::Numbered && stored > 0) {
      // The point after a line numbered n belongs at position n + 1.
      if (previous < -1 || previous > GeoCapacity - 2) {
        std::fclose(f);
        bed.Refuse(true, "Error reading file %s: line number %ld would place a point outside 0 .. %d\n\n",
                   src.name, previous, GeoCapacity - 1);
      }
      position = previous + 1;
    }
    GeoX[position] = x;
    GeoY[position] = y;
    GeoZ[position] = z;
    GeoMark[position] = 0;
    ++stored;
    ++position;
    previous = number;
  });
  return stored;
}

}  // namespace

void ReadGeodata() {
  BedLog bed;
  bed.f = std::fopen("boogie.bed", "w");
  if (!bed.f) return;

  // The file: the first of the five that opens, or only "geodata.mpi%d" with F 308.
  Source src{};
  char mpiName[64];
  FILE* f = nullptr;
  if (MPIBlocks != 0) {
    std::snprintf(mpiName, sizeof mpiName, "geodata.mpi%d", MPIBlocks);
    src = {mpiName, Layout::Tagged};
    f = OpenOptional(mpiName, "r", -1);
  } else {
    for (const Source& s : kSources)
      if ((f = OpenOptional(s.name, "r", -1))) {
        src = s;
        break;
      }
  }
  if (!f) {
    bed.Line(MPIBlocks != 0 ? "Could not open file geodata\n" : "Could not open file geodata/geodatk/geodatm\n");
    std::fclose(bed.f);
    return;
  }

  ScanState st{{src.name, -1}};
  const long count = CountPoints(f, src.layout, bed, st);
  std::fclose(f);
  NoGeoPoints = static_cast<int>(count);
  bed.Line("Number of points in geodata file: %d\n", NoGeoPoints);
  if (NoGeoPoints == 0) {
    Log("Warning: the bed-point file '%s' holds no point\n", src.name);
    bed.Line("\nProbable error in geodata file. Last read charachter: %c\n", st.lastChar);
    bed.Line("Last read %d number of floating points.\n", st.lastConverted);
  }

  // The arrays of an earlier reading (the window's bed-point commands read again and again)
  // are reused when the points fit, else given back before the new ones are made.
  const long capacity = count + kSpare;
  if (GeoX && GeoY && GeoZ && GeoMark && capacity <= GeoCapacity) {
    std::fill(GeoX, GeoX + GeoCapacity, 0.0);
    std::fill(GeoY, GeoY + GeoCapacity, 0.0);
    std::fill(GeoZ, GeoZ + GeoCapacity, 0.0);
    std::fill(GeoMark, GeoMark + GeoCapacity, 0);
  } else {
    std::free(GeoX);
    std::free(GeoY);
    std::free(GeoZ);
    std::free(GeoMark);
    GeoX = GeoY = GeoZ = nullptr;
    GeoMark = nullptr;
    GeoCapacity = 0;
    double* x = NewZeroed<double>(capacity, bed);
    double* y = NewZeroed<double>(capacity, bed);
    double* z = NewZeroed<double>(capacity, bed);
    int* mark = NewZeroed<int>(capacity, bed);
    GeoX = x;
    GeoY = y;
    GeoZ = z;
    GeoMark = mark;
    GeoCapacity = static_cast<int>(capacity);
  }

  f = OpenReadable(src.name);
  if (!f) {
    bed.Line("Could not open file %s\n", src.name);
    char text[64];
    std::snprintf(text, sizeof text, "could not open file %s ", src.name);
    SetStatusText(text);
    std::fclose(bed.f);
    return;
  }
  const long stored = src.layout == Layout::Raster ? ReadRaster(f, bed) : ReadPoints(f, src, bed);
  std::fclose(f);
  bed.Line("Number of points read from geodata file: %ld\n", stored);
  std::fclose(bed.f);
}
