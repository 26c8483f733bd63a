// AudioClip: creation mode and info, loading the sound, handing out
// channels, the stream instances, and the file-type table.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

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

bool IsTrackerType(int type) { return type == 10 || type == 12 || type == 17 || type == 21; }

// Where the kit's reads of a download stand.
struct WWWCursor
{
    WWW* www;
    unsigned int position;
    unsigned int estimatedSize;
};

// The URL's extension, lower-cased; a query or fragment is no part of it.
std::string URLExtension(const std::string& url)
{
    std::string extension = GetPathNameExtension(url.substr(0, url.find_first_of("?#")));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
}  // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip()
{
    Cleanup();
    if (m_StreamData != nullptr)
    {
        m_StreamData->SetAudioClip(nullptr);
        m_StreamData->Release();
        m_StreamData = nullptr;
    }
}

uint32_t AudioClip::GetMode() const
{
    uint32_t mode = kLoopNormal | kSoftware | kMPEGSearch | kCustomRolloff3D | (m_3D ? kMode3D : kMode2D);
    if (m_ExternalStream)
        mode |= kCreateStream;
    else if (m_UserSound)
        mode |= kOpenUser | (m_UserIsStream ? kCreateStream : 0u);
    else if (!m_StreamingInfo.path.empty())
        mode |= kCreateStream;
    else if (m_Stream == kCompressedInMemory || m_Stream == kStreamFromDisc)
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
    if (m_UserSound)
    {
        // SetUserSound keeps this within the field.
        info.length = static_cast<unsigned int>(m_Channels) * m_UserLengthSamples * 4u;
        info.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        info.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    }
    if (!m_StreamingInfo.path.empty())
    {
        info.length = m_StreamingInfo.size;
        info.fileoffset = m_StreamingInfo.offset;
    }
    return info;
}

Sound* AudioClip::CreateExternalSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_MoviePlayback != nullptr)
    {
        // The sound track as the movie hands it on: mono at its rate.
        m_Frequency = MoviePlayback::kAudioRate;
        m_Channels = 1;
        return manager->CreateKitSoundFromMovie(this, m_3D);
    }
    // A clip that waits for the whole download gets its sound only then.
    if (m_StreamData == nullptr || (!m_StreamWhileDownloading && !m_StreamData->IsDone()))
        return nullptr;
    return manager->CreateKitSoundFromWWW(m_StreamData, m_3D, m_Type, m_Format, m_Frequency, m_Channels,
                                          m_StreamWhileDownloading, m_CompressedInMemory);
}

Sound* AudioClip::CreateSound()
{
    if (m_ExternalStream)
        return CreateExternalSound();
    AudioManager* manager = GetAudioManagerPtr();
    const bool fromFile = !m_StreamingInfo.path.empty();
    if (manager == nullptr || (!m_UserSound && !fromFile && m_AudioData.empty()))
        return nullptr;
    const uint32_t mode = GetMode();
    int result = 0;
    // The kit knows a user sound by the clip's name.
    const char* nameOrData = m_UserSound ? GetName()
                             : fromFile  ? m_StreamingInfo.path.c_str()
                                         : reinterpret_cast<const char*>(m_AudioData.data());
    Sound* sound = manager->CreateKitSound(nameOrData, GetExInfo(), mode, m_UseHardware, &result);
    if (sound == nullptr)
    {
        // Damaged or unsupported data: the clip stays silent and says why.
        DebugStringToFile(Format("The audio clip \"%s\" could not be loaded: %s", GetName(), ResultText(result)).c_str(),
                          0, "", __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    if (!(mode & kCreateStream) && !m_UserSound)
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
    // A clip streaming a download makes a fresh sound for every play.
    if ((mode & kCreateStream) && !m_UseHardware && !IsStreamingWhileDownloading())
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
    // A clip of its own bytes (or of script samples) made its sound, or
    // failed to, when it was loaded: it is ready at once.
    if (!m_ExternalStream || m_Loaded)
        return true;
    // A clip of outside data tries again at every play: the download may
    // have finished, or its header arrived, since.
    return LoadSound();
}

bool AudioClip::InitStream(WWW* streamData, MoviePlayback* movie, bool stream, bool compressed, int type)
{
    if (streamData != nullptr)
    {
        const std::string url = streamData->GetUrl() != nullptr ? streamData->GetUrl() : "";
        const std::string extension = URLExtension(url);
        if (type == 0)
            type = GetFormatFromExtension(extension);
        m_Type = type;
        if (type == 0)
        {
            ErrorStringObject(
                Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()),
                this);
            return false;
        }
        if (stream && IsTrackerType(type))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                              "downloaded before they can play.",
                              this);
            return false;
        }
        if (type == kTypeOggVorbis)
        {
            ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", extension.c_str()), this);
            return false;
        }
        m_StreamData = streamData;
        streamData->SetAudioClip(this);
        streamData->Retain();
        m_ExternalStream = true;
        m_StreamWhileDownloading = stream;
        m_CompressedInMemory = compressed;
        // Whether a sound exists yet decides nothing: every play tries again.
        LoadSound();
    }
    if (movie != nullptr)
        BindMovie(movie);
    return true;
}

Result AudioClip::WWWOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    WWW* www = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (www == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return kErrInvalidParam;
    www->LockPartialData();
    const int received = www->GetPartialSize();
    if (received <= 0)
    {
        www->UnlockPartialData();
        return kErrNotReady;
    }
    // The whole download's size as far as its progress tells; a progress of
    // 0 (no length given) or anything that is no share gives the largest.
    const double estimate = (1.0 / static_cast<double>(www->GetProgress())) * static_cast<double>(received);
    const unsigned int size = estimate >= 0.0 && estimate < 4294967295.0 ? static_cast<unsigned int>(estimate)
                                                                          : 4294967295u;
    *fileSize = size;
    *handle = www;
    *userData = new WWWCursor{www, 0, size};
    www->UnlockPartialData();
    return kOK;
}

Result AudioClip::WWWClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return kErrInvalidParam;
    delete static_cast<WWWCursor*>(userData);
    return kOK;
}

Result AudioClip::WWWRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
{
    WWWCursor* cursor = static_cast<WWWCursor*>(userData);
    if (handle == nullptr || cursor == nullptr || bytesRead == nullptr)
        return kErrInvalidParam;
    *bytesRead = 0;
    WWW& www = *cursor->www;
    www.LockPartialData();
    const int partial = www.GetPartialSize();
    const unsigned int received = partial > 0 ? static_cast<unsigned int>(partial) : 0u;
    if (received < cursor->position)
    {
        www.UnlockPartialData();
        return kErrNotReady;
    }
    const unsigned int n = std::min(received - cursor->position, size);
    if (n > 0)
        std::memcpy(buffer, www.GetPartialData() + cursor->position, n);
    cursor->position += n;
    *bytesRead = n;
    // Fewer bytes than asked are the end of the file only once the download
    // is done: before, the rest is not here yet (a download that gives no
    // length has no other end the kit could know).
    const bool done = www.IsDownloadingDone();
    www.UnlockPartialData();
    if (n == size)
        return kOK;
    return done ? kErrFileEOF : kErrNotReady;
}

Result AudioClip::WWWSeek(void* handle, unsigned int position, void* userData)
{
    WWWCursor* cursor = static_cast<WWWCursor*>(userData);
    if (handle == nullptr || cursor == nullptr)
        return kErrInvalidParam;
    WWW& www = *cursor->www;
    www.LockPartialData();
    const int partial = www.GetPartialSize();
    const unsigned int received = partial > 0 ? static_cast<unsigned int>(partial) : 0u;
    Result result = kOK;
    if (position > received || position > cursor->estimatedSize)
        result = kErrFileCouldNotSeek;
    else
        cursor->position = position;
    www.UnlockPartialData();
    return result;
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
    else if (IsStreamingWhileDownloading())
    {
        // Each play reads the download from its start, as far as it has come.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateSound();
        if (m_Sound != nullptr)
            channel = manager->GetFreeChannel(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        // One hardware stream instance at a time.
        if (m_Sound != nullptr)
            m_Sound->release();
        const char* nameOrData = m_StreamingInfo.path.empty() ? reinterpret_cast<const char*>(m_AudioData.data())
                                                              : m_StreamingInfo.path.c_str();
        m_Sound = manager->CreateKitSound(nameOrData, GetExInfo(), mode, true);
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
            Sound* sound = CreateSound();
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
    // A movie's sound track has the movie's length, not the clip's.
    if (m_MoviePlayback != nullptr)
        return 0;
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
    // A clip of outside data, or of script samples, is on no disk: its
    // sound is made again from the request, the movie or the script.
    if (!m_AudioData.empty() || m_ExternalStream || m_UserSound)
    {
        m_Loaded = false;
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

bool AudioClip::ReadStreamedDataPlace(CachedReader& reader, StreamedBinaryRead<false>& transfer)
{
    reader.SetActiveResourceImage(kStreamingResourceImage);
    const bool found = transfer.ReadStreamingInfo(&m_StreamingInfo);
    reader.ClearActiveResourceImage();
    if (found)
        m_AudioData.clear();
    return found;
}

bool AudioClip::SetUserSound(int channels, int frequency, unsigned int samplesPerChannel, bool stream)
{
    // The creation info gives the length in bytes as a 32-bit count.
    if (channels < 1 || static_cast<uint64_t>(channels) * samplesPerChannel * 4u > 0xffffffffu)
    {
        ErrorStringObject(Format("The audio clip \"%s\" cannot hold %u samples of %d channels", GetName(),
                                 samplesPerChannel, channels),
                          this);
        return false;
    }
    IAudioScriptFilterBridge* bridge = GetIAudioScriptFilterBridge();
    const ScriptingObjectPtr instance = bridge != nullptr ? bridge->GetScriptObject(*this) : ScriptingObjectPtr();
    ScriptingMethodPtr reader, setPosition;
    if (instance)
    {
        reader = bridge->FindMethod(instance, "InvokePCMReaderCallback_Internal", 1);
        setPosition = bridge->FindMethod(instance, "InvokePCMSetPositionCallback_Internal", 1);
    }
    if (!reader || !setPosition)
    {
        ErrorStringObject(Format("The audio clip \"%s\" has no script reader to take its samples from", GetName()),
                          this);
        return false;
    }
    Cleanup();
    m_Loaded = false;
    m_AudioData.clear();
    m_UserSound = true;
    m_UserLengthSamples = samplesPerChannel;
    m_UserIsStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = kFormatPCMFloat;
    m_ScriptDomain = bridge->GetDomain();
    m_PCMReaderCallbackMethod = reader.method;
    m_PCMSetPositionCallbackMethod = setPosition.method;
    return LoadSound();
}

namespace
{
// What one script callback of a user sound needs, taken from the clip
// while the kit's lock keeps it alive: the script code runs without that
// lock, and may destroy the clip.
struct ClipScriptCall
{
    IAudioScriptFilterBridge* bridge = nullptr;
    AudioManager* manager = nullptr;
    ScriptingDomainPtr domain = nullptr;
    AudioScriptFilterCall call;
};

bool PrepareClipScriptCall(Sound* sound, bool reader, ClipScriptCall& out)
{
    void* data = nullptr;
    if (sound == nullptr || sound->getUserData(&data) != kOK || data == nullptr)
        return false;
    const AudioClip& clip = *static_cast<const AudioClip*>(data);
    out.bridge = GetIAudioScriptFilterBridge();
    out.manager = GetAudioManagerPtr();
    if (out.bridge == nullptr || out.manager == nullptr || out.manager->GetSystem() == nullptr)
        return false;
    if (!clip.FillScriptCall(reader, out.call, out.domain))
        return false;
    // The clip's script object exists since SetUserSound: this only reads it.
    out.call.instance = out.bridge->GetScriptObject(const_cast<AudioClip&>(clip));
    return static_cast<bool>(out.call.instance);
}
}  // namespace

bool AudioClip::FillScriptCall(bool reader, AudioScriptFilterCall& call, ScriptingDomain*& domain) const
{
    call.method = reader ? m_PCMReaderCallbackMethod : m_PCMSetPositionCallbackMethod;
    call.ownerInstanceID = GetInstanceID();
    domain = m_ScriptDomain;
    return m_UserSound && static_cast<bool>(call.method);
}

Result AudioClip::ScriptPCMReadCallback(Sound* sound, void* data, unsigned int byteCount)
{
    ClipScriptCall prepared;
    const int count = static_cast<int>(byteCount / sizeof(float));
    if (data == nullptr || count <= 0 || !PrepareClipScriptCall(sound, true, prepared))
        return kOK;
    // Script code takes the engine's locks, which another thread may hold
    // while it waits for the kit.
    System::ScopedUnlock unlocked(*prepared.manager->GetSystem());
    AudioScriptThreadScope attach(*prepared.bridge, prepared.domain);
    if (!attach.IsAttached())
        return kOK;
    ScriptingArrayPtr array;
    prepared.manager->GetScriptBufferManager().GetPCMReadArray(count, array);
    if (!array)
        return kOK;
    if (!prepared.bridge->InvokeWithArray(prepared.call, array))
        return kOK;
    // Whole samples only: a count that is no multiple of 4 leaves the
    // last bytes as they were rather than read past the array.
    std::memcpy(data, prepared.bridge->GetFloats(array), static_cast<size_t>(count) * sizeof(float));
    return kOK;
}

Result AudioClip::ScriptPCMSetPositionCallback(Sound* sound, int, unsigned int position, uint32_t)
{
    ClipScriptCall prepared;
    if (!PrepareClipScriptCall(sound, false, prepared))
        return kOK;
    System::ScopedUnlock unlocked(*prepared.manager->GetSystem());
    AudioScriptThreadScope attach(*prepared.bridge, prepared.domain);
    if (attach.IsAttached())
        prepared.bridge->InvokeWithInt(prepared.call, static_cast<int32_t>(position));
    return kOK;
}
