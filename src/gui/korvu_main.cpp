// korvu: the window program. The toolkit's glue makes the one application object.
#include <wx/app.h>

#include "gui/shell/korvu_app.h"

wxIMPLEMENT_APP(KORVU3Main);
