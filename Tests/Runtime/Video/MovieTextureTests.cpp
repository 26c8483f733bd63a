// The movie texture without a device, on a clock the tests set: the
// picture due at set times (its colour encodes its number) in the image
// buffer, the right way up; pause, stop and loop; a damaged file's one
// error; its sound track's clip, fed ahead of the movie's time, and its
// tone in the mix of an audio source that plays the clip; the clip going
// with the texture, or before it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Video/MovieTexture.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// The picture number the image buffer shows (RGBA bytes, rows bottom
// first), read in its lower half; -1 when it shows none.
int ShownFrame(MovieTexture& texture)
{
    const uint8_t* pixel = reinterpret_cast<const uint8_t*>(texture.GetImageBuffer()) +
                           (static_cast<size_t>(2) * texture.GetPaddedWidth() + 5) * 4;
    return moviemaker::FrameFromColour(pixel[0], pixel[1], pixel[2]);
}

class MovieTextureTest : public AudioSceneTest
{
protected:
    // No list of classes holds the movie texture: the test registers it.
    void RegisterTestClasses() override { RegisterClass_MovieTexture(); }
    std::string Make(moviemaker::MovieRecipe recipe, const std::string& name = "movie.mkv")
    {
        const std::string path = m_Folder / name;
        EXPECT_EQ("", moviemaker::MakeMovie(path, recipe));
        return path;
    }

    // A texture over the movie, on the test's clock.
    MovieTexture& Load(const std::string& path)
    {
        MovieTexture& texture = *NewObject<MovieTexture>();
        texture.SetName("Intro");
        texture.GetMovie().SetClock([this] { return m_Now; });
        EXPECT_TRUE(texture.LoadMovie(path));
        return texture;
    }

    void At(double seconds)
    {
        m_Now = seconds;
        BaseVideoTexture::UpdateVideoTextures();
    }

    ScopedTempFolder m_Folder;
    double m_Now = 100;  // any origin
};

TEST_F(MovieTextureTest, ThePictureDueAtEachSetTimeIsInTheImageBufferTheRightWayUp)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.topBand = true;
    MovieTexture& texture = Load(Make(recipe));
    EXPECT_EQ(64, texture.GetVideoWidth());
    EXPECT_EQ(48, texture.GetVideoHeight());
    EXPECT_FLOAT_EQ(3.0f, texture.GetDuration());
    EXPECT_FALSE(texture.IsPlaying());
    texture.Play();
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(0, ShownFrame(texture));
    // The band over the picture's top is in the buffer's last rows.
    const uint8_t* top = reinterpret_cast<const uint8_t*>(texture.GetImageBuffer()) +
                         (static_cast<size_t>(47) * texture.GetPaddedWidth() + 5) * 4;
    EXPECT_EQ(255, top[0]);
    EXPECT_EQ(255, top[2]);
    const double times[] = {0.05, 0.1, 0.35, 0.35, 1.0, 2.25, 2.99};
    for (double t : times)
    {
        SCOPED_TRACE(t);
        At(100 + t);
        EXPECT_EQ(int(std::floor(t * 10 + 1e-9)), ShownFrame(texture));
        EXPECT_NEAR(t, texture.GetMovie().GetMovieTime(), 1e-9);
    }
    // Its end: the last picture stays and the texture stops.
    At(103.5);
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(29, ShownFrame(texture));
}

TEST_F(MovieTextureTest, PauseHoldsTheMovieTimeStopGoesBackAndLoopStartsAgain)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 10;
    MovieTexture& texture = Load(Make(recipe));
    texture.Play();
    At(100.32);
    EXPECT_EQ(3, ShownFrame(texture));
    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    At(105);
    EXPECT_EQ(3, ShownFrame(texture));
    texture.Play();
    At(105.3);  // 0.32 + 0.3 into the movie
    EXPECT_EQ(6, ShownFrame(texture));

    texture.Stop();
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(0, texture.GetMovie().GetMovieTime());
    m_Now = 200;
    texture.Play();
    EXPECT_EQ(0, ShownFrame(texture));
    At(200.45);
    EXPECT_EQ(4, ShownFrame(texture));

    texture.SetLoop(true);
    At(201.05);  // past the end of the one-second movie: its second pass
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(0, ShownFrame(texture));
    At(202.73);
    EXPECT_EQ(7, ShownFrame(texture));
    EXPECT_TRUE(texture.IsPlaying());
    texture.SetLoop(false);
    At(203.2);
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(9, ShownFrame(texture));
}

TEST_F(MovieTextureTest, ADamagedMovieStopsWithOneErrorAndAMissingOneLoadsNothing)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    const std::string path = Make(recipe);
    // A byte of a packet in the middle changed: the first pictures play,
    // then the error.
    const std::vector<moviemaker::ByteRange> payloads = moviemaker::PacketPayloads(path);
    ASSERT_GT(payloads.size(), 40u);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const moviemaker::ByteRange middle = payloads[payloads.size() * 2 / 3];
    bytes[size_t(middle.begin + (middle.end - middle.begin) / 2)] ^= 0x20;
    const std::string cut = m_Folder / "damaged.mkv";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    ScopedLogCapture log;
    MovieTexture& texture = Load(cut);
    texture.Play();
    At(100.5);
    EXPECT_EQ(5, ShownFrame(texture));
    for (double t = 101; t < 104; t += 0.25)
        At(t);
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(1, log.Count("The movie file '" + cut + "' is damaged: "));
    EXPECT_FALSE(texture.IsReadyToPlay());
    texture.Play();
    At(105);
    EXPECT_EQ(1, log.Count("is damaged"));

    MovieTexture& missing = *NewObject<MovieTexture>();
    EXPECT_FALSE(missing.LoadMovie(m_Folder / "none.mkv"));
    EXPECT_EQ(1, log.Count("The movie file '" + m_Folder / "none.mkv" + "' cannot be played: No such file or directory."));
    EXPECT_EQ(nullptr, missing.GetAudioClip());
    missing.Play();
    EXPECT_FALSE(missing.IsPlaying());
}

TEST_F(MovieTextureTest, TheSoundTrackIsQueuedAheadOfTheMovieAndStopDropsIt)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    MovieTexture& texture = Load(Make(recipe));
    AudioClip* clip = texture.GetAudioClip();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(&texture.GetMovie(), clip->GetMoviePlayback());
    EXPECT_TRUE(clip->HasExternalData());
    EXPECT_EQ(22050, clip->GetFrequency());
    EXPECT_EQ(1, clip->GetChannelCount());
    EXPECT_EQ(0.f, clip->GetLengthSec());
    EXPECT_FALSE(clip->Is3D());
    texture.Play();
    // Up to the lead past the movie's time, as 16-bit mono at 22050 Hz.
    const double lead = MoviePlayback::kAudioLead * 22050 * 2;
    EXPECT_NEAR(lead, double(clip->GetQueuedAudioBytes()), 2048);
    EXPECT_LE(double(clip->GetQueuedAudioBytes()), lead + 2);
    At(100.5);
    EXPECT_NEAR(0.5 * 22050 * 2 + lead, double(clip->GetQueuedAudioBytes()), 2048);
    std::vector<int16_t> samples(11025);
    ASSERT_TRUE(clip->GetQueuedAudioData(samples.data(), samples.size() * 2));
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    EXPECT_NEAR(440, crossings, 6);  // half a second of 440 Hz
    // Exactly what is asked, or nothing.
    const size_t left = clip->GetQueuedAudioBytes();
    std::vector<uint8_t> tooMuch(left + 2);
    EXPECT_FALSE(clip->GetQueuedAudioData(tooMuch.data(), tooMuch.size()));
    EXPECT_EQ(left, clip->GetQueuedAudioBytes());

    texture.Stop();
    EXPECT_EQ(0u, clip->GetQueuedAudioBytes());

    // A movie without a sound track has no clip.
    recipe.toneHz = 0;
    MovieTexture& silent = Load(Make(recipe, "silent.mkv"));
    EXPECT_EQ(nullptr, silent.GetAudioClip());
}

TEST_F(MovieTextureTest, TheSoundTrackIsAudibleInTheMixOfASourceThatPlaysTheClip)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 20;
    MovieTexture& texture = Load(Make(recipe));
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(texture.GetAudioClip());
    texture.Play();
    source.Play();
    manager->Update();
    // Sixty frames a second for 1.5 s: the movie updates, the mix runs.
    std::vector<float> mix;
    for (int frame = 1; frame <= 90; ++frame)
    {
        At(100 + frame / 60.0);
        manager->Update();
        const std::vector<float> block = Render(735);
        mix.insert(mix.end(), block.begin(), block.end());
    }
    // The tone plays from the start of the mix, at its pitch and level
    // (its samples blended up to the output's 44.1 kHz).
    const size_t frames = mix.size() / 2;
    int crossings = 0;
    float peak = 0;
    for (size_t i = 1; i < frames; ++i)
    {
        crossings += (mix[(i - 1) * 2] < 0) != (mix[i * 2] < 0) ? 1 : 0;
        peak = std::max(peak, std::fabs(mix[i * 2]));
    }
    const double seconds = double(frames) / 44100;
    EXPECT_NEAR(880.0, crossings / seconds, 12);
    EXPECT_NEAR(0.5f, peak, 0.02f);
    EXPECT_NE(0.f, mix[100 * 2]);
    // The source stops: the mix falls silent though the movie plays on.
    source.Stop(true);
    At(101.6);
    manager->Update();
    const std::vector<float> after = Render(512);
    for (float sample : after)
        ASSERT_EQ(0.f, sample);
}

TEST_F(MovieTextureTest, TheClipGoesWithItsTextureAndMayGoFirst)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    const std::string path = Make(recipe);
    MovieTexture& texture = Load(path);
    const int clipID = texture.GetAudioClip()->GetInstanceID();
    texture.Play();
    At(100.2);
    Vexel::DestroyObjectHighLevel(&texture, false);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(clipID));

    // The clip destroyed first: the movie plays on without feeding it.
    MovieTexture& other = Load(path);
    Vexel::DestroyObjectHighLevel(other.GetAudioClip(), false);
    EXPECT_EQ(nullptr, other.GetAudioClip());
    m_Now = 300;
    other.Play();
    At(300.65);
    EXPECT_EQ(6, ShownFrame(other));
    // A new movie replaces the old clip with its own.
    ASSERT_TRUE(other.LoadMovie(path));
    ASSERT_NE(nullptr, other.GetAudioClip());
    const int firstClip = other.GetAudioClip()->GetInstanceID();
    ASSERT_TRUE(other.LoadMovie(path));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(firstClip));
}
}  // namespace
