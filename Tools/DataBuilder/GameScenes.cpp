// The racecourse and the stable (see GameScenes.h).
//
// Sections: the scene writer (assets, nodes, renderers, skinned models);
// scenery pictures and shapes; the racecourse; the stable.
//
// The racecourse is laid out in scene metres as the race maps its model:
// the turf oval's bends are centred at x 550 and 1050, z -173.812, its
// running lanes between radius 158 and 176 (the home straight from z 2 to
// -16); the dirt oval lies inside it, bends centred at x 555 and 1045,
// lanes between radius 135 and 152. The winning posts stand at x 800.
#include "Tools/DataBuilder/GameScenes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptAPI/VexelEngine/Terrain.h"
#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/GameClips.h"
#include "Tools/DataBuilder/GameModels.h"
#include "Tools/DataBuilder/GameResources.h"
#include "Tools/DataBuilder/OcclusionBake.h"
#include "Tools/DataBuilder/SceneObjects.h"
#include "Tools/DataBuilder/ShaderAssets.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/CanvasScaler.h"
#include "UI/Controls/GraphicRaycaster.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/LayoutElement.h"
#include "UI/Controls/LayoutGroup.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Text.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

const char kRaceSceneName[] = "PlayGround_HK_SaiTin";
const char kStableSceneName[] = "HorseInfo";

using Vexel::GameObject;
using Vexel::Material;

namespace
{
constexpr float kScenePi = 3.14159265f;
// The tag the engine finds the main camera by.
constexpr uint16_t kMainCameraTag = 5;

Object& Produce(int classID)
{
    Object& object = *Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object.Reset();
    return object;
}

template <class T>
T& AddComponent(GameObject& go)
{
    T& component = static_cast<T&>(Produce(T::kClassID));
    go.AddComponentInternal(&component);
    return component;
}

Quaternionf Euler(float x, float y, float z) { return EulerToQuaternion(Vector3f(x, y, z) * (kScenePi / 180.0f)); }

SceneNodePose At(float x, float y, float z, float yaw = 0.0f, float scale = 1.0f)
{
    return {Vector3f(x, y, z), Euler(0, yaw, 0), Vector3f(scale, scale, scale)};
}

// Two digits: the last two characters of "0" and the number.
std::string TwoDigits(int n)
{
    const std::string text = "0" + std::to_string(n);
    return text.substr(text.size() - 2);
}

// ---- The scene writer ---------------------------------------------------------------

class SceneWriter
{
public:
    SceneWriter()
    {
        const int resources = m_Builder.AddExternal(kLanguageSkinsFile);
        m_Textures = std::make_unique<GameTextureReferences>(m_Builder, resources);
        m_ShaderAssets = ListShaderAssets(m_Error);
        m_Shaders = CreateShaderObjects(m_ShaderAssets);
        std::map<std::string, int> externals;
        for (size_t i = 0; i < m_ShaderAssets.size(); ++i)
        {
            int& external = externals[m_ShaderAssets[i].file];
            if (external == 0)
                external = m_Builder.AddExternal(ShaderFileReference(m_ShaderAssets[i].file));
            m_Builder.AddExternalObject(*m_Shaders[i], external, m_ShaderAssets[i].fileID);
            if (ShaderFileReference(m_ShaderAssets[i].file) != m_ShaderAssets[i].file)
                m_BuiltinResources = external;
        }
    }

    ~SceneWriter()
    {
        for (GameObject* root : m_Roots)
            DestroyHierarchy(*root);
        LockObjectCreation();
        for (Object* asset : m_Assets)
            delete_object_internal(asset);
        if (m_BuiltinFont != nullptr)
            delete_object_internal(m_BuiltinFont);
        for (Shader* shader : m_Shaders)
            delete_object_internal(shader);
        UnlockObjectCreation();
    }

    // A picture of the resources file, by name.
    Texture2D* Picture(const std::string& name)
    {
        Texture2D* texture = m_Textures->Find(name);
        if (texture == nullptr && m_Error.empty())
            m_Error = name + ": no such game picture";
        return texture;
    }

    // A scenery picture stored in the scene's file: mip mapped, repeating.
    Texture2D* Own(const std::string& name, const Art::Canvas& canvas, bool repeat = true)
    {
        auto& texture = static_cast<Texture2D&>(Produce(Texture2D::kClassID));
        texture.InitTexture(canvas.Width(), canvas.Height(), kTexFormatRGBA32, Texture2D::kMipmapMask, 1);
        const std::vector<uint8_t> rows = Art::FlipRows(canvas.Bytes(), canvas.Width(), canvas.Height());
        std::copy(rows.begin(), rows.end(), texture.GetRawImageData());
        texture.GetSettings().m_WrapMode = repeat ? kTexWrapRepeat : kTexWrapClamp;
        texture.SetName(name.c_str());
        texture.UpdateImageData();
        m_Assets.push_back(&texture);
        return &texture;
    }

    Material* Mat(const std::string& name, const char* shaderPath, Texture2D* texture,
                  const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1), const Vector2f& tiling = Vector2f(1, 1))
    {
        Shader* shader = FindShader(shaderPath);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(name.c_str());
        material->SetColor(Facetry::FastPropertyName("_Color"), color);
        if (texture != nullptr)
        {
            auto& env = material->GetWritableSavedProperties().m_TexEnvs[Facetry::FastPropertyName("_MainTex")];
            env.m_Texture = texture;
            env.m_Scale = {tiling.x, tiling.y};
        }
        m_Assets.push_back(material);
        return material;
    }

    Mesh* MeshOf(const std::string& name, const Model& model)
    {
        auto& mesh = static_cast<Mesh&>(Produce(Mesh::kClassID));
        FillMesh(model, mesh);
        mesh.SetName(name.c_str());
        m_Assets.push_back(&mesh);
        return &mesh;
    }

    void AddAsset(Object& object) { m_Assets.push_back(&object); }

    // The built-in resources file's font: an object standing for it while
    // the scene's pointers to it are written.
    Font* BuiltinFont()
    {
        if (m_BuiltinFont != nullptr)
            return m_BuiltinFont;
        PersistentManagerHook* loader = GetPersistentManagerHook();
        SetPersistentManagerHook(nullptr);
        BuiltinResourceManager table;
        table.InitializeResources();
        SetPersistentManagerHook(loader);
        int fileID = 0;
        for (const BuiltinResourceManager::Resource& resource : table.GetResources())
            if (resource.classID == Font::kClassID)
                fileID = resource.fileID;
        if (fileID == 0 || m_BuiltinResources == 0)
        {
            if (m_Error.empty())
                m_Error = "the built-in resources hold no font";
            return nullptr;
        }
        m_BuiltinFont = static_cast<Font*>(&Produce(Font::kClassID));
        m_Builder.AddExternalObject(*m_BuiltinFont, m_BuiltinResources, fileID);
        return m_BuiltinFont;
    }

    // A root holding a behaviour of the game's script class.
    GameObject& Behaviour(const std::string& className)
    {
        if (!m_Scripts)
            m_Scripts = std::make_unique<ScopedScriptManager>();
        GameObject& holder = Root(className);
        m_Assets.push_back(&AttachGameScript(holder, className));
        return holder;
    }

    // The game's far-scenery behaviour on go; one script asset serves every
    // object that carries it.
    void FarScenery(GameObject& go)
    {
        if (!m_Scripts)
            m_Scripts = std::make_unique<ScopedScriptManager>();
        if (m_FarScenery == nullptr)
        {
            m_FarScenery = &MakeGameScript("ObjShowF");
            m_Assets.push_back(m_FarScenery);
        }
        AttachScript(go, *m_FarScenery);
    }

    // The game's per-frame services (AttachGameServices) on a root.
    GameObject& Services()
    {
        if (!m_Scripts)
            m_Scripts = std::make_unique<ScopedScriptManager>();
        GameObject& holder = Root(kGameServicesObject);
        for (MonoScript* script : AttachGameServices(holder))
            m_Assets.push_back(script);
        return holder;
    }

    // The clips of the list as assets of the scene's file, made once per
    // scene however many objects play them.
    std::vector<AnimationClip*> Clips(const std::vector<GameClip>& clips)
    {
        std::vector<AnimationClip*>& made = m_Clips[&clips];
        if (made.empty())
            for (const GameClip& clip : clips)
            {
                auto& asset = static_cast<AnimationClip&>(Produce(AnimationClip::kClassID));
                FillAnimationClip(clip, asset);
                m_Assets.push_back(&asset);
                made.push_back(&asset);
            }
        return made;
    }

    // A legacy animation on the object holding the clips, playing the
    // one named first from the start.
    void Animate(GameObject& go, const std::vector<GameClip>& clips, const std::string& first)
    {
        const std::vector<AnimationClip*> assets = Clips(clips);
        auto& animation = AddComponent<Animation>(go);
        Animation::Animations list;
        for (AnimationClip* clip : assets)
            list.push_back(PPtr<AnimationClip>(clip));
        animation.SetClips(list);
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].name == first)
                animation.SetClip(assets[i]);
        animation.SetPlayAutomatically(true);
    }

    // A root built by the caller, written and destroyed with the others.
    GameObject& Adopt(GameObject& root)
    {
        m_Roots.push_back(&root);
        return root;
    }

    GameObject& Root(const std::string& name, const SceneNodePose& pose = {})
    {
        GameObject& go = CreateSceneNode(name, nullptr, pose);
        m_Roots.push_back(&go);
        return go;
    }

    // Destroys a root as a scene's objects are destroyed, its behaviours'
    // OnDisable and OnDestroy called (the writer's own tear-down calls none):
    // for a behaviour that made native objects as it was enabled.
    void DestroyRootWithItsBehaviours(GameObject& root)
    {
        m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), &root), m_Roots.end());
        DestroyObjectHighLevel(&root);
    }

    // The holder of the scene's screen behaviour: the script asset, and the
    // component that runs it on an object of the class's name. Binding the
    // script needs a script manager for as long as the writer lives.
    GameObject& ScreenBehaviour(const char* className)
    {
        auto& script = static_cast<MonoScript&>(Produce(MonoScript::kClassID));
        script.SetName(className);
        script.Init(std::string(), className, std::string(), kScriptAssemblyNames[1], false);
        script.AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Assets.push_back(&script);
        GameObject& holder = Root(className);
        auto& behaviour = static_cast<MonoBehaviour&>(Produce(MonoBehaviour::kClassID));
        holder.AddComponentInternal(&behaviour);
        behaviour.SetScript(PPtr<MonoScript>(&script));
        return holder;
    }

    GameObject& Node(const std::string& name, GameObject& parent, const SceneNodePose& pose = {})
    {
        return CreateSceneNode(name, &TransformOf(parent), pose);
    }

    GameObject& Rendered(const std::string& name, GameObject& parent, const SceneNodePose& pose, Mesh* mesh,
                         const std::vector<Material*>& materials)
    {
        GameObject& go = Node(name, parent, pose);
        AddComponent<MeshFilter>(go).SetSharedMesh(mesh);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], int(i));
        return go;
    }

    // The model's bones as nodes below root, and its skinned mesh in a
    // child of root named meshName.
    GameObject& Skinned(GameObject& root, const std::string& meshName, const Model& model, Mesh* mesh,
                        const std::vector<Material*>& materials)
    {
        std::vector<Transform*> bones;
        for (const ModelBone& bone : model.bones)
        {
            GameObject& parent = bone.parent < 0 ? root : bones[size_t(bone.parent)]->GetGameObject();
            const Vector3f origin = bone.parent < 0 ? Vector3f(0, 0, 0) : model.bones[size_t(bone.parent)].position;
            bones.push_back(&TransformOf(Node(bone.name, parent, {bone.position - origin})));
        }
        GameObject& holder = Node(meshName, root);
        auto& renderer = AddComponent<SkinnedMeshRenderer>(holder);
        renderer.SetMesh(mesh);
        std::vector<PPtr<Transform>> pointers(bones.begin(), bones.end());
        renderer.SetBones(pointers);
        if (!bones.empty())
            renderer.SetRootBone(bones[0]);
        renderer.SetUpdateWhenOffscreen(true);
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], int(i));
        return holder;
    }

    // A camera on a node tagged as the main camera.
    Camera& MainCamera(const std::string& name, const Vector3f& position, const Quaternionf& rotation, float fov,
                       float farPlane)
    {
        GameObject& go = Root(name, {position, rotation});
        go.m_Tag = kMainCameraTag;
        Camera& camera = AddComponent<Camera>(go);
        camera.SetClearFlags(kCameraClearSkybox);
        camera.SetFov(fov);
        camera.SetNear(0.3f);
        camera.SetFar(farPlane);
        return camera;
    }

    // By default a warm afternoon sun over the scenes' cooler ambient
    // light. The diffuse shader lights per vertex and doubles the sum, and
    // the ambient light reaches it halved: a surface in the shade shows the
    // ambient share of its picture, one square to the sun about the ambient
    // plus 0.6 of it.
    void Sun(const Vector3f& angles, float intensity = 0.3f, const ColorRGBAf& color = ColorRGBAf(1.0f, 0.93f, 0.8f, 1.0f))
    {
        GameObject& go = Root("Directional light", {Vector3f(0, 100, 0), Euler(angles.x, angles.y, angles.z)});
        Light& light = AddComponent<Light>(go);
        light.SetType(kLightDirectional);
        light.SetColor(color);
        light.SetIntensity(intensity);
    }

    void Sky(const ColorRGBAf& horizon, const ColorRGBAf& zenith, const ColorRGBAf& ambient, float fogStart, float fogEnd)
    {
        RenderSettings& settings = static_cast<RenderSettings&>(Produce(RenderSettings::kClassID));
        settings.SetName("RenderSettings");
        settings.SetAmbientLight(ambient);
        settings.SetFogMode(1);
        settings.SetFogColor(horizon);
        settings.SetLinearFogStart(fogStart);
        settings.SetLinearFogEnd(fogEnd);
        settings.SetUseFog(true);
        Material* sky = Material::CreateMaterial(FindShader("Skybox-Gradient.shader"), 0);
        sky->SetName("Sky");
        sky->SetColor(Facetry::FastPropertyName("_HorizonColor"), horizon);
        sky->SetColor(Facetry::FastPropertyName("_ZenithColor"), zenith);
        settings.SetSkyboxMaterial(sky);
        m_Assets.push_back(sky);
        m_Assets.push_back(&settings);
    }

    std::string Write(const std::string& path)
    {
        if (!m_Error.empty())
            return m_Error;
        for (Object* asset : m_Assets)
            m_Builder.AddObject(*asset);
        for (GameObject* root : m_Roots)
            AddHierarchy(m_Builder, *root);
        return m_Builder.WriteFile(path);
    }

private:
    // Parsed, so that materials save the shader's defaults; the shaders it
    // names are parsed first, so that its parse finds them by name.
    static void Parse(Shader& shader, int depth = 0)
    {
        if (shader.GetRuntimeShader() != nullptr)
            return;
        // Dependencies run a few deep; a loop among them ends here.
        if (depth < 8)
            for (const PPtr<Shader>& dependency : shader.GetDependencies())
                if (Shader* named = dependency; named != nullptr && named != &shader)
                    Parse(*named, depth + 1);
        shader.SetScript(shader.GetScript());
    }

    Shader* FindShader(const char* path)
    {
        for (size_t i = 0; i < m_ShaderAssets.size(); ++i)
            if (std::string(m_ShaderAssets[i].source->path) == path)
            {
                Shader* shader = m_Shaders[i];
                Parse(*shader);
                return shader;
            }
        if (m_Error.empty())
            m_Error = std::string(path) + ": no such data-folder shader";
        return nullptr;
    }

    // Open while behaviours are bound; the last to go.
    std::unique_ptr<ScopedScriptManager> m_Scripts;
    DataFileBuilder m_Builder;
    std::unique_ptr<GameTextureReferences> m_Textures;
    std::vector<ShaderAsset> m_ShaderAssets;
    std::vector<Shader*> m_Shaders;
    std::vector<Object*> m_Assets;
    MonoScript* m_FarScenery = nullptr;
    std::vector<GameObject*> m_Roots;
    std::map<const std::vector<GameClip>*, std::vector<AnimationClip*>> m_Clips;
    std::string m_Error;
    int m_BuiltinResources = 0;
    Font* m_BuiltinFont = nullptr;
};

const char* const kLit = "Normal-Diffuse.shader";
const char* const kCutout = "Unlit-Transparent.shader";
// The picture times the particles' own colours, blended over what is
// behind.
const char* const kParticles = "Sprites-Default.shader";

// ---- Scenery pictures -----------------------------------------------------------------

using namespace Art;

Canvas GrassPicture(bool mown)
{
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float n = Noise(float(x), float(y), 3, 1) * 0.6f + Noise(float(x), float(y), 11, 2) * 0.4f;
            Color g = Mix(Hex(0x3E8A2E), Hex(0x5AAE3E), n);
            if (mown && (x / 32) % 2 == 0)
                g = Lighter(g, 0.1f);
            c.At(x, y) = g;
        }
    return c;
}

Canvas DirtPicture()
{
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float n = Noise(float(x), float(y), 2, 3) * 0.5f + Noise(float(x), float(y), 9, 4) * 0.5f;
            c.At(x, y) = Mix(Hex(0x8A6038), Hex(0xB08050), n);
        }
    return c;
}

Canvas PlainPicture(uint32_t rgb, float grain, uint32_t seed)
{
    Canvas c(32, 32, Hex(rgb));
    c.Grain(grain, 3, seed);
    return c;
}

// A facade: rows of windows on a wall.
Canvas FacadePicture(uint32_t wall, uint32_t glass, int columns, int rows)
{
    Canvas c(128, 128, Hex(wall));
    c.Grain(0.06f, 4, wall);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
        {
            const float w = 128.0f / float(columns), h = 128.0f / float(rows);
            c.Fill(RoundBox(128, 128, float(k) * w + w * 0.18f, float(r) * h + h * 0.2f, w * 0.64f, h * 0.55f, 1),
                   Vertical(Lighter(Hex(glass), 0.3f), Hex(glass), float(r) * h, float(r + 1) * h));
        }
    return c;
}

// Rows of seats with people in them.
Canvas CrowdPicture()
{
    Canvas c(128, 128, Color());
    static const uint32_t kShirts[] = {0xE04040, 0x3A7AE0, 0xF0D040, 0xFFFFFF, 0x40B060, 0xE08030, 0x9050D0, 0x202020};
    for (int row = 0; row < 8; ++row)
        for (int k = 0; k < 12; ++k)
        {
            const float x = float(k) * 10.6f + 5 + float(row % 2) * 4, y = float(row) * 16 + 10;
            const uint32_t shirt = kShirts[(row * 5 + k * 3) % 8];
            c.Fill(RoundBox(128, 128, x - 4, y, 8, 7, 3), Hex(shirt));
            c.Fill(Circle(128, 128, x, y - 2, 2.6f), Hex((row + k) % 3 == 0 ? 0x8A5A3A : 0xF0C8A0));
        }
    return c;
}

Canvas TreePicture(uint32_t leaves, uint32_t seed)
{
    Canvas c(64, 128);
    c.Fill(RoundBox(64, 128, 28, 70, 8, 58, 2), Hex(0x5A3A22));
    Mask crown(64, 128);
    for (int k = 0; k < 9; ++k)
        crown = Union(crown, Circle(64, 128, 32 + std::sin(float(k) * 2.1f) * 14, 40 + std::cos(float(k) * 1.7f) * 24,
                                    13 + float(k % 3) * 3));
    c.Fill(crown, Radial(Lighter(Hex(leaves), 0.25f), Darker(Hex(leaves), 0.3f), 24, 28, 60));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
        {
            Color& p = c.At(x, y);
            const float n = Noise(float(x), float(y), 3, seed);
            p = WithAlpha(Mix(Darker(p, 0.2f), Lighter(p, 0.1f), n), p.a);
        }
    return c;
}

// A board along the rail with a word on it.
Canvas SignPicture(const std::string& word, uint32_t ground, uint32_t ink)
{
    Canvas c(256, 64, Hex(ground));
    c.Fill(Outline(256, 64, [](float x, float y) { return RoundBoxDistance(x, y, 3, 3, 250, 58, 4); }, 1.5f), Hex(0xFFFFFF));
    TextStyle style;
    style.pixelSize = 40;
    c.Fill(Text(256, 64, word, 6, 4, 244, 56, style), Hex(ink));
    return c;
}

// A big screen showing horses running.
Canvas ScreenPicture()
{
    Canvas c(128, 96, Hex(0x101418));
    c.Fill(RoundBox(128, 96, 6, 6, 116, 84, 2), Vertical(Hex(0x6FA8E8), Hex(0x4E9A42), 6, 90));
    c.Fill(RoundBox(128, 96, 6, 54, 116, 36, 0), Hex(0x4E9A42));
    for (int k = 0; k < 4; ++k)
        c.Fill(Shape(128, 96, [k](float x, float y) {
                   return EllipseDistance(x, y, 30 + float(k) * 22, 58 + float(k % 2) * 6, 8, 4);
               }),
               Hex(k % 2 ? 0x5A2E16 : 0x2A1A10));
    TextStyle style;
    style.pixelSize = 14;
    c.Fill(Text(128, 96, "LIVE", 8, 8, 40, 16, style), Hex(0xFFFFFF));
    return c;
}

Canvas FlowerPicture()
{
    Canvas c(64, 64);
    c.Fill(RoundBox(64, 64, 0, 20, 64, 44, 8), Hex(0x2E7A2A));
    static const uint32_t kPetals[] = {0xF04060, 0xFFD030, 0xFFFFFF, 0xB040E0};
    for (int k = 0; k < 40; ++k)
        c.Fill(Circle(64, 64, float((k * 37) % 60) + 2, 24 + float((k * 23) % 36), 2.5f), Hex(kPetals[k % 4]));
    return c;
}

Canvas WinningPostPicture()
{
    Canvas c(64, 64);
    c.Fill(Circle(64, 64, 32, 32, 30), Hex(0xFFFFFF));
    c.Fill(Circle(64, 64, 32, 32, 22), Hex(0xE02020));
    c.Fill(Circle(64, 64, 32, 32, 12), Hex(0xFFFFFF));
    return c;
}

Canvas RailPicture(uint32_t a, uint32_t b)
{
    Canvas c(32, 8);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            c.At(x, y) = Hex((x / 16) % 2 == 0 ? a : b);
    return c;
}

// ---- Shapes ---------------------------------------------------------------------------

// A beam from a to b, square in section.
void Beam(Model& m, int sub, const Vector3f& a, const Vector3f& b, float half)
{
    Model beam;
    Vector3f axis = b - a;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length <= 0)
        return;
    // Boxes are axis-aligned: a beam is a box turned into place.
    beam.Box(0, Vector3f(0, 0, length * 0.5f), Vector3f(half * 2, half * 2, length), 0, Vector2f(0, 0), Vector2f(1, length));
    axis = axis * (1.0f / length);
    const float yaw = std::atan2(axis.x, axis.z), pitch = -std::asin(std::max(-1.0f, std::min(1.0f, axis.y)));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const auto turn = [&](const Vector3f& p) {
        const Vector3f q(p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp);
        return Vector3f(q.x * cy + q.z * sy, q.y, -q.x * sy + q.z * cy);
    };
    for (const ModelVertex& v : beam.vertices)
    {
        ModelVertex out = v;
        out.position = a + turn(v.position);
        out.normal = turn(v.normal);
        m.Add(out);
    }
    const uint16_t base = uint16_t(m.vertices.size() - beam.vertices.size());
    for (uint16_t index : beam.subMeshes[0])
        m.Sub(sub).push_back(uint16_t(base + index));
}

// A rail along the points: posts every few metres and two bars.
Model RailModel(const std::vector<Vector3f>& points, float height)
{
    Model m;
    for (size_t i = 0; i < points.size(); ++i)
    {
        Beam(m, 0, points[i], points[i] + Vector3f(0, height, 0), 0.05f);
        if (i + 1 < points.size())
        {
            Beam(m, 0, points[i] + Vector3f(0, height, 0), points[i + 1] + Vector3f(0, height, 0), 0.06f);
            Beam(m, 0, points[i] + Vector3f(0, height * 0.55f, 0), points[i + 1] + Vector3f(0, height * 0.55f, 0), 0.03f);
        }
    }
    return m;
}

// Points on a circle of radius r about (cx, cz) from angle a0 to a1
// (radians, 0 towards +z... measured from +x towards +z).
std::vector<Vector3f> Arc(float cx, float cz, float r, float a0, float a1, int steps)
{
    std::vector<Vector3f> points;
    for (int i = 0; i <= steps; ++i)
    {
        const float a = a0 + (a1 - a0) * float(i) / float(steps);
        points.push_back(Vector3f(cx + r * std::cos(a), 0, cz + r * std::sin(a)));
    }
    return points;
}

std::vector<Vector3f> Line(const Vector3f& a, const Vector3f& b, int steps)
{
    std::vector<Vector3f> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(a + (b - a) * (float(i) / float(steps)));
    return points;
}

// A flat strip of track: a surface with a worn edge strip at each side
// (slot 1); a third slot for markings when asked.
Model StraightPiece(float length, float width, float tile, bool markings)
{
    Model m;
    const float h = length * 0.5f, w = width * 0.5f;
    m.Quad(0, Vector3f(-h, 0, -w + 0.6f), Vector3f(-h, 0, w - 0.6f), Vector3f(h, 0, w - 0.6f), Vector3f(h, 0, -w + 0.6f), false,
           Vector2f(0, 0), Vector2f(width / tile, length / tile));
    for (float side : {-1.0f, 1.0f})
    {
        const float z0 = side * (w - 0.6f), z1 = side * w;
        m.Quad(1, Vector3f(-h, 0.0f, std::min(z0, z1)), Vector3f(-h, 0.0f, std::max(z0, z1)), Vector3f(h, 0.0f, std::max(z0, z1)),
               Vector3f(h, 0.0f, std::min(z0, z1)), false, Vector2f(0, 0), Vector2f(0.2f, length / tile));
    }
    if (markings)
        m.Quad(2, Vector3f(-1, 0.02f, -w), Vector3f(-1, 0.02f, w), Vector3f(1, 0.02f, w), Vector3f(1, 0.02f, -w), false);
    return m;
}

// A sector of a bend, centred on the origin, from angle 0 to sweep
// (about y, from +x towards -z), between the radii.
Model BendPiece(float inner, float outer, float sweep, float tile)
{
    Model m;
    const int steps = 6;
    for (int band = 0; band < 3; ++band)
    {
        const float r0 = band == 0 ? inner : band == 1 ? inner + 0.6f : outer - 0.6f;
        const float r1 = band == 0 ? inner + 0.6f : band == 1 ? outer - 0.6f : outer;
        const int sub = band == 1 ? 0 : 1;
        for (int i = 0; i < steps; ++i)
        {
            const float a0 = sweep * float(i) / float(steps), a1 = sweep * float(i + 1) / float(steps);
            const auto p = [](float r, float a) { return Vector3f(r * std::cos(a), 0, -r * std::sin(a)); };
            m.Quad(sub, p(r0, a0), p(r0, a1), p(r1, a1), p(r1, a0), false, Vector2f(r0 / tile, a0 * r1 / tile),
                   Vector2f(r1 / tile, a1 * r1 / tile));
        }
    }
    return m;
}

// Two crossed quads showing a picture that stands on the ground.
Model BillboardModel(float width, float height)
{
    Model m;
    const float w = width * 0.5f;
    m.Quad(0, Vector3f(-w, 0, 0), Vector3f(w, 0, 0), Vector3f(w, height, 0), Vector3f(-w, height, 0), true);
    m.Quad(0, Vector3f(0, 0, -w), Vector3f(0, 0, w), Vector3f(0, height, w), Vector3f(0, height, -w), true);
    return m;
}

// A box building: walls (slot 0) and a roof (slot 1) when asked, more
// slots as plain parts on top.
Model BuildingModel(const Vector3f& size, int slots)
{
    Model m;
    m.Box(0, Vector3f(0, size.y * 0.5f, 0), size, 0, Vector2f(0, 0), Vector2f(std::max(1.0f, size.x / 12), std::max(1.0f, size.y / 12)));
    for (int s = 1; s < slots; ++s)
        m.Box(s, Vector3f(0, size.y + 0.4f * float(s), 0), Vector3f(size.x * (1.05f - 0.15f * float(s - 1)), 0.8f, size.z * (1.05f - 0.15f * float(s - 1))));
    return m;
}

// A sign on a pole: the pole in slot 0 and the sign's face quad too. The
// sign faces along the course (to the runners coming), or across it.
Model PostSignModel(float height, bool facingAcross = false)
{
    Model m;
    Beam(m, 0, Vector3f(0, 0, 0), Vector3f(0, height, 0), 0.06f);
    if (facingAcross)
        m.Picture(0, Vector3f(-0.45f, height - 0.2f, 0), Vector3f(0.45f, height - 0.2f, 0),
                  Vector3f(0.45f, height + 0.7f, 0), Vector3f(-0.45f, height + 0.7f, 0), true);
    else
        m.Picture(0, Vector3f(0, height - 0.2f, -0.45f), Vector3f(0, height - 0.2f, 0.45f),
                  Vector3f(0, height + 0.7f, 0.45f), Vector3f(0, height + 0.7f, -0.45f), true);
    return m;
}

// The grandstand: tiers of seats (slot 0), the crowd's front (1), the
// roof (2), the back wall (3) and the boxes (4).
Model GrandstandModel()
{
    Model m;
    for (int tier = 0; tier < 8; ++tier)
        m.Box(0, Vector3f(0, 1.0f + float(tier) * 1.2f, 4.0f + float(tier) * 2.0f), Vector3f(200, 1.2f, 2.0f), 0, Vector2f(0, 0), Vector2f(30, 1));
    m.Quad(1, Vector3f(-100, 1.6f, 3.0f), Vector3f(100, 1.6f, 3.0f), Vector3f(100, 11.0f, 18.0f), Vector3f(-100, 11.0f, 18.0f), true,
           Vector2f(0, 0), Vector2f(24, 4));
    m.Box(2, Vector3f(0, 22.0f, 12.0f), Vector3f(206, 0.8f, 22.0f));
    m.Box(3, Vector3f(0, 11.0f, 22.0f), Vector3f(204, 22.0f, 1.0f), 0, Vector2f(0, 0), Vector2f(16, 2));
    for (int k = -4; k <= 4; ++k)
        Beam(m, 3, Vector3f(float(k) * 24.0f, 0, 2.0f), Vector3f(float(k) * 24.0f, 22.0f, 2.0f), 0.4f);
    m.Box(4, Vector3f(0, 15.0f, 20.0f), Vector3f(120, 4.0f, 4.0f), 0, Vector2f(0, 0), Vector2f(10, 1));
    return m;
}
}  // namespace

namespace
{
// ---- The racecourse ---------------------------------------------------------------------

// The course as the race runs it: the bends' centres on z = kBendZ at
// x = near and far; the inside rail 144.0 m (turf) and 102.4 m (dirt) from
// them, the lanes outside it. The runners come down the home straight (the
// +z side) towards +x to the winning line at x = 1000, and up the back
// straight towards -x. Chutes: the home straight goes on west of the near
// bend for the straight 1000 m and the 2400 m starts, the back straight
// east of the far bend for the 1600 m and 1800 m starts.
constexpr float kBendZ = -173.812f;
constexpr float kTurfNear = 550, kTurfFar = 1050, kTurfInner = 144, kTurfOuter = 174;
constexpr float kDirtNear = 555, kDirtFar = 1045, kDirtInner = 102.4f, kDirtOuter = 128;
constexpr float kFinishX = 1000;
// How far outside the home straight's outer rail the watching camera goes.
constexpr float kCameraCorridor = 25;

// A z for scenery at (x, z) outside the oval that keeps it off the home
// straight, its chute west of the near bend (the rings of trees round the
// near bend cross it) and the camera's corridor outside them: beyond the
// corridor by margin metres when it would stand in that band, else z.
float ClearOfTheHomeStraight(float x, float z, float margin)
{
    const float innerRail = kBendZ + kTurfInner, corridor = kBendZ + kTurfOuter + kCameraCorridor;
    if (x < kFinishX + 160 && z > innerRail - 8 && z < corridor + margin)
        return corridor + margin;
    return z;
}
constexpr float kHomeChuteX = -40, kBackChuteX = 1470;

// The point d metres back along the oval of radius r from the finish.
Vector3f BeforeFinish(float d, float nearX, float farX, float r)
{
    const float homeZ = kBendZ + r, backZ = kBendZ - r;
    const float home = kFinishX - nearX, bend = kScenePi * r, back = farX - nearX;
    if (d <= home)
        return Vector3f(kFinishX - d, 0, homeZ);
    d -= home;
    if (d <= bend)
    {
        const float a = kScenePi * 0.5f + d / r;
        return Vector3f(nearX + r * std::cos(a), 0, kBendZ + r * std::sin(a));
    }
    d -= bend;
    if (d <= back)
        return Vector3f(nearX + d, 0, backZ);
    d -= back;
    if (d <= bend)
    {
        const float a = -kScenePi * 0.5f + d / r;
        return Vector3f(farX + r * std::cos(a), 0, kBendZ + r * std::sin(a));
    }
    d -= bend;
    return Vector3f(farX - d, 0, homeZ);
}

// Names of a range: prefix and each number from a to b in two digits.
std::vector<std::string> Range(const std::string& prefix, int a, int b)
{
    std::vector<std::string> names;
    for (int n = a; n <= b; ++n)
        names.push_back(prefix + TwoDigits(n));
    return names;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> names;
    for (const auto& list : lists)
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

struct Runners
{
    Material* coat;
    Material* hair;
    Material* silks;
    Material* shadow;
};

Runners RunnerMaterials(SceneWriter& w, const char* coat, const char* hair)
{
    return {w.Mat("HorseCoat", kLit, w.Picture(coat)), w.Mat("HorseHair", kCutout, w.Picture(hair)),
            w.Mat("RiderSilks", kLit, w.Picture("Rd_Layer0")), w.Mat("HorseShadow", kCutout, w.Picture("Horse_Shadow1"))};
}

// The runner models as they are, for the stable's training runners.
RaceRunnerModels PlainRunner()
{
    return {HorseModel(), RiderModel(), ShadowModel(), HorseClips(), RiderClips(), 0};
}

// The horse, its shadow and its rider, at the pose.
void AddRunner(SceneWriter& w, const Runners& materials, const SceneNodePose& pose, const RaceRunnerModels& models)
{
    const Model& horse = models.horse;
    const Model& rider = models.rider;
    const Model& shadow = models.shadow;
    GameObject& horseRoot = w.Root("Horse_Model", pose);
    w.Skinned(horseRoot, "Horse", horse, w.MeshOf("Horse", horse), {materials.coat, materials.hair});
    w.Animate(horseRoot, models.horseClips, "HRStandA");
    SceneNodePose shadowPose = pose;
    shadowPose.position = pose.position + Vector3f(0, 0.01f, 0);
    shadowPose.scale = Vector3f(0.13f, 1.0f, 0.6f);
    GameObject& shadowRoot = w.Root("HorseShadow", shadowPose);
    AddComponent<MeshFilter>(shadowRoot).SetSharedMesh(w.MeshOf("HorseShadow", shadow));
    MeshRenderer& renderer = AddComponent<MeshRenderer>(shadowRoot);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(materials.shadow, 0);
    GameObject& riderRoot = w.Root("Ridder_Model_LowPoly", pose);
    w.Skinned(riderRoot, "Ridder_LowPoly", rider, w.MeshOf("Ridder_LowPoly", rider), {materials.silks});
    w.Animate(riderRoot, models.riderClips, "RdStandA");
}

void AddGate(SceneWriter& w, const SceneNodePose& pose)
{
    Canvas numbers(256, 32, Hex(0x1A2A5A));
    TextStyle style;
    style.pixelSize = 26;
    for (int g = 1; g <= 8; ++g)
        numbers.Fill(Text(256, 32, std::to_string(g), float(g - 1) * 32, 0, 32, 32, style), Hex(0xFFFFFF));
    Material* frame = w.Mat("GateFrame", kLit, w.Own("GateFrame", PlainPicture(0xE8ECF0, 0.05f, 41)));
    Material* padding = w.Mat("GatePadding", kLit, w.Own("GatePadding", PlainPicture(0x2E8A4A, 0.12f, 42)));
    Material* plates = w.Mat("GateNumbers", kCutout, w.Own("GateNumbers", numbers, false));
    GameObject& gate = w.Root("PlayGround_HK_StartPointGate", pose);
    w.Rendered("StartPointGate_model", gate, {}, w.MeshOf("StartPointGate_model", GateModel()), {frame, padding, plates});
    // Each stall's door: two leaves on their hinges, which "OpenGate"
    // swings open.
    Mesh* leaves[2] = {w.MeshOf("GateDoorLeft", DoorModel(0)), w.MeshOf("GateDoorRight", DoorModel(1))};
    for (int g = 1; g <= 8; ++g)
    {
        GameObject& door = w.Node("GateDoor" + std::to_string(g), gate, {Vector3f(1.3f, 0, GateStallZ(g))});
        for (int side = 0; side < 2; ++side)
            w.Rendered(side == 0 ? "DoorLeft" : "DoorRight", door, {GateLeafHinge(side)}, leaves[side], {padding});
    }
    w.Animate(gate, GateClips(), "idle");
    Canvas lamp(32, 32);
    lamp.Glow(Circle(32, 32, 16, 16, 6), 6, Hex(0xFF4030));
    lamp.Fill(Circle(32, 32, 16, 16, 6), Hex(0xFFB0A0));
    // A row of lamps along the top of the front, two over each stall.
    Model lamps;
    const float lampsFrom = GateStallZ(8) + kGateStallPitch * 0.5f + 0.2f, lampsTo = GateStallZ(1) - kGateStallPitch * 0.5f - 0.2f;
    lamps.Quad(0, Vector3f(1.45f, 3.0f, lampsFrom), Vector3f(1.45f, 3.0f, lampsTo), Vector3f(1.45f, 3.4f, lampsTo),
               Vector3f(1.45f, 3.4f, lampsFrom), true, Vector2f(0, 0), Vector2f(16, 1));
    w.Rendered("StartPointGateLight", gate, {}, w.MeshOf("StartPointGateLight", lamps), {w.Mat("GateLight", kCutout, w.Own("GateLamp", lamp))});
}

struct Place
{
    std::string name;
    SceneNodePose pose;
};

// A source and its members, each at its own place, all drawn with the
// same mesh and materials.
void AddGroup(SceneWriter& w, GameObject& parent, const std::vector<Place>& places, Mesh* mesh,
              const std::vector<Material*>& materials)
{
    for (const Place& place : places)
        w.Rendered(place.name, parent, place.pose, mesh, materials);
}

void AddTrack(SceneWriter& w, GameObject& track)
{
    Material* grass = w.Mat("TrackGrass", kLit, w.Own("TrackGrass", GrassPicture(true)));
    Material* grassEdge = w.Mat("TrackGrassEdge", kLit, w.Own("TrackGrassEdge", GrassPicture(false)), ColorRGBAf(0.8f, 0.8f, 0.65f, 1));
    Material* dirt = w.Mat("TrackDirt", kLit, w.Own("TrackDirt", DirtPicture()));
    Material* dirtEdge = w.Mat("TrackDirtEdge", kLit, w.Own("TrackDirtEdge", DirtPicture()), ColorRGBAf(0.75f, 0.7f, 0.65f, 1));
    Material* marking = w.Mat("TrackMarking", kCutout, w.Own("TrackMarking", RailPicture(0xFFFFFF, 0xFFFFFF)));
    // Turf: 19 straight pieces a side, 7 bend sectors a bend.
    const float turfWidth = kTurfOuter - kTurfInner, turfPiece = (kTurfFar - kTurfNear) / 19.0f;
    Mesh* straight = w.MeshOf("Track_Grass", StraightPiece(turfPiece, turfWidth, 8, false));
    std::vector<Place> places;
    for (int k = 0; k < 38; ++k)
    {
        const bool home = k < 19;
        const float x = kTurfNear + turfPiece * (float(k % 19) + 0.5f);
        const float z = home ? kBendZ + (kTurfInner + kTurfOuter) * 0.5f : kBendZ - (kTurfInner + kTurfOuter) * 0.5f;
        places.push_back({"Track_Grass" + TwoDigits(k + 1), {Vector3f(x, 0, z)}});
    }
    AddGroup(w, track, places, straight, {grass, grassEdge});
    // The chutes, in pieces of the same length.
    places.clear();
    const float homeZ = kBendZ + (kTurfInner + kTurfOuter) * 0.5f, backZ = kBendZ - (kTurfInner + kTurfOuter) * 0.5f;
    for (float x = kTurfNear - turfPiece * 0.5f; x > kHomeChuteX - turfPiece * 0.5f; x -= turfPiece)
        places.push_back({"Track_Grass_Chute" + TwoDigits(int(places.size()) + 1), {Vector3f(x, 0, homeZ)}});
    for (float x = kTurfFar + turfPiece * 0.5f; x < kBackChuteX + turfPiece * 0.5f; x += turfPiece)
        places.push_back({"Track_Grass_Chute" + TwoDigits(int(places.size()) + 1), {Vector3f(x, 0, backZ)}});
    AddGroup(w, track, places, straight, {grass, grassEdge});
    const float turfSweep = kScenePi / 7.0f;
    Mesh* bend = w.MeshOf("Track_Grass_Rotat", BendPiece(kTurfInner, kTurfOuter, turfSweep, 8));
    places.clear();
    for (int k = 0; k < 14; ++k)
    {
        const bool far = k < 7;
        const float start = far ? -kScenePi * 0.5f + turfSweep * float(k) : kScenePi * 0.5f + turfSweep * float(k - 7);
        places.push_back({"Track_Grass_Rotat" + TwoDigits(k + 1),
                          {Vector3f(far ? kTurfFar : kTurfNear, 0, kBendZ), Euler(0, start * 180.0f / kScenePi, 0)}});
    }
    AddGroup(w, track, places, bend, {grass, grassEdge});
    // Turf crossings over the dirt into the infield.
    Mesh* cross = w.MeshOf("Track_Grass_Cross", StraightPiece(kDirtOuter - kDirtInner + 2, 8, 8, true));
    AddGroup(w, track,
             {{"Track_Grass_Cross01", {Vector3f(700, 0.02f, kBendZ + (kDirtInner + kDirtOuter) * 0.5f), Euler(0, 90, 0)}},
              {"Track_Grass_Cross02", {Vector3f(900, 0.02f, kBendZ + (kDirtInner + kDirtOuter) * 0.5f), Euler(0, 90, 0)}}},
             cross, {grass, grassEdge, marking});
    // Dirt: 8 pieces down the home straight, 7 up the back, 10 sectors a bend.
    const float dirtWidth = kDirtOuter - kDirtInner, dirtLength = kDirtFar - kDirtNear;
    places.clear();
    Mesh* dirtHome = w.MeshOf("Track_Land_Home", StraightPiece(dirtLength / 8, dirtWidth, 8, false));
    Mesh* dirtBack = w.MeshOf("Track_Land_Back", StraightPiece(dirtLength / 7, dirtWidth, 8, false));
    for (int k = 0; k < 15; ++k)
    {
        const bool home = k < 8;
        const float piece = home ? dirtLength / 8 : dirtLength / 7;
        const float x = kDirtNear + piece * (float(home ? k : k - 8) + 0.5f);
        const float z = home ? kBendZ + (kDirtInner + kDirtOuter) * 0.5f : kBendZ - (kDirtInner + kDirtOuter) * 0.5f;
        // The group's source and its first member share a name.
        const std::string name = k == 0 ? "Track_Land01" : "Track_Land" + TwoDigits(k);
        w.Rendered(name, track, {Vector3f(x, 0, z)}, home ? dirtHome : dirtBack, {dirt, dirtEdge});
    }
    const float dirtSweep = kScenePi / 10.0f;
    Mesh* dirtBend = w.MeshOf("Track_Land_Rotat", BendPiece(kDirtInner, kDirtOuter, dirtSweep, 8));
    places.clear();
    for (int k = 0; k < 20; ++k)
    {
        const bool far = k < 10;
        const float start = far ? -kScenePi * 0.5f + dirtSweep * float(k) : kScenePi * 0.5f + dirtSweep * float(k - 10);
        places.push_back({"Track_Land_Rotat" + TwoDigits(k + 1),
                          {Vector3f(far ? kDirtFar : kDirtNear, 0, kBendZ), Euler(0, start * 180.0f / kScenePi, 0)}});
    }
    AddGroup(w, track, places, dirtBend, {dirt, dirtEdge});

    // Rails: white, the running rail in pieces as the sharing group names them.
    Material* white = w.Mat("RailWhite", kLit, w.Own("RailWhite", PlainPicture(0xF4F6F8, 0.03f, 51)));
    const auto rail = [&](const std::string& name, const std::vector<Vector3f>& points, Material* material, float height = 1.1f) {
        w.Rendered(name, track, {}, w.MeshOf(name, RailModel(points, height)), {material});
    };
    const float inner = kBendZ + kTurfInner, outer = kBendZ + kTurfOuter;
    rail("Lugger_W_RA01", Line(Vector3f(kTurfNear, 0, inner), Vector3f(kTurfFar, 0, inner), 100), white);
    rail("Lugger_W_RACorner", Arc(kTurfFar, kBendZ, kTurfInner, kScenePi * 0.5f, kScenePi * 0.5f - 0.15f, 5), white);
    rail("Lugger_W_RA01", Line(Vector3f(kTurfNear, 0, kBendZ - kTurfInner), Vector3f(kTurfFar, 0, kBendZ - kTurfInner), 100), white);
    rail("Lugger_W_RB01", Arc(kTurfFar, kBendZ, kTurfInner, kScenePi * 0.5f - 0.15f, -kScenePi * 0.5f, 95), white);
    rail("Lugger_W_RC01", Arc(kTurfNear, kBendZ, kTurfInner, kScenePi * 0.5f, kScenePi * 1.5f, 100), white);
    std::vector<Vector3f> outerRail = Arc(kTurfNear, kBendZ, kTurfOuter, kScenePi * 0.5f, kScenePi * 1.5f, 100);
    for (const Vector3f& p : Arc(kTurfFar, kBendZ, kTurfOuter, -kScenePi * 0.5f, kScenePi * 0.5f, 100))
        outerRail.push_back(p);
    rail("Lugger_W_RD01", outerRail, white);
    rail("Lugger_W_S01", Line(Vector3f(kTurfNear, 0, outer), Vector3f(kTurfFar, 0, outer), 100), white);
    rail("Lugger_W_S02", Line(Vector3f(kHomeChuteX, 0, outer), Vector3f(kTurfNear, 0, outer), 120), white);
    rail("Lugger_W_S03", Line(Vector3f(kTurfFar, 0, kBendZ - kTurfOuter), Vector3f(kBackChuteX, 0, kBendZ - kTurfOuter), 90), white);
    std::vector<Vector3f> sand = Arc(kDirtNear, kBendZ, kDirtInner, kScenePi * 0.5f, kScenePi * 1.5f, 80);
    for (const Vector3f& p : Arc(kDirtFar, kBendZ, kDirtInner, -kScenePi * 0.5f, kScenePi * 0.5f, 80))
        sand.push_back(p);
    sand.push_back(sand.front());
    rail("Lugger_W_Sand_01", sand, white);
    rail("Lugger_WinPoint_Grass",
         Line(Vector3f(kFinishX - 15, 0, inner - 0.4f), Vector3f(kFinishX + 15, 0, inner - 0.4f), 6), white, 1.3f);
    rail("Lugger_WinPoint_Sand", Line(Vector3f(kFinishX - 15, 0, kBendZ + kDirtInner - 0.4f), Vector3f(kFinishX + 15, 0, kBendZ + kDirtInner - 0.4f), 6), white, 1.3f);
    Material* chute = w.Mat("RailChute", kLit, w.Own("RailChute", RailPicture(0xE02020, 0xFFFFFF)));
    // The chutes' inside rails, up only for the races that start there.
    rail("Lugger_W_Race1000", Line(Vector3f(kHomeChuteX, 0, inner), Vector3f(kTurfNear, 0, inner), 120), chute);
    rail("Lugger_W_Race1800", Line(Vector3f(kTurfFar, 0, kBendZ - kTurfInner), Vector3f(kBackChuteX, 0, kBendZ - kTurfInner), 90), chute);

    // The winning posts: a round sign on a post and a bed of flowers, each
    // beside its course's inside rail. The watching cameras stand on the
    // stands' side of the field, beyond the outside rail or on the course
    // itself: from there the post on the far side is in the finish photo
    // behind the runners at the line, never behind the camera.
    Material* post = w.Mat("WinningPost", kLit, w.Own("WinningPost", WinningPostPicture(), false));
    Material* flowers = w.Mat("WinningFlowers", kLit, w.Own("WinningFlowers", FlowerPicture()));
    // The sign faces across the course, as the stands and the finish camera
    // on the line see it.
    Mesh* postMesh = w.MeshOf("WinPointObj_A", PostSignModel(3.2f, true));
    Model bed;
    bed.Box(0, Vector3f(0, 0.25f, 0), Vector3f(6, 0.5f, 2));
    Mesh* bedMesh = w.MeshOf("WinPointOBJ_BFlower", bed);
    const struct
    {
        const char* name;
        float z;
    } posts[] = {{"WinPointOBJ_share", inner - 1.2f}, {"WinPointOBJ_share_Dirt", kBendZ + kDirtInner - 1.2f}};
    for (const auto& p : posts)
    {
        GameObject& share = w.Node(p.name, track, {Vector3f(kFinishX, 0, p.z)});
        w.Rendered("WinPointObj_A", share, {}, postMesh, {post});
        w.Rendered("WinPointOBJ_BFlower", share, {Vector3f(0, 0, p.z > 0 ? 2.5f : -2.5f)}, bedMesh, {flowers});
    }
}

void AddBuildings(SceneWriter& w, GameObject& building)
{
    const float outer = kBendZ + kTurfOuter;
    // The watching camera stands up to kCameraCorridor metres outside the
    // home straight's outer rail (the race camera's shots put it about 28 m
    // from the field, towards the stands): the stand, its towers and screens
    // stand behind that, never between the camera and the runners.
    const float apron = kCameraCorridor + 7;
    Texture2D* concrete = w.Own("Concrete", PlainPicture(0xC8C4BC, 0.08f, 61));
    Material* seats = w.Mat("StandSeats", kLit, w.Own("StandSeats", FacadePicture(0x2A5AA8, 0x3A6AC0, 8, 1)));
    Material* crowd = w.Mat("Crowd", kCutout, w.Own("Crowd", CrowdPicture()));
    Material* roof = w.Mat("Roof", kLit, concrete, ColorRGBAf(0.9f, 0.9f, 0.92f, 1));
    Material* wall = w.Mat("StandWall", kLit, w.Own("StandWall", FacadePicture(0xD8D2C4, 0x4A6A8A, 6, 4)));
    Material* boxes = w.Mat("StandBoxes", kLit, w.Own("StandBoxes", FacadePicture(0x303840, 0x8AC0E8, 10, 1)));
    w.Rendered("BleachersStartPoint01", building, At(kFinishX, 0, outer + apron), w.MeshOf("BleachersStartPoint01", GrandstandModel()),
               {seats, crowd, roof, wall, boxes});
    // The crowd on the tiers and the apron.
    Model crowdModel;
    crowdModel.Quad(0, Vector3f(-4, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 3, 1.5f), Vector3f(-4, 3, 1.5f), true);
    Mesh* crowdMesh = w.MeshOf("Spectators", crowdModel);
    std::vector<Place> places;
    for (int k = 0; k <= 47; ++k)
        places.push_back({"Spectators_" + TwoDigits(k), At(kFinishX - 92 + float(k % 24) * 8, 1.6f + float(k / 24) * 4.5f,
                                                           outer + apron + 3 + float(k / 24) * 7.5f)});
    places.push_back({"Spectators_53", At(kFinishX + 40, 0, outer + apron - 3)});
    AddGroup(w, building, places, crowdMesh, {crowd});
    // Buildings behind the stand and around it.
    Material* brick = w.Mat("Brick", kLit, w.Own("Brick", FacadePicture(0xA85A3A, 0x2A3A4A, 5, 3)));
    Material* white = w.Mat("WhiteWall", kLit, w.Own("WhiteWall", FacadePicture(0xEEEEE8, 0x5A7A9A, 4, 3)));
    Mesh* hall = w.MeshOf("Hall", BuildingModel(Vector3f(30, 14, 20), 2));
    places.clear();
    const char* const hallNames[] = {"Box07", "Box11", "Box14", "Box3586", "Box3587", "Box3588", "Box3603", "Box3604", "Box3607", "Box3612"};
    for (int k = 0; k < 10; ++k)
        places.push_back({hallNames[k], At(620 + float(k) * 40, 0, outer + apron + 44)});
    AddGroup(w, building, places, hall, {white, roof});
    Mesh* kiosk = w.MeshOf("Kiosk", BuildingModel(Vector3f(6, 3.5f, 5), 1));
    places.clear();
    std::vector<std::string> kiosks = Join({{"Box08"}, Range("Box35", 89, 99),
                                            {"Box3605", "Box3606", "Box3608", "Box3609", "Box3610", "Box3611", "Box3613", "Box3614",
                                             "Box3615", "Box3616", "Box3617"}});
    for (size_t k = 0; k < kiosks.size(); ++k)
        places.push_back({kiosks[k], At(600 + float(k) * 17, 0, outer + apron + 28)});
    AddGroup(w, building, places, kiosk, {brick});
    const struct
    {
        const char* name;
        Vector3f size;
        int slots;
        float x, z;
    } singles[] = {{"Box09", {20, 10, 14}, 1, 560, 40}, {"Box10", {24, 16, 18}, 2, 1040, 40}, {"Box13", {18, 12, 14}, 2, 1080, 60},
                   {"Box3585", {26, 20, 16}, 2, 520, 60},  {"Object05", {14, 24, 14}, 2, 1000, 80}, {"Object06", {10, 8, 10}, 1, 600, 80},
                   {"Box3583", {8, 5, 8}, 1, 480, 30},     {"WindowsHouse01", {16, 9, 12}, 1, 1120, 30}};
    for (const auto& s : singles)
    {
        std::vector<Material*> materials = {s.slots == 1 ? brick : white};
        for (int k = 1; k < s.slots; ++k)
            materials.push_back(roof);
        w.Rendered(s.name, building, At(s.x, 0, outer + apron - 8 + s.z), w.MeshOf(s.name, BuildingModel(s.size, s.slots)), materials);
    }
    // Screens and towers.
    Material* screen = w.Mat("Screen", kLit, w.Own("Screen", ScreenPicture(), false));
    Material* steel = w.Mat("Steel", kLit, concrete, ColorRGBAf(0.55f, 0.58f, 0.62f, 1));
    Model screenModel;
    screenModel.Picture(0, Vector3f(-8, 6, 0), Vector3f(8, 6, 0), Vector3f(8, 18, 0), Vector3f(-8, 18, 0), true);
    Beam(screenModel, 1, Vector3f(-5, 0, 0.5f), Vector3f(-5, 6, 0.5f), 0.4f);
    Beam(screenModel, 1, Vector3f(5, 0, 0.5f), Vector3f(5, 6, 0.5f), 0.4f);
    screenModel.Box(1, Vector3f(0, 12, 0.6f), Vector3f(17, 13, 1));
    Mesh* screenMesh = w.MeshOf("TV", screenModel);
    w.Rendered("TV05", building, At(kFinishX - 130, 0, outer + apron + 6, 180), screenMesh, {screen, steel});
    w.Rendered("TV06", building, At(kFinishX + 130, 0, outer + apron + 6, 180), screenMesh, {screen, steel});
    Model infield;
    infield.Picture(0, Vector3f(-20, 4, 0), Vector3f(20, 4, 0), Vector3f(20, 26, 0), Vector3f(-20, 26, 0), true);
    // Its post shares the screen's one material: every face of it takes the
    // picture's dark frame (its corner texel), not the picture itself.
    const Vector2f frame(2.0f / 128, 2.0f / 96);
    infield.Box(0, Vector3f(0, 2, 1), Vector3f(4, 4, 2), 0, frame, frame);
    w.Rendered("TV07", building, At(kFinishX, 0, kBendZ + kDirtInner - 30, 180), w.MeshOf("TV07", infield), {screen});
    Model tower = BuildingModel(Vector3f(5, 12, 5), 3);
    Mesh* towerMesh = w.MeshOf("Tower", tower);
    Material* glass = w.Mat("TowerGlass", kLit, w.Own("TowerGlass", FacadePicture(0xF0F0F0, 0x3A6A9A, 3, 2)));
    w.Rendered("Tower01", building, At(kFinishX + 2, 0, kBendZ + kTurfInner - 6), towerMesh, {glass, roof, steel});
    w.Rendered("Tower04", building, At(kFinishX - 400, 0, kBendZ + kTurfInner - 6), towerMesh, {glass, roof, steel});
    w.Rendered("Tower03", building, At(kFinishX + 110, 0, outer + apron - 2), towerMesh, {glass, roof, steel});
    // Light towers and the distance posts that share their paint.
    Model light;
    Beam(light, 0, Vector3f(0, 0, 0), Vector3f(0, 40, 0), 0.5f);
    light.Box(0, Vector3f(0, 41, 0), Vector3f(8, 3, 1.2f));
    Mesh* lightMesh = w.MeshOf("LightTower", light);
    Material* paint = w.Mat("Paint", kLit, concrete, ColorRGBAf(0.92f, 0.92f, 0.9f, 1));
    places.clear();
    for (int k = 0; k <= 4; ++k)
    {
        const Vector3f p = BeforeFinish(300.0f + float(k) * 420.0f, kTurfNear, kTurfFar, kTurfOuter + 25);
        places.push_back({"LightTower" + TwoDigits(k), {p}});
    }
    AddGroup(w, building, places, lightMesh, {paint});
    Mesh* marker = w.MeshOf("DistancePost", PostSignModel(2.4f));
    const struct
    {
        const char* name;
        float d;
        bool outside;
    } posts[] = {{"no_point200MS", 200, true},      {"no_point400MS", 400, true},       {"no_point400MS01", 400, false},
                 {"no_point1400MS", 1400, true},    {"Range_Grass200", 200, false},     {"Range_Grass400", 400, false},
                 {"Range_Grass600", 600, false},    {"Range_Grass601", 601, true},      {"Range_Grass800", 800, false},
                 {"Range_Grass802", 802, true},     {"Range_Grass1000", 1000, false},   {"Range_Grass1001", 1001, true},
                 {"Range_Grass1200", 1200, false},  {"Range_Grass1202", 1202, true},    {"Range_Grass1400", 1400, false},
                 {"Range_Grass1600", 1600, false}};
    for (const auto& p : posts)
        w.Rendered(p.name, building, {BeforeFinish(p.d, kTurfNear, kTurfFar, p.outside ? kTurfOuter + 1 : kTurfInner - 1)}, marker, {paint});
    // Hedges in the infield, booths and low rails.
    Material* hedge = w.Mat("Hedge", kLit, w.Own("Hedge", GrassPicture(false)), ColorRGBAf(0.6f, 0.85f, 0.55f, 1));
    Model hedgeModel;
    hedgeModel.Box(0, Vector3f(0, 0.6f, 0), Vector3f(18, 1.2f, 1.4f), 0, Vector2f(0, 0), Vector2f(6, 1));
    Mesh* hedgeMesh = w.MeshOf("GrassBar", hedgeModel);
    places.clear();
    for (int k = 0; k <= 19; ++k)
        places.push_back({"GrassBar_" + TwoDigits(k), At(560 + float(k) * 25, 0, kBendZ + kDirtInner - 8)});
    AddGroup(w, building, places, hedgeMesh, {hedge});
    Mesh* booth = w.MeshOf("GreenViewCounter", BuildingModel(Vector3f(4, 3, 4), 1));
    for (int k : {1, 6, 7})
        w.Rendered("GreenViewCounter" + TwoDigits(k), building, At(640 + float(k) * 30, 0, kBendZ + kDirtInner - 20), booth, {white});
    Material* lowRail = w.Mat("LowRail", kCutout, w.Own("LowRail", RailPicture(0xFFFFFF, 0xE8E8E8)));
    Mesh* lowMesh = w.MeshOf("GSLowLugger", RailModel(Line(Vector3f(-10, 0, 0), Vector3f(10, 0, 0), 4), 0.7f));
    places.clear();
    for (int k = 1; k <= 20; ++k)
    {
        const bool home = k <= 10;
        places.push_back({"GSLowLugger_" + TwoDigits(k),
                          At(kDirtNear + 25 + float((k - 1) % 10) * 45, 0, home ? kBendZ + kDirtOuter + 1 : kBendZ - kDirtOuter - 1)});
    }
    AddGroup(w, building, places, lowMesh, {lowRail});
    // Beyond the back straight: buildings, boards (their faces to the
    // track), high rails, the skyline.
    const float back = kBendZ - kTurfOuter;
    w.Rendered("OutsideBdg_Brown", building, At(700, 0, back - 60), w.MeshOf("OutsideBdg_Brown", BuildingModel(Vector3f(40, 12, 20), 2)), {brick, roof});
    w.Rendered("OutsideBgd_White", building, At(900, 0, back - 60), w.MeshOf("OutsideBgd_White", BuildingModel(Vector3f(40, 12, 20), 2)), {white, roof});
    Mesh* plant = w.MeshOf("OutsideBdg_whiteplant", BuildingModel(Vector3f(12, 6, 12), 1));
    w.Rendered("OutsideBdg_whiteplant1", building, At(780, 0, back - 40), plant, {white});
    w.Rendered("OutsideBdg_whiteplant2", building, At(820, 0, back - 40), plant, {white});
    w.Rendered("SPGrasswall01", building, At(640, 0, back - 40), plant, {hedge});
    Material* boards = w.Mat("OutsideBoard", kCutout, w.Own("OutsideBoard", SignPicture("DERBY", 0x1A3A8A, 0xFFD030), false));
    Model boardModel;
    boardModel.Picture(0, Vector3f(-6, 0.3f, 0), Vector3f(6, 0.3f, 0), Vector3f(6, 3.3f, 0), Vector3f(-6, 3.3f, 0), true);
    Mesh* boardMesh = w.MeshOf("OutsideBoard", boardModel);
    places.clear();
    for (const std::string& name : Join({{"OutsideBoardA01"}, Range("OutsideBoardA", 2, 10)}))
        places.push_back({name, At(kTurfNear + 40 + float(places.size()) * 45, 0, back - 4, 180)});
    const float highZ = back - 8;
    for (const std::string& name : Range("RotateHighLugger", 1, 7))
        places.push_back({name, At(kTurfNear - 60 - float(places.size() - 10) * 14, 0, highZ, 240)});
    for (const std::string& name : Range("SHighLugger", 1, 20))
        places.push_back({name, At(kTurfNear + 12 + float(places.size() - 17) * 24, 0, highZ - 4, 180)});
    AddGroup(w, building, places, boardMesh, {boards});
    Material* towers = w.Mat("Skyline", kLit, w.Own("Skyline", FacadePicture(0x8A96A8, 0x2A3A5A, 6, 10)));
    Material* glassTowers = w.Mat("SkylineGlass", kCutout, w.Own("SkylineGlass", FacadePicture(0x5A8AB8, 0x9AC8F0, 8, 12)));
    Mesh* skyline = w.MeshOf("SPBuilding", BuildingModel(Vector3f(40, 90, 40), 1));
    places.clear();
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 36, 37, 38, 39})
        places.push_back({"SPBuilding" + TwoDigits(k), At(300 + float(k % 20) * 55, 0, back - 420 - float(k % 3) * 60, 0, 0.7f + 0.1f * float(k % 4))});
    AddGroup(w, building, places, skyline, {towers});
    places.clear();
    for (int k = 14; k <= 35; ++k)
        places.push_back({"SPBuilding" + TwoDigits(k), At(320 + float(k - 14) * 48, 0, back - 520, 0, 0.8f + 0.15f * float(k % 3))});
    places.push_back({"SPBuilding40", At(1300, 0, back - 450)});
    AddGroup(w, building, places, skyline, {glassTowers});
    Material* boardMaterial = w.Mat("BackBoard", kLit, w.Own("BackBoard", SignPicture("PLACE YOUR BETS", 0x0E5A2A, 0xFFFFFF), false));
    places.clear();
    for (const char* name : {"BackBoard600", "BackBoard800", "BackBoard1000", "BackBoard1200", "BackBoard1600", "BackBoard1800", "BackBoard1801"})
        places.push_back({name, {BeforeFinish(600 + float(places.size()) * 200, kTurfNear, kTurfFar, kTurfOuter + 6)}});
    AddGroup(w, building, places, boardMesh, {boardMaterial});
    // Trees far out, and the foot hole by the gate.
    Material* bgTrees = w.Mat("BGTree", kCutout, w.Own("BGTree", TreePicture(0x2E6A2A, 71), false));
    Mesh* bgTree = w.MeshOf("BGTree", BillboardModel(14, 18));
    places.clear();
    for (const std::string& name : Join({{"BGTreeA001"}, Range("BGTreeA", 2, 6), Range("BGTreeB", 1, 28), Range("BGTreeC", 1, 3)}))
    {
        const float a = float(places.size()) * 0.17f;
        places.push_back({name, At(800 + std::cos(a) * 420, 0, ClearOfTheHomeStraight(800 + std::cos(a) * 420, kBendZ + std::sin(a) * 300, 40))});
    }
    AddGroup(w, building, places, bgTree, {bgTrees});
}

// The scenery beyond the course, which the low graphics level shows only
// while the camera is near it: the background trees, the skyline, and the
// buildings, boards and high rails beyond the back straight.
void MarkFarScenery(SceneWriter& w, GameObject& building)
{
    static const char* const kStems[] = {"BGTree",        "SPBuilding",       "OutsideBdg_Brown", "OutsideBgd_White",
                                         "OutsideBoardA", "RotateHighLugger", "SHighLugger"};
    Transform& group = TransformOf(building);
    for (int i = 0; i < group.GetChildrenCount(); ++i)
    {
        GameObject& go = group.GetChild(i)->GetGameObject();
        const std::string name = go.GetName();
        for (const char* stem : kStems)
            if (name.rfind(stem, 0) == 0)
            {
                w.FarScenery(go);
                break;
            }
    }
}

void AddTrees(SceneWriter& w, GameObject& trees)
{
    const uint32_t leaves[] = {0x3A7A2E, 0x2E6A3A, 0x4A8A2A, 0x2A5A2A, 0x5A8A3A, 0x3A6A22, 0x2E7A4A};
    Material* material = w.Mat("BillboardTree", kCutout, w.Own("BillboardTree", TreePicture(leaves[0], 81), false));
    Mesh* mesh = w.MeshOf("BillboardTree", BillboardModel(6, 11));
    std::vector<Place> places;
    const struct
    {
        char letter;
        int count;
    } rows[] = {{'A', 39}, {'B', 35}, {'C', 27}, {'D', 34}, {'E', 30}, {'F', 24}, {'G', 37}};
    int index = 0;
    for (const auto& row : rows)
        for (int k = 1; k <= row.count; ++k, ++index)
        {
            // A ring of trees outside the outer rail and clumps in the infield.
            const std::string name = std::string("BillboardTree") + row.letter + TwoDigits(k);
            const float d = float(index) * 7.3f;
            const bool infield = index % 5 == 4;
            const Vector3f p = BeforeFinish(std::fmod(d + 300, 2 * (kTurfFar - kTurfNear) + 2 * kScenePi * 190), kTurfNear, kTurfFar,
                                            infield ? kDirtInner - 25 - float(index % 3) * 8 : kTurfOuter + 34 + float(index % 4) * 5);
            // None in front of the stands.
            if (!infield && p.z > kBendZ + kTurfOuter && p.x > kFinishX - 160 && p.x < kFinishX + 160)
                places.push_back({name, At(p.x, 0, p.z + 160, float(index * 37 % 360), 1.1f)});
            else
                places.push_back({name, At(p.x, 0, infield ? p.z : ClearOfTheHomeStraight(p.x, p.z, 9 + float(index % 4) * 5),
                                           float(index * 37 % 360), 0.85f + 0.05f * float(index % 5))});
        }
    AddGroup(w, trees, places, mesh, {material});
}

void AddOutsideGround(SceneWriter& w, GameObject& ground)
{
    Material* field = w.Mat("OutsideGrass", kLit, w.Own("OutsideGrass", GrassPicture(false)), ColorRGBAf(0.85f, 0.95f, 0.8f, 1),
                            Vector2f(40, 40));
    Material* paving = w.Mat("Paving", kLit, w.Own("Paving", PlainPicture(0xB0ACA4, 0.1f, 91)), ColorRGBAf(1, 1, 1, 1), Vector2f(30, 30));
    Material* water = w.Mat("Lake", kLit, w.Own("Lake", PlainPicture(0x3A7AB8, 0.08f, 92)));
    Model plane;
    plane.Quad(0, Vector3f(-200, -0.05f, -200), Vector3f(-200, -0.05f, 200), Vector3f(200, -0.05f, 200), Vector3f(200, -0.05f, -200), false);
    Mesh* planeMesh = w.MeshOf("OutSideGround", plane);
    // A 2000 m by 1200 m field of 400 m squares under the whole course.
    std::vector<Place> places = {{"OutSideGround01", At(0, 0, 100)}};
    for (int k = 1; k < 15; ++k)
        places.push_back({"OutSideGround" + TwoDigits(k + 4), At(float(k % 5) * 400, 0, 100 - float(k / 5) * 400)});
    AddGroup(w, ground, places, planeMesh, {field});
    // The infield up to the turf's inner rail: grass with a lake.
    Model infield;
    const float halfX = (kTurfFar - kTurfNear) * 0.5f + kTurfInner + 2, halfZ = kTurfInner + 2;
    infield.Quad(0, Vector3f(-halfX, -0.04f, -halfZ), Vector3f(-halfX, -0.04f, halfZ), Vector3f(halfX, -0.04f, halfZ),
                 Vector3f(halfX, -0.04f, -halfZ), false, Vector2f(0, 0), Vector2f(1, 1));
    infield.Quad(1, Vector3f(-80, -0.02f, -40), Vector3f(-80, -0.02f, 40), Vector3f(80, -0.02f, 40), Vector3f(80, -0.02f, -40), false);
    w.Rendered("OutSideGround02", ground, At(800, 0, kBendZ), w.MeshOf("OutSideGround02", infield), {field, water});
    Model plaza;
    plaza.Quad(0, Vector3f(-300, -0.03f, 0), Vector3f(-300, -0.03f, 100), Vector3f(300, -0.03f, 100), Vector3f(300, -0.03f, 0), false);
    plaza.Quad(1, Vector3f(-300, -0.02f, 0), Vector3f(-300, -0.02f, 6), Vector3f(300, -0.02f, 6), Vector3f(300, -0.02f, 0), false);
    Mesh* plazaMesh = w.MeshOf("OutSideGround03", plaza);
    w.Rendered("OutSideGround03", ground, At(800, 0, kBendZ + kTurfOuter + 2), plazaMesh, {paving, field});
    w.Rendered("OutSideGround04", ground, At(800, 0, kBendZ - kTurfOuter - 110), plazaMesh, {paving, field});
}

// The turf the straight sprint's runners dig up in the gate: the 1000 m
// start is the one the gate takes in every race of that distance, so the
// hoof holes lie where its stalls stand (the gate's pose at that start,
// 140 behind the start point x 1028 of the race model), thickest where the
// hooves stand and push off and thinning out in front of the doors. Loose
// soil over the grass, not a patch of its own: most of the picture is
// clear.
Canvas FootHolePicture()
{
    // Along x the gate's depth (128 pixels over 5.12 m, from 1.6 m behind
    // its origin), along y its eight stalls (16 pixels each).
    Canvas c(128, 128, Hex(0x5A3C22, 0.0f));
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int stall = 0; stall < 8; ++stall)
        for (int k = 0; k < 34; ++k)
        {
            // Most where the hooves stand (the first 1.5 m of the picture)
            // and at the first strides out of the doors (from 2.9 m on).
            const float u = next(), along = k < 20 ? 6 + u * 30 : 72 + u * u * 52;
            const float across = float(stall) * 16 + 4 + next() * 8, size = 1.2f + next() * 1.6f;
            const Color soil = Mix(Hex(0x4A3018), Hex(0x7A5634), next());
            c.Fill(Shape(128, 128, [=](float x, float y) { return EllipseDistance(x, y, along, across, size * 1.5f, size); }),
                   soil, 0.55f + 0.35f * next());
        }
    return c;
}

void AddFootHoles(SceneWriter& w)
{
    const float gateX = -1.4f, gateZ = -10.28f;
    const float from = GateStallZ(1) - kGateStallPitch * 0.5f, to = GateStallZ(8) + kGateStallPitch * 0.5f;
    Model holes;
    // The picture's columns run along the gate's depth, its rows from
    // stall 1 (the top) to stall 8.
    holes.Quad(0, Vector3f(-1.6f, 0.015f, to), Vector3f(3.52f, 0.015f, to), Vector3f(3.52f, 0.015f, from),
               Vector3f(-1.6f, 0.015f, from), false);
    GameObject& foot = w.Root("FootHole", At(gateX, 0, gateZ));
    AddComponent<MeshFilter>(foot).SetSharedMesh(w.MeshOf("FootHole", holes));
    MeshRenderer& renderer = AddComponent<MeshRenderer>(foot);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(w.Mat("FootHole", kCutout, w.Own("FootHole", FootHolePicture(), false)), 0);
}
}  // namespace

std::string WriteRaceSceneFile(const std::string& path)
{
    SceneWriter w;
    w.Sky(ColorRGBAf(0.78f, 0.86f, 0.95f, 1), ColorRGBAf(0.25f, 0.5f, 0.9f, 1), ColorRGBAf(0.5f, 0.53f, 0.6f, 1), 300, 1400);
    // The opening view of a turf or dirt race.
    w.MainCamera("Main Camera", Vector3f(1019.725f, 5.005312f, -19.280809f), Euler(7.952269f, 250.5684f, 359.8602f), 30, 2000);
    // High behind the watching cameras, which look from the stands' side
    // across the course: the faces they see are in the sun.
    w.Sun(Vector3f(50, 160, 0));
    w.Root("AudioChannel");
    w.Behaviour("MainF");
    w.Services();
    AddRunner(w, RunnerMaterials(w, "Horse001", "HorseHair1"), At(1000, 0, kBendZ + kTurfInner + 6, 270), RaceRunner());
    AddGate(w, At(1000, 0, 0));
    GameObject& building = w.Root("PlayGround_HK_SaiTin_Building");
    GameObject& trees = w.Root("PlayGround_HK_SaiTin_Tree");
    GameObject& ground = w.Root("PlayGround_HK_SaiTin_OutsideGround");
    GameObject& track = w.Root("PlayGround_HK_SaiTin_Track");
    AddTrack(w, track);
    AddBuildings(w, building);
    MarkFarScenery(w, building);
    AddTrees(w, trees);
    AddOutsideGround(w, ground);
    AddFootHoles(w);
    return w.Write(path);
}

// ---- The stable --------------------------------------------------------------------------

namespace
{
const Vector3f kStableHorse(2107.819f, 0, 0);
const Vector3f kGrazing(2146.686f, -1087.168f, -127.537f);

Canvas PlanksPicture(uint32_t wood, bool door)
{
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const int plank = x / 16;
            const float grain = Noise(float(x) * 0.5f + float(plank) * 40, float(y) * 0.08f, 2, 7);
            Color p = Mix(Darker(Hex(wood), 0.25f), Lighter(Hex(wood), 0.1f), grain);
            if (x % 16 == 0)
                p = Darker(p, 0.5f);
            c.At(x, y) = p;
        }
    if (door)
    {
        c.Fill(Shape(128, 128, [](float x, float y) { return SegmentDistance(x, y, {8, 120}, {120, 8}, 4); }), Hex(0x5A3A1E));
        c.Fill(Outline(128, 128, [](float x, float y) { return RoundBoxDistance(x, y, 4, 4, 120, 120, 2); }, 3), Hex(0x4A2E16));
    }
    return c;
}

Canvas StrawPicture()
{
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float n = Noise(float(x) * 3, float(y), 2, 13) * 0.6f + Noise(float(x), float(y), 8, 14) * 0.4f;
            c.At(x, y) = Mix(Hex(0xB89A50), Hex(0xE8D08A), n);
        }
    return c;
}

Canvas FencePicture()
{
    Canvas c(128, 64);
    c.Fill(RoundBox(128, 64, 0, 10, 128, 8, 1), Hex(0xF2F2EE));
    c.Fill(RoundBox(128, 64, 0, 30, 128, 8, 1), Hex(0xF2F2EE));
    for (float x : {4.0f, 60.0f, 116.0f})
        c.Fill(RoundBox(128, 64, x, 4, 8, 60, 1), Hex(0xE2E2DC));
    return c;
}

void AddStableBuilding(SceneWriter& w)
{
    const Vector3f h = kStableHorse;
    Material* wood = w.Mat("StableWood", kLit, w.Own("StableWood", PlanksPicture(0x9A6A3A, false)));
    Material* doors = w.Mat("StableDoor", kLit, w.Own("StableDoor", PlanksPicture(0x7A4A26, true)));
    Material* roof = w.Mat("StableRoof", kLit, w.Own("StableRoof", FacadePicture(0x8A2A20, 0x7A2218, 1, 8)));
    Material* straw = w.Mat("Straw", kLit, w.Own("Straw", StrawPicture()), ColorRGBAf(1, 1, 1, 1), Vector2f(8, 8));
    GameObject& stables = w.Root("StablesBuilding001");
    // The building behind the horse, a second wing to the side.
    Mesh* room = w.MeshOf("RoomBuilding", BuildingModel(Vector3f(24, 4.5f, 6), 2));
    w.Rendered("RoomBuilding01", stables, At(h.x, 0, h.z - 6), room, {wood, roof});
    w.Rendered("RoomBuilding02", stables, At(h.x + 16, 0, h.z + 4, 90), room, {wood, roof});
    Model door;
    door.Quad(0, Vector3f(-1.1f, 0, 0), Vector3f(1.1f, 0, 0), Vector3f(1.1f, 2.6f, 0), Vector3f(-1.1f, 2.6f, 0), true);
    Mesh* doorMesh = w.MeshOf("Door", door);
    for (int k = 1; k <= 4; ++k)
        w.Rendered("Door" + TwoDigits(k), stables, At(h.x - 7.5f + float(k - 1) * 5, 0, h.z - 2.95f), doorMesh, {doors});
    Model beam;
    beam.Box(0, Vector3f(0, 0, 0), Vector3f(24, 0.25f, 0.25f));
    Mesh* beamMesh = w.MeshOf("Beam", beam);
    w.Rendered("HorseEatsetWoodLine1", stables, At(h.x, 2.8f, h.z - 2.8f), beamMesh, {doors});
    w.Rendered("HorseEatsetWoodLine02", stables, At(h.x, 0.3f, h.z - 2.8f), beamMesh, {doors});
    w.Rendered("Object41", stables, At(h.x, 4.5f, h.z - 2.8f), beamMesh, {doors});
    Model trough;
    trough.Box(0, Vector3f(0, 0.8f, 0), Vector3f(1.6f, 0.5f, 0.6f));
    trough.Box(0, Vector3f(-0.7f, 0.3f, 0), Vector3f(0.12f, 0.6f, 0.12f));
    trough.Box(0, Vector3f(0.7f, 0.3f, 0), Vector3f(0.12f, 0.6f, 0.12f));
    w.Rendered("HorseEatsetWood", stables, At(h.x + 2.2f, 0, h.z - 2.2f), w.MeshOf("HorseEatsetWood", trough), {wood});
    Material* fence = w.Mat("StableFence", kCutout, w.Own("StableFence", FencePicture()));
    Model barrier;
    barrier.Quad(0, Vector3f(-4, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 1.4f, 0), Vector3f(-4, 1.4f, 0), true);
    Mesh* barrierMesh = w.MeshOf("Barrier", barrier);
    w.Rendered("Barrier03", stables, At(h.x - 6, 0, h.z + 1, 90), barrierMesh, {fence});
    w.Rendered("Box116", stables, At(h.x + 8, 0, h.z + 1, 90), barrierMesh, {fence});
    Model ground;
    ground.Quad(0, Vector3f(-40, 0, -30), Vector3f(-40, 0, 30), Vector3f(40, 0, 30), Vector3f(40, 0, -30), false);
    GameObject& groundNode = w.Root("StablesGround", At(h.x, -0.01f, h.z));
    AddComponent<MeshFilter>(groundNode).SetSharedMesh(w.MeshOf("StablesGround", ground));
    MeshRenderer& renderer = AddComponent<MeshRenderer>(groundNode);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(straw, 0);
}

void AddRestArea(SceneWriter& w)
{
    const Vector3f g = kGrazing;
    GameObject& rest = w.Root("Rest_BG");
    Material* meadow = w.Mat("Meadow", kLit, w.Own("Meadow", GrassPicture(false)), ColorRGBAf(1, 1, 1, 1), Vector2f(30, 30));
    Model plane;
    plane.Quad(0, Vector3f(-150, 0, -150), Vector3f(-150, 0, 150), Vector3f(150, 0, 150), Vector3f(150, 0, -150), false);
    w.Rendered("Plane01", rest, At(g.x + 40, g.y - 0.01f, g.z), w.MeshOf("Plane01", plane), {meadow});
    Material* house = w.Mat("Farmhouse", kLit, w.Own("Farmhouse", FacadePicture(0xE8DCC0, 0x4A6A8A, 4, 2)));
    Material* roof = w.Mat("FarmRoof", kLit, w.Own("FarmRoof", FacadePicture(0x8A2A20, 0x7A2218, 1, 8)));
    w.Rendered("farmhouse", rest, At(g.x + 70, g.y, g.z - 30, 20), w.MeshOf("farmhouse", BuildingModel(Vector3f(16, 7, 10), 2)), {house, roof});
    Material* fence = w.Mat("RestFence", kCutout, w.Own("RestFence", FencePicture()));
    Model fenceModel;
    fenceModel.Quad(0, Vector3f(-30, 0, 0), Vector3f(30, 0, 0), Vector3f(30, 1.3f, 0), Vector3f(-30, 1.3f, 0), true, Vector2f(0, 0), Vector2f(8, 1));
    Mesh* fenceMesh = w.MeshOf("Fences", fenceModel);
    w.Rendered("Fences", rest, At(g.x + 20, g.y, g.z - 22), fenceMesh, {fence});
    w.Rendered("Fences01", rest, At(g.x + 20, g.y, g.z + 22), fenceMesh, {fence});
    w.Rendered("Barrier03", rest, At(g.x + 50, g.y, g.z, 90), fenceMesh, {fence});
    Material* trees = w.Mat("HVBGTree", kCutout, w.Own("HVBGTree", TreePicture(0x3A7A2E, 101), false));
    Mesh* tree = w.MeshOf("HVBGTreeA", BillboardModel(7, 12));
    for (int k = 28; k <= 74; ++k)
    {
        if (k == 55 || k == 60 || k == 73)
            continue;
        const float a = float(k) * 0.37f;
        w.Rendered("HVBGTreeA_" + TwoDigits(k), rest, At(g.x + 90 + std::cos(a) * 35, g.y, g.z + std::sin(a) * 60, float(k * 29 % 360)), tree,
                   {trees});
    }
}

// Dust and chaff drifting in the sunlight round the stable's horse, in
// front of the stable: a legacy particle system that the low display level
// removes. Motes of a few centimetres, born faint, brightening and fading
// again over five to eight seconds as they float up and about.
void AddStableMotes(SceneWriter& w)
{
    Canvas dot(32, 32);
    dot.Fill(Circle(32, 32, 16, 16, 15), Radial(Hex(0xFFFFFF), Hex(0xFFFFFF, 0.0f), 16, 16, 15));
    GameObject& motes = w.Root("Particle System", At(kStableHorse.x - 0.6f, 1.5f, kStableHorse.z + 1.6f));
    EllipsoidParticleEmitter& emitter = AddComponent<EllipsoidParticleEmitter>(motes);
    emitter.m_Ellipsoid = Vector3f(3.2f, 1.2f, 1.6f);
    emitter.minSize = 0.03f;
    emitter.maxSize = 0.06f;
    emitter.minEnergy = 5.0f;
    emitter.maxEnergy = 8.0f;
    emitter.minEmission = 9.0f;
    emitter.maxEmission = 13.0f;
    emitter.worldVelocity = Vector3f(0.02f, 0.04f, 0.0f);
    emitter.rndVelocity = Vector3f(0.08f, 0.04f, 0.08f);
    ParticleAnimator& animator = AddComponent<ParticleAnimator>(motes);
    const ColorRGBA32 keys[ParticleAnimator::kColorKeys] = {
        {255, 240, 200, 0}, {255, 236, 190, 150}, {255, 244, 214, 210}, {255, 232, 186, 140}, {255, 228, 180, 0}};
    std::copy(std::begin(keys), std::end(keys), animator.colorAnimation);
    animator.rndForce = Vector3f(0.06f, 0.04f, 0.06f);
    animator.damping = 0.9f;
    ParticleRenderer& renderer = AddComponent<ParticleRenderer>(motes);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(w.Mat("StableMotes", kParticles, w.Own("StableMote", dot, false)), 0);
}

void AddTrainingTrack(SceneWriter& w)
{
    // A stretch of the racecourse: turf along z -69, dirt for barrier
    // trials along z -22, rails, boards, a screen and the land beyond.
    Material* grass = w.Mat("TrackGrass", kLit, w.Own("TrackGrass", GrassPicture(true)));
    Material* grassEdge = w.Mat("TrackGrassEdge", kLit, w.Own("TrackGrassEdge", GrassPicture(false)), ColorRGBAf(0.8f, 0.8f, 0.65f, 1));
    Material* dirt = w.Mat("TrackDirt", kLit, w.Own("TrackDirt", DirtPicture()));
    Material* dirtEdge = w.Mat("TrackDirtEdge", kLit, w.Own("TrackDirtEdge", DirtPicture()), ColorRGBAf(0.75f, 0.7f, 0.65f, 1));
    Material* white = w.Mat("RailWhite", kCutout, w.Own("RailWhite", PlainPicture(0xF4F6F8, 0.03f, 51)));
    GameObject& track = w.Root("PlayGround_HK_SaiTin_Track");
    Mesh* turf = w.MeshOf("Track_Grass", StraightPiece(50, 18, 8, false));
    for (int k = 11; k <= 20; ++k)
        w.Rendered("Track_Grass" + TwoDigits(k), track, At(600 + float(k - 11) * 50 + 25, 0, -69), turf, {grass, grassEdge});
    Mesh* land = w.MeshOf("Track_Land", StraightPiece(500.0f / 7.0f, 16, 8, false));
    for (int k = 8; k <= 14; ++k)
        w.Rendered("Track_Land" + TwoDigits(k), track, At(600 + (float(k - 8) + 0.5f) * 500.0f / 7.0f, 0, -22), land, {dirt, dirtEdge});
    const auto rail = [&](const std::string& name, float x0, float x1, float z, int steps) {
        w.Rendered(name, track, {}, w.MeshOf(name, RailModel(Line(Vector3f(x0, 0, z), Vector3f(x1, 0, z), steps), 1.1f)), {white});
    };
    rail("Lugger_W_S01", 600, 1100, -59.5f, 100);
    rail("Lugger_W_Sand_01", 600, 1100, -31, 100);
    rail("Lugger_WinPoint_Grass", 985, 1015, -78.5f, 6);
    rail("Lugger_WinPoint_Sand", 985, 1015, -13.5f, 6);
    GameObject& building = w.Root("PlayGround_HK_SaiTin_Building");
    Material* paint = w.Mat("Paint", kLit, w.Own("Paint", PlainPicture(0xEAEAE6, 0.04f, 61)));
    Mesh* post = w.MeshOf("DistancePost", PostSignModel(2.4f));
    w.Rendered("no_point200MS", building, At(800, 0, -59), post, {paint});
    w.Rendered("no_point400MS", building, At(600, 0, -59), post, {paint});
    w.Rendered("Range_Grass200", building, At(800, 0, -79), post, {paint});
    w.Rendered("Range_Grass400", building, At(600, 0, -79), post, {paint});
    Model screen;
    screen.Picture(0, Vector3f(-20, 4, 0), Vector3f(20, 4, 0), Vector3f(20, 26, 0), Vector3f(-20, 26, 0), true);
    w.Rendered("TV07", building, At(850, 0, -140, 0), w.MeshOf("TV07", screen), {w.Mat("Screen", kLit, w.Own("Screen", ScreenPicture(), false))});
    GameObject& ground = w.Root("PlayGround_HK_SaiTin_OutsideGround");
    Material* field = w.Mat("OutsideGrass", kLit, w.Own("OutsideGrass", GrassPicture(false)), ColorRGBAf(0.85f, 0.95f, 0.8f, 1), Vector2f(40, 40));
    Material* water = w.Mat("Lake", kLit, w.Own("Lake", PlainPicture(0x3A7AB8, 0.08f, 92)));
    Model plane;
    plane.Quad(0, Vector3f(-250, -0.05f, -150), Vector3f(-250, -0.05f, 150), Vector3f(250, -0.05f, 150), Vector3f(250, -0.05f, -150), false);
    plane.Quad(1, Vector3f(-60, -0.03f, -30), Vector3f(-60, -0.03f, 30), Vector3f(60, -0.03f, 30), Vector3f(60, -0.03f, -30), false);
    Mesh* planeMesh = w.MeshOf("OutSideGround", plane);
    w.Rendered("OutSideGround02", ground, At(850, 0, -230), planeMesh, {field, water});
    w.Rendered("OutSideGround03", ground, At(850, 0, 110), planeMesh, {field, water});
    Model far;
    far.Quad(0, Vector3f(-400, -0.06f, -400), Vector3f(-400, -0.06f, 400), Vector3f(400, -0.06f, 400), Vector3f(400, -0.06f, -400), false);
    Mesh* farMesh = w.MeshOf("OutSideGroundFar", far);
    w.Rendered("OutSideGround09", ground, At(250, 0, -100), farMesh, {field});
    w.Rendered("OutSideGround10", ground, At(1450, 0, -100), farMesh, {field});
}
}  // namespace

std::string WriteStableSceneFile(const std::string& path)
{
    ScopedScriptManager scriptManager;
    SceneWriter w;
    w.Sky(ColorRGBAf(0.85f, 0.88f, 0.92f, 1), ColorRGBAf(0.3f, 0.55f, 0.9f, 1), ColorRGBAf(0.52f, 0.54f, 0.6f, 1), 200, 1200);
    // The stable view: the camera a few metres from the horse's left side,
    // at the pose the stable screen gives it whenever a training ends, so
    // that the picture is the same before and after.
    w.MainCamera("Main Camera", Vector3f(2104.908f, 1.14325f, 6.65399f), Euler(357.3875f, 154.2761f, 0), 22, 1500);
    // High over the camera's right shoulder: the horse's side and the
    // stable front in the sun, the roof's underside and the horse's belly
    // in the shade.
    w.Sun(Vector3f(55, 170, 0));
    w.Root("AudioChannel");
    // The stable screen that runs the scene.
    w.ScreenBehaviour("HorseInfoF");
    w.Services();
    // The stable's own horse, turned to show the camera its left side.
    const Model stableHorse = StableHorseModel();
    GameObject& body = w.Root("StableHorseBody", {kStableHorse, Euler(0, 90, 0)});
    w.Skinned(body, "Horse02", stableHorse, w.MeshOf("Horse02", stableHorse),
              {w.Mat("StableCoat", kLit, w.Picture("IR_HPHorseBody1")), w.Mat("StableHair", kCutout, w.Picture("IR_HorseHair1"))});
    w.Animate(body, StableHorseClips(), "idleA01");
    Model post;
    post.Cylinder(0, Vector3f(0, 0, 0), 0.08f, 1.4f, 8);
    w.Rendered("Cylinder01", body, {Vector3f(0.5f, 0, 1.9f)}, w.MeshOf("Cylinder01", post),
               {w.Mat("Post", kLit, w.Own("Post", PlanksPicture(0x6A4A2A, false)))});
    // The training runners, waiting at the start of the gallop.
    AddRunner(w, RunnerMaterials(w, "Horse001", "HorseHair1"), At(680, 0, -69, 90), PlainRunner());
    AddStableBuilding(w);
    AddStableMotes(w);
    AddRestArea(w);
    AddTrainingTrack(w);
    return w.Write(path);
}

// ---- The generated terrain ----------------------------------------------------------

const char kTerrainSceneName[] = "TerrainValley";

namespace
{
// 257 height samples over 512 metres, at most 90 metres high.
constexpr int kValleySamples = 257;
constexpr float kValleySize = 512.0f;
constexpr float kValleyHeight = 90.0f;
constexpr int kValleyAlphaSize = 256;

// Value noise that repeats every period pixels, so that a layer picture
// tiles without seams.
float TiledNoise(float x, float y, int cell, int period, uint32_t seed)
{
    const int cells = period / cell;
    const auto hash = [cells, seed](int i, int j) {
        uint32_t h = uint32_t((i % cells + cells) % cells) * 73856093u ^ uint32_t((j % cells + cells) % cells) * 19349663u ^
                     seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return float(h & 0xFFFF) / 65535.0f;
    };
    const float fx = x / float(cell), fy = y / float(cell);
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
    const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

// A repeating ground picture: two colours mixed by fine and coarse noise.
Canvas TerrainLayerPicture(uint32_t dark, uint32_t light, uint32_t seed)
{
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float n = TiledNoise(float(x), float(y), 4, 128, seed) * 0.55f +
                            TiledNoise(float(x), float(y), 16, 128, seed + 1) * 0.45f;
            c.At(x, y) = Mix(Hex(dark), Hex(light), n);
        }
    return c;
}

// The valley's height in metres at (x, z): a river valley winding along z
// between two ranges of hills, rising towards the far end.
float ValleyHeight(float x, float z)
{
    const float river = kValleySize * 0.5f + 40.0f * std::sin(z / 90.0f);
    const float across = (x - river) / 110.0f;
    const float valley = 1.0f - std::exp(-across * across);
    const float hills = 0.5f + 0.5f * std::sin(x / 47.0f + 1.3f) * std::sin(z / 61.0f);
    const float rough = Noise(x, z, 24.0f, 7) - 0.5f;
    const float height = valley * (55.0f + 25.0f * hills) + 6.0f * rough + 10.0f * (z / kValleySize);
    return std::clamp(height, 0.0f, kValleyHeight);
}

// A tuft of grass blades on a clear ground: tapering, leaning strokes in
// greens, the tips lighter than the feet.
Canvas GrassBladesPicture()
{
    constexpr int kWidth = 32, kHeight = 64;
    // The clear ground holds the blades' middle colour: the texture's
    // smaller mip levels and its filtering mix it into the blades' edges,
    // and a foreign colour there would show wherever the alpha test keeps
    // a mixed texel (the tufts drew in the ground's own dark green).
    Canvas c(kWidth, kHeight, WithAlpha(Mix(Hex(0x5E8A34), Hex(0xB8E07A), 0.5f), 0.0f));
    const struct
    {
        float foot, lean, height, width;
    } blades[] = {{5, 3, 0.80f, 2.2f},  {9, -2, 0.95f, 2.6f}, {13, 4, 0.70f, 2.0f}, {16, 0.5f, 1.0f, 2.8f},
                  {19, -4, 0.85f, 2.4f}, {23, 2, 0.75f, 2.2f}, {27, -3, 0.90f, 2.4f}};
    for (const auto& blade : blades)
        for (int y = 0; y < kHeight; ++y)
        {
            // Row 0 is the top of the picture; t runs from the foot (0) up.
            const float t = 1.0f - float(y) / float(kHeight - 1);
            if (t > blade.height)
                continue;
            const float along = t / blade.height;
            const float centre = blade.foot + blade.lean * along * along;
            const float half = blade.width * (1.0f - along) * 0.5f + 0.35f;
            for (int x = 0; x < kWidth; ++x)
            {
                const float d = std::fabs(float(x) + 0.5f - centre);
                if (d > half)
                    continue;
                c.At(x, y) = Mix(Hex(0x5E8A34), Hex(0xB8E07A), along * 0.8f + 0.2f * (1.0f - d / half));
            }
        }
    return c;
}

// Grass tufts over the grass layer, thinning out where rock or the dry
// floor take over: one detail cell per control-map pixel.
void AddValleyGrass(SceneWriter& w, ::TerrainData& data, const uint8_t* control)
{
    constexpr int kPatchSamples = 8;
    constexpr int kPatches = kValleyAlphaSize / kPatchSamples;
    Texture2D* blades = w.Own("ValleyGrassBlades", GrassBladesPicture(), false);
    DetailDatabase& details = data.GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(blades);
    grass.renderMode = DetailDatabase::kGrassMesh;
    grass.minWidth = 1.2f;
    grass.maxWidth = 2.0f;
    grass.minHeight = 0.6f;
    grass.maxHeight = 1.1f;
    grass.noiseSpread = 0.08f;
    grass.healthyColor = ColorRGBAf(0.72f, 0.86f, 0.56f, 1.0f);
    grass.dryColor = ColorRGBAf(0.86f, 0.80f, 0.52f, 1.0f);
    details.m_DetailPrototypes = {grass};
    details.m_PatchCount = kPatches;
    details.m_PatchSamples = kPatchSamples;
    details.m_Patches.assign(size_t(kPatches) * kPatches, DetailPatch());
    const float cell = kValleySize / float(kValleyAlphaSize);
    for (int py = 0; py < kPatches; ++py)
        for (int px = 0; px < kPatches; ++px)
        {
            DetailPatch& patch = details.m_Patches[size_t(px) + size_t(py) * kPatches];
            std::vector<uint8_t> counts(kPatchSamples * kPatchSamples, 0);
            bool any = false;
            for (int row = 0; row < kPatchSamples; ++row)
                for (int col = 0; col < kPatchSamples; ++col)
                {
                    const int x = px * kPatchSamples + col, z = py * kPatchSamples + row;
                    const float weight = float(control[4 * (size_t(z) * kValleyAlphaSize + size_t(x))]) / 255.0f;
                    const float n = Noise(float(x) * cell, float(z) * cell, 10.0f, 21);
                    const int count = int(std::lround(std::max(0.0f, weight - 0.35f) * 6.0f * n));
                    counts[size_t(row) * kPatchSamples + size_t(col)] = uint8_t(count);
                    any = any || count != 0;
                }
            if (!any)
                continue;
            patch.layerIndices = {0};
            patch.numberOfObjects = std::move(counts);
            const float side = kValleySize / float(kPatches);
            patch.bounds = AABB(Vector3f((float(px) + 0.5f) * side, kValleyHeight * 0.5f, (float(py) + 0.5f) * side),
                                Vector3f(side * 0.5f, kValleyHeight * 0.5f, side * 0.5f));
        }
    // The loading thread packs the atlas from this list.
    details.m_PreloadTextureAtlasData = {PPtr<Texture2D>(blades)};
}

// A cone of the crown: segments sides from a ring at base up to a tip,
// normals leaning outwards and up; uv.y is the height along the tree, so
// the shader darkens the crown's inside and foot.
void AddCrownCone(Model& model, int subMesh, const Vector3f& base, float radius, float height, int segments,
                  float treeHeight)
{
    std::vector<uint16_t>& indices = model.Sub(subMesh);
    const float slant = radius / std::hypot(radius, height);
    const float rise = height / std::hypot(radius, height);
    const Vector3f tip = base + Vector3f(0, height, 0);
    for (int k = 0; k < segments; ++k)
    {
        const float a0 = 6.2831853f * float(k) / float(segments), a1 = 6.2831853f * float(k + 1) / float(segments);
        const float am = 0.5f * (a0 + a1);
        ModelVertex v0, v1, top;
        v0.position = base + Vector3f(radius * std::cos(a0), 0, radius * std::sin(a0));
        v0.normal = Vector3f(rise * std::cos(a0), slant, rise * std::sin(a0));
        v0.uv = Vector2f(0, base.y / treeHeight * 0.6f);
        v1.position = base + Vector3f(radius * std::cos(a1), 0, radius * std::sin(a1));
        v1.normal = Vector3f(rise * std::cos(a1), slant, rise * std::sin(a1));
        v1.uv = v0.uv;
        top.position = tip;
        top.normal = Vector3f(rise * std::cos(am), slant, rise * std::sin(am));
        top.uv = Vector2f(0, 1);
        const uint16_t i0 = model.Add(v0), i1 = model.Add(v1), i2 = model.Add(top);
        indices.insert(indices.end(), {i0, i2, i1});
        // The underside, so that a crown seen from below is not hollow.
        ModelVertex u0 = v0, u1 = v1, centre;
        u0.normal = u1.normal = centre.normal = Vector3f(0, -1, 0);
        centre.position = base;
        centre.uv = v0.uv;
        const uint16_t j0 = model.Add(u0), j1 = model.Add(u1), j2 = model.Add(centre);
        indices.insert(indices.end(), {j0, j1, j2});
    }
}

// The valley's tree: a brown trunk (slot 0) under three stacked cones of
// needles (slot 1), about 11 metres high.
Model ValleyPineModel()
{
    Model model;
    model.Cylinder(0, Vector3f(0, 0, 0), 0.32f, 3.2f, 7);
    const float height = 11.0f;
    AddCrownCone(model, 1, Vector3f(0, 2.2f, 0), 2.6f, 4.6f, 9, height);
    AddCrownCone(model, 1, Vector3f(0, 4.6f, 0), 2.1f, 4.0f, 9, height);
    AddCrownCone(model, 1, Vector3f(0, 7.0f, 0), 1.5f, 4.0f, 9, height);
    return model;
}

// The trees of the valley's slopes: a prefab of its own (inactive, so only
// the terrain draws it) and a few hundred trees where the grass grows on
// the hillsides, thinning towards the rock and the valley floor.
void AddValleyTrees(SceneWriter& w, ::TerrainData& data)
{
    Mesh* mesh = w.MeshOf("ValleyPine", ValleyPineModel());
    Material* bark = w.Mat("ValleyPineBark", "Nature-TerrainTree.shader", nullptr, ColorRGBAf(0.42f, 0.30f, 0.2f, 1));
    Material* needles = w.Mat("ValleyPineNeedles", "Nature-TerrainTree.shader", nullptr, ColorRGBAf(0.2f, 0.42f, 0.2f, 1));
    GameObject& prefab = w.Rendered("ValleyPine", w.Root("ValleyTreePrefabs"), {}, mesh, {bark, needles});
    prefab.SetSelfActive(false);
    TreeDatabase& trees = data.GetTreeDatabase();
    TreePrototype pine;
    pine.prefab = PPtr<GameObject>(&prefab);
    pine.bendFactor = 0.6f;
    trees.m_TreePrototypes = {pine};
    uint32_t seed = 2024u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / 16777216.0f;
    };
    const float step = 4.0f;
    for (float z = 24.0f; z < kValleySize - 8.0f && trees.m_TreeInstances.size() < 600; z += step)
        for (float x = 8.0f; x < kValleySize - 8.0f; x += step)
        {
            const float px = x + (next() - 0.5f) * step, pz = z + (next() - 0.5f) * step;
            const float h = ValleyHeight(px, pz);
            const float slope = std::hypot(ValleyHeight(px + 2, pz) - ValleyHeight(px - 2, pz),
                                           ValleyHeight(px, pz + 2) - ValleyHeight(px, pz - 2)) / 4.0f;
            // On the hillsides (above the floor, below the bare ridges, not on
            // rock), in clumps that the noise gathers.
            const float clump = Noise(px, pz, 40.0f, 31);
            if (h < 18.0f || h > 78.0f || slope > 0.55f || clump < 0.55f || next() > 0.22f)
                continue;
            TreeInstance tree;
            tree.position = Vector3f(px / kValleySize, 0.0f, pz / kValleySize);
            const float scale = 0.75f + 0.5f * next();
            tree.widthScale = scale * (0.9f + 0.2f * next());
            tree.heightScale = scale;
            const uint8_t shade = uint8_t(205 + int(50 * next()));
            tree.color.rgba = 0xFF000000u | uint32_t(shade) << 16 | uint32_t(shade) << 8 | uint32_t(shade);
            tree.lightmapColor.rgba = 0xFFFFFFFFu;
            tree.index = 0;
            trees.m_TreeInstances.push_back(tree);
        }
    // Seated on the ground by the height map, as the loaded data is.
    for (TreeInstance& tree : trees.m_TreeInstances)
        tree.position.y = data.GetHeightmap().GetInterpolatedHeight(tree.position.x, tree.position.z) / kValleyHeight;
}

// The terrain data: heights, and grass, rock and the dry valley floor
// weighed by height and steepness.
::TerrainData& ValleyTerrain(SceneWriter& w)
{
    auto& data = static_cast<::TerrainData&>(Produce(::TerrainData::kClassID));
    data.SetName("TerrainValley");
    const float cell = kValleySize / float(kValleySamples - 1);
    std::vector<int16_t> heights(size_t(kValleySamples) * kValleySamples);
    for (int x = 0; x < kValleySamples; ++x)
        for (int z = 0; z < kValleySamples; ++z)
            heights[size_t(x) * kValleySamples + size_t(z)] =
                int16_t(std::lround(ValleyHeight(float(x) * cell, float(z) * cell) / kValleyHeight * 32766.0f));
    data.GetHeightmap().SetHeights(kValleySamples, heights, Vector3f(cell, kValleyHeight, cell));

    SplatDatabase& splats = data.GetSplatDatabase();
    const std::pair<const char*, Canvas> layers[] = {
        {"ValleyGrass", TerrainLayerPicture(0x447A2E, 0x74A44A, 11)},
        {"ValleyRock", TerrainLayerPicture(0x6A625A, 0x948C80, 12)},
        {"ValleyMeadow", TerrainLayerPicture(0xA89458, 0xCCB880, 13)},
    };
    for (const auto& layer : layers)
    {
        SplatPrototype prototype;
        prototype.texture = PPtr<Texture2D>(w.Own(layer.first, layer.second));
        prototype.tileSize = Vector2f(12.0f, 12.0f);
        splats.m_Splats.push_back(prototype);
    }
    // The control map, one channel per layer: rock where the slope is
    // steep, the meadow on the low valley floor, grass elsewhere.
    auto& alpha = static_cast<Texture2D&>(Produce(Texture2D::kClassID));
    alpha.InitTexture(kValleyAlphaSize, kValleyAlphaSize, kTexFormatRGBA32, 0, 1);
    alpha.GetSettings().m_WrapMode = kTexWrapClamp;
    alpha.SetName("TerrainValley Control");
    uint8_t* bytes = alpha.GetRawImageData();
    const float step = kValleySize / float(kValleyAlphaSize);
    for (int row = 0; row < kValleyAlphaSize; ++row)
        for (int column = 0; column < kValleyAlphaSize; ++column)
        {
            const float x = (float(column) + 0.5f) * step, z = (float(row) + 0.5f) * step;
            const float h = ValleyHeight(x, z);
            const float slope = std::hypot(ValleyHeight(x + step, z) - ValleyHeight(x - step, z),
                                           ValleyHeight(x, z + step) - ValleyHeight(x, z - step)) /
                                (2.0f * step);
            float rock = std::clamp((slope + 0.2f * Noise(x, z, 16.0f, 8) - 0.58f) * 4.0f, 0.0f, 1.0f);
            float meadow = std::clamp((14.0f - h) / 8.0f, 0.0f, 1.0f) * (1.0f - rock);
            meadow *= 0.6f + 0.4f * Noise(x, z, 20.0f, 9);
            const float grass = std::max(0.0f, 1.0f - rock - meadow);
            uint8_t* p = bytes + 4 * (size_t(row) * kValleyAlphaSize + size_t(column));
            p[0] = uint8_t(std::lround(grass * 255.0f));
            p[1] = uint8_t(std::lround(rock * 255.0f));
            p[2] = uint8_t(std::lround(meadow * 255.0f));
            p[3] = 0;
        }
    alpha.UpdateImageDataDontTouchMipmap();
    w.AddAsset(alpha);
    splats.m_AlphaTextures = {PPtr<Texture2D>(&alpha)};
    splats.m_AlphamapResolution = kValleyAlphaSize;
    splats.m_BaseMapResolution = 512;
    AddValleyGrass(w, data, bytes);
    AddValleyTrees(w, data);
    w.AddAsset(data);
    return data;
}
}  // namespace

Art::Canvas ValleyGrassBladesPicture() { return GrassBladesPicture(); }

std::string WriteTerrainSceneFile(const std::string& path)
{
    ScopedScriptManager scriptManager;
    SceneWriter w;
    w.Sky(ColorRGBAf(0.78f, 0.85f, 0.93f, 1), ColorRGBAf(0.28f, 0.5f, 0.88f, 1), ColorRGBAf(0.26f, 0.27f, 0.3f, 1), 350,
          1600);
    // From above the river at the near end, up the valley.
    w.MainCamera("Main Camera", Vector3f(262, 34, 6), Euler(7, 0, 0), 55, 2000);
    // The valley's trees and grass have shaders of their own, lit for a
    // brighter, whiter sun.
    w.Sun(Vector3f(35, -70, 0), 0.42f, ColorRGBAf(1.0f, 0.97f, 0.9f, 1.0f));
    ::TerrainData& data = ValleyTerrain(w);
    // The terrain component: the engine's script class, given the data and
    // a base-map distance that draws the near slopes with their layers.
    GameObject& holder = w.Root("Terrain");
    auto& script = static_cast<MonoScript&>(Produce(MonoScript::kClassID));
    script.SetName("Terrain");
    script.Init(std::string(), "Terrain", "VexelEngine", kScriptAssemblyNames[0], false);
    script.AwakeFromLoad(kDefaultAwakeFromLoad);
    w.AddAsset(script);
    auto& behaviour = static_cast<MonoBehaviour&>(Produce(MonoBehaviour::kClassID));
    holder.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(&script));
    const vx::Ref<VexelEngine::Terrain> terrain = vx::RefCast<VexelEngine::Terrain>(behaviour.GetInstance());
    if (!terrain)
        return path + ": the terrain script class is not registered";
    terrain->m_TerrainData = vx::RefCast<VexelEngine::TerrainData>(Scripting::ScriptingWrapperFor(&data));
    terrain->m_SplatMapDistance = 300.0f;
    const std::string error = w.Write(path);
    // Enabled as it was added, the component made its terrain instance, which
    // its OnDestroy frees.
    w.DestroyRootWithItsBehaviours(holder);
    return error;
}

// ---- The occlusion rooms ---------------------------------------------------------

const char kOcclusionSceneName[] = "OcclusionRooms";

std::string WriteOcclusionSceneFile(const std::string& path)
{
    SceneWriter w;
    w.Sky(ColorRGBAf(0.74f, 0.83f, 0.95f, 1), ColorRGBAf(0.25f, 0.45f, 0.9f, 1), ColorRGBAf(0.5f, 0.52f, 0.56f, 1), 200,
          400);
    // In the near room (z 0 to 10), looking down -z at the wall.
    w.MainCamera("Main Camera", Vector3f(0, 1.6f, 9), Euler(0, 180, 0), 60, 100);
    w.Sun(Vector3f(50, 150, 0));
    Material* floorMaterial = w.Mat("Floor", kLit, nullptr, ColorRGBAf(0.55f, 0.5f, 0.45f, 1));
    Material* wallMaterial = w.Mat("Wall", kLit, nullptr, ColorRGBAf(0.75f, 0.75f, 0.72f, 1));
    Material* red = w.Mat("Red crate", kLit, nullptr, ColorRGBAf(0.9f, 0.1f, 0.1f, 1));
    Material* green = w.Mat("Green crate", kLit, nullptr, ColorRGBAf(0.1f, 0.85f, 0.2f, 1));
    Material* yellow = w.Mat("Yellow crate", kLit, nullptr, ColorRGBAf(0.9f, 0.85f, 0.1f, 1));
    auto box = [&w](const std::string& name, const Vector3f& size) {
        Model model;
        model.Box(0, Vector3f::zero, size);
        return w.MeshOf(name, model);
    };
    GameObject& rooms = w.Root("Rooms");
    std::vector<Renderer*> statics;
    auto place = [&](const std::string& name, const Vector3f& centre, const Vector3f& size, Material* material) {
        GameObject& go = w.Rendered(name, rooms, {centre}, box(name, size), {material});
        statics.push_back(go.QueryComponent<MeshRenderer>());
    };
    // The far room's floor and back wall in a half behind each doorway, so
    // that each half is culled on its own.
    place("Near floor", Vector3f(0, -0.05f, 5), Vector3f(10, 0.1f, 10), floorMaterial);
    place("Far floor left", Vector3f(2.5f, -0.05f, -5), Vector3f(5, 0.1f, 10), floorMaterial);
    place("Far floor right", Vector3f(-2.5f, -0.05f, -5), Vector3f(5, 0.1f, 10), floorMaterial);
    place("Far wall left", Vector3f(2.5f, 2, -9.9f), Vector3f(5, 4, 0.2f), wallMaterial);
    place("Far wall right", Vector3f(-2.5f, 2, -9.9f), Vector3f(5, 4, 0.2f), wallMaterial);
    // The wall at z 0, 4 high, with two doorways 1.6 wide and 2.4 high: one
    // left of the camera's view (world x 2), one right of it (world x -2).
    place("Wall end right", Vector3f(-3.9f, 2, 0), Vector3f(2.2f, 4, 0.2f), wallMaterial);
    place("Wall middle", Vector3f(0, 2, 0), Vector3f(2.4f, 4, 0.2f), wallMaterial);
    place("Wall end left", Vector3f(3.9f, 2, 0), Vector3f(2.2f, 4, 0.2f), wallMaterial);
    place("Lintel right", Vector3f(-2, 3.2f, 0), Vector3f(1.6f, 1.6f, 0.2f), wallMaterial);
    place("Lintel left", Vector3f(2, 3.2f, 0), Vector3f(1.6f, 1.6f, 0.2f), wallMaterial);
    // In the far room: a crate behind each doorway and one behind the wall.
    place("Red crate", Vector3f(2, 0.5f, -3), Vector3f(1, 1, 1), red);
    place("Green crate", Vector3f(-2, 0.5f, -3), Vector3f(1, 1, 1), green);
    place("Yellow crate", Vector3f(0, 0.5f, -3), Vector3f(1, 1, 1), yellow);
    GameObject& lamp = w.Node("Lamp", rooms, {Vector3f(-2, 1.8f, -3)});
    Light& light = AddComponent<Light>(lamp);
    light.SetType(kLightPoint);
    light.SetRange(2.5f);
    light.SetColor(ColorRGBAf(1.0f, 0.9f, 0.7f, 1));
    // The left doorway's door is shut (no door is drawn: what the portal
    // hides shows as the sky), the right one's open.
    std::vector<OcclusionPortal*> portals;
    for (float x : {2.0f, -2.0f})
    {
        GameObject& doorway = w.Node(x > 0 ? "Doorway left" : "Doorway right", rooms,
                                     {Vector3f(x, 1.2f, 0), Quaternionf(0, 0, 0, 1), Vector3f(1.6f, 2.4f, 1)});
        OcclusionPortal& portal = AddComponent<OcclusionPortal>(doorway);
        portal.SetIsOpen(x < 0);
        portals.push_back(&portal);
    }
    auto& settings = static_cast<SceneSettings&>(Produce(SceneSettings::kClassID));
    settings.SetName("SceneSettings");
    w.AddAsset(settings);
    OcclusionBakeInput input;
    input.cells = {AABB(Vector3f(0, 2, 5), Vector3f(5, 3, 5)), AABB(Vector3f(0, 2, -5), Vector3f(5, 3, 5))};
    input.staticRenderers = statics;
    input.portals = portals;
    const std::string baked = BakeOcclusion(input, settings);
    if (!baked.empty())
        return path + ": " + baked;
    return w.Write(path);
}

// ---- The UI form ----------------------------------------------------------------

const char kUIFormSceneName[] = "UIForm";

namespace
{
namespace UIL = VexelEngine::UI;

// The form's colours.
constexpr uint32_t kFormPanel = 0x232A38, kFormTrack = 0x10141C, kFormAccent = 0x3FA7F0, kFormBox = 0x6A7A94;
constexpr uint32_t kFormOk = 0x3DAE5C, kFormCancel = 0xC9503F;

// Builds the UI objects of one scene: rectangle-transform nodes and the UI
// library's components, each class's script asset made once.
class FormBuilder
{
public:
    explicit FormBuilder(SceneWriter& w) : m_Writer(w) {}

    // A root stays inactive until the whole of it is set (Activate before
    // writing): no behaviour runs, tweens or queues rebuilds while it is
    // put together.
    GameObject& Node(const std::string& name, GameObject* parent)
    {
        auto& go = static_cast<GameObject&>(Produce(GameObject::kClassID));
        go.SetName(name.c_str());
        auto& rect = static_cast<UI::RectTransform&>(Produce(UI::RectTransform::kClassID));
        go.AddComponentInternal(&rect);
        if (parent != nullptr)
        {
            rect.SetParent(&TransformOf(*parent), Transform::kNoParentOptions);
            go.Activate();
        }
        return go;
    }
    static UI::RectTransform& Rect(GameObject& go) { return static_cast<UI::RectTransform&>(TransformOf(go)); }
    // The node's rect transform as the UI library's controls hold it.
    static vx::Ref<VexelEngine::RectTransform> ScriptRect(GameObject& go)
    {
        return vx::RefCast<VexelEngine::RectTransform>(Scripting::ScriptingWrapperFor(&Rect(go)));
    }
    // Anchored to a fraction of the parent, inset by the offsets.
    static void Place(GameObject& go, Vector2f anchorMin, Vector2f anchorMax, Vector2f position, Vector2f size)
    {
        UI::RectTransform& rect = Rect(go);
        rect.SetAnchorMin(anchorMin);
        rect.SetAnchorMax(anchorMax);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
    }

    template <class T>
    vx::Ref<T> Add(GameObject& go)
    {
        const vx::ScriptClass& klass = T::StaticScriptClass();
        MonoScript*& script = m_Scripts[klass.FullName()];
        if (script == nullptr)
        {
            script = &static_cast<MonoScript&>(Produce(MonoScript::kClassID));
            script->SetName(klass.name.c_str());
            script->Init(std::string(), klass.name, klass.nameSpace, klass.AssemblyName(), false);
            script->AwakeFromLoad(kDefaultAwakeFromLoad);
            m_Writer.AddAsset(*script);
        }
        auto& behaviour = static_cast<MonoBehaviour&>(Produce(MonoBehaviour::kClassID));
        go.AddComponentInternal(&behaviour);
        behaviour.SetScript(PPtr<MonoScript>(script));
        return vx::RefCast<T>(behaviour.GetInstance());
    }

    // An image showing the sprite in the colour; a canvas renderer first.
    vx::Ref<UIL::Image> Picture(GameObject& go, Sprite* sprite, uint32_t color, bool sliced)
    {
        AddComponent<UI::CanvasRenderer>(go);
        vx::Ref<UIL::Image> image = Add<UIL::Image>(go);
        if (!image)
            return image;
        image->set_sprite(vx::RefCast<VexelEngine::Sprite>(Scripting::ScriptingWrapperFor(sprite)));
        image->set_color(VexelEngine::Color(Hex(color).r, Hex(color).g, Hex(color).b, 1.0f));
        if (sliced)
            image->set_type(UIL::ImageType::Sliced);
        else
            image->set_preserveAspect(true);
        return image;
    }

    // Words in the built-in font; a canvas renderer first.
    vx::Ref<UIL::Text> Words(GameObject& go, const std::string& words, int size, uint32_t color,
                             VexelEngine::TextAnchor alignment)
    {
        AddComponent<UI::CanvasRenderer>(go);
        vx::Ref<UIL::Text> text = Add<UIL::Text>(go);
        Font* font = m_Writer.BuiltinFont();
        if (!text || font == nullptr)
            return text;
        text->set_font(vx::RefCast<VexelEngine::Font>(Scripting::ScriptingWrapperFor(font)));
        text->set_text(vx::String(words));
        text->set_fontSize(size);
        text->set_alignment(alignment);
        text->set_color(VexelEngine::Color(Hex(color).r, Hex(color).g, Hex(color).b, 1.0f));
        return text;
    }

    // A sprite over the whole of a picture, border pixels kept unscaled
    // when sliced.
    Sprite* MakeSprite(const std::string& name, const Art::Canvas& canvas, float border)
    {
        Texture2D* texture = m_Writer.Own(name, canvas, false);
        auto& sprite = static_cast<Sprite&>(Produce(Sprite::kClassID));
        sprite.SetName(name.c_str());
        const Rectf whole(0, 0, float(canvas.Width()), float(canvas.Height()));
        sprite.SetRect(whole);
        sprite.SetBorder(Vector4f(border, border, border, border));
        sprite.GetRenderDataForPlayMode().texture = PPtr<Texture2D>(texture);
        sprite.GetRenderDataForPlayMode().textureRect = whole;
        m_Writer.AddAsset(sprite);
        return &sprite;
    }

private:
    SceneWriter& m_Writer;
    std::map<std::string, MonoScript*> m_Scripts;
};

// A white rounded box (tinted by the image), its corners kept by slicing.
Art::Canvas FormBoxPicture(bool outline)
{
    constexpr int kSize = 32;
    Art::Canvas c(kSize, kSize, WithAlpha(Hex(0xFFFFFF), 0.0f));
    const auto box = [](float x, float y) { return RoundBoxDistance(x, y, 1, 1, kSize - 2, kSize - 2, 8); };
    if (outline)
        c.Fill(Outline(kSize, kSize, box, 1.5f), Hex(0xFFFFFF));
    else
        c.Fill(Shape(kSize, kSize, box), Hex(0xFFFFFF));
    return c;
}

// A filled circle, the slider's handle.
Art::Canvas FormKnobPicture()
{
    Art::Canvas c(32, 32, WithAlpha(Hex(0xFFFFFF), 0.0f));
    c.Fill(Circle(32, 32, 16, 16, 14.5f), Hex(0xFFFFFF));
    return c;
}

// A check mark.
Art::Canvas FormTickPicture()
{
    Art::Canvas c(32, 32, WithAlpha(Hex(0xFFFFFF), 0.0f));
    const auto tick = [](float x, float y) {
        return std::min(SegmentDistance(x, y, {7, 17}, {13, 24}, 2.5f), SegmentDistance(x, y, {13, 24}, {25, 8}, 2.5f));
    };
    c.Fill(Shape(32, 32, tick), Hex(0xFFFFFF));
    return c;
}
}  // namespace

std::string WriteUIFormSceneFile(const std::string& path)
{
    ScopedScriptManager scriptManager;
    SceneWriter w;
    FormBuilder f(w);
    Camera& camera = w.MainCamera("Main Camera", Vector3f(0, 1, -10), Euler(0, 0, 0), 60, 100);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.08f, 0.09f, 0.12f, 1));
    Sprite* box = f.MakeSprite("FormBox", FormBoxPicture(false), 10);
    Sprite* frame = f.MakeSprite("FormFrame", FormBoxPicture(true), 10);
    Sprite* knob = f.MakeSprite("FormKnob", FormKnobPicture(), 0);
    Sprite* tick = f.MakeSprite("FormTick", FormTickPicture(), 0);

    // The events: the standalone module, allowed on this touch device
    // (the touches drive the emulated mouse).
    GameObject& events = w.Adopt(f.Node("EventSystem", nullptr));
    const vx::Ref<VexelEngine::EventSystems::EventSystem> system = f.Add<VexelEngine::EventSystems::EventSystem>(events);
    const vx::Ref<VexelEngine::EventSystems::StandaloneInputModule> module =
        f.Add<VexelEngine::EventSystems::StandaloneInputModule>(events);
    if (!system || !module)
        return path + ": the UI library's event classes are not registered";
    module->set_allowActivationOnMobileDevice(true);

    // An overlay canvas scaled from a 640 by 360 layout.
    GameObject& root = w.Adopt(f.Node("Canvas", nullptr));
    auto& canvas = AddComponent<UI::Canvas>(root);
    canvas.SetStoredRenderMode(UI::Canvas::kScreenSpaceOverlay);
    const vx::Ref<UIL::CanvasScaler> scaler = f.Add<UIL::CanvasScaler>(root);
    if (!scaler || !f.Add<UIL::GraphicRaycaster>(root))
        return path + ": the UI library's canvas classes are not registered";
    scaler->set_uiScaleMode(UIL::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(VexelEngine::Vector2(640, 360));
    scaler->set_matchWidthOrHeight(0.5f);

    GameObject& panel = f.Node("Panel", &root);
    FormBuilder::Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 320});
    f.Picture(panel, box, kFormPanel, true);
    // The rows, stacked inside the panel's margin.
    GameObject& rows = f.Node("Rows", &panel);
    FormBuilder::Place(rows, {0, 0}, {1, 1}, {0, 0}, {-40, -36});
    const vx::Ref<UIL::VerticalLayoutGroup> stack = f.Add<UIL::VerticalLayoutGroup>(rows);
    stack->set_spacing(12);
    stack->set_childForceExpandHeight(false);
    const auto row = [&](const char* name, const std::string& words, float height) -> GameObject& {
        GameObject& r = f.Node(name, &rows);
        f.Add<UIL::LayoutElement>(r)->set_preferredHeight(height);
        const vx::Ref<UIL::HorizontalLayoutGroup> line = f.Add<UIL::HorizontalLayoutGroup>(r);
        line->set_spacing(10);
        line->set_childForceExpandWidth(false);
        if (!words.empty())
        {
            GameObject& caption = f.Node(name + std::string(" Label"), &r);
            f.Add<UIL::LayoutElement>(caption)->set_preferredWidth(110);
            f.Words(caption, words, 16, 0xD8DEE8, VexelEngine::TextAnchor_MiddleLeft);
        }
        return r;
    };
    const auto grow = [&](GameObject& go, float width) {
        const vx::Ref<UIL::LayoutElement> element = f.Add<UIL::LayoutElement>(go);
        element->set_preferredWidth(width);
        element->set_flexibleWidth(width == 0 ? 1.0f : 0.0f);
    };

    // The heading, and beside it the player's name: a field showing its
    // placeholder until something is typed.
    GameObject& title = row("Title", "", 34);
    GameObject& heading = f.Node("Heading", &title);
    f.Add<UIL::LayoutElement>(heading)->set_preferredWidth(110);
    f.Words(heading, "Settings", 20, 0xFFFFFF, VexelEngine::TextAnchor_MiddleLeft);
    GameObject& nameField = f.Node("Name", &title);
    grow(nameField, 0);
    const vx::Ref<UIL::InputField> field = f.Add<UIL::InputField>(nameField);
    if (!field)
        return path + ": the UI library's input field is not registered";
    field->set_targetGraphic(f.Picture(nameField, box, kFormTrack, true));
    GameObject& hint = f.Node("Placeholder", &nameField);
    FormBuilder::Place(hint, {0, 0}, {1, 1}, {0, 0}, {-20, -6});
    const vx::Ref<UIL::Text> hintWords = f.Words(hint, "Your name", 16, kFormBox, VexelEngine::TextAnchor_MiddleLeft);
    GameObject& typed = f.Node("Text", &nameField);
    FormBuilder::Place(typed, {0, 0}, {1, 1}, {0, 0}, {-20, -6});
    const vx::Ref<UIL::Text> typedWords = f.Words(typed, "", 16, 0xFFFFFF, VexelEngine::TextAnchor_MiddleLeft);
    if (!hintWords || !typedWords)
        return path + ": the UI library's text is not registered";
    typedWords->set_supportRichText(false);
    field->set_textComponent(typedWords);
    field->set_placeholder(hintWords);
    field->set_characterLimit(16);

    // The volume: a slider over a track; it places its fill and knob at
    // its value (the knob 26 wide, as tall as the track).
    GameObject& sound = row("Sound", "Sound", 26);
    GameObject& slider = f.Node("Volume", &sound);
    grow(slider, 0);
    const vx::Ref<UIL::Image> track = f.Picture(slider, box, kFormTrack, true);
    const vx::Ref<UIL::Slider> volume = f.Add<UIL::Slider>(slider);
    volume->set_targetGraphic(track);
    GameObject& fill = f.Node("Fill", &slider);
    FormBuilder::Place(fill, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    f.Picture(fill, box, kFormAccent, true);
    GameObject& handle = f.Node("Handle", &slider);
    FormBuilder::Place(handle, {0, 0}, {1, 1}, {0, 0}, {26, 0});
    f.Picture(handle, knob, 0xFFFFFF, false);
    volume->set_fillRect(FormBuilder::ScriptRect(fill));
    volume->set_handleRect(FormBuilder::ScriptRect(handle));
    volume->set_value(0.7f);

    // The difficulty: three toggles of one group, one on.
    GameObject& level = row("Level", "Level", 30);
    const vx::Ref<UIL::ToggleGroup> group = f.Add<UIL::ToggleGroup>(level);
    const char* const levels[] = {"Easy", "Normal", "Hard"};
    for (int i = 0; i < 3; ++i)
    {
        GameObject& option = f.Node(levels[i], &level);
        grow(option, 84);
        const vx::Ref<UIL::Toggle> toggle = f.Add<UIL::Toggle>(option);
        toggle->set_targetGraphic(f.Picture(option, frame, kFormBox, true));
        GameObject& on = f.Node("Checked", &option);
        FormBuilder::Place(on, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        toggle->graphic = f.Picture(on, box, kFormAccent, true);
        GameObject& words = f.Node("Label", &option);
        FormBuilder::Place(words, {0, 0}, {1, 1}, {0, 0}, {-8, -8});
        f.Words(words, levels[i], 16, 0xFFFFFF, VexelEngine::TextAnchor_MiddleCenter);
        toggle->set_group(group);
        toggle->set_isOn(i == 1);
    }

    // Two switches of their own: check boxes with a tick.
    const std::pair<const char*, bool> switches[] = {{"Vibrate", true}, {"Hints", false}};
    for (const auto& [name, on] : switches)
    {
        GameObject& line = row(name, name, 28);
        GameObject& option = f.Node(std::string(name) + " Toggle", &line);
        grow(option, 28);
        const vx::Ref<UIL::Toggle> toggle = f.Add<UIL::Toggle>(option);
        toggle->set_targetGraphic(f.Picture(option, box, kFormBox, true));
        GameObject& mark = f.Node("Checkmark", &option);
        FormBuilder::Place(mark, {0, 0}, {1, 1}, {0, 0}, {-4, -4});
        toggle->graphic = f.Picture(mark, tick, kFormAccent, false);
        toggle->set_isOn(on);
    }

    // The view distance: a scrollbar, its handle placed at its value.
    GameObject& view = row("View", "View", 22);
    GameObject& bar = f.Node("Distance", &view);
    grow(bar, 0);
    const vx::Ref<UIL::Scrollbar> distance = f.Add<UIL::Scrollbar>(bar);
    distance->set_targetGraphic(f.Picture(bar, box, kFormTrack, true));
    GameObject& thumb = f.Node("Handle", &bar);
    FormBuilder::Place(thumb, {0, 0}, {1, 1}, {0, 0}, {-4, -6});
    f.Picture(thumb, box, kFormBox, true);
    distance->set_handleRect(FormBuilder::ScriptRect(thumb));
    distance->set_size(0.3f);
    distance->set_value(0.4f);

    // The answers.
    GameObject& answers = row("Answers", "", 38);
    const std::pair<const char*, uint32_t> buttons[] = {{"OK", kFormOk}, {"Cancel", kFormCancel}};
    for (const auto& [name, color] : buttons)
    {
        GameObject& button = f.Node(name, &answers);
        grow(button, 0);
        f.Add<UIL::Button>(button)->set_targetGraphic(f.Picture(button, box, color, true));
        GameObject& words = f.Node("Label", &button);
        FormBuilder::Place(words, {0, 0}, {1, 1}, {0, 0}, {-8, -8});
        f.Words(words, name, 18, 0xFFFFFF, VexelEngine::TextAnchor_MiddleCenter);
    }

    events.Activate();
    root.Activate();
    const std::string error = w.Write(path);
    // The behaviours registered themselves as they were enabled.
    w.DestroyRootWithItsBehaviours(root);
    w.DestroyRootWithItsBehaviours(events);
    return error;
}
