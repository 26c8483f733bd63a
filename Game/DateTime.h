// The game's dates are the script runtime's System.DateTime; its clock is
// the game's engine table (installed with the table).
#pragma once

#include "Platform/ScriptRuntime/DateTime.h"

using DateTime = vx::DateTime;
