// Floating-point exception set-up; the platform default is kept.
#include "Runtime/Math/FloatExceptions.h"

void InitFloatExceptions()
{
}
