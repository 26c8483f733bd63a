// The audio module: the engine core's way into audio (IAudio), installed
// by the module's registration entry point.
#pragma once

#include "Runtime/Interfaces/IAudio.h"

// Records the module's class and native-function registration in the
// module table, makes the module and installs it as the IAudio.
void RegisterModule_Audio();
// The audio classes the engine uses (the engine's list of used classes
// calls it): the manager, the listener, the source, the clip and their
// behaviour base.
void RegisterAudioUsedClasses();
// The module's class list, recorded in the module table, which the core
// never runs: the used classes, the filters, the reverb zone and the
// camera texture.
void RegisterAudioClasses();
// The audio members of the script API are in the general registration
// list; the module adds none of its own.
void RegisterAudioICallModule();
IAudio* CreateAudioModule();
