// A scene drawn on an OpenGL ES device that script classes reach: the
// render scene of RenderTestSupport.h with 2D and render textures, the
// built-in textures, the script manager over the engine assembly, every
// native function registered and the unlit shaders registered by name.
#pragma once

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Engine/InternalCallRegistry.h"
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

    // An active game object, below parent when given, with a mesh renderer
    // of slots slots all holding material when slots > 0 (mesh: a unit quad).
    Vexel::GameObject& NamedObject(const char* name, Vexel::GameObject* parent, int slots,
                                   Vexel::Material* material = nullptr)
    {
        Vexel::GameObject* go;
        if (slots > 0)
        {
            if (m_ObjectMesh == nullptr)
                m_ObjectMesh = MakeQuadMesh(1.0f);
            MeshRenderer& renderer = MakeRenderer(name, m_ObjectMesh, material, Vector3f(0, 0, 0));
            renderer.SetMaterialCount(slots);
            for (int i = 0; i < slots; ++i)
                renderer.SetMaterial(material, i);
            go = &renderer.GetGameObject();
        }
        else
            go = &Vexel::CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            go->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(),
                                                       Transform::kWorldPositionStays);
        return *go;
    }
    // A camera of RenderSceneTest::MakeCamera on a game object tagged
    // "MainCamera".
    Camera& MakeMainCamera(const char* name, const Vector3f& position)
    {
        Camera& camera = MakeCamera(name, position);
        Vexel::GameObject& go = camera.GetGameObject();
        go.Deactivate(Vexel::kNormalDeactivate);
        go.m_Tag = 5;
        go.Activate();
        return camera;
    }

    // The engine classes without a script class yet are reported at start.
    ScopedLogCapture m_Log;
    ::Shader* m_Unlit = nullptr;
    Mesh* m_ObjectMesh = nullptr;
    bool m_Started = false;
};
