// A scene drawn through cameras on an OpenGL ES device: the object model
// with the camera classes, mesh renderers and the shader library, render
// settings in their manager slot, and builders of lit meshes, cameras and
// lights. The back buffer is GLESDeviceFixture's (64 by 64).
#pragma once

#include <memory>
#include <string>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

// One colour, alpha-blended, drawn in the transparent queue without depth
// writes; "_Color" gives it.
inline const char* TransparentColorShaderText()
{
    return "Shader \"Test/TransparentColor\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 0.5) } "
           "SubShader { Tags { \"Queue\" = \"Transparent\" } ZWrite Off Blend SrcAlpha OneMinusSrcAlpha "
           "Pass { Lighting Off Color [_Color] } } Fallback Off }";
}

// One opaque colour, unlit.
inline const char* OpaqueColorShaderText()
{
    return "Shader \"Test/OpaqueColor\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
           "SubShader { Pass { Lighting Off Color [_Color] } } Fallback Off }";
}

// One sub-program text of a pass for OpenGL ES 3 or 2 that transforms the
// position and, when asked, hands the world position on as xlv_world.
// uniforms are declared for both stages, fragmentDeclarations for the
// fragment stage; in fragmentBody OUT names the colour output.
inline std::string PositionSubProgram(bool es3, const std::string& keywords, const std::string& uniforms,
                                      const std::string& fragmentDeclarations, const std::string& fragmentBody,
                                      bool worldPosition = false)
{
    std::string out = es3 ? "xlv_color" : "gl_FragColor";
    std::string body = fragmentBody;
    for (size_t at = body.find("OUT"); at != std::string::npos; at = body.find("OUT", at + out.size()))
        body.replace(at, 3, out);
    std::string text = std::string("SubProgram \"") + (es3 ? "gles3" : "gles") + " \" {";
    if (!keywords.empty())
        text += " Keywords { " + keywords + " }";
    text += es3 ? "\n\"!!GLES3\n#version 300 es\n" : "\n\"!!GLES\n";
    text += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n" + uniforms;
    const std::string world = worldPosition ? "highp vec3 xlv_world;\n" : "";
    if (!es3 && worldPosition)
        text += "varying " + world;
    text += "#ifdef VERTEX\n";
    text += es3 ? "in highp vec4 _glesVertex;\n" : "attribute highp vec4 _glesVertex;\n";
    if (es3 && worldPosition)
        text += "out " + world;
    text += "void main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    if (worldPosition)
        text += "    xlv_world = (_Object2World * _glesVertex).xyz;\n";
    text += "}\n#endif\n#ifdef FRAGMENT\n";
    if (es3 && worldPosition)
        text += "in " + world;
    text += fragmentDeclarations;
    if (es3)
        text += "out lowp vec4 xlv_color;\n";
    text += "void main() {\n" + body + "}\n#endif\n\"\n}\n";
    return text;
}

// Destroys its victim (with its game object's rules) the first time a
// camera draws it: an object that goes away while the camera's renderables
// are walked.
class DestroyingRenderable : public Renderable
{
public:
    void RenderRenderable(CullResults&) override
    {
        if (victim != nullptr)
            Vexel::DestroyObjectHighLevel(victim);
        victim = nullptr;
    }
    Object* victim = nullptr;
};

class RenderSceneTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Objects = std::make_unique<CameraObjectModel>();
        StartObjects();
    }
    void TearDown() override
    {
        if (m_Objects != nullptr)
            StopObjects();
        GLESDeviceTest::TearDown();
    }
    // The object model with the shader library and render settings, inside
    // a frame; stopped and started again, it is an engine restart in one
    // process.
    void StartObjects()
    {
        m_Objects->Start();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        m_Library = std::make_unique<ShaderLibraryScope>();
        m_Library->InstallErrorShader(m_Objects->persistentManager,
                                      FindDataFolderShader("Internal-ErrorShader.shader")->text);
        m_Settings = m_Objects->Make<RenderSettings>();
        m_Settings->Reset();
        m_Settings->SetAmbientLight(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kBackBufferSize, kBackBufferSize));
        Device().BeginFrame();
    }
    void StopObjects()
    {
        Device().EndFrame();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        m_Library.reset();
        m_Objects->Stop();
        ComponentRequirements::StaticDestroy();
    }

    Vexel::Material* MaterialFromText(const std::string& text, const ColorRGBAf& color)
    {
        Shader* shader = m_Library->RegisterShader(text);
        Vexel::Material* material = Vexel::Material::CreateMaterial(shader, 0);
        material->SetColor(Facetry::FastPropertyName("_Color"), color);
        return material;
    }
    Vexel::Material* LitMaterial(const ColorRGBAf& color)
    {
        return MaterialFromText(FindDataFolderShader("Forward-Diffuse.shader")->text, color);
    }

    // A size by size quad in the xy plane centred on the origin, facing +z.
    Mesh* MakeQuadMesh(float size)
    {
        Mesh* mesh = m_Objects->Make<Mesh>();
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
        mesh->ResizeVertices(4, mask);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> n = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        const float h = size * 0.5f;
        const Vector3f corners[4] = {{-h, -h, 0}, {h, -h, 0}, {-h, h, 0}, {h, h, 0}};
        for (int v = 0; v < 4; ++v)
        {
            p[v] = corners[v];
            n[v] = Vector3f(0, 0, 1);
        }
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
        mesh->RecalculateBounds();
        return mesh;
    }

    // An active game object with a mesh filter and renderer showing mesh
    // with material, at position.
    MeshRenderer& MakeRenderer(const char* name, Mesh* mesh, Vexel::Material* material, const Vector3f& position)
    {
        Vexel::GameObject& go = Vexel::CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        go.QueryComponent<Transform>()->SetPosition(position);
        return renderer;
    }

    // A camera at position looking along its forward axis, +z turned by
    // the Euler angles in degrees (the default looks down -z), clearing to
    // black.
    Camera& MakeCamera(const char* name, const Vector3f& position,
                       const Vector3f& eulerDegrees = Vector3f(0.0f, 180.0f, 0.0f), float depth = 0.0f)
    {
        Camera& camera = m_Objects->MakeCamera(name, depth);
        Transform& transform = CameraObjectModel::TransformOfCamera(camera);
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(eulerDegrees * (3.14159265f / 180.0f)));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetNear(0.5f);
        camera.SetFar(50.0f);
        return camera;
    }
    // A light shining along its forward axis, rotated by the Euler angles
    // in degrees from +z.
    Light& MakeLight(const char* name, LightType type, const Vector3f& eulerDegrees, const Vector3f& position,
                     const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        Light& light = m_Objects->MakeLight(name, type);
        Transform& transform = CameraObjectModel::TransformOf(light.GetGameObject());
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(eulerDegrees * (3.14159265f / 180.0f)));
        light.SetColor(color);
        light.SetIntensity(1.0f);
        light.Precalc();
        return light;
    }

    // Both camera passes of a frame, as the player runs them.
    void RenderFrame()
    {
        Vexel::GetScene().NotifyInvisible();
        RenderManager::UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();
    }
    PixelRGBA Centre() { return ReadBackBuffer(kBackBufferSize / 2, kBackBufferSize / 2); }

    std::unique_ptr<CameraObjectModel> m_Objects;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    RenderSettings* m_Settings = nullptr;
};
