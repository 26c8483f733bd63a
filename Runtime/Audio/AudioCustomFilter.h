// AudioCustomFilter: what a script component with an audio filter
// callback is towards the kit: a custom unit whose read copies each block
// into a shared script float array, calls the script's callback on the
// mixing thread and copies the array back. AudioScriptBufferManager owns
// the float arrays that all script audio callbacks share, so a block of
// the usual size allocates nothing.
//
// Threads: the read runs wherever the kit mixes (the device's thread in a
// window, the update's thread headless) with the kit's lock held. The
// component's main-thread clean-up deletes the filter; its unit's release
// takes the same lock, so a filter is never deleted while its read runs,
// and the read touches nothing of the filter once the script has been
// called (the script may have destroyed its component by then).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioCustomFilter;
class AudioSource;
class MonoBehaviour;
class Object;

// One call of a script filter's callback, taken under the kit's lock.
struct AudioScriptFilterCall
{
    ScriptingObjectPtr instance;
    ScriptingMethodPtr method;
    int ownerInstanceID = 0;
};

// What the script filter and the shared sample arrays need of the script
// bridge, which lies above the audio library: the bridge implements it and
// installs it when the program starts. Without one, no script array is
// made and no script filter runs.
class IAudioScriptFilterBridge
{
public:
    // A new script float array of count elements; null without scripts.
    virtual ScriptingArrayPtr NewFloatArray(int count) = 0;
    virtual float* GetFloats(const ScriptingArrayPtr& array) = 0;
    // Keeps the array alive for the life of the process.
    virtual void KeepAlive(const ScriptingArrayPtr& array) = 0;
    virtual ScriptingDomainPtr GetDomain() = 0;
    // The component's filter unit, made when its class has the callback.
    virtual AudioKit::DSP* GetOrCreateFilterUnit(MonoBehaviour& behaviour) = 0;
    // The component's instance and callback; false when it lacks either.
    virtual bool GetFilterCall(const MonoBehaviour& owner, AudioScriptFilterCall& call) = 0;
    // Lets the calling thread run script code; false when it may not.
    // tookSlot says whether DetachThread is owed.
    virtual bool AttachThread(ScriptingDomainPtr domain, bool& tookSlot) = 0;
    virtual void DetachThread() = 0;
    // Calls the callback with the samples and the channel count; false
    // when it raised.
    virtual bool InvokeFilterRead(const AudioScriptFilterCall& call, const ScriptingArrayPtr& samples,
                                  int channels) = 0;
    // Destroys what scripts asked to destroy from other threads.
    virtual void ProcessDestroyRequestsFromOtherThreads() = 0;
    // The object as a script component; null for any other object.
    virtual MonoBehaviour* AsScriptComponent(Object& object) = 0;
    // Every loaded script component.
    virtual void FindScriptComponents(std::vector<MonoBehaviour*>& found) = 0;
    // The component's filter; null until its unit was made.
    virtual AudioCustomFilter* GetCustomFilter(const MonoBehaviour& behaviour) = 0;
    virtual bool IsEnabled(const MonoBehaviour& behaviour) = 0;
    // The object's script object, made when it has none yet; null when its
    // class has no script side.
    virtual ScriptingObjectPtr GetScriptObject(Object& object) = 0;
    // The instance's method of that name taking that many arguments, or
    // none.
    virtual ScriptingMethodPtr FindMethod(const ScriptingObjectPtr& instance, const char* name, int argumentCount) = 0;
    // Calls the method on the instance with one argument; false when it
    // raised (the exception is logged with the call's instance id).
    virtual bool InvokeWithArray(const AudioScriptFilterCall& call, const ScriptingArrayPtr& array) = 0;
    virtual bool InvokeWithInt(const AudioScriptFilterCall& call, int32_t value) = 0;

protected:
    ~IAudioScriptFilterBridge() = default;
};

// A kit thread attached to the script domain for one callback: the main
// thread needs nothing; another takes a slot, given back at the end.
class AudioScriptThreadScope
{
public:
    AudioScriptThreadScope(IAudioScriptFilterBridge& bridge, ScriptingDomainPtr domain);
    ~AudioScriptThreadScope();
    AudioScriptThreadScope(const AudioScriptThreadScope&) = delete;
    AudioScriptThreadScope& operator=(const AudioScriptThreadScope&) = delete;
    bool IsAttached() const { return m_Attached; }

private:
    IAudioScriptFilterBridge& m_Bridge;
    bool m_Attached = false;
    bool m_TookSlot = false;
};

void SetIAudioScriptFilterBridge(IAudioScriptFilterBridge* bridge);
IAudioScriptFilterBridge* GetIAudioScriptFilterBridge();

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();

    void Init();
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Stops the source playing the unit, releases the unit.
    void Cleanup();

    MonoBehaviour* GetOwner() const { return m_Owner; }
    // The source that plays this unit as its sound (a source without a
    // clip plays its game object's first script filter), or null.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }

    static AudioKit::Result readCallback(AudioKit::DSP* dsp, float* in, float* out, unsigned int length,
                                         int inChannels, int outChannels);

private:
    ScriptingDomainPtr m_Domain = nullptr;
    AudioKit::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Owner = nullptr;
    AudioSource* m_PlayingSource = nullptr;
};

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(int pcmLength, int filterLength);

    // The shared array when count is its length, else a new array of count
    // floats holding the shared array's first elements as far as both
    // reach.
    void GetPCMReadArray(int count, ScriptingArrayPtr& array) const;
    void GetDSPFilterArray(int count, ScriptingArrayPtr& array) const;

    int GetPCMLength() const { return m_PCMLength; }
    int GetFilterLength() const { return m_FilterLength; }

private:
    static void Get(const ScriptingArrayPtr& shared, int length, int count, ScriptingArrayPtr& array);

    // Held by strong handles for the life of the process.
    ScriptingArrayPtr m_PCMArray;
    ScriptingArrayPtr m_FilterArray;
    int m_PCMLength = 0;
    int m_FilterLength = 0;
};

// The unit of the script component's filter: a component whose class has
// the filter callback gets a filter when its game object is active; null
// for any other component.
AudioKit::DSP* GetScriptFilterUnit(MonoBehaviour& behaviour);

// What the audio library asks of script components, through the bridge:
// without one there are no script filters, so these find none.
MonoBehaviour* AsScriptComponent(Object& object);
std::vector<MonoBehaviour*> FindScriptComponents();
AudioCustomFilter* GetScriptCustomFilter(const MonoBehaviour& behaviour);
bool IsScriptComponentEnabled(const MonoBehaviour& behaviour);
