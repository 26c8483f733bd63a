// Includes downward, and a file of no library.
#include "Core/Low.h"
#include "Shell/High.h"
#include "Generated/Table.h"

int High() { return Low(); }
