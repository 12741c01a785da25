/*
 * Defines the single global uiState; the script session logs its needleLifted flag.
 */
#include "app/UiState.h"

UiState uiState;
