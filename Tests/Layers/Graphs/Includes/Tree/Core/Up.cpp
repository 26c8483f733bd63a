// Reaches the higher library by its header: what the check finds.
#include "Core/Low.h"
#include "Shell/High.h"

int Up() { return High(); }
