// The control parameters as the control reader fills them; they are model state and live
// with it (model/params.h).
#pragma once
#include "model/params.h"
