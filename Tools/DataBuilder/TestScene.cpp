// The first level's scene: meshes made from the built-in shapes, lit
// materials, the light, the camera and the render settings.
#include "Tools/DataBuilder/TestScene.h"

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/MeshSources.h"
#include "Tools/DataBuilder/SceneObjects.h"

namespace
{
// Reset runs before the caller sets anything, so a field that no setter touches holds its class
// default when the object is written.
Object& Produce(int classID)
{
    Object& object = *Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object.Reset();
    return object;
}

// The shader of that data-folder path, parsed so that its materials save
// the shader's defaults.
Shader* FindShader(const std::vector<Shader*>& shaders, const char* path)
{
    for (Shader* shader : shaders)
        if (shader != nullptr && shader->GetPathName() == path)
        {
            // Assigning the shader its own text again is what gets it parsed. One that already has
            // a runtime shader is left alone, so a second lookup costs nothing.
            if (shader->GetRuntimeShader() == nullptr)
                shader->SetScript(shader->GetScript());
            return shader;
        }
    return nullptr;
}

// Takes degrees, as the poses below give them: 30 becomes 30 * pi / 180, about 0.524 radians.
Quaternionf Euler(float x, float y, float z)
{
    return EulerToQuaternion(Vector3f(x, y, z) * (3.14159265f / 180.0f));
}

// The cast is unchecked, so T::kClassID must be the id of T itself. The component belongs to its
// game object and stays out of scene.assets.
template <class T>
T& AddComponent(Vexel::GameObject& go)
{
    T& component = static_cast<T&>(Produce(T::kClassID));
    go.AddComponentInternal(&component);
    return component;
}

// A lit shape: one of the built-in meshes with a material of one colour.
struct Shape
{
    const char* name;
    const char* mesh;
    SceneNodePose pose;
    ColorRGBAf color;
};
}  // namespace

TestScene BuildTestScene(const std::vector<Shader*>& shaders, Vexel::GameObject* cameraNode)
{
    TestScene scene;
    // The shapes and the ground cast and receive the sun's shadows.
    Shader* lit = FindShader(shaders, "Forward-ShadowedDiffuse.shader");
    Shader* sky = FindShader(shaders, "Skybox-Gradient.shader");

    RenderSettings& settings = static_cast<RenderSettings&>(Produce(RenderSettings::kClassID));
    settings.SetName("RenderSettings");
    settings.SetAmbientLight(ColorRGBAf(0.3f, 0.3f, 0.35f, 1.0f));
    settings.SetFogMode(1);
    // The same colour as the sky's _HorizonColor below, so distant ground fades into the horizon.
    // Change both together.
    settings.SetFogColor(ColorRGBAf(0.78f, 0.84f, 0.9f, 1.0f));
    // Fog grows evenly between the two distances: at 39 units, halfway from 8 to 70, it is half
    // strength.
    settings.SetLinearFogStart(8.0f);
    settings.SetLinearFogEnd(70.0f);
    settings.SetUseFog(true);
    // Without the sky shader the scene is still built, and the settings get no skybox material.
    if (sky != nullptr)
    {
        Vexel::Material* skyMaterial = Vexel::Material::CreateMaterial(sky, 0);
        skyMaterial->SetName("Sky");
        skyMaterial->SetColor(Facetry::FastPropertyName("_HorizonColor"), ColorRGBAf(0.78f, 0.84f, 0.9f, 1.0f));
        skyMaterial->SetColor(Facetry::FastPropertyName("_ZenithColor"), ColorRGBAf(0.2f, 0.4f, 0.8f, 1.0f));
        settings.SetSkyboxMaterial(skyMaterial);
        scene.assets.push_back(skyMaterial);
    }
    scene.assets.push_back(&settings);

    // Heights go with scales: the cube (scale 1, y 0.5) and the sphere (scale 2, y 1) are centred
    // half their scale above the ground's y of 0. A new scale needs a new height.
    const Shape shapes[] = {
        {"Ground", "Plane.fbx", {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(6, 1, 6)},
         ColorRGBAf(0.35f, 0.6f, 0.3f, 1)},
        {"Cube", "Cube.fbx", {Vector3f(-2.2f, 0.5f, 0), Euler(0, 30, 0), Vector3f(1, 1, 1)}, ColorRGBAf(0.9f, 0.2f, 0.15f, 1)},
        {"Sphere", "Sphere.fbx", {Vector3f(0, 1, 1.5f), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2)},
         ColorRGBAf(0.95f, 0.95f, 0.9f, 1)},
        {"Cylinder", "Cylinder.fbx", {Vector3f(2.4f, 1, -0.5f), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)},
         ColorRGBAf(0.2f, 0.35f, 0.9f, 1)},
    };
    Vexel::GameObject& world = CreateSceneNode("TestScene", nullptr);
    scene.roots.push_back(&world);
    for (const Shape& shape : shapes)
    {
        Mesh& mesh = static_cast<Mesh&>(Produce(Mesh::kClassID));
        MakeBuiltinResourceMesh(shape.mesh, mesh);
        mesh.SetName(shape.name);
        // Each shape gets its own material, since the colour is set on the material and a shared
        // one would give every shape the last colour.
        Vexel::Material* material = Vexel::Material::CreateMaterial(lit, 0);
        material->SetName(shape.name);
        material->SetColor(Facetry::FastPropertyName("_Color"), shape.color);
        // The components only refer to the mesh and material. This list is what gets them written
        // and later freed.
        scene.assets.push_back(&mesh);
        scene.assets.push_back(material);

        Vexel::GameObject& go = CreateSceneNode(shape.name, &TransformOf(world), shape.pose);
        AddComponent<MeshFilter>(go).SetSharedMesh(&mesh);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        // The count comes first, so that slot 0 exists when the material is put in it.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    }

    Vexel::GameObject& sun = CreateSceneNode("Sun", &TransformOf(world), {Vector3f(0, 10, 0), Euler(50, -30, 0)});
    Light& light = AddComponent<Light>(sun);
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.96f, 0.88f, 1.0f));
    light.SetIntensity(0.9f);
    light.GetShadowSettings().m_Type = 1;
    light.GetShadowSettings().m_Strength = 0.8f;

    Vexel::GameObject& cameraGo = cameraNode != nullptr ? *cameraNode : CreateSceneNode("MainCamera", nullptr);
    // A node the caller passed in stays out of the roots, or it would be added and destroyed
    // twice.
    if (cameraNode == nullptr)
        scene.roots.push_back(&cameraGo);
    Transform& cameraTransform = TransformOf(cameraGo);
    // From height 3, tilted down 14 degrees, the centre of the view meets the ground about 3 /
    // tan(14°) = 12 units ahead, near z = 3, just behind the shapes.
    cameraTransform.SetPosition(Vector3f(0, 3, -9));
    cameraTransform.SetRotation(Euler(14, 0, 0));
    Camera& camera = AddComponent<Camera>(cameraGo);
    camera.SetClearFlags(kCameraClearSkybox);
    camera.SetFar(200.0f);
    return scene;
}

// Keeps the list's order: the sky material if there is one, the settings, then each shape's mesh
// and material.
void AddTestScene(DataFileBuilder& builder, const TestScene& scene)
{
    for (Object* asset : scene.assets)
        builder.AddObject(*asset);
}

void DestroyTestSceneAssets(TestScene& scene)
{
    // One lock spans all the deletions, so an early exit from the loop must still unlock.
    LockObjectCreation();
    for (Object* asset : scene.assets)
        delete_object_internal(asset);
    UnlockObjectCreation();
    // Drops the dangling pointers, so a second call deletes nothing.
    scene.assets.clear();
}
