// Script classes and a fixture for the script-manager tests: a small
// engine script assembly (the script root Object and a few engine
// classes), game script classes whose callbacks the method cache checks,
// and a fixture that wakes a MonoManager over both assemblies while
// recording what it logs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Physics.h"
#include "ScriptAPI/VexelEngine/ScriptableObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace ScriptManagerTest
{
// ---- The engine assembly ("VexelEngine.dll") ----------------------------------

// The real engine script classes where they exist, stand-ins for the rest.
using ScriptRoot = VexelEngine::Object;
using ScriptComponent = VexelEngine::Component;
using ScriptBehaviour = VexelEngine::Behaviour;
using ScriptMonoBehaviour = VexelEngine::MonoBehaviour;
using ScriptScriptableObject = VexelEngine::ScriptableObject;
using ScriptTransform = VexelEngine::Transform;
using ScriptGameObject = VexelEngine::GameObject;
class ScriptRenderTexture : public ScriptRoot
{
    VX_SCRIPT_CLASS(ScriptRenderTexture, ScriptRoot)
};
// Shares the engine class TagManager's name without deriving from Object.
class ScriptTagManager : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ScriptTagManager, vx::ScriptObject)
};
// Lives in VexelEngine.Audio only.
class ScriptAudioProbe : public ScriptBehaviour
{
    VX_SCRIPT_CLASS(ScriptAudioProbe, ScriptBehaviour)
};
// The engine's own collision value: every program with the script
// registry links it.
using ScriptCollision = VexelEngine::Collision;

// ---- The game assembly ("ScriptingTests.dll", namespace "Tests") ------------------

// Callbacks of every shape the cache accepts or rejects.
class Walker : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Walker, ScriptMonoBehaviour)
    void Update() {}
    vx::Enumerator LateUpdate() { return vx::Enumerator(); }
    void FixedUpdate(int32_t) {}
    void Awake() {}
    vx::Enumerator Start() { return vx::Enumerator(); }
    void OnEnable() {}
    void OnGUI() {}
    void OnDestroy() {}
    void OnRenderImage(vx::Ref<ScriptRenderTexture>) {}
    void OnAudioFilterRead(vx::Ref<vx::Array<float>>, int32_t) {}
    void OnApplicationPause(bool) {}
    void OnApplicationFocus(int32_t) {}
    void OnApplicationQuit() {}
    void OnCollisionEnter(vx::Ref<ScriptCollision>) {}
    void OnParticleCollision(vx::Ref<ScriptTransform>) {}
    void OnTriggerEnter(int32_t, int32_t) {}
    void OnBecameVisible(int32_t) {}
    static void OnBecameInvisible() {}  // static: not a callback
};

// Overrides Update; inherits the rest.
class Sprinter : public Walker
{
    VX_SCRIPT_CLASS(Sprinter, Walker)
    void Update() {}
    void OnDisable() {}
};

class Runner : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Runner, ScriptMonoBehaviour)
    void Start() {}
    void Main(int32_t) {}
    void OnRenderImage(vx::Ref<vx::ScriptObject>, vx::Ref<vx::ScriptObject>) {}
    void OnParticleCollision(vx::Ref<ScriptRoot>) {}
    void OnCollisionEnter(vx::Ref<vx::ScriptObject>) {}
    // Two overloads: the first declared answers.
    void OnDrawGizmos(int32_t) {}
    void OnDrawGizmos() {}
    void OnValidate() {}
    void OnValidate(int32_t) {}
};

class Painter : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Painter, ScriptMonoBehaviour)
    void OnRenderImage(vx::Ref<ScriptCollision>, vx::Ref<ScriptCollision>) {}
    void OnAudioFilterRead(vx::Ref<vx::Array<float>>, vx::Ref<ScriptCollision>) {}
};

class Settings : public ScriptScriptableObject
{
    VX_SCRIPT_CLASS(Settings, ScriptScriptableObject)
    void OnEnable() {}
};

class NotAScript : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(NotAScript, vx::ScriptObject)
    void Update() {}
};

class AbstractWalker : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(AbstractWalker, ScriptMonoBehaviour)
    virtual void Step() = 0;
    void Update() {}
};

class GenericWalker : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(GenericWalker, ScriptMonoBehaviour)
    void Update() {}
};

// Logs from inside a script call, so the log sees a script stack trace.
class Shouter : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Shouter, vx::ScriptObject)
    static void Shout();
};

// ---- Engine side ----------------------------------------------------------------

// An engine class whose script class lives in the audio namespace.
class AudioProbe : public Behaviour
{
    VX_DECLARE_OBJECT(AudioProbe, Behaviour, 230, false)
public:
    AudioProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

struct LoggedEntry
{
    std::string message;
    std::string stackTrace;
    LogType type;
};

// A fresh object model with a MonoManager over the engine and test
// assemblies, woken; every log entry is recorded.
class ScriptManagerFixture : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { AudioProbe::RegisterClass(); }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The message table the method caches size their message entries by.
        Vexel::GameObject::InitializeMessageIdentifiers();
        s_Entries = &entries;
        RegisterLogCallback(&Record, true);
        manager = NewObject<MonoManager>();
        manager->m_AssemblyNames = AssemblyNames();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        ReleaseLogHandlers();
        s_Entries = nullptr;
    }
    virtual std::vector<std::string> AssemblyNames() const { return {"VexelEngine.dll", "ScriptingTests.dll"}; }

    int CountMessage(const std::string& message) const
    {
        int count = 0;
        for (const LoggedEntry& entry : entries)
            count += entry.message == message ? 1 : 0;
        return count;
    }
    int CountContaining(const std::string& text) const
    {
        int count = 0;
        for (const LoggedEntry& entry : entries)
            count += entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    ScopedLogCapture console;
    std::vector<LoggedEntry> entries;
    MonoManager* manager = nullptr;

private:
    static void Record(const std::string& message, const std::string& stackTrace, LogType type)
    {
        if (s_Entries != nullptr)
            s_Entries->push_back({message, stackTrace, type});
    }
    static inline std::vector<LoggedEntry>* s_Entries = nullptr;
};
}
