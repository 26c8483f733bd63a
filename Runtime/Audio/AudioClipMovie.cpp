// The movie half of clips whose data come from outside their fields: a
// clip fed by a movie's sound track through a queue of PCM bytes, which
// the kit's stream of the clip reads on the mixing thread.
#include <cstring>

#include "Runtime/Audio/AudioClip.h"

using namespace AudioKit;

namespace
{
// Room kept for the queue from the start: a stream read never waits for
// it to grow.
constexpr size_t kQueueReserve = 65536;
}  // namespace

void AudioClip::BindMovie(MoviePlayback* movie)
{
    {
        std::lock_guard<std::mutex> guard(m_PCMQueueLock);
        m_PCMQueue.reserve(kQueueReserve);
    }
    m_MoviePlayback = movie;
    m_ExternalStream = true;
    m_Loaded = false;
    LoadSound();
}

void AudioClip::UnbindMovie(const MoviePlayback* movie)
{
    if (movie == nullptr || m_MoviePlayback != movie)
        return;
    m_MoviePlayback = nullptr;
    ClearQueuedAudioData();
}

void AudioClip::QueueAudioData(const void* data, size_t bytes)
{
    if (data == nullptr || bytes == 0)
        return;
    std::lock_guard<std::mutex> guard(m_PCMQueueLock);
    // What the stream has read goes before the queue grows.
    if (m_PCMRead > 0)
    {
        m_PCMQueue.erase(m_PCMQueue.begin(), m_PCMQueue.begin() + static_cast<long>(m_PCMRead));
        m_PCMRead = 0;
    }
    const uint8_t* bytesIn = static_cast<const uint8_t*>(data);
    m_PCMQueue.insert(m_PCMQueue.end(), bytesIn, bytesIn + bytes);
}

bool AudioClip::GetQueuedAudioData(void* data, size_t bytes)
{
    std::lock_guard<std::mutex> guard(m_PCMQueueLock);
    if (m_PCMQueue.size() - m_PCMRead < bytes)
        return false;
    std::memcpy(data, m_PCMQueue.data() + m_PCMRead, bytes);
    m_PCMRead += bytes;
    return true;
}

size_t AudioClip::GetQueuedAudioBytes() const
{
    std::lock_guard<std::mutex> guard(m_PCMQueueLock);
    return m_PCMQueue.size() - m_PCMRead;
}

void AudioClip::ClearQueuedAudioData()
{
    std::lock_guard<std::mutex> guard(m_PCMQueueLock);
    m_PCMQueue.clear();
    m_PCMRead = 0;
}

Result AudioClip::pcmread(Sound* sound, void* data, unsigned int size)
{
    void* user = nullptr;
    if (sound == nullptr || sound->getUserData(&user) != kOK || user == nullptr)
        return kErrInvalidParam;
    AudioClip* clip = static_cast<AudioClip*>(user);
    return clip->GetQueuedAudioData(data, size) ? kOK : kErrNotReady;
}
