// The script classes of the damaged folders' first scene: they use what
// was loaded every frame, so damaged transforms, links and sounds are
// used and not only loaded.
#include "Tests/Player/DataMutation/MutationScripts.h"

#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tools/DataBuilder/GameSounds.h"

namespace MutationScripts
{
const char* const kAssembly = "MutationTests.dll";

// Moves and reads its own transform and its children every frame and
// every fixed step.
class Rover : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(Rover, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (m_Frames++ == 0)
            VexelEngine::Debug::Log(vx::String("Rover: first frame"));
        vx::Ref<VexelEngine::Transform> transform = get_transform();
        transform->set_localPosition(transform->get_localPosition() + VexelEngine::Vector3(0.5f, 0, 0));
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            transform->GetChild(i)->get_position();
        get_gameObject()->get_transform();
    }
    void FixedUpdate() { get_transform()->get_rotation(); }
    void OnDisable() { get_transform()->get_parent(); }
    int m_Frames = 0;
};

// Loads the next level on its second frame: the first scene is destroyed
// and a second one loaded while the player runs.
class LevelChanger : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(LevelChanger, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (++m_Frames == 2)
            VexelEngine::Application::LoadLevel(vx::String("Track"));
    }
    int m_Frames = 0;
};

// Loads every sound of the game from the resources file on its first
// frame and plays each through a source of its own, so a damaged clip is
// decoded and mixed.
class SoundBoard : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SoundBoard, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (m_Frames++ != 0)
            return;
        const vx::Ref<vx::SystemType> type = vx::TypeObjectFor(VexelEngine::AudioClip::StaticScriptClass());
        for (const GameSound& sound : GameSounds())
        {
            const vx::Ref<VexelEngine::AudioClip> clip = vx::RefCast<VexelEngine::AudioClip>(
                VexelEngine::Resources::Load(vx::String(sound.name.c_str()), type));
            if (!VexelEngine::Object::op_Implicit(clip))
                continue;
            vx::Ref<VexelEngine::AudioSource> source = get_gameObject()->AddComponent<VexelEngine::AudioSource>();
            source->set_clip(clip);
            source->Play();
            clip->get_length();
        }
        VexelEngine::Debug::Log(vx::String("SoundBoard: sounds started"));
    }
    int m_Frames = 0;
};

VX_REGISTER_CLASS(Rover, "Tests", kAssembly)
{
    VX_METHOD(Update);
    VX_METHOD(FixedUpdate);
    VX_METHOD(OnDisable);
}
VX_REGISTER_CLASS(LevelChanger, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(SoundBoard, "Tests", kAssembly)
{
    VX_METHOD(Update);
}

std::vector<SceneScript> FirstSceneScripts(bool changesLevel)
{
    std::vector<SceneScript> scripts = {{"Rover", "Rover", "Tests", kAssembly}};
    if (changesLevel)
        scripts.push_back({"LevelChanger", "LevelChanger", "Tests", kAssembly});
    else
        scripts.push_back({"SoundBoard", "SoundBoard", "Tests", kAssembly});
    return scripts;
}
}  // namespace MutationScripts
