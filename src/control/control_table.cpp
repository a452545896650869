#include "control/control_table.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "model/log.h"
#include "model/scan.h"
#include "model/process.h"

int CurrentDataSetNumber = 0;
int W1ReadFlag = 0;

const std::vector<const DataSetRow*>& ControlRows() {
  static const std::vector<const DataSetRow*> rows = [] {
    std::vector<const DataSetRow*> all;
    for (const auto* range : {&RowsF001_299(), &RowsF300_534(), &RowsGKPW()})
      for (const DataSetRow& row : *range) all.push_back(&row);
    return all;
  }();
  return rows;
}

const DataSetRow* FindDataSetRow(char key, int number) {
  static const std::map<std::pair<char, int>, const DataSetRow*> index = [] {
    std::map<std::pair<char, int>, const DataSetRow*> m;
    for (const DataSetRow* row : ControlRows()) m.emplace(std::make_pair(row->key, row->number), row);
    return m;
  }();
  auto it = index.find({key, number});
  return it == index.end() ? nullptr : it->second;
}

void ControlError(const char* message, int code) {
  Log("%s", message);
  EndProcess(code);
}

const char* RowMessage(const DataSetRow& row, const ControlValue* v) {
  if (v && v->message) return v->message;
  if (row.message) return row.message;
  // Generated once per row and kept for the rest of the run.
  static std::mutex m;
  static std::map<const DataSetRow*, std::string> generated;
  std::lock_guard<std::mutex> lock(m);
  auto it = generated.find(&row);
  if (it == generated.end()) {
    char buf[64];
    if (row.key == 'F')
      std::snprintf(buf, sizeof buf, "Error for F %d in control", row.number);
    else
      std::snprintf(buf, sizeof buf, "Error for %c %d in control", row.key, row.number);
    it = generated.emplace(&row, buf).first;
  }
  return it->second.c_str();
}

double ValueOf(const ControlValue& v) {
  switch (v.type) {
    case ValueType::Int: return *static_cast<int*>(v.target);
    case ValueType::Real: return *static_cast<double*>(v.target);
    case ValueType::Char: return static_cast<unsigned char>(*static_cast<char*>(v.target));
  }
  return 0.0;
}

bool InRange(const ValueRange& r, double x) {
  if (r.check & kCheckMagnitude) x = x < 0 ? -x : x;
  if (r.check & kCheckLo) {
    if (r.check & kCheckLoOpen) {
      if (!(x > r.lo)) return false;
    } else if (!(x >= r.lo)) {
      return false;
    }
  }
  if (r.check & kCheckHi) {
    if (r.check & kCheckHiOpen) {
      if (!(x < r.hi)) return false;
    } else if (!(x <= r.hi)) {
      return false;
    }
  }
  return true;
}

void CheckRowValue(const DataSetRow& row, const ControlValue& v) {
  if (!v.target) return;
  bool ok = true;
  if (v.type == ValueType::Char) {
    if (v.allowed) {
      char c = *static_cast<char*>(v.target);
      ok = false;
      for (const char* p = v.allowed; *p; ++p)
        if (*p == c) ok = true;
    }
  } else {
    ok = InRange(v.range, ValueOf(v));
  }
  if (!ok) ControlError(RowMessage(row, &v), row.exitcode);
}

int ScanRowValue(FILE* f, const DataSetRow& row, const ControlValue& v) {
  const ScanSource src{kControlFile, row.exitcode};
  switch (v.type) {
    case ValueType::Int: return ScanChecked(f, src, v.format, static_cast<int*>(v.target));
    case ValueType::Real: return ScanChecked(f, src, v.format, static_cast<double*>(v.target));
    case ValueType::Char: return ScanChecked(f, src, v.format, static_cast<char*>(v.target));
  }
  return 0;
}

int ReadRowValues(FILE* f, const DataSetRow& row) {
  int converted = 0;
  for (const ControlValue& v : row.values) {
    // One directive per call: a value that does not convert is left in the file and the
    // values after it stay unread, as with one formatted read of the whole data set.
    int got = v.target ? ScanRowValue(f, row, v) : 0;
    if (got != 1) break;
    ++converted;
    if (row.checkEach) CheckRowValue(row, v);
  }
  if (row.checkEach) {
    // Values not reached keep their previous contents and are still checked.
    for (size_t k = converted; k < row.values.size(); ++k) CheckRowValue(row, row.values[k]);
  } else {
    for (const ControlValue& v : row.values) CheckRowValue(row, v);
  }
  if (row.mincount > 0 && converted < row.mincount)
    ControlError(row.countMessage ? row.countMessage : RowMessage(row), row.exitcode);
  if (row.after) row.after(row, converted);
  return converted;
}

void ApplyControlDefaults() {
  for (const DataSetRow* row : ControlRows()) {
    for (const ControlValue& v : row->values) {
      if (!v.target || std::isnan(v.def)) continue;
      switch (v.type) {
        case ValueType::Int: *static_cast<int*>(v.target) = static_cast<int>(v.def); break;
        case ValueType::Real: *static_cast<double*>(v.target) = v.def; break;
        case ValueType::Char: *static_cast<char*>(v.target) = static_cast<char>(v.def); break;
      }
    }
  }
  for (const DataSetRow* row : ControlRows())
    if (row->reset) row->reset();
}
