// The player's side of the hardware statistics report: the device's
// description from the system, the graphics capabilities and the screen,
// the digest of the platform's text layer and the engine's web request.
#pragma once

// Called once the report may be needed; idempotent.
void InstallHardwareReportServices();
