// Five small river beds that are not a uniform channel, as "koosurf" texts: the shapes on which
// grid generators and flows go wrong (dry banks on a bend, an island, a steep dam face, a bed
// step, columns of unequal depth across a section).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct UnevenBed {
  const char* name;
  std::string koosurf;  // lines "i j x y zbed zsurf"
  int ni, nj;           // grid points in i and j
  double lowestBed, highestSurface;
};

// A bend of 90 degrees (radius 20 m at the centre line, 11 x 9 points): a parabolic section
// 2 m deep at the centre whose banks rise 0.6 m above the water (dry points on both sides).
UnevenBed MeanderWithDryBanks();
// A straight reach 1.5 m deep (12 x 9 points, 2 m by 1 m) with an island whose top lies 0.3 m
// above the water and whose flanks slope down over one grid line.
UnevenBed ReachWithIsland();
// A reservoir deepening from 2 to 8 m towards a dam whose face rises 8.5 m over 2 m to a dry crest.
UnevenBed ReservoirWithDamFace();
// A flat channel 2.5 m deep whose bed rises by 1.5 m over 0.5 m half way down.
UnevenBed BedStep();
// A section whose points are 0.1, 0.4, 1.2, 2.5, 2.4, 1.0 and 0.3 m deep, varying along the reach.
UnevenBed UnequalColumns();

std::vector<UnevenBed> FiveUnevenBeds();

// A small reach of 8 x 5 points (0.5 m by 0.25 m) falling 1/2000, water at 20.30 m: a bank on its
// south side (lines j = 1 and 2 raised 0.34 and 0.17 m, the first dry) and a steep north bank
// (j = 5 raised 0.42 m), as a "koosurf" text.
std::string BankedReachKoosurf();

// "G 1" with room for the bed and `levels` grid levels, and "G 3" planes from the lowest bed to the
// highest surface (the level-plane generators read them).
std::string GridDataSets(const UnevenBed& bed, int levels);

// A sloping reach of ni x nj grid points dx by dy apart as a "koosurf" text: bed and water fall by
// `fall` a grid line from bed0 and water0 at i = 1, and departure(i, j) is added to the bed; with
// `mirror` the departures are taken across the reach (j read as nj + 1 - j): its mirror image.
std::string SlopingReachKoosurf(int ni, int nj, double dx, double dy, double bed0, double water0, double fall,
                                const std::function<double(int i, int j)>& departure, bool mirror);

// A "koosurf" text from a table of points "x y zbed" (j running fastest, ni x nj of them) under
// water at `level`, or its mirror image across the channel: the point (i, nj + 1 - j) at
// (x, reflect - y), so that a run on the image can be compared with the run on the bed.
std::string KoosurfFromPoints(const char* points, int ni, int nj, double reflect, bool mirror, double level = 10.0);
