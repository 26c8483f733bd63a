// The race scene seam over the engine's script classes.
#include "Game/EngineRaceScene.h"

#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Game/SoundF.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/Transform.h"

using namespace VexelEngine;

namespace
{
// A null object gives a null component, which StateOf takes in turn, so callers can chain the two
// without a test between them.
vx::Ref<AnimationComponent> AnimationOf(const vx::Ref<GameObject>& object)
{
    return object ? vx::RefCast<AnimationComponent>(object->get_animation()) : nullptr;
}

// The state of a clip the model has; null for one it lacks.
vx::Ref<AnimationState> StateOf(const vx::Ref<AnimationComponent>& animation, const std::string& clip)
{
    // The lookup doubles as the test for a clip's presence: the methods below play, fade or change
    // a clip only when this returns a state.
    return animation && !clip.empty() ? animation->get_Item(vx::String(clip)) : nullptr;
}

void SetShader(const vx::Ref<GameObject>& object, int slot, const char* shader)
{
    vx::Ref<Renderer> renderer = object ? vx::RefCast<Renderer>(object->get_renderer()) : nullptr;
    vx::Ref<vx::Array<vx::Ref<Material>>> own = renderer ? renderer->get_materials() : nullptr;
    // A slot past the end of the material list, or an empty one, is passed over, so a model with
    // fewer materials than expected keeps its look.
    if (own && slot < own->Length() && (*own)[slot])
        (*own)[slot]->set_shader(Shader::Find(vx::String(shader)));
}
}

vx::Ref<GameObject> EngineRaceScene::Runner(int32_t gate, bool rider) const
{
    const std::vector<MainF::GameObjectRef>& models = rider ? m_Main.gRunJockey : m_Main.gRunHorse;
    // Gates count from 1, and index 0 of the model lists is never handed out. A gate outside the
    // list gives null, which the callers treat as nothing to do.
    return gate >= 1 && size_t(gate) < models.size() ? models[size_t(gate)] : nullptr;
}

vx::Ref<GameObject> EngineRaceScene::Gate()
{
    // The gate is searched for by name on first use and then kept in the race screen's field. A
    // search that finds nothing is repeated at the next call, so a call made before the scene has
    // loaded does no lasting harm.
    if (!m_Main.gGateObject)
        m_Main.gGateObject = GameObject::Find(vx::String("PlayGround_HK_StartPointGate"));
    return m_Main.gGateObject;
}

void EngineRaceScene::SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous)
{
    const GameEngine& engine = GetGameEngine();
    // The engine's loader may be unset and a clip may not load; either way the channel is left as
    // it was and nothing is played.
    vx::Ref<AudioClip> sound = engine.resourcesLoad ? vx::RefCast<AudioClip>(engine.resourcesLoad(vx::String(clip)))
                                                    : nullptr;
    if (sound)
        SoundF::SoundPlay(channel, sound, volume, continuous);
}

void EngineRaceScene::StopAllSound() { SoundF::StopAllSound(); }

void EngineRaceScene::PlayGateAnimation(const std::string& clip)
{
    vx::Ref<AnimationComponent> animation = AnimationOf(Gate());
    if (!animation)
        return;
    // The stop comes before the clip test: a gate that lacks the clip is halted too, and does not
    // go on with its idle loop.
    animation->Stop();
    if (StateOf(animation, clip))
        animation->Play(vx::String(clip));
}

void EngineRaceScene::PlaceGate(const Vector3& position, float yawChange)
{
    vx::Ref<GameObject> gate = Gate();
    if (!gate)
        return;
    // Display level 0 swaps lit shaders for unlit ones on slots 1 and 2 of the gate model and slot
    // 0 of its light. Other levels keep the shaders the scene came with.
    if (PubF::gDisplayLevel == 0)
    {
        vx::Ref<GameObject> model = GameObject::Find(vx::String("StartPointGate_model"));
        SetShader(model, 1, "Unlit/Texture");
        SetShader(model, 2, "Unlit/Transparent");
        SetShader(GameObject::Find(vx::String("StartPointGateLight")), 0, "Unlit/Transparent");
    }
    vx::Ref<AnimationComponent> animation = AnimationOf(gate);
    if (vx::Ref<AnimationState> idle = StateOf(animation, "idle"))
        idle->set_wrapMode(WrapMode_Loop);
    // Only the wrap mode is set here. The clip itself is started later through PlayGateAnimation
    // and then runs once, while idle loops until that call stops it.
    if (vx::Ref<AnimationState> open = StateOf(animation, "OpenGate"))
        open->set_wrapMode(WrapMode_Once);
    if (StateOf(animation, "idle"))
        animation->Play(vx::String("idle"));
    vx::Ref<Transform> transform = gate->get_transform();
    Vector3 euler = transform->get_eulerAngles();
    // The turn is added to the gate's present angle while the position is replaced. Two calls with
    // 90 therefore turn the gate by 180 but leave it in the same place.
    euler.y += yawChange;
    transform->set_eulerAngles(euler);
    transform->set_position(position);
}

void EngineRaceScene::RemoveGate()
{
    // Gate() searches when no gate is held yet, so one that was never placed is removed as well.
    if (vx::Ref<GameObject> gate = Gate())
        Object::Destroy(gate);
}

void EngineRaceScene::SetMainCameraPose(const Vector3& position, const Vector3& euler, float fieldOfView)
{
    vx::Ref<Camera> camera = Camera::get_main();
    if (!camera)
        return;
    vx::Ref<Transform> transform = camera->get_transform();
    transform->set_position(position);
    // The pose is absolute: the rotation is cleared and all three angles are set, so calls made
    // every frame do not add up as they do in PlaceGate.
    transform->set_rotation(Quaternion::identity());
    transform->set_eulerAngles(euler);
    camera->set_fieldOfView(fieldOfView);
}

vx::Ref<Camera> EngineRaceScene::MainCamera()
{
    return Camera::get_main();
}

void EngineRaceScene::SetMainCameraClipPlanes(float nearPlane, float farPlane)
{
    if (vx::Ref<Camera> camera = Camera::get_main())
    {
        camera->set_nearClipPlane(nearPlane);
        camera->set_farClipPlane(farPlane);
    }
}

void EngineRaceScene::PlaceMainCamera(const Vector3& position, const Vector3& lookAt, float fieldOfView)
{
    vx::Ref<Camera> camera = Camera::get_main();
    if (!camera)
        return;
    vx::Ref<Transform> transform = camera->get_transform();
    transform->set_position(position);
    // The camera must already stand at its new position, since the direction to the target is
    // worked out from there.
    transform->LookAt(lookAt);
    camera->set_fieldOfView(fieldOfView);
}

void EngineRaceScene::TakeFinishPhoto()
{
    // The race screen made the photo's texture at half the screen's size
    // when it loaded its pictures; without it there is no photo to take.
    vx::Ref<Camera> camera = Camera::get_main();
    if (!camera || !m_Main.TexPhoto)
        return;
    // The camera draws one extra frame into the photo's texture. Clearing the target afterwards
    // sends its next frames back to the screen; left set, they would overwrite the photo.
    camera->set_targetTexture(m_Main.TexPhoto);
    camera->Render();
    camera->set_targetTexture(nullptr);
}

void EngineRaceScene::PlaceRunner(int32_t gate, const Vector3& position, float yaw)
{
    // Horse and rider take the same position and yaw, each on its own, so a missing rider does not
    // hold back the horse.
    for (bool rider : {false, true})
        if (vx::Ref<GameObject> model = Runner(gate, rider))
        {
            vx::Ref<Transform> transform = model->get_transform();
            transform->set_position(position);
            transform->set_rotation(Quaternion::identity());
            transform->set_eulerAngles(Vector3(0.0f, yaw, 0.0f));
            // The shadow is drawn once per runner, and only after the horse has been moved, so
            // that it can follow the new position.
            if (!rider)
                m_Main.Draw_HorseShadow(gate);
        }
}

void EngineRaceScene::CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float fadeLength)
{
    vx::Ref<AnimationComponent> animation = AnimationOf(Runner(gate, rider));
    if (StateOf(animation, clip))
        animation->CrossFade(vx::String(clip), fadeLength);
}

void EngineRaceScene::StopRunner(int32_t gate, bool rider)
{
    if (vx::Ref<AnimationComponent> animation = AnimationOf(Runner(gate, rider)))
        animation->Stop();
}

bool EngineRaceScene::IsRunnerPlaying(int32_t gate, bool rider, const std::string& clip)
{
    vx::Ref<AnimationComponent> animation = AnimationOf(Runner(gate, rider));
    return StateOf(animation, clip) && animation->IsPlaying(vx::String(clip));
}

void EngineRaceScene::SetRunnerClipSpeed(int32_t gate, bool rider, const std::string& clip, float speed)
{
    // The speed belongs to the clip's state on this one model, so the rider's clip has to be set
    // by a call of its own.
    if (vx::Ref<AnimationState> state = StateOf(AnimationOf(Runner(gate, rider)), clip))
        state->set_speed(speed);
}

float EngineRaceScene::RandomValue() { return Random::value(); }

float EngineRaceScene::ChannelClipLength(int32_t channel)
{
    const vx::Ref<vx::Array<vx::Ref<AudioSource>>>& sources = SoundF::AudSource;
    // Channel 0 is valid here, unlike gate 0. The answer is -1 for a channel out of range, without
    // a source or without a clip, which keeps it apart from any real length.
    if (!sources || channel < 0 || channel >= sources->Length() || !(*sources)[channel])
        return -1.0f;
    vx::Ref<AudioClip> clip = (*sources)[channel]->get_clip();
    return clip ? clip->get_length() : -1.0f;
}

bool EngineRaceScene::SupportsGyroscope() { return SystemInfo::supportsGyroscope(); }

void EngineRaceScene::EnableGyroscope()
{
    if (vx::Ref<Gyroscope> gyro = Input::gyro())
        gyro->enabled(true);
}

float EngineRaceScene::GravityX() { return Input::gyro()->gravity().x; }

int32_t EngineRaceScene::ScreenOrientation() { return int32_t(Screen::orientation()); }

float EngineRaceScene::DeltaTime() { return Time::deltaTime(); }
