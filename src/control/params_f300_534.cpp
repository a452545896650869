/*
 * Defines the trace switch, which is off until set.
 */
#include "control/params_f300_534.h"

int DebugTrace = 0;
