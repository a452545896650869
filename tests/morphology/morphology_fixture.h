// Sediment runs on a small channel: its converged flow once per test program (task W, the
// restart files renamed for reading), and cases that start the sediment loop from it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace morphology_test {

// 8 x 2 columns of 0.5 m, 4 cells over 0.4 m depth, 0.2 m3/s.
inline ChannelCase SmallChannel() {
  ChannelCase c;
  c.nx = 8;
  c.ny = 2;
  c.nz = 4;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 200.0;
  return c;
}

inline std::string Control(const ChannelCase& c, const std::string& letters, const std::string& extra) {
  return ChannelControl(c, "F 2 " + letters + "\nF 70 1\nW 1 50\n" + extra);
}

using Files = std::map<std::string, std::string>;

// The converged flow of a channel with its restart files "result" and "bedres" (and the grid).
inline Files ConvergedFlow(const ChannelCase& c, const std::string& sediment, const std::string& name,
                           int iterations = 3000) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  WriteFile(dir + "/control", Control(c, "UWX", "K 1 " + std::to_string(iterations) + "\n" + sediment));
  if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos ||
      std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()) != 0 ||
      std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()) != 0)
    ADD_FAILURE() << "the channel flow did not converge: " << Tail(dir + "/boogie", 2000);
  return {{"unstruc", ReadFile(dir + "/unstruc")}, {"result", ReadFile(dir + "/result")},
          {"bedres", ReadFile(dir + "/bedres")}};
}

// The small channel's flow, once per test program.
inline const Files& SmallChannelFlow() {
  static const Files files = ConvergedFlow(SmallChannel(), "S 1 0.0003 0.03\nN 0 1 1.0\n", "flow");
  return files;
}

inline std::string CaseWith(const std::string& control, const Files& files, const std::string& name = "sediment") {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/control", control);
  for (const auto& [file, text] : files) {
    // A name with a folder makes the folder (a file name taken by a folder cannot be written).
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + file).parent_path());
    WriteFile(dir + "/" + file, text);
  }
  return dir;
}

// A sediment run of the small channel from its converged flow ("F 2 URSX" unless given).
inline std::string SedimentCase(const std::string& extra, const std::string& letters = "URSX",
                                const Files& more = {}) {
  Files files = SmallChannelFlow();
  for (const auto& [file, text] : more) files[file] = text;
  return CaseWith(Control(SmallChannel(), letters, "S 1 0.0003 0.03\nN 0 1 1.0\n" + extra), files);
}

// One number of each column line of a written "bedres" ("bedres.t") by grid point: [i][j].
// A column line holds i, j, the cell, the bed, the surface and two more levels, the last the
// bed-movement plane.
enum class ColumnLine { kBed, kSurface, kPlane };

inline std::map<int, std::map<int, double>> ColumnLineField(const std::string& text, ColumnLine field) {
  std::map<int, std::map<int, double>> z;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    int i, j;
    double cell, bed, surface, s3, s1;
    char extra;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %c", &i, &j, &cell, &bed, &surface, &s3, &s1, &extra) != 7)
      break;
    z[i][j] = field == ColumnLine::kPlane ? s1 : field == ColumnLine::kSurface ? surface : bed;
  }
  return z;
}

inline std::map<int, std::map<int, double>> ColumnLineValues(const std::string& text, bool plane) {
  return ColumnLineField(text, plane ? ColumnLine::kPlane : ColumnLine::kBed);
}

// Bed levels of the grid points of a written "bedres" ("bedres.t"): [i][j].
inline std::map<int, std::map<int, double>> BedLevels(const std::string& text) { return ColumnLineValues(text, false); }

// The bed-movement plane of the grid points of a written "bedres": [i][j].
inline std::map<int, std::map<int, double>> PlaneLevels(const std::string& text) { return ColumnLineValues(text, true); }

// The bed-cell lines of a written "bedres" as numbers: the lines of eight numbers or more (the
// five leading numbers and the layers), past the title, the size line and the column lines.
inline std::vector<std::vector<double>> BedCellLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    if (v.size() >= 8) lines.push_back(v);
  }
  return lines;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The numbers after each occurrence of `head` in the log (read with %lf).
inline std::vector<double> ValuesAfter(const std::string& log, const std::string& head) {
  std::vector<double> v;
  for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
    double x;
    if (std::sscanf(log.c_str() + at + head.size(), "%lf", &x) == 1) v.push_back(x);
  }
  return v;
}

// The rows of the continuity table of size s: inflow, outflow, suspension, bed-layer change,
// bed change, defect, defect 2, the two percentages.
inline std::vector<std::vector<double>> TableRows(const std::string& log, int s) {
  std::vector<std::vector<double>> rows;
  const std::string head = "Def2,PST\n";
  for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
    size_t line = at + head.size();
    for (int k = 1; k < s; ++k) line = log.find('\n', line) + 1;
    int size;
    std::vector<double> r(9);
    if (std::sscanf(log.c_str() + line, "%d %lf %lf %lf %lf %lf %lf %lf %lf %lf", &size, &r[0], &r[1], &r[2], &r[3],
                    &r[4], &r[5], &r[6], &r[7], &r[8]) == 10 &&
        size == s)
      rows.push_back(r);
  }
  return rows;
}

// A "con2res" of n cells and one size with the value of each cell.
inline std::string Con2res(const std::vector<double>& values) {
  std::string out = std::to_string(values.size()) + " 1\n";
  char line[80];
  for (double v : values) {
    std::snprintf(line, sizeof line, "%e %e \n", v, v);
    out += line;
  }
  return out;
}

// The example channel with two sizes and five bed layers: its shipped flow restart with the
// layer part of "bedres" given for two sizes and five layers (the set-up builds the stacks
// afresh), the bed taken from the stacks by F 255 4 or 5.
inline std::string TwoSizeFiveLayerBedres(const std::string& shipped, int layers = 5) {
  std::istringstream in(shipped);
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty() && w[0] == "K") {
      w[4] = "2";
    } else if (w.size() == 9) {  // bed-cell line: five values and two layers of one size
      w.resize(5);
      for (int l = 0; l < layers; ++l)
        for (const char* v : {"0.1", "0.5", "0.5"}) w.push_back(v);
    }
    for (const std::string& x : w) out += x + " ";
    out += "\n";
  }
  return out;
}

inline Files ExampleTwoSizes(int f255) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  Files files;
  for (const char* name : {"unstruc", "result", "bedres"}) files[name] = ReadFile(src + name);
  files["bedres"] = TwoSizeFiveLayerBedres(files["bedres"]);
  std::string control = ReadFile(src + "control");
  auto replace = [&](const std::string& a, const std::string& b) {
    const size_t at = control.find(a);
    if (at == std::string::npos) ADD_FAILURE() << "the example control has no " << a;
    else control.replace(at, a.size(), b);
  };
  replace("G 1 62 4 10 1", "G 1 62 4 10 2");
  replace("S 1 0.0002 0.025", "S 1 0.0004 0.05\nS 2 0.0002 0.025");
  replace("N 0 1 1.0", "N 0 1 0.5\nN 0 2 0.5");
  replace("F 37 2", "F 37 3\nF 134 5");
  replace("F 255 2", "F 255 " + std::to_string(f255));
  replace("K 1 60", "K 1 10");
  files["control"] = control;
  return files;
}

}  // namespace morphology_test
