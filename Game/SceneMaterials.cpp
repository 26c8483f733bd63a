// The scenery set-up shared by the racecourse and the stable.
#include "Game/SceneMaterials.h"

#include "ScriptAPI/VexelEngine/Renderer.h"

namespace scenematerials
{
namespace
{
vx::Ref<VexelEngine::Renderer> SceneRendererOf(const vx::Ref<VexelEngine::GameObject>& object)
{
    return object ? vx::RefCast<VexelEngine::Renderer>(object->get_renderer()) : nullptr;
}
}  // namespace

void SetShaders(const vx::Ref<VexelEngine::GameObject>& object, const Slots& slots)
{
    vx::Ref<VexelEngine::Renderer> renderer = SceneRendererOf(object);
    if (!renderer)
        return;
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own = renderer->get_materials();
    for (const auto& [slot, shader] : slots)
        if (own && slot < own->Length() && (*own)[slot])
            (*own)[slot]->set_shader(VexelEngine::Shader::Find(vx::String(shader)));
}

void DestroyAt(const std::string& path)
{
    if (vx::Ref<VexelEngine::GameObject> found = VexelEngine::GameObject::Find(vx::String(path)))
        VexelEngine::Object::Destroy(found);
}

void Range(std::vector<std::string>& names, const std::string& prefix, int from, int to)
{
    for (int n = from; n <= to; ++n)
    {
        const std::string digits = "0" + std::to_string(n);
        names.push_back(prefix + digits.substr(digits.size() - 2));
    }
}

std::vector<std::string> Names(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

void ShareSameName(const vx::Ref<VexelEngine::GameObject>& lSource, const vx::String& lName,
                   const vx::Ref<VexelEngine::GameObject>& lTarget)
{
    // The source's own material instances are asked for once an object is
    // to share them: a name that finds nothing leaves the source's
    // materials as the scene has them.
    vx::Ref<VexelEngine::Renderer> source = SceneRendererOf(lSource);
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> materials;
    const auto share = [&source, &materials](const vx::Ref<VexelEngine::GameObject>& object) {
        if (!materials && source)
            materials = source->get_materials();
        if (vx::Ref<VexelEngine::Renderer> renderer = SceneRendererOf(object); renderer && materials)
            renderer->set_sharedMaterials(materials);
    };
    if (!vx::String::IsNullOrEmpty(lName))
    {
        // Each object found is renamed before the next search, so the loop
        // takes every object of the name once and ends.
        for (int32_t k = 1;; ++k)
        {
            vx::Ref<VexelEngine::GameObject> found = VexelEngine::GameObject::Find(lName);
            if (!found)
                break;
            found->set_name(vx::String(lName.ToUTF8() + "_SM" + std::to_string(k)));
            share(found);
        }
    }
    else if (lTarget)
    {
        lTarget->set_name(vx::String(lTarget->get_name().ToUTF8() + "_SM"));
        share(lTarget);
    }
}

void SetUpGroup(const Group& group, bool lowLevel)
{
    vx::Ref<VexelEngine::GameObject> source = VexelEngine::GameObject::Find(vx::String(group.source));
    if (!source)
        return;
    const size_t slash = group.source.rfind('/');
    source->set_name(vx::String(group.source.substr(slash == std::string::npos ? 0 : slash + 1) + "_Source"));
    if (lowLevel)
        SetShaders(source, group.lowLevelShaders);
    for (const std::string& member : group.members)
        ShareSameName(source, vx::String(member), nullptr);
}
}  // namespace scenematerials
