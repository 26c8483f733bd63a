// AudioClip: creation mode and info, loading the sound, handing out
// channels, the stream instances, and the file-type table.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cctype>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace AudioKit;

namespace
{
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case 2:
    case 10:
    case 12:
    case 13:
    case 17:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

bool NeedsAccurateTime(int type) { return type == 10 || type == 12 || type == 13 || type == 17 || type == 21; }
}  // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip() { Cleanup(); }

uint32_t AudioClip::GetMode() const
{
    uint32_t mode = kLoopNormal | kSoftware | kMPEGSearch | kCustomRolloff3D | (m_3D ? kMode3D : kMode2D);
    if (m_Stream == kCompressedInMemory || m_Stream == kStreamFromDisc)
        mode |= IsCompressedSampleType(m_Type) ? (kCreateCompressedSample | kOpenMemory) : (kOpenMemory | kCreateStream);
    else
        mode |= kOpenMemory;
    if (NeedsAccurateTime(m_Type))
        mode |= kAccurateTime;
    return mode;
}

CreateSoundExInfo AudioClip::GetExInfo() const
{
    CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(m_AudioData.size());
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.format = m_Format;
    info.suggestedsoundtype = m_Type;
    info.userdata = const_cast<AudioClip*>(this);
    return info;
}

Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && m_MoviePlayback != nullptr)
    {
        m_Frequency = 22050;
        m_Channels = 1;
        return manager->CreateFMODSoundFromMovie(this, m_3D);
    }
    if (manager == nullptr || m_AudioData.empty())
        return nullptr;
    const uint32_t mode = GetMode();
    int result = 0;
    Sound* sound = manager->CreateKitSound(reinterpret_cast<const char*>(m_AudioData.data()), GetExInfo(), mode,
                                           m_UseHardware, &result);
    if (sound == nullptr)
    {
        // Damaged or unsupported data: the clip stays silent and says why.
        DebugStringToFile(Format("The audio clip \"%s\" could not be loaded: %s", GetName(), ResultText(result)).c_str(),
                          0, "", __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    if (!(mode & kCreateStream))
    {
        // The kit holds its own copy of the samples.
        m_AudioData.clear();
        m_AudioData.shrink_to_fit();
    }
    return sound;
}

void AudioClip::Cleanup()
{
    for (auto& [sound, channel] : m_StreamInstances)
    {
        if (channel)
            channel.stop();
        if (sound != nullptr && sound != m_Sound)
            sound->release();
    }
    m_StreamInstances.clear();
    if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;
}

bool AudioClip::LoadSound()
{
    // The bytes of a decompressed clip are gone once its sound exists; a
    // second load keeps that sound instead of ending up with none.
    if (m_AudioData.empty() && m_Sound != nullptr)
        return true;
    Cleanup();
    Sound* sound = CreateSound();
    if (sound == nullptr)
        return false;
    m_Sound = sound;
    m_Loaded = true;
    const uint32_t mode = GetMode();
    if ((mode & kCreateStream) && !m_UseHardware)
        m_StreamInstances.emplace_back(sound, Channel());
    int type = 0, format = 0, channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr);
    m_Frequency = static_cast<int>(frequency);
    uint32_t soundMode = 0;
    sound->getMode(&soundMode);
    m_3D = (soundMode & kMode3D) != 0;
    if (m_UseHardware && (mode & kCreateStream))
    {
        // Hardware streams are made per play.
        m_StreamInstances.clear();
        sound->release();
        m_Sound = nullptr;
    }
    return true;
}

bool AudioClip::ReadyToPlay()
{
    if (m_Loaded)
        return true;
    return LoadSound();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadThreaded) == kDidLoadThreaded && m_Loaded)
        return;
    LoadSound();
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    LoadSound();
}

Channel AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return Channel();
    const uint32_t mode = GetMode();
    Channel channel;
    if (m_MoviePlayback != nullptr)
    {
        // The movie's one stream: a new channel takes it over.
        if (m_Sound != nullptr)
            channel = manager->GetFreeChannel(m_Sound, true);
    }
    else if (!(mode & kCreateStream))
    {
        if (m_Sound != nullptr)
            channel = manager->GetFreeChannel(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        // One hardware stream instance at a time.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = manager->CreateKitSound(reinterpret_cast<const char*>(m_AudioData.data()), GetExInfo(), mode, true);
        if (m_Sound != nullptr)
            channel = manager->GetFreeChannel(m_Sound, true);
    }
    else
    {
        for (auto& [sound, held] : m_StreamInstances)
        {
            bool busy = false, paused = false;
            if (held && ((held.isPlaying(&busy) == kOK && busy) || (held.getPaused(&paused) == kOK && paused)))
                continue;
            if (held)
                if (AudioSource* owner = AudioSource::GetAudioSourceFromChannel(held))
                    owner->Stop(held);
            Channel fresh;
            if (manager->GetSystem() != nullptr && manager->GetSystem()->playSound(-1, sound, true, &fresh) == kOK)
            {
                held = fresh;
                channel = fresh;
                break;
            }
        }
        if (!channel)
        {
            Sound* sound = manager->CreateKitSound(reinterpret_cast<const char*>(m_AudioData.data()), GetExInfo(),
                                                   mode, false);
            if (sound != nullptr)
            {
                channel = manager->GetFreeChannel(sound, true);
                m_StreamInstances.emplace_back(sound, channel);
            }
        }
    }
    if (channel)
        channel.setMode(m_3D ? kMode3D : kMode2D);
    return channel;
}

float AudioClip::GetLengthSec() const
{
    Sound* sound = m_Sound != nullptr ? m_Sound : (m_StreamInstances.empty() ? nullptr : m_StreamInstances[0].first);
    if (sound == nullptr)
        return 0;
    unsigned int ms = 0;
    sound->getLength(&ms, kTimeUnitMS);
    return static_cast<float>(ms) / 1000.f;
}

void AudioClip::Set3D(bool threeD)
{
    m_3D = threeD;
    const uint32_t mode = threeD ? kMode3D : kMode2D;
    if (m_Sound != nullptr)
        m_Sound->setMode(mode);
    for (auto& [sound, channel] : m_StreamInstances)
        if (channel)
            channel.setMode(mode);
}

void AudioClip::Reload()
{
    if (!m_AudioData.empty())
    {
        LoadSound();
        return;
    }
    Cleanup();
    m_Loaded = false;
    GetPersistentManager().ReloadFromDisk(this);
}

bool AudioClip::SetAudioData(const uint8_t* data, size_t size, bool threeD, bool useHardware, int streamMode,
                             int type, int format)
{
    m_AudioData.assign(data, data + size);
    m_3D = threeD;
    m_UseHardware = useHardware;
    m_Stream = streamMode;
    m_Type = type;
    m_Format = format;
    Cleanup();
    m_Loaded = false;
    return LoadSound();
}

int AudioClip::GetFormatFromExtension(const std::string& extension)
{
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "ogg")
        return 14;
    if (lower == "mp2" || lower == "mp3")
        return 13;
    if (lower == "wav")
        return 20;
    if (lower == "it")
        return 10;
    if (lower == "xm")
        return 21;
    if (lower == "s3m")
        return 17;
    if (lower == "mod")
        return 12;
    return 0;
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    const int type = GetFormatFromExtension(extension);
    return type != 0 && type != 14;
}
