/*
 * Defines the grid dimensions, zero until read, and the sediment size count.
 */
#include "control/params_gkpw.h"

int inumber = 0;
int jnumber = 0;
int znumber = 0;
int NoSizes = 1;
