// The player's side of the Metal device (see IMetalDeviceHost).
#pragma once

void InstallPlayerMetalDeviceHost();
