/*
 * Defines commandLine, which Run fills with the remaining arguments joined by spaces.
 */
#include "app/ProcessGlobals.h"

std::string commandLine;
