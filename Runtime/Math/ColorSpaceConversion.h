// The colour space that rendering assumes: 0 gamma, 1 linear.
#pragma once

// The player settings' validated colour space; -1 before the settings exist.
int GetActiveColorSpace();
