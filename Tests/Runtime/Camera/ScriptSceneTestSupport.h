// A scene drawn on an OpenGL ES device that script classes reach: the
// render scene of RenderTestSupport.h with 2D and render textures, the
// built-in textures, the script manager over the engine assembly, every
// native function registered and the unlit shaders registered by name.
#pragma once

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Support/LogCapture.h"

class ScriptSceneTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        Texture2D::InitializeClass();
        ::RenderTexture::InitializeClass();
        builtintex::GenerateBuiltinTextures();
        Scripting::InstallScriptingWrapperHooks();
        MonoManager* manager = m_Objects->Make<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        RegisterAllInternalCalls();
        m_Unlit = m_Library->RegisterShader(FindDataFolderShader("Unlit-Texture.shader")->text);
        m_Library->RegisterShader(FindDataFolderShader("Unlit-Transparent.shader")->text);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            ::RenderTexture::SetActive(nullptr);
            builtintex::ReleaseBuiltinTextures();
            ::RenderTexture::CleanupClass();
            Texture2D::CleanupClass();
        }
        RenderSceneTest::TearDown();
        vx::CollectCycles();
        Scripting::UninstallScriptingWrapperHooks();
        ::Texture::ResetStaticState();
    }

    // The engine classes without a script class yet are reported at start.
    ScopedLogCapture m_Log;
    ::Shader* m_Unlit = nullptr;
    bool m_Started = false;
};
