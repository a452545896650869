// Rows of the data sets F 300 to F 534.
#include "control/control_table.h"
#include "control/params.h"

const std::vector<DataSetRow>& RowsF300_534() {
  static const std::vector<DataSetRow> rows = {
      {.key = 'F', .number = 521, .values = {Int("%d", &DebugTrace, 0)}},
  };
  return rows;
}
