// The script bridge's classes: the script manager, script assets and
// script behaviours; registering them also installs the script side of
// components for the core (IScriptComponents).
#pragma once

void RegisterScriptingClasses();
