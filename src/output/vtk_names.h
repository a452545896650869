// Array names of one VTK file: a repeated name would replace the earlier array in the
// reader, so a repeat gets "_2", "_3" ... appended.
#pragma once
#include <map>
#include <string>

struct VtkNames {
  std::map<std::string, int> seen;
  std::string Unique(const std::string& name) {
    const int n = ++seen[name];
    return n == 1 ? name : name + "_" + std::to_string(n);
  }
};
