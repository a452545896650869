// Writers of the dispatcher that other parts of the program provide. Each is declared
// weak: while it is not part of the build, the dispatcher logs once that the output is not
// available and goes on with the other outputs.
#pragma once

void WriteInterres(int fromDispatcher) __attribute__((weak));
