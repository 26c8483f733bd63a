// The graphics settings' class hooks: they create and destroy the render
// manager.
#include "Runtime/Misc/GraphicsSettings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

void GraphicsSettings::InitializeClass()
{
    RenderManager::InitializeClass();
}

void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
}
