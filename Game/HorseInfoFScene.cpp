// The stable scene's models: the training slots sized by the display level;
// the stable horse, the training horses, riders and shadows found by name,
// cloned for every slot and named with it, their clip tables, unlit shaders,
// shared materials and gallop; the silk work pictures; the stable horse's
// and the training horses' coats and the player's silks, composed as the
// race composes its runners'. A model the scene does not hold is passed
// over: the rest of the set-up still applies.
#include <string>

#include "Game/CoatAndSilks.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/SoundF.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
using VexelEngine::AnimationComponent;
using VexelEngine::GameObject;
using VexelEngine::Material;
using VexelEngine::Quaternion;
using VexelEngine::Renderer;
using VexelEngine::Vector3;

// Gives null both for a null object and for one with no renderer, so callers test a single result
// before touching materials.
vx::Ref<Renderer> StableRendererOf(const vx::Ref<GameObject>& object)
{
    return object ? vx::RefCast<Renderer>(object->get_renderer()) : nullptr;
}

vx::Ref<AnimationComponent> StableAnimationOf(const vx::Ref<GameObject>& object)
{
    return object ? vx::RefCast<AnimationComponent>(object->get_animation()) : nullptr;
}

vx::Ref<GameObject> StableFind(const char* name) { return GameObject::Find(vx::String(name)); }

// Passed to ComposeSilks as its picture loader. Without a load hook in the engine each request
// gives null.
vx::Ref<VexelEngine::Texture2D> StableImage(const std::string& name)
{
    const GameEngine& engine = GetGameEngine();
    if (!engine.resourcesLoad)
        return nullptr;
    return vx::RefCast<VexelEngine::Texture2D>(engine.resourcesLoad(vx::String(name)));
}

// Turned +90 degrees about the vertical axis from its present rotation.
void StableTurn(const vx::Ref<GameObject>& object)
{
    vx::Ref<VexelEngine::Transform> t = object->get_transform();
    const Vector3 e = t->get_eulerAngles();
    t->set_eulerAngles(Vector3(e.x, e.y + 90.0f, e.z));
}

// Parks a model at z = -30 facing 90 degrees about the vertical axis, whatever its rotation in the
// scene. The identity must be set before StableTurn, which otherwise adds to the old angles.
// SetCamera moves the model to its place in the run later.
void StableStand(const vx::Ref<GameObject>& object)
{
    vx::Ref<VexelEngine::Transform> t = object->get_transform();
    t->set_position(Vector3(0.0f, 0.0f, -30.0f));
    t->set_rotation(Quaternion::identity());
    StableTurn(object);
}

// The copy takes the original's position but not its rotation: it starts at the identity. That is
// why the shadow and rider clones need only StableTurn afterwards to stand at 90 degrees.
vx::Ref<GameObject> StableClone(const vx::Ref<GameObject>& original)
{
    return vx::RefCast<GameObject>(VexelEngine::Object::Instantiate(
        original, original->get_transform()->get_position(), Quaternion::identity()));
}

// Writes clips into consecutive entries starting at from, and neither allocates nor grows the
// table. The table must already hold from plus the number of clips: 41 entries for
// lHorseAnimation, 21 for lHorseAction, 12 for lRunHorseAction and 18 for lRunJockeyAction.
void StableSetClips(const vx::Ref<vx::Array<vx::String>>& table, std::initializer_list<const char*> clips, int32_t from)
{
    int32_t i = from;
    for (const char* clip : clips)
        (*table)[i++] = vx::String(clip);
}

// The engine's animation of the stable horse, and the horse sounds.
class EngineStableHorseClips : public HorseInfoF::StableHorseClips
{
public:
    explicit EngineStableHorseClips(HorseInfoF& screen) : m_Screen(screen) {}
    void CrossFade(const vx::String& clip, float fadeLength) override
    {
        if (vx::Ref<AnimationComponent> animation = StableAnimationOf(m_Screen.lStable))
            animation->CrossFade(clip, fadeLength);
    }
    bool IsPlaying(const vx::String& clip) override
    {
        vx::Ref<AnimationComponent> animation = StableAnimationOf(m_Screen.lStable);
        return animation && animation->IsPlaying(clip);
    }
    void Stop() override
    {
        if (vx::Ref<AnimationComponent> animation = StableAnimationOf(m_Screen.lStable))
            animation->Stop();
    }
    void HorseSound(int32_t sound) override
    {
        // Sound 1 picks the first horse sound and any other number the second. ChangeHorseAction
        // sends 1 when clip 3 starts and 2 when clip 2 starts.
        SoundF::SoundPlay(1, sound == 1 ? SoundF::AudHorseSound1 : SoundF::AudHorseSound2, 1.0f, false);
    }

private:
    HorseInfoF& m_Screen;
};
}  // namespace

// Made on first use and kept. An implementation already set in lStableClips is used as it is, so
// the engine's one is created only when nothing else has been put there.
HorseInfoF::StableHorseClips& HorseInfoF::StableClips()
{
    if (!lStableClips)
        lStableClips = std::make_shared<EngineStableHorseClips>(*this);
    return *lStableClips;
}

// Sizes the slot lists and empties them, dropping what they held. It must run before
// Prepare_StableHorse, which takes its number of slots from these lengths and makes one silks
// picture per TexJockey entry. Display level 0 gives 2 slots, other levels 4; SetCamera likewise
// places slots 2 and 3 only when the level is not 0.
void HorseInfoF::Prepare_TrainingHorse()
{
    const size_t slots = PubF::gDisplayLevel == 0 ? 2 : 4;
    TexHorse.assign(slots, nullptr);
    TexJockey.assign(slots, nullptr);
    TexHorseClothNo.assign(slots, nullptr);
    for (std::vector<SceneObject>* list : {&lRunHorse, &lRunHorseRenderer, &lRunJockey, &lRunJockeyRenderer1, &lRunShadow})
        list->assign(slots, nullptr);
}

// Finds and fills everything the other scene methods work on. Order matters: clip names are
// written before the animation states are looked up by them, slots are cloned before their meshes
// are searched for, and the silk pictures are made before Prepare_JockeyTexture can compose into
// them.
void HorseInfoF::Prepare_StableHorse()
{
    lStable = StableFind("StableHorseBody");
    lStableRenderer1 = StableFind("Horse02");
    lStableRenderer2 = StableFind("Cylinder01");
    // Both meshes start hidden. The references are kept, because ChangeHorseAction shows them once
    // a horse numbered 1 or more is current.
    if (lStableRenderer1)
        lStableRenderer1->SetActive(false);
    if (lStableRenderer2)
        lStableRenderer2->SetActive(false);

    // The position in this table is the clip number used in the action queues, so entries cannot
    // be reordered or inserted without changing those. For example, 9 is idleB_to_eat_ground,
    // which opens the grazing sequence "09", and the last, walkC_R, is 40, the highest number
    // ActionNext accepts.
    StableSetClips(lHorseAnimation,
                   {"idleA01", "idleA02", "idleA03", "idleA04", "idleA05", "idleA06", "tire_idle", "tire_clubup",
                    "idleA_to_B", "idleB_to_eat_ground", "idle_eatting_ground", "eatting_round_walk",
                    "eatting_ground_to_idleB", "idleB_to_A", "idleA_to_LookLa", "looking_La_idle", "lookLa_to_idleA",
                    "idleA_to_lookRa", "looking_Ra_idle", "lookRa_to_idleA", "goto_eat_food", "eatting_food01",
                    "eatting_food02", "eatting_food03", "goto_idleA", "idleB", "idleB_to_look_Lb", "looking_Lb_idle",
                    "look_Lb_to_idleB", "idleB_go_look_Rb", "looking_Rb_idle", "look_Rb_to_idleB", "walkA",
                    "walkA_L", "walkA_R", "walkB", "walkB_L", "walkB_R", "walkC", "walkC_L", "walkC_R"},
                   0);
    // Each entry is a run of two-digit clip numbers, which ChangeHorseAction appends to a queue
    // and ActionNext takes off two characters at a time. Entry 14, "293031", plays clips 29, 30
    // and 31: turn to look, look, turn back. Single-digit clips need their leading zero, or the
    // numbers after them would be cut in the wrong place.
    StableSetClips(lHorseAction,
                   {"00", "01", "02", "03", "04", "05", "1416", "1719", "20", "21", "22", "23", "24", "25", "293031",
                    "262728", "1320", "2408", "06", "071320", "2408"},
                   0);
    // ChangeHorseAction starts the next clip only when IsPlaying turns false for the last one. A
    // looping clip would never end, and the queue would stand still behind it.
    if (vx::Ref<AnimationComponent> animation = StableAnimationOf(lStable))
        for (int32_t i = 0; i < lHorseAnimation->Length(); ++i)
            if (vx::Ref<VexelEngine::AnimationState> state = animation->get_Item((*lHorseAnimation)[i]))
                state->set_wrapMode(VexelEngine::WrapMode_Once);
    // Filled from entry 1, so entry 0 is left alone and entry 8 is HRBigAddSp03, the gallop
    // started below.
    StableSetClips(lRunHorseAction,
                   {"HRRunSp01", "HRAddSp02", "HRStopSp00", "HRTurnLASp01", "HRTurnLBSp01", "HRTurnRASp01",
                    "HRTurnRBSp01", "HRBigAddSp03", "HRStandA", "HRStandB", "HRStandE"},
                   1);
    // Numbered from 1 like the horse's table, so the same number 8 gives the rider's matching
    // gallop, RdBigAddSp03.
    StableSetClips(lRunJockeyAction,
                   {"RdRunSp01", "RdAddSp02", "RdStopSp00", "RdTurnLASp01", "RdTurnLBSp01", "RdTurnRASp01",
                    "RdTurnRBSp01", "RdBigAddSp03", "RdLFGASp03", "RdLFGBSp03", "RdRFGASp03", "RdRFGBSp03", "RdStandA",
                    "RdStandB", "RdStandC", "RdStandD", "RdStandE"},
                   1);

    // The slot lists are one length (Prepare_TrainingHorse); a list a
    // caller left shorter bounds the slots.
    size_t n = lRunHorse.size();
    for (const std::vector<SceneObject>* list : {&lRunHorseRenderer, &lRunJockey, &lRunJockeyRenderer1, &lRunShadow})
        n = std::min(n, list->size());
    // The two picture lists bound the slots too, since both are indexed by slot. With 4 models but
    // only 2 coat pictures, 2 slots are set up.
    n = std::min({n, TexHorse.size(), TexJockey.size()});
    vx::Ref<GameObject> horse = StableFind("Horse_Model");
    vx::Ref<GameObject> shadow = StableFind("HorseShadow");
    vx::Ref<GameObject> rider = StableFind("Ridder_Model_LowPoly");
    // Without the training models there is no training run to show; the
    // stable horse and the silk pictures are still set up.
    const bool models = n > 0 && horse && shadow && rider;
    if (models)
    {
        // The scene's own models become slot 0 and are placed before the loop below copies them
        // into slots 1 to n - 1.
        lRunHorse[0] = horse;
        StableStand(horse);
        horse->set_name(vx::String("Horse_Model0"));
        lRunShadow[0] = shadow;
        shadow->get_transform()->set_localScale(Vector3(0.13f, 1.0f, 0.6f));
        shadow->set_name(vx::String("HorseShadow0"));
        StableTurn(shadow);
        lRunJockey[0] = rider;
        StableStand(rider);
        rider->set_name(vx::String("Ridder_Model0"));
        for (size_t i = 1; i < n; ++i)
        {
            const std::string number = std::to_string(i);
            // Cloned with the identity rotation, then stood like slot 0. The mesh inside the copy
            // still has its old name, "Horse", which the search further down relies on.
            lRunHorse[i] = StableClone(lRunHorse[0]);
            StableStand(lRunHorse[i]);
            lRunHorse[i]->set_name(vx::String("Horse_Model" + number));
            lRunShadow[i] = StableClone(lRunShadow[0]);
            lRunShadow[i]->set_name(vx::String("HorseShadow" + number));
            lRunShadow[i]->get_transform()->set_localScale(Vector3(0.13f, 1.0f, 0.6f));
            if (vx::Ref<Renderer> copy = StableRendererOf(lRunShadow[i]))
                if (vx::Ref<Renderer> first = StableRendererOf(lRunShadow[0]))
                    copy->set_sharedMaterials(first->get_materials());
            StableTurn(lRunShadow[i]);
            lRunJockey[i] = StableClone(lRunJockey[0]);
            lRunJockey[i]->get_transform()->set_position(Vector3(0.0f, 0.0f, -30.0f));
            StableTurn(lRunJockey[i]);
            lRunJockey[i]->set_name(vx::String("Ridder_Model" + number));
        }
        const vx::Ref<VexelEngine::Shader> unlit = VexelEngine::Shader::Find(vx::String("Unlit/Texture"));
        const vx::Ref<VexelEngine::Shader> transparent = VexelEngine::Shader::Find(vx::String("Unlit/Transparent"));
        // Runs only after all clones exist, as it expects one mesh named "Horse" per slot. Slot 0
        // comes first because the later slots take their materials from it.
        for (size_t i = 0; i < n; ++i)
        {
            // Each mesh found is renamed at once, so the next search finds
            // the next slot's.
            lRunHorseRenderer[i] = StableFind("Horse");
            if (lRunHorseRenderer[i])
                lRunHorseRenderer[i]->set_name(vx::String("Horse" + std::to_string(i)));
            if (vx::Ref<Renderer> body = StableRendererOf(lRunHorseRenderer[i]))
            {
                vx::Ref<vx::Array<vx::Ref<Material>>> own = body->get_materials();
                if (own && own->Length() > 0)
                    (*own)[0]->set_shader(unlit);
                // The second material is the one that receives the hair picture in
                // Prepare_HorseTexture, hence the transparent shader. The length checks let a mesh
                // with fewer materials through.
                if (own && own->Length() > 1)
                    (*own)[1]->set_shader(transparent);
                // Slots above 0 get a coat here by slot number: passing 0 for coat and hair makes
                // slot 2 wear coat 2. The shared materials are set first, so the coat picture goes
                // onto them. Slot 0 is left for ChangeHorseAction, which dresses it as the current
                // horse.
                if (i != 0)
                {
                    if (vx::Ref<Renderer> first = StableRendererOf(lRunHorseRenderer[0]))
                        body->set_sharedMaterials(first->get_materials());
                    Prepare_HorseTexture(int32_t(i), 0, 0);
                }
            }
            if (vx::Ref<Renderer> blob = StableRendererOf(lRunShadow[i]))
                blob->get_material()->set_mainTexture(TexHorse_Shadow);
        }
        for (size_t i = 0; i < n; ++i)
        {
            lRunJockeyRenderer1[i] = StableFind("Ridder_LowPoly");
            vx::Ref<Renderer> suit = StableRendererOf(lRunJockeyRenderer1[i]);
            if (!suit)
                continue;
            lRunJockeyRenderer1[i]->set_name(vx::String("Ridder" + std::to_string(i)));
            suit->get_material()->set_shader(unlit);
            if (i != 0)
                if (vx::Ref<Renderer> first = StableRendererOf(lRunHorseRenderer[0]))
                    suit->set_sharedMaterial(first->get_material());
            // Riders start in the trainer picture; Prepare_UserShirtTexture later puts the
            // player's silks on slot 0.
            suit->get_material()->set_mainTexture(Textrainer);
        }
        for (size_t i = 0; i < n; ++i)
        {
            vx::Ref<AnimationComponent> horseClips = StableAnimationOf(lRunHorse[i]);
            vx::Ref<AnimationComponent> riderClips = StableAnimationOf(lRunJockey[i]);
            const vx::String& gallop = (*lRunHorseAction)[8];
            const vx::String& riderGallop = (*lRunJockeyAction)[8];
            vx::Ref<VexelEngine::AnimationState> horseState = horseClips ? horseClips->get_Item(gallop) : nullptr;
            vx::Ref<VexelEngine::AnimationState> riderState =
                riderClips ? riderClips->get_Item(riderGallop) : nullptr;
            if (horseState)
                horseState->set_wrapMode(VexelEngine::WrapMode_Loop);
            if (riderState)
                riderState->set_wrapMode(VexelEngine::WrapMode_Loop);
            if (horseClips)
                horseClips->CrossFade(gallop, 0.02f);
            if (riderClips)
                riderClips->CrossFade(riderGallop, 0.02f);
            // One draw for the slot, so horse and rider keep step.
            const float speed = 1.1f + PubF::Int(vx::Variant(PubF::Rnd() * 5.0f)) / 100.0f;
            // The speed runs upward from 1.1 in steps of 0.01: a draw of 0.7 gives Int(3.5) = 3
            // and so 1.13. Slots thus tend to gallop slightly out of step with each other.
            if (horseState)
                horseState->set_speed(speed);
            if (riderState)
                riderState->set_speed(speed);
            if (horseClips)
                horseClips->SyncLayer(0);
            if (riderClips)
                riderClips->SyncLayer(0);
        }
    }

    // Made even when the training models are absent. From the 128 by 128 background follow a cap
    // of 64 by 128, a body of 128 by 64 and a sleeve of 64 by 64, with a second work picture of
    // each size. One set serves all slots; only the finished silks in TexJockey are kept per slot.
    TexShirtBG = VexelEngine::Texture2D::Create(128, 128, VexelEngine::TextureFormat_RGBA32, false);
    const int32_t w = TexShirtBG->get_width(), h = TexShirtBG->get_height();
    TexCap0 = VexelEngine::Texture2D::Create(w / 2, h, VexelEngine::TextureFormat_RGBA32, false);
    TexBody0 = VexelEngine::Texture2D::Create(w, h / 2, VexelEngine::TextureFormat_RGBA32, false);
    TexSleeve0 = VexelEngine::Texture2D::Create(w / 2, h / 2, VexelEngine::TextureFormat_RGBA32, false);
    TexTempCap = VexelEngine::Texture2D::Create(w / 2, h, VexelEngine::TextureFormat_RGBA32, false);
    TexTempBody = VexelEngine::Texture2D::Create(w, h / 2, VexelEngine::TextureFormat_RGBA32, false);
    TexTempSleeve = VexelEngine::Texture2D::Create(w / 2, h / 2, VexelEngine::TextureFormat_RGBA32, false);
    for (SceneTexture& silks : TexJockey)
        silks = VexelEngine::Texture2D::Create(w, h, VexelEngine::TextureFormat_RGB24, false);
}

// Dresses the stable horse as the current horse. ChangeHorseAction calls it just before
// Prepare_HorseTexture for slot 0, so that call reads the coat and hair numbers already corrected
// here.
void HorseInfoF::ChangeStableTexture()
{
    const int32_t c = gCurHORNo;
    if (c < 0 || c >= HorseSlots())
        return;
    // References into the horse arrays: a number outside the picture tables is replaced in the
    // horse's own record, not just for this display. A coat of 0 is stored as 6 and a hair of 0 as
    // 5, even when the mesh is missing and nothing is drawn.
    int32_t& coat = (*gHORHR)[c];
    int32_t& hair = (*gHORHair)[c];
    if (coat < 1 || coat >= int32_t(TexIR_HPHorseBody.size()))
        coat = 6;
    if (hair < 1 || hair >= int32_t(TexIR_HorseHair.size()))
        hair = 5;
    vx::Ref<Renderer> body = StableRendererOf(lStableRenderer1);
    if (!body)
        return;
    body->get_material()->set_mainTexture(TexIR_HPHorseBody[size_t(coat)]);
    vx::Ref<vx::Array<vx::Ref<Material>>> own = body->get_materials();
    if (own && own->Length() > 1)
        (*own)[1]->SetTexture(vx::String("_MainTex"), TexIR_HorseHair[size_t(hair)]);
}

// Composes a slot's coat picture and hangs it on the slot's mesh. A coat number outside the table
// falls back to the slot number, and a hair number outside it to the one that goes with the coat.
// Slot 3 with 0 and 0 gets coat 3 and its hair; slot 0 with coat 0 has no fallback and returns
// unchanged.
void HorseInfoF::Prepare_HorseTexture(int32_t lNo, int32_t lHR, int32_t lHair)
{
    if (lNo < 0 || size_t(lNo) >= TexHorse.size())
        return;
    const size_t slot = size_t(lNo);
    int32_t coat = lHR;
    if (coat < 1 || coat >= int32_t(TexHorseBody.size()))
        coat = lNo;
    // Neither the coat nor the slot names a coat picture: the slot keeps
    // the coat it wears.
    if (coat < 1 || coat >= int32_t(TexHorseBody.size()))
        return;
    int32_t hair = lHair;
    if (hair < 1 || hair >= int32_t(TexHorseHair.size()))
        hair = RunF::getHorseHair(coat);
    const SceneTexture& body = TexHorseBody[size_t(coat)];
    // The slot's coat picture is made anew only when its size changes, so a
    // change of horse does not leave a texture behind each time.
    SceneTexture& target = TexHorse[slot];
    // Without a body picture no new target is made and the slot's present one is passed on.
    if (body && (!target || target->get_width() != body->get_width() || target->get_height() != body->get_height()))
        target = VexelEngine::Texture2D::Create(body->get_width(), body->get_height(),
                                                VexelEngine::TextureFormat_RGB24, false);
    // Draws one of the TexHorseObj pictures anew at each call, counted from 1: a draw of 0.5 gives
    // Int(4.5) + 1 = 5. The same horse may therefore come out with a different one next time.
    const int32_t k = int32_t(PubF::Int(vx::Variant(PubF::Rnd() * 9.0f))) + 1;
    const SceneTexture clothNo = slot < TexHorseClothNo.size() ? TexHorseClothNo[slot] : nullptr;
    coatsilks::ComposeCoat(target, body, TexHorseCloth, clothNo, TexHorseObj[size_t(k)]);
    // Looked up after composing, so the slot's picture is ready even when there is no mesh to wear
    // it.
    vx::Ref<Renderer> renderer = slot < lRunHorseRenderer.size() ? StableRendererOf(lRunHorseRenderer[slot]) : nullptr;
    if (!renderer)
        return;
    renderer->get_material()->set_mainTexture(target);
    vx::Ref<vx::Array<vx::Ref<Material>>> own = renderer->get_materials();
    // The hair number is tested again because the one from getHorseHair has not been checked
    // against the table.
    if (own && own->Length() > 1 && hair >= 1 && hair < int32_t(TexHorseHair.size()))
        (*own)[1]->SetTexture(vx::String("_MainTex"), TexHorseHair[size_t(hair)]);
}

// Composes one slot's silks from a style and three colours each for cap, body and sleeve. It only
// fills the slot's picture; putting it on the rider is left to the caller. Prepare_StableHorse
// must have run, as it makes both the work pictures and the target.
void HorseInfoF::Prepare_JockeyTexture(int32_t lNo, int32_t lCapStyle, int32_t lCapColour0, int32_t lCapColour1,
                                       int32_t lCapColour2, int32_t lBodyStyle, int32_t lBodyColour0,
                                       int32_t lBodyColour1, int32_t lBodyColour2, int32_t lSleeveStyle,
                                       int32_t lSleeveColour0, int32_t lSleeveColour1, int32_t lSleeveColour2)
{
    if (lNo < 0 || size_t(lNo) >= TexJockey.size())
        return;
    coatsilks::ComposeSilks({TexShirtBG, TexCap0, TexTempCap, TexBody0, TexTempBody, TexSleeve0, TexTempSleeve},
                            TexJockey[size_t(lNo)], {lCapStyle, lCapColour0, lCapColour1, lCapColour2},
                            {lBodyStyle, lBodyColour0, lBodyColour1, lBodyColour2},
                            {lSleeveStyle, lSleeveColour0, lSleeveColour1, lSleeveColour2}, StableImage);
}

// Acts only when gUserPrepareShirt has been raised, so the silks are composed once per request and
// not at every call. The player's rider is slot 0.
void HorseInfoF::Prepare_UserShirtTexture()
{
    if (!gUserPrepareShirt)
        return;
    Prepare_JockeyTexture(0, gUserCapStyle, gUserCapColour0, gUserCapColour1, gUserCapColour2, gUserBodyStyle,
                          gUserBodyColour0, gUserBodyColour1, gUserBodyColour2, gUserSleeveStyle, gUserSleeveColour0,
                          gUserSleeveColour1, gUserSleeveColour2);
    if (!TexJockey.empty() && !lRunJockeyRenderer1.empty())
        if (vx::Ref<Renderer> suit = StableRendererOf(lRunJockeyRenderer1[0]))
            suit->get_material()->set_mainTexture(TexJockey[0]);
    // Lowered even when slot 0 has no rider mesh, so the request is not repeated; the composed
    // picture stays in TexJockey.
    gUserPrepareShirt = false;
}
