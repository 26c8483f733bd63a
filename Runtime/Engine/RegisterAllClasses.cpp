// Every area's classes: the core's, then each area's above it. The order of
// the areas does not matter: the hooks run in class id order.
#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Filters/MeshRegistration.h"
#include "Runtime/Filters/Particles/LegacyParticleRegistration.h"
#include "Runtime/Fonts/FontRegistration.h"
#include "Runtime/Graphics/GraphicsRegistration.h"
#include "Runtime/Navigation/NavigationRegistration.h"
#include "Runtime/Physics2D/Physics2DRegistration.h"
#include "Runtime/Scripting/ScriptingRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Terrain/TerrainRegistration.h"
#include "Runtime/UI/UIModule.h"

void RegisterAllClasses()
{
    RegisterCoreClasses();
    RegisterScriptingClasses();
    RegisterCameraClasses();
    RegisterMeshClasses();
    RegisterGraphicsClasses();
    // The legacy particle classes come from scene data; the modular particle
    // system and its renderer do not (no scene creates either): code that
    // makes them registers them with RegisterParticleSystemClasses.
    RegisterLegacyParticleClasses();
    RegisterShaderClasses();
    RegisterFontClasses();
    // The audio module's other classes (the filters, the reverb zone, the
    // camera texture) are not used: scene data cannot create them.
    RegisterAudioUsedClasses();
    // The animator's controllers and avatars are not used: scene data
    // cannot create them, and every animator stays without a controller.
    RegisterAnimationUsedClasses();
    RegisterDynamicsBuildClasses();
    RegisterPhysics2DBuildClasses();
    RegisterTerrainClasses();
    RegisterNavMeshClasses();
    RegisterUIClasses();
}
