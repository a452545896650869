// The real readers the output tests open files with: VTK's legacy and Tecplot readers through
// Debian's python3-vtk9, and the OpenFOAM tools of Debian's openfoam package.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The Python interpreter that has the VTK module, or "" when none has it.
inline std::string VtkPython() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    const std::string cmd = std::string(py) + " -c 'import vtk' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return py;
  }
  return "";
}

// Runs a command and returns what it printed (standard output and error).
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What VTK's legacy reader found in a file (tests/output/vtk_check.py) and every message it
// gave.
struct VtkReport {
  int points = -1, cells = -1, badcells = -1;
  std::vector<int> dims, celltypes;
  std::vector<std::string> names;  // point-data arrays
  std::vector<int> tuples, components;
  std::vector<std::string> cellNames;  // cell-data arrays
  std::vector<int> cellTuples, cellComponents;
  std::vector<std::string> messages;
  std::string raw;
};

inline VtkReport ReadWithVtk(const std::string& python, const std::string& file) {
  VtkReport r;
  const std::string cmd = python + " " KORVU_SOURCE_DIR "/tests/output/vtk_check.py " + file + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) {
    r.raw += buf;
    std::istringstream in(buf);
    std::string key;
    in >> key;
    if (key == "points") in >> r.points;
    else if (key == "cells") in >> r.cells;
    else if (key == "badcells") in >> r.badcells;
    else if (key == "dims") for (int d; in >> d;) r.dims.push_back(d);
    else if (key == "celltypes") for (int d; in >> d;) r.celltypes.push_back(d);
    else if (key == "array" || key == "cellarray") {
      std::string name, finite;
      int t, c;
      in >> name >> t >> c >> finite;
      const bool cell = key == "cellarray";
      (cell ? r.cellNames : r.names).push_back(name);
      (cell ? r.cellTuples : r.tuples).push_back(t);
      (cell ? r.cellComponents : r.components).push_back(c);
      if (finite != "finite") r.messages.push_back("non-finite values in " + name);
    } else {
      r.messages.push_back(buf);
    }
  }
  if (p) pclose(p);
  return r;
}
