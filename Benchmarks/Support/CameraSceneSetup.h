// What a camera benchmark's scene stands on, headless: an OpenGL ES
// context with a back buffer of the frame's size, the real device (under
// the threaded device when asked), the object model with the message
// tables engine start-up builds, the shader library with its error shader,
// the render manager over the frame and the render settings. The shaders
// are parsed with the device the frame draws with current, as the player
// does. The camera benchmarks share it.
#pragma once

#include <memory>
#include <string>

#include "Runtime/Math/Vector3.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/GLES/GLESBackBuffer.h"
#include "Tests/Support/GLES/GLESTestContext.h"

class GfxDevice;
class Mesh;
class RenderSettings;
class ThreadedDeviceScope;

class CameraSceneSetup
{
public:
    CameraSceneSetup(int version, int width, int height, bool threaded);
    ~CameraSceneSetup();
    CameraSceneSetup(const CameraSceneSetup&) = delete;
    CameraSceneSetup& operator=(const CameraSceneSetup&) = delete;

    // Empty once everything is up; else what is missing (and nothing else
    // may be used).
    const std::string& Error() const { return m_Error; }
    ShaderLibraryScope& Library() { return *m_Library; }
    RenderSettings& Settings() { return *m_Settings; }
    // The loader's stand-in, where built-in resources are entered.
    FakePersistentManager& Loader() { return m_Loader; }

private:
    int m_Version;
    GLESTestContext m_Context;
    GLESBackBuffer m_BackBuffer;
    GfxDevice* m_Device = nullptr;
    std::unique_ptr<ThreadedDeviceScope> m_Threaded;
    FakePersistentManager m_Loader;
    FakeScriptingWrappers m_Scripting;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    RenderSettings* m_Settings = nullptr;
    std::string m_Error;
};

// A box of the given half extents centred on its origin, four vertices per
// face with the face's normal.
Mesh* MakeBenchmarkBox(const Vector3f& extent);
