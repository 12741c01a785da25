/*
 * Defines the single shared UiState, with both flags false at start.
 */
#include "window/UiState.h"

UiState uiState;
