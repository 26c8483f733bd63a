/*
 * Includes its one header twice, by the tree's root and by its own folder.
 */
#include "Core/Low.h"
#include "Low.h"

int Low() { return 1; }
