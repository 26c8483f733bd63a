// The script bridge's classes: the script manager, script assets and
// script behaviours.
#pragma once

void RegisterScriptingClasses();
