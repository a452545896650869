// Control parameters: the values of the data sets of "control", with their defaults
// assigned by the control reader before every reading.
#pragma once
#include "control/params_f001_299.h"
#include "control/params_f300_534.h"
#include "control/params_gkpw.h"
