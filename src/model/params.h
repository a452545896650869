// Control parameters: the values of the data sets of "control", with their defaults
// assigned by the control reader before every reading.
#pragma once
#include "model/params_f001_299.h"
#include "model/params_f300_534.h"
#include "model/params_gkpw.h"
