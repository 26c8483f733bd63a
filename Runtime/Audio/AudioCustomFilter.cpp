// The script audio filter and the shared script sample arrays.
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace AudioKit;

namespace
{
// Every path from the audio code to scripts goes through this one pointer: creating arrays,
// attaching threads, finding a component's callback and calling it. It is null until
// SetIAudioScriptFilterBridge runs, so its readers treat null as "no scripts".
IAudioScriptFilterBridge* sAudioScriptFilterBridge = nullptr;

ScriptingArrayPtr NewFloatArray(int count)
{
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    return bridge == nullptr ? ScriptingArrayPtr() : bridge->NewFloatArray(count);
}

// Only arrays made through the bridge reach here.
float* FloatsOf(const ScriptingArrayPtr& array)
{
    return sAudioScriptFilterBridge->GetFloats(array);
}
}  // namespace

// The pointer is stored without a lock or ownership, and the mixing callback reads it too. The
// bridge has to be installed before units start to mix and must outlive them.
void SetIAudioScriptFilterBridge(IAudioScriptFilterBridge* bridge) { sAudioScriptFilterBridge = bridge; }
IAudioScriptFilterBridge* GetIAudioScriptFilterBridge() { return sAudioScriptFilterBridge; }

AudioScriptThreadScope::AudioScriptThreadScope(IAudioScriptFilterBridge& bridge, ScriptingDomainPtr domain)
    : m_Bridge(bridge)
{
    // AttachThread fills m_TookSlot by reference, so whether the thread may run scripts and
    // whether a detach is owed are two separate answers.
    m_Attached = bridge.AttachThread(domain, m_TookSlot);
}

AudioScriptThreadScope::~AudioScriptThreadScope()
{
    // The test is on m_TookSlot, not m_Attached: a thread that could already run scripts took no
    // slot and must not be detached here.
    if (m_TookSlot)
        m_Bridge.DetachThread();
}

// ---- the filter -----------------------------------------------------------------

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner) : m_Owner(owner) { Init(); }

AudioCustomFilter::~AudioCustomFilter() { Cleanup(); }

// Runs from the constructor and again from GetOrCreateDSP while there is no unit. Without a
// manager or a kit system m_DSP stays null, so a later call can try again. The domain is read anew
// on each run, even when the unit already exists.
void AudioCustomFilter::Init()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetSystem() != nullptr)
        {
            DSPDescription description;
            description.read = &AudioCustomFilter::readCallback;
            // readCallback casts this pointer back to the filter, so the object must stay at its
            // address until the unit is released.
            description.userdata = this;
            const Result result = manager->GetSystem()->createDSP(description, &m_DSP);
            if (result != kOK)
            {
                ErrorString(ResultText(result));
                m_DSP = nullptr;
            }
            else
                m_DSP->setBypass(true);
        }
    }
    m_Domain = sAudioScriptFilterBridge == nullptr ? nullptr : sAudioScriptFilterBridge->GetDomain();
}

DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped before the unit it plays is released. The member is cleared first, so
    // code reached from Stop already sees no playing source on this filter.
    if (m_PlayingSource != nullptr)
    {
        AudioSource* source = m_PlayingSource;
        m_PlayingSource = nullptr;
        source->Stop(true);
    }
    const Result result = m_DSP->release();
    if (result != kOK)
        ErrorString(ResultText(result));
    m_DSP = nullptr;
}

// Each exit before the last memcpy returns kOK and leaves out unwritten, including the case where
// the script raised.
Result AudioCustomFilter::readCallback(DSP* dsp, float* in, float* out, unsigned int length, int inChannels, int)
{
    // Under the kit's lock (the mixer holds it): the filter and its owner
    // live at least as long, since deleting the filter releases the unit
    // under the same lock. Everything the call needs is taken here.
    void* data = nullptr;
    if (dsp->getUserData(&data) != kOK || data == nullptr)
        return kOK;
    // The unit mirrors the component's enabled state (bypassed while it is
    // disabled).
    bool bypassed = false;
    dsp->getBypass(&bypassed);
    if (bypassed)
        return kOK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(data);
    MonoBehaviour* owner = filter.m_Owner;
    AudioManager* manager = GetAudioManagerPtr();
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    if (owner == nullptr || manager == nullptr || manager->GetSystem() == nullptr || bridge == nullptr)
        return kOK;
    // The block is interleaved, so the array holds frames times channels: 1024 frames of 2
    // channels make 2048 floats, or 8192 bytes to copy.
    const int count = static_cast<int>(length) * inChannels;
    AudioScriptFilterCall call;
    const bool callable = bridge->GetFilterCall(*owner, call);
    const ScriptingDomainPtr domain = filter.m_Domain;
    if (count <= 0 || !callable)
        return kOK;

    // Script code takes the engine's locks (object creation, the script
    // runtime's), which the main thread may hold while it waits for the
    // kit: it runs without the kit's lock. From here on only locals are
    // read; the script may destroy its component.
    System::ScopedUnlock unlocked(*manager->GetSystem());
    // Declared after the unlock, so it is destroyed first: the thread detaches while the kit's
    // lock is still free, and only then is the lock taken back.
    AudioScriptThreadScope attach(*bridge, domain);
    if (!attach.IsAttached())
        return kOK;
    ScriptingArrayPtr array;
    manager->GetScriptBufferManager().GetDSPFilterArray(count, array);
    if (!array)
        return kOK;
    float* samples = FloatsOf(array);
    std::memcpy(samples, in, sizeof(float) * count);
    if (!bridge->InvokeFilterRead(call, array, inChannels))
        return kOK;
    std::memcpy(out, samples, sizeof(float) * count);
    return kOK;
}

// ---- the shared arrays ----------------------------------------------------------

AudioScriptBufferManager::AudioScriptBufferManager(int pcmLength, int filterLength)
    : m_PCMLength(pcmLength), m_FilterLength(filterLength)
{
    // If no bridge is installed yet, both arrays stay null for good, and every later Get call
    // makes a new array instead of sharing one.
    m_PCMArray = NewFloatArray(pcmLength);
    m_FilterArray = NewFloatArray(filterLength);
    // Never released: the arrays live as long as the process.
    if (m_PCMArray)
        sAudioScriptFilterBridge->KeepAlive(m_PCMArray);
    if (m_FilterArray)
        sAudioScriptFilterBridge->KeepAlive(m_FilterArray);
}

// With a shared length of 4096, a count of 4096 returns the shared array itself, 1024 gives a new
// array with its first 1024 floats, and 8192 a new array whose first 4096 are copied. A negative
// count is treated as 0.
void AudioScriptBufferManager::Get(const ScriptingArrayPtr& shared, int length, int count, ScriptingArrayPtr& array)
{
    if (count == length && shared)
    {
        array = shared;
        return;
    }
    array = NewFloatArray(std::max(count, 0));
    if (array && shared)
    {
        const int common = std::min(std::max(count, 0), length);
        if (common > 0)
            std::memcpy(FloatsOf(array), FloatsOf(shared), sizeof(float) * common);
    }
}

void AudioScriptBufferManager::GetPCMReadArray(int count, ScriptingArrayPtr& array) const
{
    Get(m_PCMArray, m_PCMLength, count, array);
}

// Callers asking for the usual length all get the same array, so its contents last only until the
// next user writes to it.
void AudioScriptBufferManager::GetDSPFilterArray(int count, ScriptingArrayPtr& array) const
{
    Get(m_FilterArray, m_FilterLength, count, array);
}

// May create the filter and its unit as a side effect; GetScriptCustomFilter only looks up one
// that exists.
DSP* GetScriptFilterUnit(MonoBehaviour& behaviour)
{
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    return bridge == nullptr ? nullptr : bridge->GetOrCreateFilterUnit(behaviour);
}

MonoBehaviour* AsScriptComponent(Object& object)
{
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    return bridge == nullptr ? nullptr : bridge->AsScriptComponent(object);
}

std::vector<MonoBehaviour*> FindScriptComponents()
{
    std::vector<MonoBehaviour*> found;
    if (IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge)
        bridge->FindScriptComponents(found);
    return found;
}

// Clean-up uses this lookup, so releasing a game object's filters does not first create a unit for
// a script that never had one.
AudioCustomFilter* GetScriptCustomFilter(const MonoBehaviour& behaviour)
{
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    return bridge == nullptr ? nullptr : bridge->GetCustomFilter(behaviour);
}

bool IsScriptComponentEnabled(const MonoBehaviour& behaviour)
{
    IAudioScriptFilterBridge* bridge = sAudioScriptFilterBridge;
    return bridge != nullptr && bridge->IsEnabled(behaviour);
}
