// The engine's start-up and tear-down (Runtime/Misc/EngineSetup) as the
// core sees the areas above it: their classes, their start (the script
// bridge and its native functions, the GUI, the screen, the cameras' and
// the host's services), the caches of theirs that hold objects, and their
// clean-up. Runtime/Engine implements it for every area; the player, the
// tools and the tests install it (InstallEngineAreas) before the engine
// starts. Without it the engine does not start.
#pragma once

#include <string>

class IEngineAreas
{
public:
    virtual ~IEngineAreas() = default;
    // Every area's classes with the class registry.
    virtual void RegisterClasses() = 0;
    // After the classes are initialised: the areas' own start. False when
    // the engine cannot run (the script backend did not start).
    virtual bool Start() = 0;
    // Before objects are swept: the caches that keep objects let go.
    virtual void ReleaseObjectCaches() = 0;
    // After the built-in resources are known: what starts with the
    // graphics (the default shaders, the fallback of every shader that
    // fails).
    virtual void StartGraphics() = 0;
    // After the graphics side started: why the device cannot run the
    // player, "" when it can.
    virtual std::string CheckGPUSupported() = 0;
    // Before every object is destroyed at shut-down: the graphics device
    // finishes what it was given (when there is one).
    virtual void FinishRendering() = 0;
    // While every object is destroyed, before the assets go: the pool of
    // temporary render textures lets its textures go, and the shader
    // passes forget them.
    virtual void ReleaseTemporaryRenderTextures() = 0;
    // At the end of destroying every object: the materials that were kept
    // drop their properties.
    virtual void ClearMaterialProperties() = 0;
    // After a scene replacement: the graphics device forgets the render
    // state it cached (when there is one).
    virtual void InvalidateDeviceState() = 0;
    // After the global managers are loaded: scripts whose class is missing.
    virtual void ReportScriptsWithoutClass() = 0;
    // The GUI's default font becomes the built-in one.
    virtual void ResetDefaultFont() = 0;
    // At the player's shut-down: touches, sensor samples and the device
    // orientation updates stop.
    virtual void InputShutdown() = 0;
    // After every object is gone: the areas' process-wide helpers and
    // services, so that a restarted engine builds them afresh.
    virtual void Cleanup() = 0;
};

IEngineAreas* GetIEngineAreas();
void SetIEngineAreas(IEngineAreas* areas);

// An area that only some programs link (the retained UI library: wherever
// scene data may hold its components) joins the engine's start and
// clean-up from its own code when it is linked; the engine's areas call
// the joined ones after their own start and before their own clean-up.
struct EngineAreaHooks
{
    void (*start)() = nullptr;
    void (*cleanup)() = nullptr;
};
// Called while the program's static objects are made; returns true.
bool AddEngineAreaHooks(EngineAreaHooks hooks);
void StartJoinedEngineAreas();
void CleanupJoinedEngineAreas();
