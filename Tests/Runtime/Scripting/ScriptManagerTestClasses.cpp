// The registrations of the script-manager tests' script classes.
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

namespace ScriptManagerTest
{
// A program that links the engine's own render texture class (the player
// tests do, through the game) keeps the stand-in out of the engine's
// namespace: the name the engine looks up then names one class.
#ifdef VEXEL_TESTS_LINK_ENGINE_RENDER_TEXTURE
VX_REGISTER_CLASS_NAMED(ScriptRenderTexture, "RenderTexture", "Tests", "ScriptingTests.dll") {}
#else
VX_REGISTER_CLASS_NAMED(ScriptRenderTexture, "RenderTexture", "VexelEngine", "VexelEngine.dll") {}
#endif
// Registered under the engine's assembly and namespace so that a lookup by name does find it. Only
// its base class can then rule it out as the script class of the engine's TagManager.
VX_REGISTER_CLASS_NAMED(ScriptTagManager, "TagManager", "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS_NAMED(ScriptAudioProbe, "AudioProbe", "VexelEngine.Audio", "VexelEngine.dll") {}

// The misshapen callbacks are registered like the others, the static OnBecameInvisible included,
// so rejecting them is left to the method cache.
VX_REGISTER_CLASS(Walker, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
    VX_METHOD(LateUpdate);
    VX_METHOD(FixedUpdate);
    VX_METHOD(Awake);
    VX_METHOD(Start);
    VX_METHOD(OnEnable);
    VX_METHOD(OnGUI);
    VX_METHOD(OnDestroy);
    VX_METHOD(OnRenderImage);
    VX_METHOD(OnAudioFilterRead);
    VX_METHOD(OnApplicationPause);
    VX_METHOD(OnApplicationFocus);
    VX_METHOD(OnApplicationQuit);
    VX_METHOD(OnCollisionEnter);
    VX_METHOD(OnParticleCollision);
    VX_METHOD(OnTriggerEnter);
    VX_METHOD(OnBecameVisible);
    VX_METHOD(OnBecameInvisible);
}
// Lists only what Sprinter declares itself; Walker's callbacks are reached through the base class.
VX_REGISTER_CLASS(Sprinter, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
    VX_METHOD(OnDisable);
}
VX_REGISTER_CLASS(Runner, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Main);
    VX_METHOD(OnRenderImage);
    VX_METHOD(OnParticleCollision);
    VX_METHOD(OnCollisionEnter);
    // The member pointer type picks the overload, since the bare name would be ambiguous. Order
    // matters: OnDrawGizmos lists the int32_t form first and OnValidate the parameterless one, so
    // "the first declared answers" is covered both ways.
    VX_OVERLOAD(OnDrawGizmos, void (Runner::*)(int32_t));
    VX_OVERLOAD(OnDrawGizmos, void (Runner::*)());
    VX_OVERLOAD(OnValidate, void (Runner::*)());
    VX_OVERLOAD(OnValidate, void (Runner::*)(int32_t));
}
VX_REGISTER_CLASS(Painter, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnRenderImage);
    VX_METHOD(OnAudioFilterRead);
}
VX_REGISTER_CLASS(Settings, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnEnable);
}
VX_REGISTER_CLASS(NotAScript, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(AbstractWalker, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(GenericWalker, "Tests", "ScriptingTests.dll")
{
    // The C++ class is no template, so this flag alone marks it as generic.
    VX_CLASS_FLAGS(vx::kClassGeneric);
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(Shouter, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Shout);
}

void Shouter::Shout() { ErrorString("shouted from a script"); }
}
