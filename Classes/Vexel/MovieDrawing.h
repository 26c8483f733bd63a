// Drawing a full-screen movie over the game's frame: the background colour,
// the movie's picture where the scaling mode puts it, and the player's
// controls (bars, buttons and their labels from the bundle's label
// picture), into the main display's colour buffer, which is then shown. The web-page view draws its page and its
// controls' pictures the same way. The drawing has an OpenGL ES context of its
// own in the display's share group, so the engine's device finds its own
// context's state as it left it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class HostGLContext;
struct VexelDisplaySurfaceGLES;

// The scaling modes of a movie view.
enum MovieScalingMode
{
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

// A rectangle in the view's pixels, origin top left.
struct MovieRect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Where a picture of that size goes in a view of that size: its natural
// size centred (none), the largest that fits whole (fit), the smallest
// that covers the view (fill, cropped at the view's edges), or the view
// itself (stretched). An unknown mode is aspect fit.
MovieRect PlaceMovie(int scalingMode, float pictureWidth, float pictureHeight, float viewWidth, float viewHeight);

// A rectangle of colour, or of a picture (a texture of the drawer's,
// rows top first) when texture is not 0, or (label set) a label of the
// labels' picture stretched over it in that colour.
struct MovieOverlay
{
    MovieRect rect;
    float color[4];
    unsigned texture = 0;
    int label = -1;
};

class MovieDrawer
{
public:
    MovieDrawer();
    ~MovieDrawer();
    MovieDrawer(const MovieDrawer&) = delete;
    MovieDrawer& operator=(const MovieDrawer&) = delete;

    // Clears the surface's colour buffer to the background, draws the
    // texture (rows top first) in the picture's rectangle and the overlays
    // blended over it, and shows the buffer. Nothing when the surface has
    // no colour buffer or no context can be made.
    void Draw(VexelDisplaySurfaceGLES& surface, const float background[4], unsigned texture, const MovieRect& picture,
              const std::vector<MovieOverlay>& overlays);
    // The labels' picture (moviecontrols' cells, RGBA rows bottom first);
    // without one, labels are not drawn.
    void SetLabels(std::vector<uint8_t> rgba, int width, int height);
    // Puts the picture (RGBA, rows top first) into texture, making it when
    // texture is 0, in the share group of the surface's context; false when
    // no context can be made.
    bool Upload(VexelDisplaySurfaceGLES& surface, unsigned& texture, int width, int height, const uint8_t* rgba);
    void DeleteTexture(unsigned& texture);
    // Changes when the drawer's context is made anew: the textures it made
    // before are gone (their names are not to be deleted or drawn).
    unsigned Generation() const;

private:
    struct GL;
    std::unique_ptr<GL> m;
};
