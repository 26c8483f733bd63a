// Fixtures for the run-time shader and material tests: the object model (the
// engine's classes include shaders, materials and the registry), the shader
// library with the built-in resources (where the error shader lives) and a
// name registry in its manager slot, and a recording device.
#pragma once

#include <memory>
#include <string>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// The error shader's text as the tests use it: one unlit magenta pass.
inline const char* TestErrorShaderText()
{
    return "Shader \"Hidden/TestError\" { SubShader { Pass { Color (1, 0, 1, 1) } } Fallback Off }";
}

// The shader library over a running object model: the library's tables,
// the built-in resources (where the error shader lives) and a name registry
// in its manager slot. A device, when there is one, must outlive it.
class ShaderLibraryScope
{
public:
    ShaderLibraryScope()
    {
        Facetry::InitFacetry();
        BuiltinResourceManager::StaticInitialize();
        GetBuiltinResourceManager().InitializeResources();
        mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    ~ShaderLibraryScope()
    {
        Shader::UnloadDefaultFacetryShader();
        Facetry::ClearGrabPassFrameState();
        Facetry::SetGrabPassServices(nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        BuiltinResourceManager::StaticDestroy();
    }
    ShaderLibraryScope(const ShaderLibraryScope&) = delete;
    ShaderLibraryScope& operator=(const ShaderLibraryScope&) = delete;

    // Loads the built-in error shader (read through the loader, then given
    // its text) and makes it the default.
    static Shader* InstallErrorShader(FakePersistentManager& loader, const char* text)
    {
        // The built-in table reserved the id; the loader now has the object.
        Shader* shader = PPtr<Shader>(loader.AddFileObject("Library/vexel default resources", 17, Shader::kClassID));
        if (shader == nullptr)
            return nullptr;
        shader->SetScript(text);
        return Shader::GetDefault();
    }
    // A new shader asset with the text parsed.
    static Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(text);
        return shader;
    }
    // A shader registered in the name registry under the name its text gives.
    Shader* RegisterShader(const std::string& text)
    {
        Shader* shader = MakeShader(text);
        mapper->AddShader(shader, shader->GetName());
        return shader;
    }

    ScriptMapper* mapper = nullptr;
};

class ShaderRuntimeTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // What an OpenGL ES 3 device reports on this host.
        caps = std::make_unique<ScopedGraphicsCaps>();
        gGraphicsCaps.hasBlendSquare = gGraphicsCaps.hasSeparateAlphaBlend = true;
        gGraphicsCaps.hasBlendSub = gGraphicsCaps.hasBlendMinMax = true;
        gGraphicsCaps.npotRenderTextureSupport = 2;
        gGraphicsCaps.hasRenderToTexture = true;
        device = std::make_unique<RecordingGfxDevice>(Renderer());
        library = std::make_unique<ShaderLibraryScope>();
        mapper = library->mapper;
    }
    void TearDown() override
    {
        library.reset();
        ObjectModelTest::TearDown();
        device.reset();
        caps.reset();
    }
    virtual GfxDeviceRenderer Renderer() const { return kGfxRendererOpenGLES30; }

    Shader* InstallErrorShader(const char* text = TestErrorShaderText())
    {
        return ShaderLibraryScope::InstallErrorShader(persistentManager, text);
    }
    Shader* MakeShader(const std::string& text) { return ShaderLibraryScope::MakeShader(text); }
    Shader* RegisterShader(const std::string& text) { return library->RegisterShader(text); }

    std::unique_ptr<ScopedGraphicsCaps> caps;
    std::unique_ptr<RecordingGfxDevice> device;
    std::unique_ptr<ShaderLibraryScope> library;
    ScriptMapper* mapper = nullptr;
};
