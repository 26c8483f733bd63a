// A movie file on its own clock: pictures due by its time, its sound
// track handed to the bound clip, looping and stopping (see
// MoviePlayback.h).
#include "Runtime/Video/MoviePlayback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A picture is due when the clock reaches its time within this: clock
// arithmetic (differences of large times) is off by far less.
constexpr double kClockSlack = 1e-6;
}  // namespace

MoviePlayback::MoviePlayback() = default;

MoviePlayback::~MoviePlayback()
{
    // No more sound comes for the clip: its stream plays silence.
    if (AudioClip* clip = GetAudioClip())
        clip->UnbindMovie(this);
}

void MoviePlayback::SetAudioClip(AudioClip* clip) { m_AudioClipID = clip != nullptr ? clip->GetInstanceID() : 0; }

AudioClip* MoviePlayback::GetAudioClip() const
{
    Object* object = m_AudioClipID != 0 ? Object::IDToPointerNoThreadCheck(m_AudioClipID) : nullptr;
    return IsDerivedFromClass<AudioClip>(object) ? static_cast<AudioClip*>(object) : nullptr;
}

double MoviePlayback::Now() const
{
    if (m_Clock)
        return m_Clock();
    if (Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        return static_cast<TimeManager*>(manager)->GetUnscaledTime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool MoviePlayback::LoadMovieFile(const std::string& path, const Object* context)
{
    m_Context = context;
    m_Error.clear();
    m_Playing = m_Started = false;
    m_TimeAtMark = m_PassStart = 0;
    MediaKit::DecodeOptions options;
    options.bottomRowFirst = true;
    // The device takes these pixels as they are.
    options.rgba = true;
    options.audioRate = kAudioRate;
    options.audioChannels = 1;
    if (!m_Decoder.Open(path, options))
    {
        Fail(m_Decoder.Error());
        return false;
    }
    return true;
}

void MoviePlayback::Fail(const std::string& error)
{
    if (!m_Error.empty())
        return;
    m_Error = error;
    m_Playing = false;
    if (m_Context != nullptr)
        ErrorStringForObject(error, *m_Context);
    else
        ErrorString(error);
}

double MoviePlayback::GetMovieTime() const
{
    return m_Playing ? m_TimeAtMark + (Now() - m_ClockAtMark) : m_TimeAtMark;
}

void MoviePlayback::Play()
{
    if (m_Playing || !IsLoaded() || !m_Error.empty())
        return;
    if (!m_Started)
    {
        m_Decoder.Start();
        m_Started = true;
    }
    m_ClockAtMark = Now();
    m_Playing = true;
}

void MoviePlayback::Pause()
{
    if (!m_Playing)
        return;
    m_TimeAtMark = GetMovieTime();
    m_Playing = false;
}

void MoviePlayback::Stop()
{
    m_Playing = false;
    m_TimeAtMark = m_PassStart = 0;
    if (AudioClip* clip = GetAudioClip())
        clip->ClearQueuedAudioData();
    if (m_Started && m_Error.empty() && !m_Decoder.Rewind())
        Fail(m_Decoder.Error());
    m_Started = false;
}

bool MoviePlayback::Restart()
{
    if (!m_Decoder.Rewind())
    {
        Fail(m_Decoder.Error());
        return false;
    }
    m_Decoder.Start();
    return true;
}

void MoviePlayback::FeedAudio(double until)
{
    AudioClip* clip = GetAudioClip();
    if (clip == nullptr)
        return;
    // The decoder's time counts from the current pass of the file.
    double passUntil = until - m_PassStart;
    if (GetDuration() > 0)
        passUntil = std::min(passUntil, GetDuration());
    int16_t chunk[2048];
    while (m_Decoder.NextAudioTime() < passUntil)
    {
        // The sound is waited for as the pictures are: the decoder reads
        // it ahead of them, a second at most beyond what was taken.
        if (m_Decoder.QueuedAudioSamples() == 0 &&
            !m_Decoder.WaitForAudio(m_Decoder.NextAudioTime() + 1.0 / kAudioRate))
            return;
        const double left = passUntil - m_Decoder.NextAudioTime();
        const size_t wanted = std::min<size_t>(2048, size_t(std::ceil(left * kAudioRate)));
        const size_t got = m_Decoder.ReadAudio(chunk, std::max<size_t>(wanted, 1));
        if (got == 0)
            return;
        clip->QueueAudioData(chunk, got * sizeof(int16_t));
    }
}

const MediaKit::VideoFrame* MoviePlayback::Update()
{
    if (!m_Playing)
        return nullptr;
    const double time = GetMovieTime();
    bool newPicture = false;
    // At most one restart per update: a movie shorter than a frame
    // (or without a length) must not spin here.
    for (int pass = 0; pass < 2; ++pass)
    {
        double next = 0;
        while (m_Decoder.PeekFrameTime(next) && m_PassStart + next <= time + kClockSlack)
            newPicture = m_Decoder.NextFrame(m_Frame) || newPicture;
        if (!m_Decoder.Finished())
            break;
        const std::string error = m_Decoder.Error();
        if (!error.empty())
        {
            Fail(error);
            break;
        }
        // The end of the file: the movie's length is what the file says,
        // else the end of its last picture.
        const double frame = m_Decoder.Info().frameRate > 0 ? 1.0 / m_Decoder.Info().frameRate : 0;
        double length = GetDuration();
        if (length <= 0)
            length = m_Frame.time + frame;
        if (time < m_PassStart + length)
            break;
        if (!m_Loop || length <= 0)
        {
            m_Playing = false;
            m_TimeAtMark = m_PassStart + length;
            break;
        }
        FeedAudio(m_PassStart + length);
        m_PassStart += length;
        if (!Restart())
            break;
    }
    if (m_Playing)
        FeedAudio(time + kAudioLead);
    return newPicture ? &m_Frame : nullptr;
}
