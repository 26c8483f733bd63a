// The shell's side of the OpenGL ES devices for tests: the selected
// interface, the context checks and presentation, each settable so that
// tests can drive the device's branches. The system information is the
// host layer's, with its answers overridden here.
#pragma once

namespace testshell
{
// The value the devices' context answers for the selected interface
// (default 2).
void SetSelectedGLESVersion(int version);
// What GetPhysicalMemoryMB and GetProcessorCount answer (after Reset
// 1024 MB and 2 processors).
void SetPhysicalMemoryMB(int megabytes);
void SetProcessorCount(int processors);
// Whether HandleInvalidState reports that resources must be reloaded.
void SetNeedsReload(bool needsReload);
// Number of PresentContextGLES calls since the last reset.
int GetPresentCount();
// Back to the defaults above; the present count to 0.
void Reset();
} // namespace testshell
