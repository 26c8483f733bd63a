// Floating-point exception set-up at engine start.
#pragma once

// Nothing to set up on this platform: the default floating-point
// environment (no traps) is what the engine expects.
void InitFloatExceptions();
