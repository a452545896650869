// The level files of the structured grid: "koordina" (coordinates, bed and water levels)
// and "koomink" / "koomin" (lowest level of the movable bed), read after the grid file.
#pragma once

// Plan extent of the points set from the grid file's level records; it scales the
// tolerance of the "koomink" point check.
struct PlanExtent {
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  void Add(double x, double y) {
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  bool Empty() const { return xmin > xmax || ymin > ymax; }
};

// Level step 1: reads "koordina" when present, warns about F 112, and sets the water level
// of nested blocks from their parents for F 238 = 3 or 5.
void ReadKoordina();

// Level step 2: the lower limit of the movable bed (Surfaces plane 3, and plane 5 with sand
// slides) from "koomink", "koomin" or the control data sets F 41, F 42, F 375 and F 450.
// Returns 0, or -58 when a point of the file does not match the grid.
int ReadLowerBedLimit(const PlanExtent& extent);
