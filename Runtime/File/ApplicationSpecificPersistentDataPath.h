// The application's two folders: persistent data (saved files, preferences,
// screenshots) and the temporary cache. Each call computes the folder anew
// and creates it when missing; "" when there is no folder.
//
// On this host the base folders follow the XDG base directories with an
// application sub-folder: $XDG_DATA_HOME (or ~/.local/share) and
// $XDG_CACHE_HOME (or ~/.cache), each + "/vexel". The environment variables
// VEXEL_PERSISTENT_DATA_PATH and VEXEL_TEMPORARY_CACHE_PATH name the folders
// directly instead (tests and portable installs use them).
#pragma once

#include <string>

std::string GetPersistentDataPathApplicationSpecific();
std::string GetTemporaryCachePathApplicationSpecific();

// The base folders before they are created; "" when none can be named.
std::string GetPersistentDataBasePath();
std::string GetTemporaryCacheBasePath();
