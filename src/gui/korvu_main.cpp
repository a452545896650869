// korvu: the window program. The toolkit's glue makes the one application object; the
// program starts like the batch program, with the solver threads' barrier waits limited.
#include <wx/app.h>

#include "gui/shell/korvu_app.h"
#include "run/threads.h"

wxIMPLEMENT_APP_NO_MAIN(KORVU3Main);

int main(int argc, char** argv) {
  LimitBarrierSpinning(argv);
  return wxEntry(argc, argv);
}
