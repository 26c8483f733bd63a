// The frame the shell draws while the engine has no graphics device: the
// device's part of the contract (make the context current through
// ContextGLES::Create, draw into the back buffer the shell binds, present
// through PresentContextGLES) with a plain clear colour as the picture, so
// that the window, the frame loop and screenshots work already. It stands
// aside as soon as a device registers its entry points.
#pragma once

#include <cstdint>

// The colour every placeholder frame is cleared to (8-bit RGB).
inline constexpr uint8_t kPlaceholderClearColor[3] = {48, 80, 120};

// Sets up the context and installs the placeholder as the player loop's
// device; false when the shell has no data context.
bool InitializePlaceholderGfxDevice();
void ShutdownPlaceholderGfxDevice();
bool IsPlaceholderGfxDeviceActive();
// Copies the bound target framebuffer into the system framebuffer, scaled.
void PlaceholderBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth, int systemHeight);
