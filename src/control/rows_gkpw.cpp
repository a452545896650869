// Rows of the data sets G, K, P, W, Q, H, I, L, M, N, S and T.
#include <cstdio>
#include <cstring>

#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/runstate.h"

namespace {

// T: the title, read raw from position 1. Reading stops at the first character that is
// not printable or at the 69th character; that last character becomes a blank, so at most
// 68 characters are kept and the title always ends at a zero.
void ReadTitle(FILE* f, const DataSetRow&) {
  char buf[80];
  std::memcpy(buf, Title, sizeof buf);
  for (int k = 1; k <= 69; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    buf[k] = static_cast<char>(c);
    if (!IsPrintableChar(c) || k == 69) {
      buf[k] = ' ';
      break;
    }
  }
  SetTitleChars(buf);
}

}  // namespace

const std::vector<DataSetRow>& RowsGKPW() {
  static const char* const kG1 = "Input error for G 1 in control";
  static const std::vector<DataSetRow> rows = {
      {.key = 'G',
       .number = 1,
       .values = {Int("%d", &inumber, 300, Above(3)), Int("%d", &jnumber, 300, Above(3)),
                  Int("%d", &znumber, 11, Above(1)), Int("%d", &NoSizes, 1, Range(0, 50))},
       .message = kG1},
      {.key = 'T', .number = kWholeLetter, .values = {}, .read = ReadTitle},
  };
  return rows;
}
