// Reading "control" in the current directory with the reader's rows only: the defaults,
// then the F and G data sets as the main loop of the reader meets them (no checks and
// files after the loop).
#pragma once
#include <unistd.h>

#include <cstdio>

#include "control/control_table.h"

inline void ReadControlRows() {
  ApplyControlDefaults();
  FILE* f = std::fopen("control", "r");
  if (!f) _exit(120);
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
    if (c != 'F' && c != 'G') continue;
    int n = 0;
    if (std::fscanf(f, c == 'F' ? " %d" : "%d", &n) != 1) continue;
    const DataSetRow* row = FindDataSetRow(static_cast<char>(c), n);
    if (!row) continue;
    CurrentDataSetNumber = n;
    if (row->read)
      row->read(f, *row);
    else
      ReadRowValues(f, *row);
  }
  std::fclose(f);
}
