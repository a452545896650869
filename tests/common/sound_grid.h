// Soundness of an unstructured grid in memory, measured the way an engineer would check a
// mesh: the program's own grid checks, cell volumes, and the closure of every cell and face
// computed from the corner points alone.
#pragma once
#include <string>

struct GridSoundness {
  std::string checkErrors;  // lines with "rror" that the two grid checks appended to "boogie"
  double smallestVolume = 0.0;
  int smallestVolumeCell = 0;
  // Largest |sum of the six outward area vectors of a cell| over the cell's largest face.
  double worstClosure = 0.0;
  int worstClosureCell = 0;
  // Largest |outward vector of a face from Fcell1's corners + the same from Fcell2's| over
  // the grid's largest face; the vectors come from each cell's own corner points.
  double worstSharedFace = 0.0;
  int worstSharedSurface = 0;
  int cells = 0;
};

// Runs metric, BedMake, CheckUnstructuredGrid and CheckGridConnectivity over the whole grid
// (the current directory holds "boogie") and measures the grid.
GridSoundness MeasureGrid();
