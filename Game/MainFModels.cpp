// MainF's horse and rider models: the race scene holds one horse, one rider
// and one shadow; they become runner 1's, are cloned for the other runners,
// named with their gate, given clips that play once and material instances
// of their own that show the runner's coat and silks.
#include <string>

#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Transform.h"

using namespace VexelEngine;

namespace
{
using mainf::RendererOf;

// Every clip of a table that the model has plays once; a model without an
// animation component, or without a clip, keeps what it has.
void PlayOnce(const vx::Ref<GameObject>& model, const vx::Ref<vx::Array<vx::String>>& table, int32_t count)
{
    vx::Ref<AnimationComponent> animation =
        model ? vx::RefCast<AnimationComponent>(model->get_animation()) : nullptr;
    if (!animation)
        return;
    for (int32_t i = 1; i <= count && i < table->Length(); ++i)
        if (vx::Ref<AnimationState> state = animation->get_Item((*table)[i]))
            state->set_wrapMode(WrapMode_Once);
    animation->SyncLayer(0);
}

void Stand(const vx::Ref<GameObject>& model, const char* name)
{
    vx::Ref<Transform> transform = model->get_transform();
    transform->set_position(Vector3(0.0f, 0.0f, -30.0f));
    transform->set_rotation(Quaternion::identity());
    transform->set_eulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    model->set_name(vx::String(name));
}

vx::Ref<GameObject> Clone(const vx::Ref<GameObject>& original)
{
    if (!original)
        return nullptr;
    vx::Ref<Object> clone =
        Object::Instantiate(original, original->get_transform()->get_position(), Quaternion::identity());
    return vx::RefCast<GameObject>(clone);
}
}

void MainF::Prepare_HorseJockey()
{
    const int32_t n = RunV::gNoofRacingHorse;
    const size_t slots = size_t(RunV::RunnerSlots());
    for (std::vector<GameObjectRef>* list :
         {&gRunHorse, &gRunHorseRenderer, &ObjHorseShadow, &gRunJockey, &gRunJockeyRenderer})
        list->assign(slots, nullptr);
    // A scene without its models has no runners to show; the race itself
    // runs on without them.
    vx::Ref<GameObject> horse = GameObject::Find(vx::String("Horse_Model"));
    vx::Ref<GameObject> shadow = GameObject::Find(vx::String("HorseShadow"));
    vx::Ref<GameObject> rider = GameObject::Find(vx::String("Ridder_Model_LowPoly"));
    if (!horse || !shadow || !rider)
        return;
    gRunHorse[1] = horse;
    ObjHorseShadow[1] = shadow;
    gRunJockey[1] = rider;
    Stand(gRunHorse[1], "Horse_Model1");
    ObjHorseShadow[1]->get_transform()->set_localScale(Vector3(0.13f, 1.0f, 0.6f));
    ObjHorseShadow[1]->set_name(vx::String("HorseShadow1"));
    Stand(gRunJockey[1], "Ridder_Model1");
    for (int32_t g = 2; g <= n; ++g)
    {
        const std::string number = std::to_string(g);
        gRunHorse[size_t(g)] = Clone(gRunHorse[1]);
        Stand(gRunHorse[size_t(g)], ("Horse_Model" + number).c_str());
        ObjHorseShadow[size_t(g)] = Clone(ObjHorseShadow[1]);
        ObjHorseShadow[size_t(g)]->set_name(vx::String("HorseShadow" + number));
        ObjHorseShadow[size_t(g)]->get_transform()->set_localScale(Vector3(0.13f, 1.0f, 0.6f));
        gRunJockey[size_t(g)] = Clone(gRunJockey[1]);
        Stand(gRunJockey[size_t(g)], ("Ridder_Model" + number).c_str());
    }
    FillActionTables();
    for (int32_t g = 1; g <= n; ++g)
    {
        PlayOnce(gRunHorse[size_t(g)], RunV::gRunHorseAction, 11);
        PlayOnce(gRunJockey[size_t(g)], RunV::gRunJockeyAction, 17);
    }

    CreateRunnerTextures();
    const vx::Ref<Shader> unlit = Shader::Find(vx::String("Unlit/Texture"));
    const vx::Ref<Shader> transparent = Shader::Find(vx::String("Unlit/Transparent"));
    for (int32_t g = 1; g <= n; ++g)
    {
        // The search visits the runners in the order they became active and
        // each mesh found is renamed first, so the g-th finds runner g's.
        gRunHorseRenderer[size_t(g)] = GameObject::Find(vx::String("Horse"));
        vx::Ref<Renderer> body = RendererOf(gRunHorseRenderer[size_t(g)]);
        if (!body)
            continue;
        gRunHorseRenderer[size_t(g)]->set_name(vx::String("Horse" + std::to_string(g)));
        vx::Ref<vx::Array<vx::Ref<Material>>> own = body->get_materials();
        if (own && own->Length() > 1)
        {
            (*own)[0]->set_shader(unlit);
            (*own)[1]->set_shader(transparent);
        }
        Prepare_HorseTexture(g);
        if (own && own->Length() > 1)
        {
            (*own)[0]->set_mainTexture(TexHorse[size_t(g)]);
            (*own)[1]->SetTexture(vx::String("_MainTex"), TexHorseHair[size_t(g)]);
        }
        if (vx::Ref<Renderer> shadow = RendererOf(ObjHorseShadow[size_t(g)]))
            shadow->get_material()->set_mainTexture(TexHorse_Shadow);
    }
    for (int32_t g = 1; g <= n; ++g)
    {
        gRunJockeyRenderer[size_t(g)] = GameObject::Find(vx::String("Ridder_LowPoly"));
        vx::Ref<Renderer> rider = RendererOf(gRunJockeyRenderer[size_t(g)]);
        if (!rider)
            continue;
        gRunJockeyRenderer[size_t(g)]->set_name(vx::String("Ridder" + std::to_string(g)));
        vx::Ref<Material> silks = rider->get_material();
        silks->set_shader(unlit);
        Prepare_JockeyTexture(g);
        silks->set_mainTexture(TexJockey[size_t(g)]);
    }
}

void MainF::Draw_HorseShadow(int32_t lHorseNo)
{
    if (lHorseNo < 1 || size_t(lHorseNo) >= gRunHorse.size() || !gRunHorse[size_t(lHorseNo)] ||
        !ObjHorseShadow[size_t(lHorseNo)])
        return;
    vx::Ref<Transform> horse = gRunHorse[size_t(lHorseNo)]->get_transform();
    vx::Ref<Transform> shadow = ObjHorseShadow[size_t(lHorseNo)]->get_transform();
    const Vector3 p = horse->get_position();
    shadow->set_position(Vector3(p.x, p.y + 0.01f, p.z));
    shadow->set_rotation(horse->get_rotation());
}
