/*
 * Enters the camera module's classes in the engine's class registry, one macro call per class. The
 * hooks follow the class name in a fixed order, initialize, post-initialize and cleanup, with null
 * where a class has none. The two functions don't call each other, so a caller that also needs the
 * flare asset has to run both.
 */
#include "Runtime/Camera/CameraRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"

void RegisterCameraClasses()
{
    VX_REGISTER_ENGINE_CLASS(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(FlareLayer, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(HaloManager, nullptr, nullptr, nullptr);
    // The one class here that fills the middle slot, the hook for work after the first
    // initialization.
    VX_REGISTER_ENGINE_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass,
                      &RenderSettings::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(OcclusionPortal, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(LightmapSettings, &LightmapSettings::InitializeClass, nullptr,
                             &LightmapSettings::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(GUIElement, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(GUITexture, &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass);
    // A core class, whose class hooks make and end the render manager.
    VX_REGISTER_ENGINE_CLASS(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass);
}

// Kept apart from RegisterCameraClasses, which registers FlareLayer but not Flare itself.
void RegisterCameraModuleOnlyClasses()
{
    VX_REGISTER_ENGINE_CLASS(Flare, nullptr, nullptr, nullptr);
}
