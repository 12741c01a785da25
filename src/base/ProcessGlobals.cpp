/*
 * Holds the single definition of the process-wide command line.
 */
#include "base/ProcessGlobals.h"

std::string commandLine;
