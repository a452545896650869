// The records that the grid file "unstruc" and the full-state file "alldata" share: points,
// cell and surface topology, blocks, connections, linked pairs, discharge groups, constituent
// releases and nested-block entries, read with formatted input.
#pragma once

#include <cstdio>
#include <vector>

constexpr int kMaxBlocks = 99;        // block records 1 .. 99
constexpr int kMaxConnections = 200;  // connection records 0 .. 199
constexpr int kMaxGroups = 9;

struct BlockRecord;

// Formatted reading of a grid file. The first record that does not convert ends the reading
// quietly: every later read fails and leaves its target as it was (`ok` turns false). A real
// that is not a finite number, or an integer that does not fit, ends the run (-1): no grid
// is built on such a value.
struct GridFile {
  FILE* f = nullptr;
  const char* name = "";
  const char* status = " Error reading unstruc file  ";  // status text of a refused number
  bool ok = true;
  // The file's writer ends every record with a line end: a record must end there, so that one
  // cut short is refused instead of taking its last values from the next line.
  bool lines = false;

  bool Int(int& v);
  bool Real(double& v);
  bool Ints(int* v, int n);
  bool Reals(double* v, int n);
  // A number that indexes a table must lie in lo .. hi; otherwise the run ends (-1).
  void Check(const char* what, long value, long lo, long hi) const;
  // With `lines`: the position of the next record's first value (-1 without), and the check
  // that the record of `values` values just read ends at its line end (the run ends, -1).
  long Start();
  void EndLine(const char* record, int values, long start = -1);
  // With `lines`: the line at `start` of the first or the last record of a section (record
  // `number` of `count`, `values` each) holding `neighbour` values, the width of the section
  // next to it, shows a line lost or doubled within the section: the run ends naming it (-1).
  void SectionEdge(long start, const char* record, int values, int number, int count, int neighbour, bool last);
};

// The five counts against the capacities of F 65 (element 0 of each list spare); a count
// that does not fit sets `status`, logs `firstLine` and the advice, and ends the run (-5).
// Negative counts and more blocks or connections than their tables hold end it with -1.
void CheckGridCapacities(const GridFile& g, const char* status, const char* firstLine);

// The counts of the first line of a grid file, in the order of the file: cells, surfaces,
// blocks, connections, linked pairs, nested-block entries.
void TakeGridCounts(const int n[6]);

void ReadPoints(GridFile& g);
// One cell record of 20 integers (corners, faces, neighbours) into cell c; false when it
// did not convert completely.
bool ReadCellLine(GridFile& g, int c);
void ReadSurfaces(GridFile& g);
// One block record of 17 integers and 2 reals; `active` = 1 when iend is above 2. False when
// it did not convert completely.
bool ReadBlockLine(GridFile& g, BlockRecord& r);
// The ranges of a block record read from a file against the grid's tables.
void CheckBlockRanges(const GridFile& g, const BlockRecord& r);
void ReadConnections(GridFile& g);
void ReadLinkedPairs(GridFile& g);
// Discharge groups 1 to 9: head lines of format 0 (six integers) or of the later formats
// (seven, with the polygon points). With `checkTopLevel` the top level is raised or
// warned about as the grid reader does.
void ReadGroups(GridFile& g, int format, bool checkTopLevel);
void ReadReleases(GridFile& g);
void ReadNestEntries(GridFile& g);

// The bottom cell a level record of a grid file gives its grid point (i, j), with the file
// position of the record (for the line of a refusal).
struct ColumnRecord {
  int block, i, j, c;
  long start;
  double x = 0.0, y = 0.0;  // the plan position the record gives its grid point
};
// Checks the bottom cells of the level records against the topology just read: each names a
// bottom cell (or 0), no cell for a grid point that is no column of any block, no cell for
// two grid points, one cell for a grid point named twice, and a cell whose neighbour across a
// side lies in the column of the same block that the record of that column names. A record
// that fails ends the run (-1) naming the file and its line.
// `record` names the record in the messages ("level line").
void CheckColumnRecords(const GridFile& g, const char* record, const std::vector<ColumnRecord>& records);
// The bed level and the water level a level record gives its grid point (i, j) lie within a
// hundred kilometres of the datum, the bound the "bedres" reader puts on the same levels: a
// record beyond it (1e308, a level that gained digits) ends the run (-1) with its line, before
// a grid is built on it or a "bedres" written that no reading takes back.
void RequireLevelsInRange(const GridFile& g, const char* record, long start, int i, int j, double bed, double water);
// The file must end after its last record: anything but white space left is refused (-1) with
// its line.
void RequireFileEnd(GridFile& g);
