// A straight rectangular channel as a grid file "unstruc" (format 3 unless asked otherwise): nx x ny water
// columns of nz cells each, one block, flat bed and water surface, discharge group 1 on
// the west faces (inflow) and group 2 on the east faces (outflow).
//
// Numbering (the same as scripts/make_channel.py writes), the one the grid generator gives
// the same block, so that a grid regenerated from the channel's levels is the same grid:
// - columns i = istart .. istart + nx - 1, j = jstart .. jstart + ny - 1 (istart = jstart = 2);
// - cells column by column (j outer, i inner), each column from its bottom cell upward;
// - each cell takes over the faces (with their points) of its west, south and lower
//   neighbours and makes its other faces in the order S, E, N, W, B, T, with a point for each
//   corner still without one, in ascending corner order of each new face.
#pragma once
#include <functional>
#include <string>

struct ChannelCase {
  int nx = 2, ny = 1, nz = 2;       // columns in i and j, cells per column
  double dx = 2.0, dy = 1.0;        // column size in plan (m)
  double depth = 1.0;               // water depth (m)
  double bed = 0.0;                 // bed level at the upstream end (m)
  double slope = 0.0;               // bed slope along i (bed falls by slope x distance)
  // Bed level at plan position x (m); when set it takes the place of bed and slope (a trench,
  // a ridge). The water surface stays at bed + depth.
  std::function<double(double x)> bed_at;
  double x0 = 0.0, y0 = 0.0;        // plan position of grid point (istart - 1, jstart - 1)
  double discharge = 1000.0;        // discharge of groups 1 and 2 (l/s); 0 = no groups
  int istart = 2, jstart = 2;       // first column indexes of the block
  int levels = 200;                 // "TO" value of the groups (top cell layer)
  // Layout of the file: 3 (level records per grid point) or 0, 1, 2 (a table of the bottom
  // cells of the columns; 0 without the group points, 2 with the G 1 sizes in the header).
  int format = 3;
};

// Grid sizes of data set G 1 that hold the channel: at least the last column + 1, and 4.
int ChannelInumber(const ChannelCase& c);
int ChannelJnumber(const ChannelCase& c);
// Counts of the grid.
int ChannelCells(const ChannelCase& c);
int ChannelSurfaces(const ChannelCase& c);
int ChannelPoints(const ChannelCase& c);

// The small channel of the term and input tests: 4 x 3 columns (i = 2..5, j = 2..4) of
// 2 m x 1 m, 4 cells of 0.25 m in each, 1 m deep.
ChannelCase FourByThreeChannel();

// The text of the grid file.
std::string ChannelUnstruc(const ChannelCase& c);
// A "control" for the channel: "G 1 inumber jnumber nz+2 1" (the generator makes nz cells in
// a column of nz + 2 levels), followed by the extra lines (task letters and options).
std::string ChannelControl(const ChannelCase& c, const std::string& extra);

// The same channel as a "koosurf" for the grid generator (task Y): (nx + 1) x (ny + 1) grid
// points dx by dy apart, the bed at `bed` (falling by slope x distance), the water surface
// `depth` above the upstream bed.
std::string ChannelKoosurfText(const ChannelCase& c);
// A "koosurf" of ni x nj grid points dx by dy apart from plan position (0, 0), the bed at
// bed(x, y) and the water surface level at `water` everywhere (a bank, a sill, a raised line).
std::string KoosurfOfBed(int ni, int nj, double dx, double dy, const std::function<double(double x, double y)>& bed,
                         double water);
// A "control" for the generated channel: G 1 for nz cells a column, and the generator's
// discharge groups on the upstream and downstream sections (F 314 1 1) carrying the
// discharge (F 237, m3/s; no groups for a discharge of 0), followed by the extra lines.
std::string GeneratedChannelControl(const ChannelCase& c, const std::string& extra);

// Reads "control" (and in a transient run "timei") of the current directory into a fresh
// model and generates the grid from its "koosurf", as task Y does; false when the arrays
// cannot be made or "timei" cannot be read.
bool GenerateFromKoosurf();

// Starts the chosen steady computation from rest, as task W does on a freshly read or
// generated grid (iteration 0, no fluxes yet, the active ranges of the grid), and runs the
// default water-flow driver to its end.
void RunSteadyFlowFromRest();
