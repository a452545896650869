// The OpenFOAM case of the current grid: "blockMeshDict" with one hex block per cell, the
// boundary sorted into patches by the cells' missing neighbours, and the initial fields with
// boundary conditions that match the patch types of the mesh.
#include "output/openfoam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/plan_points.h"

namespace {

constexpr const char* kSeparator = "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n";

struct Patch {
  std::string name, type;
  std::vector<std::array<int, 4>> faces;  // 0-based vertex numbers
};

// The corner points 1..8 of cell c (index 0 unused).
std::array<int, 9> CornersOf(int c) {
  return {0, Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]};
}

// Bed roughness of the exported rough wall function. KORVU's bed law is u / u* = ln(30 y / ks) /
// kappa. OpenFOAM's nutURoughWallFunction is u+ = (ln(E y+) - ln(1 + Cs Ks+)) / kappa in its fully
// rough range (Ks+ = u* Ks / nu above 90, always so on a river bed), that is ln(E y / (Cs Ks)) /
// kappa once Cs Ks+ is large: the two laws are the same when E / (Cs Ks) = 30 / ks, so the
// roughness height written is Ks = E ks / (30 Cs), with OpenFOAM's E = 9.8 and the roughness
// constant Cs = 0.5 of the entry: 0.653 ks. Written as ks itself, it made the bed half as rough
// again (bed shear about 30 % higher). A negative F 16 stands for the Strickler value, as the
// flow takes it.
constexpr double kFoamE = 9.8, kFoamRoughnessConstant = 0.5, kKarman = 0.4;
double FoamRoughnessHeight() {
  const double ks = std::max(Roughness < 0.0 ? std::pow(26.0 / Strickler, 6.0) : Roughness, 1e-5);
  return kFoamE * ks / (30.0 * kFoamRoughnessConstant);
}

// Grid index i of the column of cell c (0 when the cell has no bed cell).
int ColumnI(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity && Bkooi ? Bkooi[b] : 0;
}

std::string SideType() { return F298_1 == 1 ? "symmetryPlane" : "wall"; }

// The outer side faces carry no friction in the computed case (their flow type is 0 unless
// F 70 is 0, 3 or 4), or the K 2 line asks for frictionless sides in the export: then the side
// walls of the OpenFOAM case slip, and k and epsilon see no wall there either.
bool FrictionlessSides() { return K2_1 != 0 || !(F70Option == 0 || F70Option == 3 || F70Option == 4); }

// The patches of the mesh. Faces on the outside that fit none of the six patches (the west
// and east ends of other blocks) go to the wall patch "otherWalls".
std::vector<Patch> SortBoundary() {
  const BlockRecord& r = BlockTable[1];
  std::vector<Patch> patches = {{"freeSurface", "patch", {}}, {"inletWater", "patch", {}},
                                {"outletWater", "patch", {}}, {"bedWall", "wall", {}},
                                {"rightSide", SideType(), {}}, {"leftSide", SideType(), {}},
                                {"otherWalls", "wall", {}}};
  auto add = [&](int patch, const std::array<int, 9>& P, std::array<int, 4> corners) {
    patches[patch].faces.push_back({P[corners[0]] - 1, P[corners[1]] - 1, P[corners[2]] - 1, P[corners[3]] - 1});
  };
  for (int c = 1; c <= NoCells; ++c) {
    const auto P = CornersOf(c);
    const int i = ColumnI(c);
    const bool westFlat = P[1] == P[5] && P[8] == P[4], eastFlat = P[2] == P[6] && P[7] == P[3];
    if (Ccellt[c] == 0) add(0, P, {5, 6, 7, 8});
    if (Ccellw[c] == 0 && !westFlat && i == r.istart) add(1, P, {1, 5, 8, 4});
    if (Ccelle[c] == 0 && !eastFlat && i == r.iend) add(2, P, {2, 3, 7, 6});
    if (Ccellb[c] == 0) add(3, P, {4, 3, 2, 1});
    if (Ccells[c] == 0 && !(P[1] == P[5] && P[6] == P[2])) add(4, P, {1, 2, 6, 5});
    if (Ccellw[c] == 0 && !westFlat && i < r.istart) add(6, P, {1, 5, 8, 4});
    if (Ccelle[c] == 0 && !eastFlat && i > r.iend) add(6, P, {2, 3, 7, 6});
  }
  for (int c = 1; c <= NoCells; ++c) {
    const auto P = CornersOf(c);
    if (Ccelln[c] == 0 && !(P[3] == P[7] && P[8] == P[4])) add(5, P, {3, 4, 8, 7});
  }
  for (int c = 1; c <= NoCells; ++c)
    if (Ccelle[c] == 0 && ColumnI(c) < r.iend) add(5, CornersOf(c), {2, 3, 7, 6});
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellw[c] == 0 && ColumnI(c) > r.istart) add(5, CornersOf(c), {1, 5, 8, 4});
  if (patches.back().faces.empty()) patches.pop_back();
  return patches;
}

void WriteBlockMeshDict(const std::vector<Patch>& patches) {
  OutFile out(CreateOrExit("blockMeshDict"), "blockMeshDict");
  out.Print("/* OpenFOAM grid file from KORVU 2.486 or later %s */\n\n", GetTitle().c_str());
  out.Print("FoamFile \n{\n");
  out.Print("    version      2.0;\n");
  out.Print("    format       ascii;\n\n");
  out.Print("    class        dictionary;\n");
  out.Print("    object       blockMeshDict;\n}\n\n");
  out.Print("%s", kSeparator);
  out.Print("convertToMeters 1;\n\n");
  out.Print("vertices        \n(\n");
  for (int p = 1; p <= NoPoints; ++p)
    out.Print("     (%lf %lf %lf)\n", out.Value(Px[p]), out.Value(Py[p]), out.Value(Pz[p]));
  out.Print(");\n\n");
  out.Print("blocks      \n(\n");
  const int n1 = std::max(1, F516_1), n2 = std::max(1, F516_2), n3 = std::max(1, F516_3);
  for (int c = 1; c <= NoCells; ++c) {
    const auto P = CornersOf(c);
    out.Print("     hex (%d %d %d %d %d %d %d %d)  (%d %d %d) simpleGrading (1 1 1)\n", P[1] - 1, P[2] - 1, P[3] - 1,
              P[4] - 1, P[5] - 1, P[6] - 1, P[7] - 1, P[8] - 1, n1, n2, n3);
  }
  out.Print(");\n\n");
  out.Print("edges \n(\n);\n\n");
  out.Print("boundary    \n(\n");
  for (const Patch& patch : patches) {
    out.Print("   %s\n   {\n", patch.name.c_str());
    out.Print("      type %s;\n", patch.type.c_str());
    out.Print("      faces\n      (\n");
    for (const auto& f : patch.faces) out.Print("         (%d %d %d %d)\n", f[0], f[1], f[2], f[3]);
    out.Print("      );\n");
    out.Print("   }\n\n");
  }
  // The boundary list is a dictionary entry: it ends with ";".
  out.Print(");\n\n");
  out.Print("mergePatchPairs\n(\n);\n\n");
  out.Print("\n\n");
  out.Print("//**************************************************************//\n\n");
  out.Close();
}

// One boundary entry of a field file: the patch, its type, an optional value and any further
// lines of the condition.
struct Entry {
  std::string patch, type, value, extra;
};

struct FieldFile {
  const char* file;
  const char* object;
  const char* cls;
  bool location;
  const char* dimensions;
  const char* internal;
};

void WriteField(const FieldFile& ff, const std::string& comments, const std::vector<Entry>& entries) {
  OutFile out(CreateOrExit(ff.file), ff.file);
  out.Print("%s", comments.c_str());
  out.Print("FoamFile \n{\n");
  out.Print("    version      2.0;\n");
  out.Print("    format       ascii;\n");
  out.Print("    class        %s;\n", ff.cls);
  if (ff.location) out.Print("    location     %c0%c;\n", 34, 34);
  out.Print("    object       %s;\n}\n\n", ff.object);
  out.Print("%s", kSeparator);
  out.Print("dimensions      %s;\n\n", ff.dimensions);
  out.Print("internalField   %s;\n\n", ff.internal);
  out.Print("boundaryField\n{\n");
  for (const Entry& e : entries) {
    out.Print("    %s\n    {\n", e.patch.c_str());
    out.Print("        type            %s;\n", e.type.c_str());
    out.Print("%s", e.extra.c_str());
    if (!e.value.empty()) out.Print("        value           %s;\n", e.value.c_str());
    out.Print("    }\n");
  }
  out.Print("}\n");
  out.Print("\n%s", kSeparator);
  out.Close();
}

struct Areas {
  double ax = 0, ay = 0, a1x = 0, a1y = 0, a2x = 0, a2y = 0;
};

// Areas of the inflow section (first column line of block 1) below F 298's inlet level and of
// the outflow section (last column line) below and above its outlet level.
Areas SectionAreas() {
  Areas a;
  const BlockRecord& r = BlockTable[1];
  auto walk = [&](int i, auto fn) {
    for (int j = r.jstart; j <= r.jend; ++j) {
      int c = ColumnBottomCell(i, j);
      for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps) {
        fn(c);
        c = Ccellt[c];
      }
    }
  };
  auto area = [](int s, const double* v) { return s >= 1 && s < SurfaceCapacity ? v[s] : 0.0; };
  walk(r.istart, [&](int c) {
    if (Pz[Cpoint1[c]] < F298_2) {
      a.ax += area(Csurfw[c], Fareax);
      a.ay += area(Csurfw[c], Fareay);
    }
  });
  walk(r.iend, [&](int c) {
    const double z = Pz[Cpoint1[c]];
    if (z < F298_3) {
      a.a1x += area(Csurfe[c], Fareax);
      a.a1y += area(Csurfe[c], Fareay);
    } else if (z > F298_3) {
      a.a2x += area(Csurfe[c], Fareax);
      a.a2y += area(Csurfe[c], Fareay);
    }
  });
  return a;
}

// Discharge over an area in m/s; 0 with a warning when the area is 0.
double SectionVelocity(double discharge, double area, const char* section) {
  if (area != 0.0) return discharge * 0.001 / area;
  Log("Warning: the %s area of the OpenFOAM case is 0; its velocity is written as 0\n", section);
  return 0.0;
}

}  // namespace

void WriteOpenFoamCase() {
  metric();
  BedMake();
  const std::vector<Patch> patches = SortBoundary();
  WriteBlockMeshDict(patches);

  const std::string title = GetTitle();
  const bool symmetric = F298_1 == 1;
  const bool slipSides = FrictionlessSides();
  const bool outlet2 = F298_3 < 1e10;
  auto header = [&](const char* what) { return Format("/* OpenFOAM %s file from KORVU 2 %s */\n\n", what, title.c_str()); };
  // Side walls: symmetry planes when the mesh says so, else walls with the field's wall
  // condition, or the frictionless one when the case asks for it.
  auto sides = [&](std::vector<Entry>& e, const Entry& wall, const Entry& frictionless, bool slip, bool rightFirst) {
    for (const char* side : rightFirst ? std::array<const char*, 2>{"rightSide", "leftSide"}
                                       : std::array<const char*, 2>{"leftSide", "rightSide"}) {
      Entry x = symmetric ? Entry{side, "symmetryPlane", "", ""} : slip ? frictionless : wall;
      x.patch = side;
      e.push_back(x);
    }
  };
  auto tail = [&](std::vector<Entry>& e, const Entry& wall, const Entry* second) {
    if (second && outlet2) e.push_back(*second);
    // Listed in every field: the mesh has it whenever outer faces fit no other patch.
    Entry w = wall;
    w.patch = "otherWalls";
    e.push_back(w);
    e.push_back({"defaultFaces", "empty", "", ""});
  };

  {
    std::vector<Entry> e = {{"bedWall", "zeroGradient", "", ""},
                            {"freeSurface", "inletOutlet", "uniform 0", "        inletValue      uniform 0;\n"},
                            {"inletWater", "fixedValue", "", "        value      uniform 1;\n"},
                            {"outletWater", "zeroGradient", "", ""}};
    sides(e, {"", "zeroGradient", "", ""}, {}, false, true);
    tail(e, {"", "zeroGradient", "", ""}, nullptr);
    WriteField({"alpha.water", "alpha", "volScalarField", false, "[0 0 0 0 0 0 0]", "uniform 0"}, header("alpha.water"), e);
  }

  const Areas a = SectionAreas();
  const double Q = DischargeGroups[1].discharge;
  {
    const double vin = SectionVelocity(Q, a.ax, "inlet");
    std::string comments = header("U");
    comments += Format("/* Inlet area_x: %20.12lf m2, area_y: %20.12lf m2 */\n", a.ax, a.ay);
    comments += Format("/* Outlet area1_x: %20.12lf m2, outlet area1_y: %20.12lf m2 (lower) */\n", a.a1x, a.a1y);
    comments += Format("/* Outlet area2_x: %20.12lf m2, outlet area2_y: %20.12lf m2 (upper) */\n", a.a2x, a.a2y);
    comments += "/* Use the area information when giving the velocities in the inlet and outlet */\n";
    comments += "/* sections below, by computing the velocity as discharge divided by area.     */\n\n";
    const Entry wall{"", "fixedValue", "uniform (0 0 0)", ""};
    std::vector<Entry> e = {{"freeSurface", "slip", "", ""}, {"bedWall", "fixedValue", "uniform (0 0 0)", ""}};
    sides(e, wall, {"", "slip", "", ""}, slipSides, false);
    e.push_back({"inletWater", "fixedValue", Format("uniform (%lf 0 0)", vin), ""});
    // The outflow takes the velocity profile the flow brings to it; the pressure is fixed there.
    // (A fixed uniform velocity would force a plug profile onto the developed flow.)
    e.push_back({"outletWater", "zeroGradient", "", ""});
    const Entry second{"outlet2", "fixedValue", "uniform (0 0 0)", ""};
    tail(e, wall, &second);
    WriteField({"U", "U", "volVectorField", false, "[0 1 -1 0 0 0 0]", "uniform (0.01 0 0)"}, comments, e);
  }
  {
    const Entry wall{"", "kqRWallFunction", "uniform 0.375", ""};
    std::vector<Entry> e = {{"bedWall", "kqRWallFunction", "uniform 0.375", ""}};
    sides(e, wall, {"", "zeroGradient", "", ""}, slipSides, false);
    e.push_back({"freeSurface", "zeroGradient", "", ""});
    e.push_back({"inletWater", "fixedValue", "uniform 0.375", ""});
    e.push_back({"outletWater", "zeroGradient", "", ""});
    const Entry second{"outlet2", "zeroGradient", "", ""};
    tail(e, wall, &second);
    WriteField({"k", "k", "volScalarField", true, "[0 2 -2 0 0 0 0]", "uniform 0.375"}, header("k"), e);
  }
  {
    const Entry wall{"", "epsilonWallFunction", "uniform 0.375", ""};
    std::vector<Entry> e = {{"bedWall", "epsilonWallFunction", "uniform 0.375", ""}};
    sides(e, wall, {"", "zeroGradient", "", ""}, slipSides, slipSides);
    e.push_back({"freeSurface", "zeroGradient", "", ""});
    e.push_back({"inletWater", "fixedValue", "uniform 1.0", ""});
    e.push_back({"outletWater", "zeroGradient", "", ""});
    const Entry second{"outlet2", "zeroGradient", "", ""};
    tail(e, wall, &second);
    WriteField({"epsilon", "epsilon", "volScalarField", true, "[0 2 -3 0 0 0 0]", "uniform 14.0"}, header("epsilon"), e);
  }
  {
    const Entry wall{"", "nutkWallFunction", "uniform 0", ""};
    std::vector<Entry> e = {{"bedWall", "nutURoughWallFunction", "uniform 0",
                             Format("        value           0;\n        roughnessHeight           %lf;\n"
                                    "        roughnessConstant           %g;\n        roughnessFactor           1;\n"
                                    "        kappa           %g;\n        E           %g;\n",
                                    FoamRoughnessHeight(), kFoamRoughnessConstant, kKarman, kFoamE)}};
    sides(e, wall, {}, false, false);
    e.push_back({"freeSurface", "calculated", "uniform 0", ""});
    e.push_back({"inletWater", "calculated", "uniform 0", ""});
    e.push_back({"outletWater", "zeroGradient", "", ""});
    const Entry second{"outlet2", "zeroGradient", "", ""};
    tail(e, wall, &second);
    WriteField({"nut", "nut", "volScalarField", true, "[0 2 -1 0 0 0 0]", "uniform 0"}, header("nut"), e);
  }
  {
    const Entry wall{"", "fixedFluxPressure", "uniform 0", ""};
    std::vector<Entry> e = {{"bedWall", "fixedFluxPressure", "uniform 0", ""}};
    sides(e, wall, {}, false, false);
    e.push_back({"freeSurface", "zeroGradient", "", ""});
    e.push_back({"inletWater", "fixedFluxPressure", "uniform 0", ""});
    e.push_back({"outletWater", "fixedValue", "uniform 0", ""});
    const Entry second{"outlet2", "fixedFluxPressure", "uniform 0", ""};
    tail(e, wall, &second);
    WriteField({"p_rgh", "p_rgh", "volScalarField", true, "[1 -1 -2 0 0 0 0]", "uniform 0"}, header("p_rgh"), e);
  }
  {
    const Entry wall{"", "zeroGradient", "", ""};
    std::vector<Entry> e = {{"bedWall", "zeroGradient", "", ""}};
    sides(e, wall, {}, false, false);
    e.push_back({"freeSurface", "zeroGradient", "", ""});
    e.push_back({"inletWater", "zeroGradient", "", ""});
    e.push_back({"outletWater", "fixedValue", "uniform 0", ""});
    tail(e, wall, nullptr);
    WriteField({"p", "p", "volScalarField", true, "[0 2 -2 0 0 0 0]", "uniform 0"}, header("p"), e);
  }

  OutFile out(CreateOrExit("levels"), "levels");
  out.Print("Cell no.     levels[m]\n");
  for (int c = 1; c <= NoCells; ++c) out.Print("%d    %lf\n", c, out.Value(Czcenter[c]));
  out.Close();
}

void WriteOpenFoamFiles() { WriteOpenFoamCase(); }
