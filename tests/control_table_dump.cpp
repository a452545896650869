// Prints the control table as the program holds it, one line per data set and one per value,
// for scripts/data_sets_page.py, which writes docs/data-sets.md from it and from the
// declaration comments of the parameters.
//
//   set <key> <number> <values> <mincount> <custom reader 0/1>
//   value <position> <name> <int|real|char> <default> <range> <allowed characters>
//   rule <text>   (a rule between the values, checked once they are read)
//   note <text>   (what the reading does beyond storing the values)
//
// The name is the parameter's symbol (the program is linked with its symbols exported), with
// "[i]" for an element of an array; "-" stands for a missing default, range or character list.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "control/control_table.h"

namespace {

std::string Name(const void* target, ValueType type) {
  if (!target) return "-";
  Dl_info info{};
  if (!dladdr(target, &info) || !info.dli_sname || !info.dli_saddr) return "?";
  std::string name = info.dli_sname;
  const auto offset = static_cast<const char*>(target) - static_cast<const char*>(info.dli_saddr);
  if (offset != 0) {
    const long size = type == ValueType::Real ? sizeof(double) : type == ValueType::Int ? sizeof(int) : 1;
    name += "[" + std::to_string(offset / size) + "]";
  }
  return name;
}

std::string Number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

std::string DumpRange(const ValueRange& r) {
  if (r.check == kCheckNone) return "-";
  const bool mag = r.check & kCheckMagnitude;
  const std::string v = mag ? "|v|" : "v";
  std::string lo, hi;
  if (r.check & kCheckLo) lo = Number(r.lo) + ((r.check & kCheckLoOpen) ? "<" : "<=");
  if (r.check & kCheckHi) hi = ((r.check & kCheckHiOpen) ? "<" : "<=") + Number(r.hi);
  if (!lo.empty() && !hi.empty()) return lo + v + hi;
  if (!lo.empty()) return v + ((r.check & kCheckLoOpen) ? ">" : ">=") + Number(r.lo);
  return v + hi;
}

}  // namespace

int main() {
  for (const DataSetRow* row : ControlRows()) {
    std::string number = row->number == kWholeLetter ? "*" : row->number == kOtherNumber ? "other"
                                                                                           : std::to_string(row->number);
    std::printf("set %c %s %zu %d %d\n", row->key, number.c_str(), row->values.size(), row->mincount,
                row->read ? 1 : 0);
    int position = 0;
    for (const ControlValue& v : row->values) {
      ++position;
      const char* type = v.type == ValueType::Int ? "int" : v.type == ValueType::Real ? "real" : "char";
      std::string def = "-";
      if (!std::isnan(v.def)) {
        if (v.type == ValueType::Char) {
          def = v.def == 0 ? "(none)" : std::string(1, static_cast<char>(v.def));
        } else {
          def = Number(v.def);
        }
      }
      std::printf("value %d %s %s %s %s %s\n", position, Name(v.target, v.type).c_str(), type, def.c_str(),
                  DumpRange(v.range).c_str(), v.allowed && *v.allowed ? v.allowed : "-");
    }
    for (const RowRule& rule : row->rules) std::printf("rule %s\n", rule.text);
    if (row->note) std::printf("note %s\n", row->note);
  }
  return 0;
}
