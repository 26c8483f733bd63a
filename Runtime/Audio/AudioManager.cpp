// AudioManager: starting and closing the kit, the shared groups, the
// global pause and its DSP-clock bookkeeping, the update of listeners,
// sources and scheduled starts, and sound and channel creation.
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace AudioKit;

namespace
{
// Looks at the low 16 bits only, so 0x10002 counts as 2. The value must match one case exactly: 6,
// with two bits set, gets the general label. Allocation, reallocation and freeing all ask here, so
// a block keeps one label as long as its type stays the same.
MemLabelId LabelOfKitMemory(uint32_t type)
{
    switch (type & 0xFFFF)
    {
    case 1:
    case 2:
        return kMemFMODStream;
    case 4:
        return kMemFMODSample;
    case 8:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* KitMemoryAlloc(unsigned int size, uint32_t type, const char*)
{
    return malloc_internal(size, 16, LabelOfKitMemory(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void* KitMemoryRealloc(void* ptr, unsigned int size, uint32_t type, const char*)
{
    return realloc_internal(ptr, size, 16, LabelOfKitMemory(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void KitMemoryFree(void* ptr, uint32_t type, const char*) { free_alloc_internal(ptr, LabelOfKitMemory(type)); }

// The no-sound output renders by the engine's real time, which is the
// virtual clock when the player runs headless.
double EngineRealtime()
{
    // The kit can ask for the time before the time manager exists; it then reads 0.
    return IsManagerContextAvailable(ManagerContext::kTimeManager) ? GetTimeManager().GetRealtime() : 0.0;
}

// Walks a list whose handler may move the current node to another list.
template <class ListType, class Handler>
void WalkList(ListType& list, Handler handler)
{
    // The iterator moves on before the handler runs, because the handler may unlink the node and
    // its successor could then no longer be reached from it.
    for (auto it = list.begin(); it != list.end();)
    {
        auto& node = *it;
        ++it;
        handler(node);
    }
}
}  // namespace

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

// Needs an existing manager. Code that may run during start or shutdown uses GetAudioManagerPtr
// and tests for null.
AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    // CloseAudioKit frees what belongs to the kit but keeps the system object for a restart, so
    // the final release is made here, after it.
    CloseAudioKit();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    m_PlayingSources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    m_ActiveListeners.clear();
    m_ReverbZones.clear();
}

std::string AudioManager::GetLastErrorText() const
{
    // Returns a copy made under the lock, since another thread may replace the text at any time.
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    return m_LastErrorText;
}

int AudioManager::GetLastResult() const
{
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    return m_LastResult;
}

bool AudioManager::ValidateKitResult(int result, const char* context)
{
    // Success leaves the last error as it was: GetLastResult tells the latest failure, not the
    // result of the latest call.
    if (result == kOK)
        return true;
    {
        // The inner block ends the lock before the error is logged. The mutex is not recursive, so
        // a log handler asking for the last error would otherwise wait for itself.
        std::lock_guard<std::mutex> lock(m_LastErrorLock);
        m_LastErrorText = ResultText(result);
        m_LastResult = result;
    }
    ErrorString(std::string(context) + ResultText(result));
    return false;
}

// Runs at the first load and again after each CloseAudioKit. It stops at the first failed step;
// the system object then stays, while groups not yet made remain null, which is why users of the
// groups test them.
bool AudioManager::InitAudioKit()
{
    const std::string level = GetFirstValueForARGV("audiokitdebuglevel");
    Debug_SetLevel(level.empty() ? 0 : std::atoi(level.c_str()));
    if (m_System == nullptr)
    {
        // The memory hooks go in before the system is created, so its first allocations already
        // use them. On a restart the system exists and both steps are skipped.
        Memory_Initialize(KitMemoryAlloc, KitMemoryRealloc, KitMemoryFree, 0xFFFFFFFFu);
        if (!ValidateKitResult(System_Create(&m_System), "Audio kit failed to initialize ... "))
            return false;
    }
    if (!InitNormal())
        return false;
    if (!ValidateKitResult(m_System->setStreamBufferSize(64000, kTimeUnitRawBytes), "Audio kit failed to initialize ... "))
        return false;
    if (!ValidateKitResult(m_System->setCallback(&AudioManager::systemCallback),
                           "Audio kit failed to setup system callbacks ... "))
        return false;
    if (!ValidateKitResult(m_System->set3DRolloffCallback(&AudioSource::rolloffCallback),
                           "Audio kit failed to setup channel callbacks ... "))
        return false;
    m_System->SetPumpClock(EngineRealtime);

    const char* const kGroups = "Audio kit failed to setup channel groups ... ";
    // Builds two branches under the master group: FX_IgnoreVol holding FX_UseVol, and
    // NoFX_IgnoreVol holding NoFX_UseVol. The global volume is set on the inner groups only. The
    // listener's filters sit on FX_IgnoreVol and therefore also act on FX_UseVol inside it, but
    // not on the NoFX branch. The chain of tests ends at the first failure.
    if (!ValidateKitResult(m_System->getMasterChannelGroup(&m_MasterGroup), kGroups) ||
        !ValidateKitResult(m_System->createChannelGroup("FX_IgnoreVol", &m_GroupFXIgnoreVol), kGroups) ||
        !ValidateKitResult(m_System->createChannelGroup("FX_UseVol", &m_GroupFXUseVol), kGroups) ||
        !ValidateKitResult(m_System->createChannelGroup("NoFX_IgnoreVol", &m_GroupNoFXIgnoreVol), kGroups) ||
        !ValidateKitResult(m_System->createChannelGroup("NoFX_UseVol", &m_GroupNoFXUseVol), kGroups) ||
        !ValidateKitResult(m_MasterGroup->addGroup(m_GroupFXIgnoreVol), kGroups) ||
        !ValidateKitResult(m_GroupFXIgnoreVol->addGroup(m_GroupFXUseVol), kGroups) ||
        !ValidateKitResult(m_MasterGroup->addGroup(m_GroupNoFXIgnoreVol), kGroups) ||
        !ValidateKitResult(m_GroupNoFXIgnoreVol->addGroup(m_GroupNoFXUseVol), kGroups))
        return false;
    // Stores the requested mode over the one InitNormal may have reduced. AwakeFromLoad compares
    // the two, and a reduced mode left here would restart the kit on every load.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    // A started kit counts its DSP clock from 0 again: a pause that goes
    // on across a restart is measured from the new clock's start.
    m_PauseStartClock = GetDSPClock();
    return true;
}

bool AudioManager::InitNormal()
{
    int drivers = 0;
    if (!ValidateKitResult(m_System->getNumDrivers(&drivers), "Audio kit failed to get number of drivers ... "))
        return false;
    // Without a driver, or with audio disabled, the kit still runs on an output without sound, so
    // clocks, groups and sources work as usual.
    if (drivers == 0 || m_DisableAudio)
        if (!ValidateKitResult(m_System->setOutput(kOutputNoSound), "Audio kit failed to initialize nosound device ... "))
            return false;
    int driver = 0;
    m_System->getDriver(&driver);
    if (!ValidateKitResult(m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                           "Audio kit failed to get driver capabilities ... "))
        return false;
    // A requested mode above the driver's is lowered to the driver's: 3 on a driver reporting 2
    // gives 2. Mode 7 is exempt from this limit.
    m_ActiveSpeakerMode = (m_DefaultSpeakerMode <= m_DriverSpeakerMode || m_DefaultSpeakerMode == 7)
                              ? m_DefaultSpeakerMode
                              : m_DriverSpeakerMode;
    int result = m_System->setSpeakerMode(m_ActiveSpeakerMode);
    // A refused mode gets one more try as stereo; only when that fails too does the start fail.
    if (result != kOK)
    {
        ErrorString("Audio kit could not set speaker mode to the one specified in the project settings. Falling back "
                    "to stereo.");
        result = m_System->setSpeakerMode(kSpeakerModeStereo);
    }
    if (!ValidateKitResult(result, "Audio kit failed to set speaker mode ... "))
        return false;
    // The device's audio category (recording, mixing with other audio)
    // has no counterpart on this host.
    const unsigned int flags = HasARGV("audiokitprofiler") ? 0x20 : 0;
    // A size of 0 leaves the kit's own buffer settings in place. Like the output and speaker mode,
    // the size is set before init, which starts the system with them.
    if (m_DSPBufferSize != 0 &&
        !ValidateKitResult(m_System->setDSPBufferSize(m_DSPBufferSize, 4), "Audio kit failed to set DSP Buffer size ... "))
        return false;
    return ValidateKitResult(m_System->init(100, flags, nullptr), "Audio kit failed to initialize ... ");
}

// Reacts to type 0 only. With no driver left there is nothing to switch to and the call counts as
// handled; otherwise the kit moves to driver 0. A failed switch is logged and also returned to the
// kit.
Result AudioManager::systemCallback(System* system, int type, void*, void*)
{
    if (type != 0)
        return kOK;
    int drivers = 0;
    const Result count = system->getNumDrivers(&drivers);
    if (count != kOK)
        return count;
    if (drivers == 0)
        return kOK;
    const Result result = system->setDriver(0);
    if (result != kOK)
        ErrorString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). This "
                           "may be because the audio device that Vexel was started on and the device switched to have "
                           "different sampling rates or speaker configurations. To get sound back you can either adjust "
                           "the sampling rate on the new device, switch back to the old device or restart Vexel.",
                           ResultText(result)));
    return result;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The first load starts the kit, and a fresh kit begins unpaused. Later loads find the system
    // and only apply changed settings.
    if (m_System == nullptr)
    {
        InitAudioKit();
        m_AudioPaused = false;
        if (m_System == nullptr)
            return;
    }
    // A new speaker mode needs a complete restart, since InitNormal sets it before init. Right
    // after a successful start the two values are equal and this is skipped.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadKitSounds();
        if (m_System == nullptr)
            return;
    }
    // Settings from data: a volume that is not a number mutes instead of
    // poisoning the mix.
    m_AppliedVolume = std::isfinite(m_Volume) ? m_Volume : 0.f;
    // The groups are null when the kit did not start completely; the settings are then applied as
    // far as possible.
    if (m_GroupFXUseVol != nullptr)
        m_GroupFXUseVol->setVolume(m_AppliedVolume);
    if (m_GroupNoFXUseVol != nullptr)
        m_GroupNoFXUseVol->setVolume(m_AppliedVolume);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Restarts the kit and rebuilds what CloseAudioKit released. Clips come first because sources play
// their sounds; then sources, listener filters and reverb zones follow.
void AudioManager::ReloadKitSounds()
{
    CloseAudioKit();
    InitAudioKit();
    std::vector<Object*> objects;
    Object::FindObjectsOfType(AudioClip::kClassID, &objects, false);
    for (Object* clip : objects)
        static_cast<AudioClip*>(clip)->Reload();
    objects.clear();
    Object::FindObjectsOfType(AudioSource::kClassID, &objects, false);
    for (Object* source : objects)
        static_cast<AudioSource*>(source)->AwakeFromLoad(kDefaultAwakeFromLoad);
    WalkList(m_ActiveListeners, [](ListNode<AudioListener>& node) { node->ApplyFilters(); });
    WalkList(m_ReverbZones, [](ListNode<AudioReverbZone>& node) { node->Init(); });
    // Bypass is set from the enabled state once more, so that a disabled script component does not
    // change the sound after the restart.
    for (MonoBehaviour* behaviour : FindScriptComponents())
    {
        if (AudioKit::DSP* unit = GetScriptFilterUnit(*behaviour))
            unit->setBypass(!IsScriptComponentEnabled(*behaviour));
    }
}

// Releases users before what they use: sources, listeners, zones and filters, then the groups,
// then the clips' sounds, and the kit is closed last. Objects are found by type rather than
// through the manager's lists, because disabled ones are in no list but may still hold kit
// objects.
void AudioManager::CloseAudioKit()
{
    if (m_System != nullptr)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(AudioSource::kClassID, &objects, false);
        for (Object* source : objects)
            static_cast<AudioSource*>(source)->Cleanup();
        objects.clear();
        Object::FindObjectsOfType(AudioListener::kClassID, &objects, false);
        for (Object* listener : objects)
            static_cast<AudioListener*>(listener)->Cleanup();
        // Zones out of the list (disabled) keep a reverb of this kit too.
        if (Object::IsClassRegistered(AudioReverbZone::kClassID))
        {
            objects.clear();
            Object::FindObjectsOfType(AudioReverbZone::kClassID, &objects, false);
            for (Object* zone : objects)
                static_cast<AudioReverbZone*>(zone)->Cleanup();
        }
        for (MonoBehaviour* behaviour : FindScriptComponents())
            if (AudioCustomFilter* filter = GetScriptCustomFilter(*behaviour))
                filter->Cleanup();
        // Filters whose owner went first still hold units of this kit.
        if (Object::IsClassRegistered(AudioFilter::kClassID))
        {
            objects.clear();
            Object::FindObjectsOfType(AudioFilter::kClassID, &objects, false);
            for (Object* filter : objects)
                static_cast<AudioFilter*>(filter)->Cleanup();
        }
        // Each pointer is cleared after its release, so a restart that fails early leaves null
        // groups and not dangling ones.
        for (AudioKit::ChannelGroup** group :
             {&m_GroupFXIgnoreVol, &m_GroupNoFXIgnoreVol, &m_GroupFXUseVol, &m_GroupNoFXUseVol})
        {
            if (*group != nullptr)
                (*group)->release();
            *group = nullptr;
        }
        // The master group was obtained from the system, not created here, so it is only
        // forgotten.
        m_MasterGroup = nullptr;
        objects.clear();
        Object::FindObjectsOfType(AudioClip::kClassID, &objects, false);
        for (Object* clip : objects)
            static_cast<AudioClip*>(clip)->Cleanup();
        m_System->close();
    }
}

AudioScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    // The kit is asked before the lock is taken: its calls take the kit's
    // lock, which must never be waited for while holding this one.
    unsigned int length = 1024;
    // These values serve when there is no kit: 1024 frames times 2 channels gives 2048 samples.
    // With a kit, the larger channel count decides, so 1024 frames, 6 outputs and 2 inputs give
    // 6144.
    int outputs = 2, inputs = 2;
    if (m_System != nullptr)
    {
        m_System->getDSPBufferSize(&length, nullptr);
        m_System->getSoftwareFormat(nullptr, &outputs, &inputs);
    }
    // Held over both the test and the creation, so two threads making the first call get the same
    // manager.
    std::lock_guard<std::mutex> lock(m_ScriptBufferLock);
    if (!m_ScriptBufferManager)
    {
        m_ScriptBufferManager =
            std::make_unique<AudioScriptBufferManager>(4096, static_cast<int>(length) * std::max(outputs, inputs));
    }
    return *m_ScriptBufferManager;
}

// Joins the kit's two 32-bit halves: hi 1 and lo 5 give 4294967301. The cast comes before the
// shift, as shifting a 32-bit value by 32 is undefined. Without a kit the clock reads 0.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_System == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

int AudioManager::GetOutputRate() const
{
    int rate = 0;
    if (m_System != nullptr)
        m_System->getSoftwareFormat(&rate, nullptr, nullptr);
    return rate;
}

void AudioManager::SetPause(bool pause)
{
    // A repeated call must change nothing: a second pause would move the start clock, and a second
    // resume would count the same ticks twice.
    if (pause == m_AudioPaused)
        return;
    m_AudioPaused = pause;
    const uint64_t clock = GetDSPClock();
    if (pause)
    {
        m_PauseStartClock = clock;
        // A source that is not playing stays in its list, so resuming does not start it; its
        // one-shots are held all the same.
        WalkList(m_PlayingSources, [this](ListNode<AudioSource>& node) {
            AudioSource* source = node.GetData();
            if (source->IsPlaying())
            {
                source->Pause();
                m_PausedSources.push_back(node);
            }
            source->PauseOneShots();
        });
    }
    else
    {
        // Paused time is gathered in DSP ticks: paused at 48000 and resumed at 96000 adds 48000.
        // ProcessScheduledSources adds the total to absolute start times, which therefore do not
        // advance during a pause.
        const uint64_t paused = clock - m_PauseStartClock;
        m_PausedDSPTicks += paused;
        // A start already handed to the kit is moved by the length of this pause alone, since
        // earlier pauses were counted when it was set.
        WalkList(m_PausedSources, [paused](ListNode<AudioSource>& node) {
            AudioSource* source = node.GetData();
            source->Play(0);
            if (source->HasScheduledStart())
                source->CorrectScheduledTimeAfterUnpause(paused);
        });
        WalkList(m_PlayingSources, [](ListNode<AudioSource>& node) { node->ResumeOneShots(); });
    }
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // What scripts destroyed from the mixing thread goes now, on this one.
    if (IAudioScriptFilterBridge* bridge = GetIAudioScriptFilterBridge())
        bridge->ProcessDestroyRequestsFromOtherThreads();
    // Scheduled starts go first, so a source that enters the playing list here is updated in the
    // same frame. The kit's own update comes last and works with this frame's positions and
    // settings.
    ProcessScheduledSources();
    WalkList(m_ActiveListeners, [](ListNode<AudioListener>& node) { node->Update(); });
    WalkList(m_PlayingSources, [](ListNode<AudioSource>& node) { node->Update(); });
    WalkList(m_ReverbZones, [](ListNode<AudioReverbZone>& node) { node->Update(); });
    m_System->update();
}

// Serves listeners and sources that follow the fixed steps. The kit itself is updated only in
// Update.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    WalkList(m_ActiveListeners, [](ListNode<AudioListener>& node) { node->FixedUpdate(); });
    WalkList(m_PlayingSources, [](ListNode<AudioSource>& node) { node->FixedUpdate(); });
}

void AudioManager::ProcessScheduledSources()
{
    // One clock reading serves the whole queue, so sources queued with the same relative delay get
    // exactly the same start tick.
    const uint64_t now = GetDSPClock();
    WalkList(m_ScheduledSources, [this, now](AudioScheduledSource& record) {
        AudioSource* source = record.GetData();
        const double time = record.time;
        // The sign of the time selects its meaning. Positive is a point on the audio clock in
        // seconds without pauses: 2 at 48000 Hz with 4800 paused ticks gives tick 100800. Negative
        // is a delay from now: −0.5 gives now plus 24000. Zero sets no delay.
        if (time != 0 && source->m_Channel)
        {
            const double rate = GetOutputRate();
            uint64_t start;
            if (time > 0)
                start = static_cast<uint64_t>(time * rate) + m_PausedDSPTicks;
            else
                start = static_cast<uint64_t>(-time * rate) + now;
            source->m_Channel.setDelay(1, static_cast<unsigned int>(start >> 32),
                                       static_cast<unsigned int>(start & 0xFFFFFFFFu));
            // Tells SetPause that this source has a start tick to be moved after a pause.
            source->m_HasScheduledStart = true;
        }
        // The source's own pause request or the global pause keeps the channel held and sends the
        // source to the paused list. The channel is released only after its delay is set, so it
        // cannot sound too early.
        const bool hold = source->m_PauseRequested || m_AudioPaused;
        if (source->m_Channel)
            source->m_Channel.setPaused(hold);
        (hold ? m_PausedSources : m_PlayingSources).push_back(source->m_ManagerNode);
        // Each queued start is handled once. WalkList has already stepped past this record, so
        // unlinking it is fine.
        record.RemoveFromList();
    });
}

// Only queues the source; its channel is first touched by the next ProcessScheduledSources. The
// time keeps its sign, which is read there.
void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    source->m_ScheduledNode.time = time;
    m_ScheduledSources.push_back(source->m_ScheduledNode);
}

// One node serves both lists, so a source is in the playing list or the paused list, not in both.
void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    (paused ? m_PausedSources : m_PlayingSources).push_back(source->m_ManagerNode);
}

// Both nodes must go: a start left in the queue would put a removed source back into a list at the
// next update.
void AudioManager::RemoveAudioSource(AudioSource* source)
{
    source->m_ScheduledNode.RemoveFromList();
    source->m_ManagerNode.RemoveFromList();
}

void AudioManager::AddAudioListener(AudioListener* listener) { m_ActiveListeners.push_back(listener->GetNode()); }

void AudioManager::RemoveAudioListener(AudioListener* listener) { listener->GetNode().RemoveFromList(); }

// Gives the listener enabled first among those active, or null when there is none. The cast is
// needed only to read the list from a const method.
AudioListener* AudioManager::GetAudioListener() const
{
    ListenerList& list = const_cast<ListenerList&>(m_ActiveListeners);
    return list.empty() ? nullptr : list.begin()->GetData();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone) { m_ReverbZones.push_back(zone->GetNode()); }

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone) { zone->GetNode().RemoveFromList(); }

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                  const Vector3f& forward)
{
    if (m_System == nullptr)
        return;
    const Vector p = ToKitVector(position), v = ToKitVector(velocity), f = ToKitVector(forward),
                 u = ToKitVector(up);
    // The kit takes forward before up, the reverse of this method's own parameter order.
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Gives an empty channel when there is no kit or the kit refuses; callers test it before use.
// During the global pause a new channel starts held, whatever the caller asked for. A refusal is
// stored as the last error but not logged.
Channel AudioManager::GetFreeChannel(Sound* sound, bool paused)
{
    if (m_System == nullptr)
        return Channel();
    Channel channel;
    const Result result = m_System->playSound(-1, sound, paused || m_AudioPaused, &channel);
    if (result == kOK)
        return channel;
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    m_LastErrorText = ResultText(result);
    m_LastResult = result;
    return Channel();
}

Sound* AudioManager::CreateKitSound(const char* nameOrData, CreateSoundExInfo info, uint32_t mode, bool,
                                    int* resultOut)
{
    // Set before the first exit, so a caller can tell a missing kit from a failed creation.
    if (resultOut != nullptr)
        *resultOut = kErrUninitialized;
    if (m_System == nullptr)
        return nullptr;
    Sound* sound = nullptr;
    Result result = m_System->createSound(nameOrData, mode, &info, &sound);
    // Data whose format is not recognised gets one more try as MPEG, unless that was the type
    // already suggested. The info is a copy, so the caller's own stays unchanged. The reported
    // result is that of the last try.
    if (result == kErrFormat && info.suggestedsoundtype != kTypeMPEG)
    {
        info.suggestedsoundtype = kTypeMPEG;
        result = m_System->createSound(nameOrData, mode, &info, &sound);
    }
    if (resultOut != nullptr)
        *resultOut = result;
    return FinishKitSound(result, sound);
}

Sound* AudioManager::CreateKitSoundFromWWW(WWW* www, bool threeD, int type, int format, int frequency, int channels,
                                           bool stream, bool compressed)
{
    if (m_System == nullptr || www == nullptr)
        return nullptr;
    CreateSoundExInfo info;
    info.decodebuffersize = 16384;
    info.numchannels = channels;
    info.defaultfrequency = frequency;
    info.format = format;
    info.suggestedsoundtype = type;
    info.userdata = www;
    info.useropen = &AudioClip::WWWOpen;
    info.userclose = &AudioClip::WWWClose;
    info.userread = &AudioClip::WWWRead;
    info.userseek = &AudioClip::WWWSeek;
    uint32_t mode = kCustomRolloff3D | kLoopNormal;
    if (type == kTypeRaw)
        mode |= kOpenRaw;
    mode |= threeD ? (kSoftware | kMode3D) : (kSoftware | kMode2D);
    // MPEG data is searched for its first frame, while other types skip tag reading.
    mode |= type == kTypeMPEG ? kMPEGSearch : kIgnoreTags;
    // Streaming takes precedence: the compressed flag matters only for a sound loaded whole.
    if (stream)
        mode |= kCreateStream;
    else
        mode |= compressed ? kCreateCompressedSample : kCreateSample;
    if (type == kTypeMPEG && !stream)
        mode |= kAccurateTime;
    Sound* sound = nullptr;
    // The name argument carries the object's pointer, not text; the data itself comes through the
    // user file callbacks set above.
    const Result result = m_System->createSound(reinterpret_cast<const char*>(www), mode, &info, &sound);
    return FinishKitSound(result, sound);
}

Sound* AudioManager::CreateKitSoundFromMovie(AudioClip* clip, bool threeD)
{
    if (m_System == nullptr || clip == nullptr)
        return nullptr;
    CreateSoundExInfo info;
    info.length = 0;
    info.format = kFormatPCM16;
    info.defaultfrequency = clip->GetFrequency();
    info.numchannels = clip->GetChannelCount();
    // Reads of 1024 frames (in bytes), about one mixing block: the movie
    // tops the queue up every frame, well ahead of them.
    info.decodebuffersize = 1024 * sizeof(int16_t) * static_cast<unsigned int>(std::max(1, info.numchannels));
    info.pcmreadcallback = &AudioClip::pcmread;
    info.userdata = clip;
    const uint32_t mode = kCustomRolloff3D | kIgnoreTags | kOpenUser | kCreateStream | kSoftware | kLoopNormal |
                          (threeD ? kMode3D : kMode2D);
    Sound* sound = nullptr;
    // There is no name or data to open: the samples come from pcmread, which finds its clip
    // through the user data.
    const Result result = m_System->createSound(nullptr, mode, &info, &sound);
    return FinishKitSound(result, sound);
}

// Common end of the three creation methods. They ask for a looping mode, and a finished sound is
// switched to no loop here. A failure is stored under the lock without a log entry, and the caller
// gets null.
Sound* AudioManager::FinishKitSound(Result result, Sound* sound)
{
    if (result == kOK)
    {
        sound->setMode(kLoopOff);
        return sound;
    }
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    m_LastErrorText = ResultText(result);
    m_LastResult = result;
    return nullptr;
}

int AudioManager::GetAutomaticUpdateMode(Vexel::GameObject* gameObject)
{
    // A rigid body (class 54) on the object or above it would move the
    // update into the fixed steps; this system registers no rigid body.
    constexpr int kRigidbodyClassID = 54;
    // Climbs from the object itself to the root and stops at the first match with 1, the fixed
    // steps. A null object or one without a transform skips the loop and gives 2, the per-frame
    // update.
    for (Transform* t = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr; t != nullptr;
         t = t->GetParent())
        if (t->GetGameObject().QueryComponentImplementation(kRigidbodyClassID) != nullptr)
            return 1;
    return 2;
}
