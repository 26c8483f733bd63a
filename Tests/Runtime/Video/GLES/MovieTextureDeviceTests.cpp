// A movie texture on a quad over a real OpenGL ES context: at set times of
// the movie's clock the quad drawn with it shows the picture due (its
// colour encodes its number), the right way up, read back from the back
// buffer; with and without non-power-of-two textures, looping past the
// end, and stopped back at the start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Video/GLES/VideoDeviceFixture.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// No list of classes holds the movie texture: the test registers it.
class MovieObjects : public ObjectModelHarness
{
protected:
    void RegisterTestClasses() override { RegisterClass_MovieTexture(); }
};

class MovieDeviceTest : public VideoDeviceFixture<MovieObjects>
{
protected:
    void SetUp() override
    {
        VideoDeviceFixture<MovieObjects>::SetUp();
        if (HasFatalFailure())
            return;
        moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
        recipe.width = 40;
        recipe.height = 24;
        recipe.frames = 20;
        recipe.topBand = true;
        path = folder / "movie.mkv";
        ASSERT_EQ("", moviemaker::MakeMovie(path, recipe));
    }
    MovieTexture& Load()
    {
        MovieTexture& texture = *objects.New<MovieTexture>();
        texture.GetMovie().SetClock([this] { return now; });
        EXPECT_TRUE(texture.LoadMovie(path));
        return texture;
    }

    // The whole picture on the whole back buffer; the picture number the
    // quad shows in its lower half and whether its top rows are the band.
    void Draw(MovieTexture& texture, int& frame, bool& bandOnTop)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
        using namespace Facetry::combiner;
        SetTextureStage(texture.GetTextureID(), CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                        CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), black);
        DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, white, 0.0f, 0.0f, texture.GetUVScaleX(), texture.GetUVScaleY());
        const PixelRGBA body = ReadBackBuffer(kBackBufferSize / 2, kBackBufferSize / 4);
        const PixelRGBA top = ReadBackBuffer(kBackBufferSize / 2, kBackBufferSize - 2);
        frame = moviemaker::FrameFromColour(body.r, body.g, body.b);
        bandOnTop = top == Pixel(255, 255, 255, 255);
    }

    void ExpectShows(MovieTexture& texture, int expected)
    {
        int frame = -1;
        bool bandOnTop = false;
        Draw(texture, frame, bandOnTop);
        EXPECT_EQ(expected, frame);
        EXPECT_TRUE(bandOnTop);
    }

    void At(double seconds)
    {
        now = seconds;
        BaseVideoTexture::UpdateVideoTextures();
    }

    ScopedTempFolder folder;
    std::string path;
    double now = 10;
};

TEST_P(MovieDeviceTest, TheQuadShowsThePictureDueAtEachSetTime)
{
    for (int npot : {0, 1})
    {
        SCOPED_TRACE(npot ? "non-power-of-two textures" : "power-of-two textures");
        gGraphicsCaps.npotSupport = npot;
        now = 10;
        MovieTexture& texture = Load();
        EXPECT_EQ(npot ? 40 : 64, texture.GetTextureWidth());
        EXPECT_EQ(npot ? 24 : 32, texture.GetTextureHeight());
        texture.Play();
        ExpectShows(texture, 0);
        for (double t : {0.1, 0.15, 0.42, 1.0, 1.99})
        {
            SCOPED_TRACE(t);
            At(10 + t);
            ExpectShows(texture, int(std::floor(t * 10 + 1e-9)));
        }
        // Looping: past its end the movie plays from its start again.
        texture.SetLoop(true);
        At(12.37);
        ExpectShows(texture, 3);
        // Stopped: back at the start, which the next play shows.
        texture.Stop();
        now = 50;
        texture.Play();
        ExpectShows(texture, 0);
        EXPECT_TRUE(CheckNoGLErrors());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, MovieDeviceTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
