// The same, by a path from its own folder.
#include "../Shell/High.h"

int UpRelative() { return High(); }
