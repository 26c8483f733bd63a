// The audio kit's system: result texts, memory hooks, sounds, voices and
// their handles, groups and DSP chains, the 3D update and the mixer.
//
// Sections: texts and hooks; Sound; voices and Channel; DSP; ChannelGroup;
// System set-up; sound and voice creation; 3D update; mixing and pumping.
#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Platform/AudioKit/AudioKitStream.h"
#include "Platform/AudioKit/AudioKitEffects.h"
#include "Platform/AudioKit/AudioKitOutput.h"

namespace AudioKit
{
// ---- texts and hooks ------------------------------------------------------

const char* ResultText(int result)
{
    switch (result)
    {
    case kOK:
        return "No errors.";
    case kErrChannelAlloc:
        return "No channel is free and none plays a less important sound.";
    case kErrDSPNotFound:
        return "The DSP unit is not in a chain.";
    case kErrFileBad:
        return "The sound file is damaged or truncated.";
    case kErrFileCouldNotSeek:
        return "The file cannot be positioned there.";
    case kErrFileEOF:
        return "The end of the file was reached while reading.";
    case kErrFileNotFound:
        return "The sound file was not found.";
    case kErrFileTooLarge:
        return "The sound file decodes to more than the kit holds for one sound (an hour, 256 MB of samples, or "
               "128 times the file's size past 32 MB).";
    case kErrFormat:
        return "The data is not a sound file of a supported format.";
    case kErrInitialization:
        return "The audio system is not initialised.";
    case kErrInitialized:
        return "The audio system is already initialised; close it first.";
    case kErrInvalidHandle:
        return "The handle no longer names a voice: it ended, was stopped or was given to another sound.";
    case kErrInvalidParam:
        return "An argument is out of range or missing.";
    case kErrMemory:
        return "Not enough memory.";
    case kErrNotReady:
        return "The data is not ready yet.";
    case kErrOutputInit:
        return "The sound output could not be opened.";
    case kErrUninitialized:
        return "The audio system was released.";
    default:
        return "Unknown error.";
    }
}

namespace
{
MemoryAllocCallback gAlloc = nullptr;
MemoryReallocCallback gRealloc = nullptr;
MemoryFreeCallback gFree = nullptr;
uint32_t gTypeMask = 0;
int gDebugLevel = 0;
bool gDeviceOutputAllowed = false;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool Finite(float v) { return std::isfinite(v); }

Vector Sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool FiniteVector(const Vector& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
}  // namespace

Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free,
                         uint32_t typeMask)
{
    if ((alloc == nullptr) != (free == nullptr))
        return kErrInvalidParam;
    gAlloc = alloc;
    gRealloc = realloc;
    gFree = free;
    gTypeMask = typeMask;
    return kOK;
}

Result Debug_SetLevel(int level)
{
    gDebugLevel = level;
    return kOK;
}

void* System::Allocate(size_t bytes, uint32_t type)
{
    if (gAlloc != nullptr && (gTypeMask & type) == type && bytes <= 0xFFFFFFFFu)
        return gAlloc(static_cast<unsigned int>(bytes), type, "AudioKit");
    return std::malloc(bytes);
}

void System::Free(void* block, uint32_t type)
{
    if (block == nullptr)
        return;
    if (gFree != nullptr && (gTypeMask & type) == type)
        gFree(block, type, "AudioKit");
    else
        std::free(block);
}

// ---- Sound ----------------------------------------------------------------

Sound::~Sound() = default;

const float* Sound::GetSamples() const { return m_Stream ? m_Stream->Samples() : m_Samples; }

uint64_t Sound::GetFrameCount() const { return m_Stream ? m_Stream->Frames() : m_Frames; }

Result Sound::release()
{
    System* system = m_System;
    std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
    system->ForgetSound(this);
    system->Free(m_Samples, kMemorySampledata);
    m_Samples = nullptr;
    if (system->m_Mixing)
    {
        // Released by its own stream's read: the mix still stands in the
        // sound, which goes after the block.
        if (m_Stream != nullptr)
            m_Stream->End();
        system->m_DeadSounds.push_back(this);
        return kOK;
    }
    delete this;
    return kOK;
}

Result Sound::setMode(uint32_t mode)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (mode & (kLoopOff | kLoopNormal))
        m_Mode = (m_Mode & ~(kLoopOff | kLoopNormal)) | (mode & (kLoopOff | kLoopNormal));
    if (mode & (kMode2D | kMode3D))
        m_Mode = (m_Mode & ~(kMode2D | kMode3D)) | (mode & kMode3D ? kMode3D : kMode2D);
    return kOK;
}

Result Sound::getMode(uint32_t* mode) const
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Mode;
    return kOK;
}

Result Sound::getLength(unsigned int* length, uint32_t timeUnit) const
{
    if (length == nullptr)
        return kErrInvalidParam;
    // A stream is as long as it announced, else as what it holds.
    const uint64_t frames = m_Stream ? m_Stream->LengthFrames() : m_Frames;
    if (timeUnit == kTimeUnitMS)
        *length = m_Frequency > 0 ? static_cast<unsigned int>(static_cast<double>(frames) * 1000.0 / m_Frequency) : 0;
    else if (timeUnit == kTimeUnitPCM)
        *length = static_cast<unsigned int>(frames);
    else if (timeUnit == kTimeUnitPCMBytes)
        *length = static_cast<unsigned int>(frames * m_Channels * (m_Bits / 8));
    else
        return kErrInvalidParam;
    return kOK;
}

Result Sound::getFormat(int* type, int* format, int* channels, int* bits) const
{
    if (type)
        *type = m_Type;
    if (format)
        *format = m_Format;
    if (channels)
        *channels = m_Channels;
    if (bits)
        *bits = m_Bits;
    return kOK;
}

Result Sound::getDefaults(float* frequency, int* priority) const
{
    if (frequency)
        *frequency = m_Frequency;
    if (priority)
        *priority = m_Priority;
    return kOK;
}

Result Sound::setDefaults(float frequency, int priority)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (!(frequency > 0) || !(frequency <= kMostVoiceFrequency) || priority < 0 || priority > 256)
        return kErrInvalidParam;
    m_Frequency = frequency;
    m_Priority = priority;
    return kOK;
}

Result Sound::getUserData(void** userData) const
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = m_UserData;
    return kOK;
}

Result Sound::setUserData(void* userData)
{
    m_UserData = userData;
    return kOK;
}

// ---- voices and Channel -----------------------------------------------------

struct System::Voice
{
    // Odd while the slot holds a voice, even while it is free: every start
    // and every end moves it on, so no handle ever names a later voice.
    uint32_t generation = 0;
    bool active = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ChannelGroup* group = nullptr;
    uint64_t startOrder = 0;
    bool paused = false;
    bool mute = false;
    uint32_t mode = 0;
    void* userData = nullptr;
    double position = 0;
    float frequency = 44100;
    float volume = 1;
    float pan = 0;
    int priority = 128;
    bool hasDelay = false;
    uint64_t delayStart = 0;
    float minDistance = 1, maxDistance = 10000;
    float dopplerLevel = 1;
    float coneInside = 360, coneOutside = 360, coneOutsideVolume = 1;
    Vector coneOrientation;
    Vector position3D, velocity3D;
    float panLevel3D = 1;
    float spread3D = 0;
    int reverbRoom = 0;
    // What the last 3D update found.
    float gain3D = 1;
    float pan3D = 0;
};

System::Voice* System::VoiceOf(const Channel& channel, Result& result)
{
    if (channel.m_Slot >= m_Voices.size())
    {
        result = kErrInvalidParam;
        return nullptr;
    }
    Voice& voice = m_Voices[channel.m_Slot];
    if (!voice.active || voice.generation != channel.m_Generation)
    {
        result = kErrInvalidHandle;
        return nullptr;
    }
    result = kOK;
    return &voice;
}

void System::FreeVoice(Voice& voice)
{
    if (!voice.active)
        return;
    voice.active = false;
    ++voice.generation;
    voice.sound = nullptr;
    voice.dsp = nullptr;
    voice.group = nullptr;
    voice.userData = nullptr;
}

// Every Channel call: the lock, the voice, or the handle's error.
#define VX_AUDIOKIT_VOICE()                                                 \
    if (m_System == nullptr)                                                \
        return kErrInvalidParam;                                            \
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);           \
    Result voiceResult;                                                     \
    System::Voice* voice = m_System->VoiceOf(*this, voiceResult);           \
    if (voice == nullptr)                                                   \
        return voiceResult;

Result Channel::stop() const
{
    VX_AUDIOKIT_VOICE();
    m_System->FreeVoice(*voice);
    return kOK;
}

Result Channel::isPlaying(bool* playing) const
{
    if (playing)
        *playing = false;
    VX_AUDIOKIT_VOICE();
    if (playing)
        *playing = true;
    return kOK;
}

Result Channel::setPaused(bool paused) const
{
    VX_AUDIOKIT_VOICE();
    voice->paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused) const
{
    VX_AUDIOKIT_VOICE();
    if (paused)
        *paused = voice->paused;
    return kOK;
}

Result Channel::setChannelGroup(ChannelGroup* group) const
{
    VX_AUDIOKIT_VOICE();
    voice->group = group != nullptr ? group : m_System->m_Master.get();
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group) const
{
    VX_AUDIOKIT_VOICE();
    if (group)
        *group = voice->group;
    return kOK;
}

Result Channel::setMode(uint32_t mode) const
{
    VX_AUDIOKIT_VOICE();
    if (mode & (kLoopOff | kLoopNormal))
        voice->mode = (voice->mode & ~(kLoopOff | kLoopNormal)) | (mode & kLoopNormal ? kLoopNormal : kLoopOff);
    if (mode & (kMode2D | kMode3D))
        voice->mode = (voice->mode & ~(kMode2D | kMode3D)) | (mode & kMode3D ? kMode3D : kMode2D);
    return kOK;
}

Result Channel::getMode(uint32_t* mode) const
{
    VX_AUDIOKIT_VOICE();
    if (mode)
        *mode = voice->mode;
    return kOK;
}

Result Channel::setUserData(void* userData) const
{
    VX_AUDIOKIT_VOICE();
    voice->userData = userData;
    return kOK;
}

Result Channel::getUserData(void** userData) const
{
    if (userData)
        *userData = nullptr;
    VX_AUDIOKIT_VOICE();
    if (userData)
        *userData = voice->userData;
    return kOK;
}

Result Channel::setPosition(unsigned int position, uint32_t timeUnit) const
{
    VX_AUDIOKIT_VOICE();
    if (voice->sound == nullptr)
        return position == 0 ? kOK : kErrInvalidParam;
    double frames = position;
    if (timeUnit == kTimeUnitMS)
        frames = position * static_cast<double>(voice->sound->m_Frequency) / 1000.0;
    else if (timeUnit != kTimeUnitPCM)
        return kErrInvalidParam;
    SoundStream* stream = voice->sound->m_Stream.get();
    if (stream != nullptr && stream->CanReposition())
    {
        // A source that seeks itself goes to any place; the voice plays on
        // from what its next read gives.
        const Result moved = stream->Reposition(static_cast<unsigned int>(frames));
        // The callback may have given up the lock: the voice is looked up
        // again, and the stream through it.
        voice = m_System->VoiceOf(*this, voiceResult);
        if (voice != nullptr && voice->sound != nullptr && voice->sound->m_Stream != nullptr)
            voice->position = static_cast<double>(voice->sound->m_Stream->First());
        return moved;
    }
    // A live stream has only the frames its voice has not passed.
    if (frames >= static_cast<double>(voice->sound->GetFrameCount()) ||
        (stream != nullptr && frames < static_cast<double>(stream->First())))
        return kErrInvalidParam;
    voice->position = frames;
    return kOK;
}

Result Channel::getPosition(unsigned int* position, uint32_t timeUnit) const
{
    VX_AUDIOKIT_VOICE();
    if (position == nullptr || (timeUnit != kTimeUnitPCM && timeUnit != kTimeUnitMS))
        return kErrInvalidParam;
    double frames = voice->position;
    if (timeUnit == kTimeUnitMS && voice->sound != nullptr && voice->sound->m_Frequency > 0)
        frames = frames * 1000.0 / voice->sound->m_Frequency;
    *position = static_cast<unsigned int>(frames);
    return kOK;
}

Result Channel::setDelay(int delayType, unsigned int hi, unsigned int lo) const
{
    VX_AUDIOKIT_VOICE();
    if (delayType != 1)
        return kErrInvalidParam;
    voice->delayStart = (static_cast<uint64_t>(hi) << 32) | lo;
    voice->hasDelay = voice->delayStart != 0;
    return kOK;
}

Result Channel::getDelay(int delayType, unsigned int* hi, unsigned int* lo) const
{
    VX_AUDIOKIT_VOICE();
    if (delayType != 1)
        return kErrInvalidParam;
    const uint64_t start = voice->hasDelay ? voice->delayStart : 0;
    if (hi)
        *hi = static_cast<unsigned int>(start >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(start & 0xFFFFFFFFu);
    return kOK;
}

Result Channel::setVolume(float volume) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(volume))
        return kErrInvalidParam;
    voice->volume = Clamp(volume, 0, 1);
    return kOK;
}

Result Channel::getVolume(float* volume) const
{
    VX_AUDIOKIT_VOICE();
    if (volume)
        *volume = voice->volume;
    return kOK;
}

Result Channel::getCurrentSound(Sound** sound) const
{
    if (sound)
        *sound = nullptr;
    VX_AUDIOKIT_VOICE();
    if (sound)
        *sound = voice->sound;
    return kOK;
}

Result Channel::setFrequency(float frequency) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(frequency))
        return kErrInvalidParam;
    // Backwards play is not offered: a negative rate holds the voice.
    voice->frequency = std::clamp(frequency, 0.f, kMostVoiceFrequency);
    return kOK;
}

Result Channel::getFrequency(float* frequency) const
{
    VX_AUDIOKIT_VOICE();
    if (frequency)
        *frequency = voice->frequency;
    return kOK;
}

Result Channel::setPan(float pan) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(pan))
        return kErrInvalidParam;
    voice->pan = Clamp(pan, -1, 1);
    return kOK;
}

Result Channel::setPriority(int priority) const
{
    VX_AUDIOKIT_VOICE();
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    voice->priority = priority;
    return kOK;
}

Result Channel::getPriority(int* priority) const
{
    VX_AUDIOKIT_VOICE();
    if (priority)
        *priority = voice->priority;
    return kOK;
}

Result Channel::setMute(bool mute) const
{
    VX_AUDIOKIT_VOICE();
    voice->mute = mute;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
        return kErrInvalidParam;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    return kOK;
}

Result Channel::set3DDopplerLevel(float level) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(level) || level < 0 || level > 5)
        return kErrInvalidParam;
    voice->dopplerLevel = level;
    return kOK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(insideAngle) || !Finite(outsideAngle) || !Finite(outsideVolume))
        return kErrInvalidParam;
    voice->coneInside = insideAngle;
    voice->coneOutside = outsideAngle;
    voice->coneOutsideVolume = Clamp(outsideVolume, 0, 1);
    return kOK;
}

Result Channel::set3DConeOrientation(const Vector& orientation) const
{
    VX_AUDIOKIT_VOICE();
    if (!FiniteVector(orientation))
        return kErrInvalidParam;
    voice->coneOrientation = orientation;
    return kOK;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) const
{
    VX_AUDIOKIT_VOICE();
    if ((position && !FiniteVector(*position)) || (velocity && !FiniteVector(*velocity)))
        return kErrInvalidParam;
    if (position)
        voice->position3D = *position;
    if (velocity)
        voice->velocity3D = *velocity;
    return kOK;
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity) const
{
    VX_AUDIOKIT_VOICE();
    if (position)
        *position = voice->position3D;
    if (velocity)
        *velocity = voice->velocity3D;
    return kOK;
}

Result Channel::set3DPanLevel(float level) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(level))
        return kErrInvalidParam;
    voice->panLevel3D = Clamp(level, 0, 1);
    return kOK;
}

Result Channel::set3DSpread(float angle) const
{
    VX_AUDIOKIT_VOICE();
    if (!Finite(angle))
        return kErrInvalidParam;
    voice->spread3D = Clamp(angle, 0, 360);
    return kOK;
}

Result Channel::setReverbRoom(int room) const
{
    VX_AUDIOKIT_VOICE();
    voice->reverbRoom = room;
    return kOK;
}

#undef VX_AUDIOKIT_VOICE

// ---- DSP ------------------------------------------------------------------

DSP::DSP() = default;
DSP::~DSP() = default;

Result DSP::release()
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    remove();
    System* system = m_System;
    for (System::Voice& voice : system->m_Voices)
        if (voice.active && voice.dsp == this)
            system->FreeVoice(voice);
    auto& owned = system->m_DSPs;
    auto it = std::find_if(owned.begin(), owned.end(), [this](const std::unique_ptr<DSP>& d) { return d.get() == this; });
    if (it != owned.end())
    {
        // A unit released by its own read callback is freed after the block.
        if (system->m_Mixing)
            system->m_DeadDSPs.push_back(std::move(*it));
        owned.erase(it);
    }
    return kOK;
}

Result DSP::remove()
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (m_Owner == nullptr)
        return kOK;
    std::vector<DSP*>& chain = m_Owner->m_DSPs;
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
    m_Owner = nullptr;
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass) const
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (bypass)
        *bypass = m_Bypass;
    return kOK;
}

Result DSP::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Active = active;
    return kOK;
}

Result DSP::getActive(bool* active) const
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (active)
        *active = m_Active;
    return kOK;
}

Result DSP::setParameter(int index, float value)
{
    if (index < 0 || index >= 64 || !Finite(value))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (static_cast<size_t>(index) >= m_Parameters.size())
        m_Parameters.resize(index + 1, 0.f);
    m_Parameters[index] = value;
    return kOK;
}

Result DSP::getParameter(int index, float* value) const
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (index < 0 || static_cast<size_t>(index) >= m_Parameters.size() || value == nullptr)
        return kErrInvalidParam;
    *value = m_Parameters[index];
    return kOK;
}

Result DSP::getUserData(void** userData) const
{
    if (userData == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    *userData = m_UserData;
    return kOK;
}

Result DSP::setUserData(void* userData)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_UserData = userData;
    return kOK;
}

// ---- ChannelGroup -----------------------------------------------------------

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    if (child == nullptr || child == this || child == m_System->m_Master.get())
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    // No cycles: this group must not hang below the child.
    for (ChannelGroup* g = this; g != nullptr; g = g->m_Parent)
        if (g == child)
            return kErrInvalidParam;
    if (child->m_Parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = child->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->m_Parent = this;
    m_Children.push_back(child);
    return kOK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    // A unit of another system lives and is freed under that system's
    // lock: rendering it here would race its owner and outlive it.
    if (dsp == nullptr || dsp->m_System != m_System)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    dsp->remove();
    dsp->m_Owner = this;
    m_DSPs.push_back(dsp);
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    if (!Finite(volume))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Volume = std::max(0.f, volume);
    return kOK;
}

Result ChannelGroup::getVolume(float* volume) const
{
    if (volume)
        *volume = m_Volume;
    return kOK;
}

Result ChannelGroup::setMute(bool mute)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Mute = mute;
    return kOK;
}

Result ChannelGroup::setPaused(bool paused)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Paused = paused;
    return kOK;
}

Result ChannelGroup::release()
{
    System* system = m_System;
    std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
    if (this == system->m_Master.get())
        return kErrInvalidParam;
    system->ForgetGroup(this);
    return kOK;
}

Result ChannelGroup::getName(std::string* name) const
{
    if (name)
        *name = m_Name;
    return kOK;
}

Result ChannelGroup::getParent(ChannelGroup** parent) const
{
    if (parent)
        *parent = m_Parent;
    return kOK;
}

void System::ForgetGroup(ChannelGroup* group)
{
    ChannelGroup* master = m_Master.get();
    for (ChannelGroup* child : std::vector<ChannelGroup*>(group->m_Children))
    {
        child->m_Parent = master;
        master->m_Children.push_back(child);
    }
    group->m_Children.clear();
    if (group->m_Parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
        group->m_Parent = nullptr;
    }
    for (DSP* dsp : group->m_DSPs)
        dsp->m_Owner = nullptr;
    group->m_DSPs.clear();
    for (Voice& voice : m_Voices)
        if (voice.active && voice.group == group)
            voice.group = master;
    auto it = std::find_if(m_Groups.begin(), m_Groups.end(),
                           [group](const std::unique_ptr<ChannelGroup>& g) { return g.get() == group; });
    if (it != m_Groups.end())
    {
        // A group released while the mixer walks the tree is freed after
        // the block, so the walk never touches freed memory.
        if (m_Mixing)
            m_DeadGroups.push_back(std::move(*it));
        m_Groups.erase(it);
    }
}

void System::ForgetSound(Sound* sound)
{
    for (Voice& voice : m_Voices)
        if (voice.active && voice.sound == sound)
            FreeVoice(voice);
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
}

// ---- System set-up ----------------------------------------------------------

void System::SetDeviceOutputAllowed(bool allowed) { gDeviceOutputAllowed = allowed; }
bool System::IsDeviceOutputAllowed() { return gDeviceOutputAllowed; }

Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = new System();
    (*system)->m_Master.reset(new ChannelGroup());
    (*system)->m_Master->m_System = *system;
    (*system)->m_Master->m_Name = "master";
    return kOK;
}

System::~System()
{
    close();
    for (Sound* sound : std::vector<Sound*>(m_Sounds))
        sound->release();
}

Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = gDeviceOutputAllowed ? CountDeviceDrivers() : 0;
    return kOK;
}

Result System::getDriver(int* driver)
{
    if (driver)
        *driver = 0;
    return kOK;
}

Result System::setDriver(int driver)
{
    int count = 0;
    getNumDrivers(&count);
    if (driver < 0 || driver >= std::max(count, 1))
        return kErrInvalidParam;
    return kOK;
}

Result System::getDriverCaps(int, unsigned int* caps, int* outputRate, int* speakerMode)
{
    if (caps)
        *caps = 0;
    if (outputRate)
        *outputRate = m_SampleRate;
    if (speakerMode)
        *speakerMode = kSpeakerModeStereo;
    return kOK;
}

Result System::setOutput(int output)
{
    if (m_Initialized)
        return kErrInitialized;
    if (output != kOutputAutoDetect && output != kOutputNoSound)
        return kErrInvalidParam;
    m_Output = output;
    return kOK;
}

Result System::getOutput(int* output) const
{
    if (output)
        *output = m_Output;
    return kOK;
}

Result System::setSpeakerMode(int mode)
{
    if (m_Initialized)
        return kErrInitialized;
    if (mode < kSpeakerModeRaw || mode > kSpeakerModeSRS5_1Matrix)
        return kErrInvalidParam;
    // The mixer renders stereo in every mode; the mode is kept as asked.
    m_SpeakerMode = mode;
    return kOK;
}

Result System::getSpeakerMode(int* mode) const
{
    if (mode)
        *mode = m_SpeakerMode;
    return kOK;
}

Result System::setDSPBufferSize(unsigned int length, int count)
{
    if (m_Initialized)
        return kErrInitialized;
    if (length < 64 || length > 16384 || count < 2 || count > 16)
        return kErrInvalidParam;
    m_BlockFrames = length;
    m_BlockCount = count;
    return kOK;
}

Result System::getDSPBufferSize(unsigned int* length, int* count) const
{
    if (length)
        *length = m_BlockFrames;
    if (count)
        *count = m_BlockCount;
    return kOK;
}

Result System::setStreamBufferSize(unsigned int size, uint32_t timeUnit)
{
    // Sounds are decoded whole when created; there is no stream buffer.
    if (size == 0 || (timeUnit != kTimeUnitRawBytes && timeUnit != kTimeUnitMS && timeUnit != kTimeUnitPCM &&
                      timeUnit != kTimeUnitPCMBytes))
        return kErrInvalidParam;
    return kOK;
}

Result System::setSoftwareFormat(int sampleRate)
{
    if (m_Initialized)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000)
        return kErrInvalidParam;
    m_SampleRate = sampleRate;
    return kOK;
}

Result System::getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const
{
    if (sampleRate)
        *sampleRate = m_SampleRate;
    if (outputChannels)
        *outputChannels = m_OutputChannels;
    if (maxInputChannels)
        *maxInputChannels = m_OutputChannels;  // every chain mixes at the output's width
    return kOK;
}

Result System::init(int maxChannels, unsigned int, void*)
{
    bool openDevice = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_Initialized)
            return kErrInitialized;
        if (maxChannels < 1 || maxChannels > 4093)
            return kErrInvalidParam;
        for (const Voice& voice : m_Voices)
            m_GenerationFloor = std::max(m_GenerationFloor, voice.generation);
        // Even: a free slot's generation.
        m_GenerationFloor += m_GenerationFloor & 1u;
        m_Voices.assign(maxChannels, Voice());
        for (Voice& voice : m_Voices)
            voice.generation = m_GenerationFloor;
        m_Clock = 0;
        m_LimiterGain = 1;
        m_PumpStart = -1;
        m_Device.reset();
        openDevice = m_Output == kOutputAutoDetect && gDeviceOutputAllowed;
        if (!openDevice)
            m_Output = kOutputNoSound;
        m_Initialized = true;
    }
    if (!openDevice)
        return kOK;
    // The device's thread holds the driver's lock while it takes ours for
    // each block: start it without holding ours, or the two wait on each
    // other.
    std::unique_ptr<Output> device = CreateDeviceOutput();
    if (device && device->Start(*this, m_SampleRate, m_OutputChannels, m_BlockFrames) != kOK)
        device.reset();
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (!m_Initialized)
    {
        // Closed while the device started: it goes, as close() stops one.
        lock.unlock();
        if (device)
            device->Stop();
        return kOK;
    }
    if (device)
        m_Device = std::move(device);
    else
    {
        // No device after all: carry on silent, the clock pumped.
        m_Output = kOutputNoSound;
        if (gDebugLevel > 0)
            std::fprintf(stderr, "AudioKit: no sound device could be opened; running without sound\n");
    }
    return kOK;
}

Result System::close()
{
    std::unique_ptr<Output> device;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Initialized)
            return kOK;
        device = std::move(m_Device);
    }
    // The device's thread takes the lock: stop it without holding it.
    if (device)
        device->Stop();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (Voice& voice : m_Voices)
        FreeVoice(voice);
    m_Initialized = false;
    m_Output = kOutputAutoDetect;
    return kOK;
}

Result System::release()
{
    delete this;
    return kOK;
}

Result System::setCallback(SystemCallback callback)
{
    m_Callback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Rolloff = callback;
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (!Finite(dopplerScale) || !Finite(distanceFactor) || !Finite(rolloffScale) || distanceFactor <= 0)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    return kOK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    for (const Vector* v : {position, velocity, forward, up})
        if (v != nullptr && !FiniteVector(*v))
            return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (position)
        m_ListenerPosition = *position;
    if (velocity)
        m_ListenerVelocity = *velocity;
    if (forward)
        m_ListenerForward = *forward;
    if (up)
        m_ListenerUp = *up;
    return kOK;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (position)
        *position = m_ListenerPosition;
    if (velocity)
        *velocity = m_ListenerVelocity;
    if (forward)
        *forward = m_ListenerForward;
    if (up)
        *up = m_ListenerUp;
    return kOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    *group = m_Master.get();
    return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::unique_ptr<ChannelGroup> made(new ChannelGroup());
    made->m_System = this;
    made->m_Name = name != nullptr ? name : "";
    made->m_Parent = m_Master.get();
    m_Master->m_Children.push_back(made.get());
    *group = made.get();
    m_Groups.push_back(std::move(made));
    return kOK;
}

Result System::createDSP(const DSPDescription& description, DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::unique_ptr<DSP> made(new DSP());
    made->m_System = this;
    made->m_Read = description.read;
    made->m_UserData = description.userdata;
    *dsp = made.get();
    m_DSPs.push_back(std::move(made));
    return kOK;
}

Result System::createDSPByType(int type, DSP** dsp)
{
    if (dsp == nullptr || type <= 0 || type >= 65536)
        return kErrInvalidParam;
    DSPDescription description;
    const Result result = createDSP(description, dsp);
    if (result == kOK)
    {
        (*dsp)->m_Type = type;
        (*dsp)->m_Effect = CreateEffect(type);
        (*dsp)->m_Parameters = DefaultDSPParameters(type);
    }
    return result;
}

Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::unique_ptr<Reverb> made(new Reverb());
    made->m_System = this;
    *reverb = made.get();
    m_Reverbs.push_back(std::move(made));
    return kOK;
}

// ---- 3D reverbs ---------------------------------------------------------------

Reverb::Reverb() : m_Effect(CreateEffect(kDSPTypeSFXReverb)) {}
Reverb::~Reverb() = default;

Result Reverb::release()
{
    System* system = m_System;
    std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
    auto& owned = system->m_Reverbs;
    auto it = std::find_if(owned.begin(), owned.end(), [this](const std::unique_ptr<Reverb>& r) { return r.get() == this; });
    if (it != owned.end())
        owned.erase(it);
    return kOK;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    if (!Finite(minDistance) || !Finite(maxDistance) ||
        (position != nullptr && (!Finite(position->x) || !Finite(position->y) || !Finite(position->z))))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = std::max(minDistance, 0.f);
    m_MaxDistance = std::max(maxDistance, m_MinDistance);
    return kOK;
}

Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    if (position)
        *position = m_Position;
    if (minDistance)
        *minDistance = m_MinDistance;
    if (maxDistance)
        *maxDistance = m_MaxDistance;
    return kOK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    const ReverbProperties& p = *properties;
    // The room effect reads the same parameters as the reverb unit; the
    // dry path is the ordinary mix, so the effect adds only its wet part.
    std::vector<float> parameters(kReverbParameterCount, 0.f);
    parameters[kReverbDryLevel] = -10000;
    parameters[kReverbRoom] = static_cast<float>(p.Room);
    parameters[kReverbRoomHF] = static_cast<float>(p.RoomHF);
    parameters[kReverbDecayTime] = p.DecayTime;
    parameters[kReverbDecayHFRatio] = p.DecayHFRatio;
    parameters[kReverbReflectionsLevel] = static_cast<float>(p.Reflections);
    parameters[kReverbReflectionsDelay] = p.ReflectionsDelay;
    parameters[kReverbReverbLevel] = static_cast<float>(p.Reverb);
    parameters[kReverbReverbDelay] = p.ReverbDelay;
    parameters[kReverbDiffusion] = p.Diffusion;
    parameters[kReverbDensity] = p.Density;
    parameters[kReverbHFReference] = p.HFReference;
    parameters[kReverbRoomLF] = static_cast<float>(p.RoomLF);
    parameters[kReverbLFReference] = p.LFReference;
    for (float& v : parameters)
        if (!Finite(v))
            return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Properties = p;
    m_Parameters = std::move(parameters);
    return kOK;
}

Result Reverb::getProperties(ReverbProperties* properties) const
{
    if (properties == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    *properties = m_Properties;
    return kOK;
}

Result Reverb::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    m_Active = active;
    return kOK;
}

Result Reverb::getActive(bool* active) const
{
    if (active)
        *active = m_Active;
    return kOK;
}

float Reverb::GetMixWeight() const
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
    return m_Weight;
}

// ---- sound and voice creation ---------------------------------------------

Result System::createSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    const bool userFile = exinfo != nullptr && exinfo->useropen != nullptr;
    if (mode & kOpenUser)
        return createUserStream(mode, exinfo, sound);
    if (userFile && (mode & kCreateStream))
        return createFileStream(nameOrData, mode, exinfo, sound);
    if (nameOrData == nullptr && !userFile)
        return kErrInvalidParam;
    DecodedSound decoded;
    Result result;
    if (userFile)
    {
        // A file the caller serves, read whole and decoded.
        std::vector<unsigned char> bytes;
        result = ReadWholeUserFile(nameOrData, *exinfo, bytes);
        if (result == kOK)
            result = DecodeMemory(bytes.data(), bytes.size(), (mode & kOpenRaw) != 0, exinfo->numchannels,
                                  exinfo->defaultfrequency, exinfo->format, decoded);
    }
    else if (mode & (kOpenMemory | kOpenMemoryPoint))
    {
        if (exinfo == nullptr || exinfo->length == 0)
            return kErrInvalidParam;
        result = DecodeMemory(nameOrData, exinfo->length, (mode & kOpenRaw) != 0, exinfo->numchannels,
                              exinfo->defaultfrequency, exinfo->format, decoded);
    }
    else
    {
        const size_t offset = exinfo != nullptr ? exinfo->fileoffset : 0;
        const size_t length = exinfo != nullptr ? exinfo->length : 0;
        result = DecodeFile(nameOrData, offset, length, decoded);
    }
    if (result != kOK)
        return result;

    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const size_t bytes = decoded.samples.size() * sizeof(float);
    float* samples = static_cast<float*>(Allocate(bytes, kMemorySampledata));
    if (samples == nullptr)
        return kErrMemory;
    std::memcpy(samples, decoded.samples.data(), bytes);
    Sound* made = new Sound();
    made->m_System = this;
    made->m_Samples = samples;
    made->m_Frames = decoded.frames;
    made->m_Channels = decoded.channels;
    made->m_Type = decoded.type;
    made->m_Format = decoded.format;
    made->m_Bits = decoded.bits;
    made->m_Frequency = static_cast<float>(decoded.sampleRate);
    made->m_Mode = (mode & kLoopNormal ? kLoopNormal : kLoopOff) | (mode & kMode3D ? kMode3D : kMode2D);
    made->m_UserData = exinfo != nullptr ? exinfo->userdata : nullptr;
    m_Sounds.push_back(made);
    *sound = made;
    return kOK;
}

Sound* System::AdoptStreamSound(Sound* made, uint32_t mode, void* userData)
{
    made->m_System = this;
    made->m_Channels = made->m_Stream->Channels();
    made->m_Type = made->m_Stream->Type();
    made->m_Format = made->m_Stream->Format();
    made->m_Bits = made->m_Stream->Bits();
    made->m_Frequency = static_cast<float>(made->m_Stream->SampleRate());
    made->m_Mode = (mode & kLoopNormal ? kLoopNormal : kLoopOff) | (mode & kMode3D ? kMode3D : kMode2D);
    made->m_UserData = userData;
    m_Sounds.push_back(made);
    return made;
}

Result System::createFileStream(const char* name, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    // The caller's open and first reads run under the lock, as its later
    // reads do in the renders that fill the stream.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Sound* made = new Sound();
    const Result result = OpenFileStream(name, *exinfo, (mode & kOpenRaw) != 0, made->m_Stream);
    if (result != kOK)
    {
        delete made;
        return result;
    }
    *sound = AdoptStreamSound(made, mode, exinfo->userdata);
    return kOK;
}

Result System::createUserStream(uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    // Only PCM from the caller's read callback is a user sound.
    if (exinfo == nullptr || exinfo->pcmreadcallback == nullptr)
        return kErrInvalidParam;
    if (!(mode & kCreateStream))
        return createUserSample(mode, exinfo, sound);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Sound* made = new Sound();
    const Result result = OpenPCMStream(made, *exinfo, made->m_Stream);
    if (result != kOK)
    {
        delete made;
        return result;
    }
    *sound = AdoptStreamSound(made, mode, exinfo->userdata);
    return kOK;
}

Result System::createUserSample(uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The callback is handed the sound it fills, with its user data.
    Sound* made = new Sound();
    made->m_System = this;
    made->m_UserData = exinfo->userdata;
    std::vector<float> decoded;
    uint64_t frames = 0;
    int format = 0, bits = 0;
    Result result = ReadWholePCM(made, *exinfo, decoded, frames, format, bits);
    float* samples = nullptr;
    if (result == kOK)
    {
        samples = static_cast<float*>(Allocate(decoded.size() * sizeof(float), kMemorySampledata));
        if (samples == nullptr)
            result = kErrMemory;
    }
    if (result != kOK)
    {
        delete made;
        return result;
    }
    std::memcpy(samples, decoded.data(), decoded.size() * sizeof(float));
    made->m_Samples = samples;
    made->m_Frames = frames;
    made->m_Channels = exinfo->numchannels;
    made->m_Type = kTypeUser;
    made->m_Format = format;
    made->m_Bits = bits;
    made->m_Frequency = static_cast<float>(exinfo->defaultfrequency);
    made->m_Mode = (mode & kLoopNormal ? kLoopNormal : kLoopOff) | (mode & kMode3D ? kMode3D : kMode2D);
    m_Sounds.push_back(made);
    *sound = made;
    return kOK;
}

int System::ChooseSlot(int priority)
{
    int victim = -1;
    for (size_t i = 0; i < m_Voices.size(); ++i)
    {
        const Voice& voice = m_Voices[i];
        if (!voice.active)
            return static_cast<int>(i);
        // The least important voice (the highest number), the oldest of
        // equals; only one less important than the newcomer is taken.
        if (voice.priority < priority)
            continue;
        if (victim < 0 || voice.priority > m_Voices[victim].priority ||
            (voice.priority == m_Voices[victim].priority && voice.startOrder < m_Voices[victim].startOrder))
            victim = static_cast<int>(i);
    }
    return victim;
}

Result System::StartVoice(int channelIndex, Sound* sound, DSP* dsp, bool paused, Channel* channel)
{
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = Channel();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_Initialized)
        return kErrInitialization;
    const int priority = sound != nullptr ? sound->m_Priority : 128;
    int slot = channelIndex;
    if (channelIndex < 0)
        slot = ChooseSlot(priority);
    else if (static_cast<size_t>(channelIndex) >= m_Voices.size())
        return kErrInvalidParam;
    if (slot < 0)
        return kErrChannelAlloc;
    SoundStream* live = sound != nullptr && sound->m_Stream != nullptr && sound->m_Stream->Live()
                            ? sound->m_Stream.get()
                            : nullptr;
    if (live != nullptr)
    {
        // A live stream has one voice: an earlier one ends, and the new
        // one starts on what the next read gives.
        for (Voice& other : m_Voices)
            if (other.active && other.sound == sound)
                FreeVoice(other);
        live->Discard(live->Frames());
    }
    Voice& voice = m_Voices[slot];
    FreeVoice(voice);
    const uint32_t generation = voice.generation + 1;
    voice = Voice();
    if (live != nullptr)
        voice.position = static_cast<double>(live->First());
    voice.generation = generation;
    voice.active = true;
    voice.sound = sound;
    voice.dsp = dsp;
    voice.group = m_Master.get();
    voice.startOrder = ++m_StartCounter;
    voice.paused = paused;
    voice.priority = priority;
    voice.frequency = sound != nullptr ? sound->m_Frequency : static_cast<float>(m_SampleRate);
    voice.mode = sound != nullptr ? sound->m_Mode : (kLoopNormal | kMode2D);
    *channel = Channel(this, static_cast<uint32_t>(slot), generation);
    return kOK;
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    return StartVoice(channelIndex, sound, nullptr, paused, channel);
}

Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    if (dsp == nullptr || dsp->m_Read == nullptr)
        return kErrInvalidParam;
    return StartVoice(channelIndex, nullptr, dsp, paused, channel);
}

Result System::getChannelsPlaying(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    *count = 0;
    for (const Voice& voice : m_Voices)
        *count += voice.active ? 1 : 0;
    return kOK;
}

Result System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (hi)
        *hi = static_cast<unsigned int>(m_Clock >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(m_Clock & 0xFFFFFFFFu);
    return kOK;
}

// ---- 3D update ----------------------------------------------------------------

void System::Update3D()
{
    Vector forward = m_ListenerForward, up = m_ListenerUp;
    Vector right = Cross(up, forward);
    const float rightLength = std::sqrt(Dot(right, right));
    if (rightLength > 1e-6f)
        right = {right.x / rightLength, right.y / rightLength, right.z / rightLength};
    else
        right = {1, 0, 0};
    for (size_t i = 0; i < m_Voices.size(); ++i)
    {
        Voice& voice = m_Voices[i];
        if (!voice.active || !(voice.mode & kMode3D))
            continue;
        const uint32_t generation = voice.generation;
        const Vector offset = Sub(voice.position3D, m_ListenerPosition);
        const float distance = std::sqrt(Dot(offset, offset)) / m_DistanceFactor;
        float gain;
        if (m_Rolloff != nullptr)
            // The callback may stop or start voices, this one included.
            gain = m_Rolloff(Channel(this, static_cast<uint32_t>(i), generation), distance);
        else
        {
            const float d = std::max(distance, voice.minDistance);
            gain = voice.minDistance / std::max(voice.minDistance + m_RolloffScale * (d - voice.minDistance), 1e-6f);
        }
        if (!voice.active || voice.generation != generation)
            continue;
        voice.gain3D = Finite(gain) ? Clamp(gain, 0, 1) : 0;
        float pan = distance > 1e-6f ? Dot(offset, right) / (distance * m_DistanceFactor) : 0;
        pan *= 1 - voice.spread3D / 360;
        voice.pan3D = Clamp(pan, -1, 1);
    }
}

// ---- mixing and pumping -----------------------------------------------------

void System::MixVoice(Voice& voice, float* out, unsigned int frames, uint64_t clock)
{
    unsigned int begin = 0;
    if (voice.hasDelay)
    {
        if (voice.delayStart >= clock + frames)
            return;
        if (voice.delayStart > clock)
            begin = static_cast<unsigned int>(voice.delayStart - clock);
    }

    float gain = voice.mute ? 0.f : voice.volume;
    float pan = voice.pan;
    if (voice.mode & kMode3D)
    {
        const float level = voice.panLevel3D;
        gain *= 1 - level + level * voice.gain3D;
        pan = Clamp((1 - level) * voice.pan + level * voice.pan3D, -1, 1);
    }
    // Balance: the centre keeps both sides whole, a side fades the other.
    const float left = gain * std::min(1.f, 1 - pan);
    const float right = gain * std::min(1.f, 1 + pan);

    if (voice.dsp != nullptr)
    {
        // A custom unit played as a voice: its read makes the samples.
        std::vector<float> in((frames - begin) * m_OutputChannels, 0.f), made(in.size(), 0.f);
        DSP* dsp = voice.dsp;
        dsp->m_Read(dsp, in.data(), made.data(), frames - begin, m_OutputChannels, m_OutputChannels);
        for (unsigned int f = 0; f < frames - begin; ++f)
        {
            out[(begin + f) * 2] += made[f * m_OutputChannels] * left;
            out[(begin + f) * 2 + 1] += made[f * m_OutputChannels + (m_OutputChannels > 1 ? 1 : 0)] * right;
        }
        return;
    }

    Sound& sound = *voice.sound;
    const int channels = sound.m_Channels;
    SoundStream* stream = sound.m_Stream.get();
    // A live stream holds no start to go back to.
    const bool loop = (voice.mode & kLoopNormal) != 0 && (stream == nullptr || !stream->Live());
    const double step = voice.frequency / m_SampleRate;
    double position = voice.position;
    const int second = channels > 1 ? 1 : 0;
    if (step <= 0)
        return;
    if (stream != nullptr)
    {
        // What the voice has passed goes (of a live stream); then what this
        // block reads, and the frame after it for interpolation.
        stream->Discard(static_cast<uint64_t>(position));
        const uint32_t generation = voice.generation;
        stream->Fill(static_cast<uint64_t>(position + step * (frames - begin)) + 2);
        // The read may have stopped the voice or released the sound.
        if (!voice.active || voice.generation != generation)
            return;
    }
    // Frame i of the sound is at samples + (i - first) * channels.
    const uint64_t first = stream != nullptr ? stream->First() : 0;
    const float* samples = sound.GetSamples();
    const uint64_t available = sound.GetFrameCount();
    const double length = static_cast<double>(available);
    // A stream that has not ended waits at the end of what it holds, and
    // goes on from there once more has arrived.
    const bool waiting = stream != nullptr && !stream->Finished();
    if (available <= first)
    {
        if (!waiting)
            FreeVoice(voice);
        return;
    }

    unsigned int f = begin;
    if (step == 1.0 && position == std::floor(position))
    {
        // The common case: the clip at the output's rate, no interpolation.
        uint64_t index = static_cast<uint64_t>(position);
        while (f < frames)
        {
            const uint64_t run = std::min<uint64_t>(frames - f, available - index);
            const float* s = samples + (index - first) * channels;
            float* o = out + f * 2;
            for (uint64_t k = 0; k < run; ++k, s += channels, o += 2)
            {
                o[0] += s[0] * left;
                o[1] += s[second] * right;
            }
            f += static_cast<unsigned int>(run);
            index += run;
            if (index >= available)
            {
                if (waiting)
                    break;
                if (!loop)
                {
                    FreeVoice(voice);
                    return;
                }
                index = 0;
            }
        }
        voice.position = static_cast<double>(index);
        return;
    }

    for (; f < frames; ++f)
    {
        if (position >= length)
        {
            if (waiting)
                break;
            if (!loop)
            {
                FreeVoice(voice);
                return;
            }
            position = std::fmod(position, length);
        }
        const uint64_t i0 = static_cast<uint64_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(i0));
        uint64_t i1 = i0 + 1;
        bool haveNext = true;
        if (i1 >= available)
        {
            // The next frame of a stream has not arrived: wait for it.
            if (waiting)
                break;
            i1 = 0;
            haveNext = loop;
        }
        const float* a = samples + (i0 - first) * channels;
        const float* b = samples + (i1 - first) * channels;
        const float l = a[0] + ((haveNext ? b[0] : 0.f) - a[0]) * frac;
        const float r = a[second] + ((haveNext ? b[second] : 0.f) - a[second]) * frac;
        out[f * 2] += l * left;
        out[f * 2 + 1] += r * right;
        position += step;
    }
    if (position >= length && !loop && !waiting)
    {
        FreeVoice(voice);
        return;
    }
    voice.position = loop && !waiting && position >= length ? std::fmod(position, length) : position;
}

void System::MixGroup(ChannelGroup& group, unsigned int frames, uint64_t clock)
{
    const size_t samples = static_cast<size_t>(frames) * m_OutputChannels;
    group.m_Mix.assign(samples, 0.f);
    // Slots are read afresh on every step: a callback of an earlier step
    // may have stopped or started any voice.
    for (size_t i = 0; i < m_Voices.size(); ++i)
    {
        Voice& voice = m_Voices[i];
        if (!voice.active || voice.group != &group || voice.paused)
            continue;
        bool held = false;
        for (ChannelGroup* g = &group; g != nullptr; g = g->m_Parent)
            held = held || g->m_Paused;
        if (held)
            continue;
        // (A reverb made by a read callback during this block gets sends
        // from the next block on.)
        const float send = m_Reverbs.empty() || m_ReverbSend.size() != samples
                               ? 0.f
                               : MillibelsToGain(static_cast<float>(voice.reverbRoom));
        if (send <= 0.f)
        {
            MixVoice(voice, group.m_Mix.data(), frames, clock);
            continue;
        }
        // A voice that feeds the reverbs is mixed apart once, then added
        // to its group and, at its groups' volume, to the send.
        m_VoiceScratch.assign(samples, 0.f);
        MixVoice(voice, m_VoiceScratch.data(), frames, clock);
        const float toSend = send * GroupChainVolume(&group);
        float* mix = group.m_Mix.data();
        for (size_t s = 0; s < samples; ++s)
        {
            mix[s] += m_VoiceScratch[s];
            m_ReverbSend[s] += m_VoiceScratch[s] * toSend;
        }
    }
    for (size_t c = 0; c < group.m_Children.size(); ++c)
    {
        ChannelGroup* child = group.m_Children[c];
        MixGroup(*child, frames, clock);
        // A callback below may have changed this group's children.
        if (c >= group.m_Children.size() || group.m_Children[c] != child)
            continue;
        const float volume = child->m_Mute ? 0.f : child->m_Volume;
        if (volume == 0.f)
            continue;
        const float* in = child->m_Mix.data();
        float* mix = group.m_Mix.data();
        for (size_t s = 0; s < samples; ++s)
            mix[s] += in[s] * volume;
    }
    for (size_t d = 0; d < group.m_DSPs.size(); ++d)
    {
        DSP* dsp = group.m_DSPs[d];
        if (dsp->m_Bypass || !dsp->m_Active || (dsp->m_Read == nullptr && !dsp->m_Effect))
            continue;
        m_Scratch.assign(group.m_Mix.begin(), group.m_Mix.end());
        if (dsp->m_Effect)
            dsp->m_Effect->Process(dsp->m_Parameters, m_Scratch.data(), group.m_Mix.data(), frames, m_OutputChannels,
                                   m_SampleRate);
        else if (dsp->m_Read(dsp, m_Scratch.data(), group.m_Mix.data(), frames, m_OutputChannels, m_OutputChannels) !=
                 kOK)
            std::copy(m_Scratch.begin(), m_Scratch.end(), group.m_Mix.begin());
        // The read may have changed the chain (removed or released units).
        if (d >= group.m_DSPs.size() || group.m_DSPs[d] != dsp)
            --d;
        for (float& s : group.m_Mix)
            if (!Finite(s))
                s = 0.f;
    }
}

float System::GroupChainVolume(const ChannelGroup* group) const
{
    float volume = 1;
    for (const ChannelGroup* g = group; g != nullptr && g != m_Master.get(); g = g->m_Parent)
        volume *= g->m_Mute ? 0.f : g->m_Volume;
    return volume;
}

void System::MixReverbs(float* mix, unsigned int frames)
{
    const size_t samples = static_cast<size_t>(frames) * m_OutputChannels;
    if (m_ReverbSend.size() != samples)
        m_ReverbSend.assign(samples, 0.f);
    for (const std::unique_ptr<Reverb>& reverb : m_Reverbs)
    {
        const Vector offset = Sub(m_ListenerPosition, reverb->m_Position);
        const float distance = std::sqrt(Dot(offset, offset));
        float weight = 0;
        if (!reverb->m_Active)
            weight = 0;
        else if (distance <= reverb->m_MinDistance)
            weight = 1;
        else if (distance < reverb->m_MaxDistance)
            weight = (reverb->m_MaxDistance - distance) / (reverb->m_MaxDistance - reverb->m_MinDistance);
        reverb->m_Weight = Finite(weight) ? weight : 0.f;
        // The room keeps ringing while its weight is zero only if it is
        // fed; an inactive reverb takes no input and is not processed.
        if (!reverb->m_Active || reverb->m_Parameters.empty())
            continue;
        m_Scratch.resize(samples);
        reverb->m_Effect->Process(reverb->m_Parameters, m_ReverbSend.data(), m_Scratch.data(), frames,
                                  m_OutputChannels, m_SampleRate);
        for (size_t s = 0; s < samples; ++s)
            mix[s] += m_Scratch[s] * reverb->m_Weight;
    }
}

void System::RenderBlockLocked(float* out, unsigned int frames)
{
    m_Mixing = true;
    if (!m_Reverbs.empty())
        m_ReverbSend.assign(static_cast<size_t>(frames) * m_OutputChannels, 0.f);
    MixGroup(*m_Master, frames, m_Clock);
    if (!m_Reverbs.empty())
    {
        MixReverbs(m_Master->m_Mix.data(), frames);
        for (float& s : m_Master->m_Mix)
            if (!Finite(s))
                s = 0.f;
    }
    m_Mixing = false;
    m_DeadGroups.clear();
    m_DeadDSPs.clear();
    for (Sound* sound : m_DeadSounds)
        delete sound;
    m_DeadSounds.clear();
    const float volume = m_Master->m_Mute ? 0.f : m_Master->m_Volume;
    const size_t samples = static_cast<size_t>(frames) * m_OutputChannels;
    // Voices that add up past full scale would clip at the device: a frame
    // whose peak would pass it lowers the gain at once to what it allows,
    // and the gain comes back to 1 over about 50 ms. Below full scale the
    // output is the mix itself.
    const float release = 1.f - std::exp(-1.f / (0.05f * static_cast<float>(m_SampleRate)));
    const size_t channels = static_cast<size_t>(m_OutputChannels);
    for (size_t frame = 0; frame + channels <= samples; frame += channels)
    {
        float peak = 0.f;
        for (size_t c = 0; c < channels; ++c)
        {
            const float value = m_Master->m_Mix[frame + c] * volume;
            out[frame + c] = Finite(value) ? value : 0.f;
            peak = std::max(peak, std::fabs(out[frame + c]));
        }
        if (peak * m_LimiterGain > 1.f)
            m_LimiterGain = 1.f / peak;
        if (m_LimiterGain < 1.f)
            for (size_t c = 0; c < channels; ++c)
                out[frame + c] = std::clamp(out[frame + c] * m_LimiterGain, -1.f, 1.f);
        if (m_LimiterGain < 1.f)
        {
            m_LimiterGain += (1.f - m_LimiterGain) * release;
            if (m_LimiterGain > 0.9999f)
                m_LimiterGain = 1.f;
        }
    }
    m_Clock += frames;
    if (m_Recorder != nullptr)
        m_Recorder->insert(m_Recorder->end(), out, out + samples);
}

void System::Render(float* out, unsigned int frames)
{
    std::lock_guard<std::recursive_mutex> render(m_RenderLock);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    while (frames > 0)
    {
        const unsigned int block = std::min(frames, m_BlockFrames);
        RenderBlockLocked(out, block);
        out += static_cast<size_t>(block) * m_OutputChannels;
        frames -= block;
    }
}

void System::SetPumpClock(std::function<double()> clock)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_PumpClock = std::move(clock);
    m_PumpStart = -1;
}

void System::SetRecorder(std::vector<float>* interleaved)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Recorder = interleaved;
}

void System::Pump()
{
    const double now = m_PumpClock ? m_PumpClock()
                                   : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!std::isfinite(now))
        return;
    if (m_PumpStart < 0 || now < m_PumpStart)
    {
        m_PumpStart = now - static_cast<double>(m_Clock) / m_SampleRate;
        return;
    }
    uint64_t due = static_cast<uint64_t>((now - m_PumpStart) * m_SampleRate);
    // After a long stall (a debugger, a slow frame) the output skips
    // ahead instead of rendering seconds of sound in one update.
    const uint64_t most = static_cast<uint64_t>(m_SampleRate);
    if (due > m_Clock + most)
    {
        m_PumpStart += static_cast<double>(due - m_Clock - most) / m_SampleRate;
        due = m_Clock + most;
    }
    std::vector<float> block(static_cast<size_t>(m_BlockFrames) * m_OutputChannels);
    while (m_Clock + m_BlockFrames <= due)
        RenderBlockLocked(block.data(), m_BlockFrames);
}

Result System::update()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Initialized)
            return kErrInitialization;
        Update3D();
        // A device renders on its own thread: the update waits for no block.
        if (m_Device)
            return kOK;
    }
    std::lock_guard<std::recursive_mutex> render(m_RenderLock);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Initialized && !m_Device)
        Pump();
    return kOK;
}
}  // namespace AudioKit
