// MoviePlayback: one movie file played on a clock of its own. Its pictures
// are decoded on the media kit's thread; each update (main thread) takes
// the newest picture due by the movie's time, and hands the decoded sound
// track on to the audio clip bound to the movie, a little ahead of the
// time, where the clip's stream reads it. Play, pause, stop (back to the
// start) and looping; a damaged file ends the playback with one logged
// error.
#pragma once

#include <functional>
#include <string>

#include "Platform/MediaKit/MovieDecoder.h"

class AudioClip;
class Object;

class MoviePlayback
{
public:
    // The sound track reaches clips as 16-bit mono at this rate.
    static constexpr int kAudioRate = 22050;
    // Seconds of sound handed to the clip ahead of the movie's time.
    static constexpr double kAudioLead = 0.3;

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Opens the file (pictures RGBA, rows bottom first, as textures hold
    // them); false after one logged error, with the object as its context.
    bool LoadMovieFile(const std::string& path, const Object* context);
    bool IsLoaded() const { return m_Decoder.IsOpen(); }
    int GetMovieWidth() const { return m_Decoder.Info().width; }
    int GetMovieHeight() const { return m_Decoder.Info().height; }
    bool HasAudio() const { return m_Decoder.Info().hasAudio; }
    // Seconds; 0 when the file does not say.
    double GetDuration() const { return m_Decoder.Info().duration; }

    void Play();
    void Pause();
    // Stops and goes back to the start; the clip's queued sound is dropped.
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool GetLoop() const { return m_Loop; }
    // The movie's time now, in seconds from its start.
    double GetMovieTime() const;

    // Advances the movie to the clock; the picture to show when a new one
    // became due (null when the shown one stays). At the end the movie
    // stops, or starts again when it loops.
    const MediaKit::VideoFrame* Update();

    // The clip the sound track goes to (null: none). It is not owned and
    // may be destroyed at any time: it is looked up by its id each time.
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;

    // Where the movie's time comes from (seconds, any origin): the
    // engine's unscaled time by default.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }
    // The one error of this movie, empty while there is none.
    const std::string& GetError() const { return m_Error; }

private:
    double Now() const;
    void FeedAudio(double until);
    bool Restart();
    void Fail(const std::string& error);

    MediaKit::MovieDecoder m_Decoder;
    MediaKit::VideoFrame m_Frame;
    std::function<double()> m_Clock;
    int m_AudioClipID = 0;
    const Object* m_Context = nullptr;
    std::string m_Error;
    bool m_Playing = false;
    bool m_Loop = false;
    bool m_Started = false;
    // The movie time at the last play or pause, and the clock then.
    double m_TimeAtMark = 0;
    double m_ClockAtMark = 0;
    // Movie time where the current pass of the file began (loops add
    // the length of one pass each).
    double m_PassStart = 0;
};
