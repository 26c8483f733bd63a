// VexelEngine.AudioSource and VexelEngine.AudioClip as scripts see them:
// volume clamping, clip assignment, the deprecated delayed Play, one-shots
// with a missing clip, the PCM callbacks and their delegates, and null
// receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Platform/ScriptRuntime/AsyncResult.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// Built on first use and shared by the listeners of a test, so the order of entries is the order
// of calls across targets. SetUp clears it; a test that wants only its later calls clears it again
// itself.
std::vector<std::string>& PCMCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
}  // namespace

namespace audioapitest
{
// A script object whose methods the PCM delegates bind; each records its
// call, and a negative position raises.
class PCMListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PCMListener, vx::ScriptObject)
    explicit PCMListener(std::string name = "") : m_Name(std::move(name)) {}

    // The write to element 0 lets a test see that the callback works on the caller's own array.
    // The array must hold at least one element.
    void OnRead(vx::Ref<vx::Array<float>> data)
    {
        PCMCalls().push_back(m_Name + ".OnRead(" + std::to_string(data->Length()) + ")");
        (*data)[0] = 1;
    }
    // The call is recorded before the check, so a refused position still shows in the list. Only
    // -1 raises: -5 is recorded and returns normally.
    void OnSetPosition(int32_t position)
    {
        PCMCalls().push_back(m_Name + ".OnSetPosition(" + std::to_string(position) + ")");
        if (position == -1)
            throw vx::InvalidOperationException(vx::String("refused position"));
    }
    // Has no instance and so no name to record; a delegate binds it with a null target.
    static void OnStaticPosition(int32_t position) { PCMCalls().push_back("static(" + std::to_string(position) + ")"); }

private:
    std::string m_Name;
};

// Registration makes the methods findable by name, which PCMMethod relies on. A listener method
// left out here would come back null from the lookup.
VX_REGISTER_CLASS(PCMListener, "AudioApiTests", "AudioApiTests.dll")
{
    VX_METHOD(OnRead);
    VX_METHOD(OnSetPosition);
    VX_METHOD(OnStaticPosition);
}
}  // namespace audioapitest

namespace
{
using audioapitest::PCMListener;

// Looks the method up by name and a parameter count of one. A miss is reported but does not end
// the test, since a fatal assertion cannot be used in a function that returns a value; the caller
// then receives null.
const vx::MethodInfo* PCMMethod(const char* name)
{
    const vx::MethodInfo* method = PCMListener::StaticScriptClass().FindMethod(name, 1);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

class AudioApiTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        PCMCalls().clear();
        // The audio system is started before the source component is added to its node.
        manager = StartSilentAudio();
        Vexel::GameObject& go = MakeNode("Speaker");
        engineSource = static_cast<::AudioSource*>(Vexel::AddComponent(go, ::AudioSource::kClassID, nullptr, nullptr));
        // With play-on-awake off, a source plays only when a test calls for it.
        engineSource->SetPlayOnAwake(false);
        // Both pointers reach the same source: tests act through the script wrapper and look at
        // the channel and the one-shots through the engine object.
        source = vx::RefCast<VE::AudioSource>(Scripting::ScriptingWrapperFor(engineSource));
    }

    // The clip holds the given number of frames, each sample 0.5. The frame count sets the length:
    // 44100 frames read back as 1 second, so 1000 frames last about 0.023 seconds.
    vx::Ref<VE::AudioClip> Clip(int frames)
    {
        ::AudioClip& clip = MakeTestClip(std::vector<float>(frames, 0.5f), 1, false);
        return vx::RefCast<VE::AudioClip>(Scripting::ScriptingWrapperFor(&clip));
    }

    AudioManager* manager = nullptr;
    ::AudioSource* engineSource = nullptr;
    vx::Ref<VE::AudioSource> source;
};

TEST_F(AudioApiTest, VolumeIsClampedIntoTheUnitRange)
{
    source->set_volume(1.5f);
    EXPECT_EQ(source->get_volume(), 1.f);
    source->set_volume(-2);
    EXPECT_EQ(source->get_volume(), 0.f);
}

TEST_F(AudioApiTest, NullClipStopsThePlayingSourceAndTheSameClipChangesNothing)
{
    const vx::Ref<VE::AudioClip> clip = Clip(44100);
    EXPECT_FLOAT_EQ(clip->get_length(), 1.f);
    source->set_clip(clip);
    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    // Assigning the clip that is already set must not interrupt playback, whereas the null clip
    // further down stops it.
    source->set_clip(clip);
    EXPECT_TRUE(source->get_isPlaying());
    // Compares addresses: the getter returns the very wrapper that was assigned, not another one
    // for the same clip.
    EXPECT_EQ(source->get_clip().Get(), clip.Get());
    source->set_clip(nullptr);
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_FALSE(source->get_clip());
}

TEST_F(AudioApiTest, DelayedPlayWarnsOnceAndStartsASecondLater)
{
    source->set_clip(Clip(1000));
    {
        // This capture lives in its own scope, so the plain Play is judged alone and its capture
        // is gone before the one for the delayed call begins.
        ScopedLogCapture log;
        source->Play();
        EXPECT_TRUE(log.lines.empty());
    }
    source->Stop();
    ScopedLogCapture log;
    // The delay counts samples, not seconds: at 44100 samples a second, 44100 is one second.
    source->Play(44100);
    EXPECT_EQ(log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
              1);
    // The manager is updated before the channel is asked for its delay. Only the low half of the
    // answer is checked, as 44100 fits in it.
    manager->Update();
    unsigned int hi = 0, lo = 0;
    engineSource->GetChannel().getDelay(1, &hi, &lo);
    EXPECT_EQ(lo, 44100u);
}

TEST_F(AudioApiTest, OneShotWithoutAClipDoesNothingEvenOnADestroyedSource)
{
    source->PlayOneShot(nullptr, 1);
    EXPECT_TRUE(engineSource->GetOneShots().empty());
    const vx::Ref<VE::AudioClip> clip = Clip(1000);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(engineSource->GetOneShots().size(), 1u);
    EXPECT_FALSE(source->get_isPlaying());  // one-shots do not count
    // From here the wrapper has no engine object. The null clip is checked before the receiver, so
    // the next call stays quiet, while the same call with a real clip raises.
    Vexel::DestroyObjectHighLevel(engineSource);
    source->PlayOneShot(nullptr, 1);  // quiet
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { source->PlayOneShot(clip, 1); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { source->get_volume(); }));
}

TEST_F(AudioApiTest, DelayedPlayIsFoundByScriptsWithItsUnsignedArgument)
{
    // The parameter count picks the form of Play that takes the delay. The fatal checks that
    // follow guard the access to parameters[0].
    const vx::MethodInfo* play = VE::AudioSource::StaticScriptClass().FindMethod("Play", 1);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->parameters.size(), 1u);
    EXPECT_EQ(play->parameters[0].kind, vx::kTypeUInt64);
    EXPECT_EQ(play->parameters[0].Class().FullName(), "System.UInt64");
    EXPECT_EQ(vx::FindTypeByAssemblyQualifiedName("System.UInt64"), &vx::UInt64Class());

    // Called the way script code calls it: by its method, the delay boxed.
    source->set_clip(Clip(1000));
    ScopedLogCapture log;
    // The delegate is given the parameter classes next to the method, and a boxed argument must
    // match them exactly: uint64_t passes, int64_t raises even for the value 1.
    auto call = vx::New<vx::RuntimeDelegate>(source, play, std::vector<const vx::ScriptClass*>{&vx::UInt64Class()});
    call->DynamicInvoke({vx::BoxArgument(uint64_t(2 * 44100))});
    EXPECT_EQ(log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
              1);
    EXPECT_TRUE(source->get_isPlaying());
    manager->Update();
    unsigned int hi = 0, lo = 0;
    engineSource->GetChannel().getDelay(1, &hi, &lo);
    // Twice 44100 is 88200 samples, so the boxed delay arrived unchanged.
    EXPECT_EQ(lo, 2u * 44100u);
    // A boxed value of another type is refused, not reinterpreted.
    EXPECT_THROW(call->DynamicInvoke({vx::BoxArgument(int64_t(1))}), vx::ArgumentException);
}

TEST_F(AudioApiTest, PCMCallbacksRunOnlyWhenSet)
{
    const vx::Ref<VE::AudioClip> clip = Clip(10);
    // Element 0 starts as 7, a value that OnRead never writes. Still 7 means no reader ran; 1
    // after the callbacks are set means one did.
    vx::Ref<vx::Array<float>> data = vx::New<vx::Array<float>>(4);
    (*data)[0] = 7;
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_EQ((*data)[0], 7.f);
    EXPECT_TRUE(PCMCalls().empty());
    auto reader = vx::New<PCMListener>("reader");
    clip->m_PCMReaderCallback = vx::New<VE::PCMReaderCallback>(reader, PCMMethod("OnRead"));
    clip->m_PCMSetPositionCallback = vx::New<VE::PCMSetPositionCallback>(reader, PCMMethod("OnSetPosition"));
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_EQ((*data)[0], 1.f);
    EXPECT_EQ(PCMCalls(), (std::vector<std::string>{"reader.OnRead(4)", "reader.OnSetPosition(3)"}));
}

TEST_F(AudioApiTest, PCMDelegatesCallTheirPartsInOrderOnTargetsOrStatically)
{
    auto first = vx::New<PCMListener>("first");
    auto second = vx::New<PCMListener>("second");
    // The inner Combine joins the static part and second, the outer one puts first in front. The
    // nesting does not show in the call order: first, static, second.
    auto both = VE::PCMSetPositionCallback::Combine(
        vx::New<VE::PCMSetPositionCallback>(first, PCMMethod("OnSetPosition")),
        VE::PCMSetPositionCallback::Combine(vx::New<VE::PCMSetPositionCallback>(nullptr, PCMMethod("OnStaticPosition")),
                                            vx::New<VE::PCMSetPositionCallback>(second, PCMMethod("OnSetPosition"))));
    both->Invoke(-5);
    EXPECT_EQ(PCMCalls(),
              (std::vector<std::string>{"first.OnSetPosition(-5)", "static(-5)", "second.OnSetPosition(-5)"}));
    // A combined delegate reports the target of its last part.
    EXPECT_EQ(both->GetTarget().Get(), second.Get());

    // The wrong parameter type, a missing method and a missing target are refused.
    EXPECT_THROW(vx::New<VE::PCMReaderCallback>(first, PCMMethod("OnSetPosition")), vx::ArgumentException);
    EXPECT_THROW(vx::New<VE::PCMSetPositionCallback>(first, nullptr), vx::ArgumentNullException);
    EXPECT_THROW(vx::New<VE::PCMSetPositionCallback>(nullptr, PCMMethod("OnSetPosition")), vx::ArgumentException);
    for (const char* type : {"VexelEngine.PCMReaderCallback", "VexelEngine.PCMSetPositionCallback"})
    {
        const vx::ScriptClass* klass = vx::FindTypeByAssemblyQualifiedName(type);
        ASSERT_NE(klass, nullptr) << type;
        EXPECT_TRUE(klass->IsSubclassOf(vx::MulticastDelegate::StaticScriptClass())) << type;
        // BeginInvoke takes the one argument of the callback plus a completion callback and a
        // state object, which makes three; EndInvoke takes just the result.
        EXPECT_NE(klass->FindMethod("BeginInvoke", 3), nullptr) << type;
        EXPECT_NE(klass->FindMethod("EndInvoke", 1), nullptr) << type;
    }
}

TEST_F(AudioApiTest, BegunPCMCallsRunAtOnceAndTheirEndRaisesWhatTheyThrew)
{
    auto target = vx::New<PCMListener>("t");
    vx::Ref<vx::Array<float>> data = vx::New<vx::Array<float>>(2);
    auto reader = vx::New<VE::PCMReaderCallback>(target, PCMMethod("OnRead"));
    vx::Ref<vx::ScriptObject> state = vx::New<PCMListener>("state");
    // The target has run by the time BeginInvoke returns, so the list is already filled and the
    // result already complete. The state object is only carried along and handed back.
    vx::Ref<vx::IAsyncResult> read = reader->BeginInvoke(data, nullptr, state);
    EXPECT_EQ(PCMCalls(), (std::vector<std::string>{"t.OnRead(2)"}));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->get_IsCompleted());
    EXPECT_EQ(read->get_AsyncState().Get(), state.Get());
    EXPECT_NO_THROW(reader->EndInvoke(read));
    // A result can be ended once; the second attempt raises.
    EXPECT_THROW(reader->EndInvoke(read), vx::InvalidOperationException);

    // The position arrives as the integer it was; what the target throws
    // waits for the end.
    PCMCalls().clear();
    auto position = vx::New<VE::PCMSetPositionCallback>(target, PCMMethod("OnSetPosition"));
    vx::Ref<vx::IAsyncResult> moved = position->BeginInvoke(-1, nullptr, nullptr);
    EXPECT_EQ(PCMCalls(), (std::vector<std::string>{"t.OnSetPosition(-1)"}));
    // OnSetPosition threw during BeginInvoke, which returned normally; the exception was kept in
    // the result and comes out here.
    EXPECT_EQ("refused position", RaisedMessage<vx::InvalidOperationException>([&] { position->EndInvoke(moved); }));
    // This result came from the other delegate and has also been ended already. The
    // ArgumentException shows that ownership is checked before the ended state.
    EXPECT_THROW(reader->EndInvoke(moved), vx::ArgumentException);
}
}  // namespace
