// The launch image and the activity indicator (see SplashScreen.h).
//
// Sections: the image's name; the launch image's state and its set-up;
// the picture composed from the image and the indicator; drawing it into
// its framebuffer and showing that in the window, and again as the
// indicator turns while the first scene loads.
#include "Classes/UI/SplashScreen.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Classes/ShellEntryPoints.h"
#include "Classes/UI/BundleImage.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HostGL.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LoadingWaitTurn.h"

// ---- The image's name --------------------------------------------------------------------

const char* GetScaleSuffix(float scale, float maximum)
{
    const float value = std::min(scale, maximum);
    if (value <= 1.0f)
        return "";
    return value <= 2.0f ? "@2x" : "@3x";
}

std::string LaunchImageName(const LaunchImageQuery& q)
{
    const bool orientable = !q.phone || q.boundsWidth == 736.0f || q.boundsHeight == 736.0f;
    bool canPortrait = q.canRotateToPortrait || q.canRotateToPortraitUpsideDown;
    bool canLandscape = q.canRotateToLandscapeLeft || q.canRotateToLandscapeRight;
    if (!orientable && canPortrait)
        canLandscape = false;
    std::string orientationPart;
    if (orientable)
    {
        const bool portrait = q.orientation == 1 || q.orientation == 2;
        const bool landscape = q.orientation == 3 || q.orientation == 4;
        if (portrait && canPortrait)
            orientationPart = "-Portrait";
        else if (landscape && canLandscape)
            orientationPart = "-Landscape";
        else if (!canPortrait)
            orientationPart = "-Landscape";
        else
            orientationPart = "-Portrait";
    }
    std::string versionPart = q.ios7 ? "-700" : "";
    if (!q.phone)
        return "LaunchImage" + versionPart + orientationPart + GetScaleSuffix(q.scale, 2.0f) + "~ipad";
    std::string scalePart = GetScaleSuffix(q.scale, 3.0f);
    std::string heightPart;
    const auto either = [&](float value) { return q.boundsWidth == value || q.boundsHeight == value; };
    if (either(568.0f))
        heightPart = "-568h";
    else if (either(667.0f))
    {
        heightPart = "-667h";
        versionPart = "-800";
        if (q.scale > 2.0f)
            scalePart = "@2x";
    }
    else if (either(736.0f))
    {
        heightPart = "-736h";
        versionPart = "-800";
    }
    return "LaunchImage" + versionPart + orientationPart + heightPart + scalePart;
}

// ---- The launch image's state ------------------------------------------------------------

namespace
{
// A picture in RGBA, rows from the bottom (as OpenGL takes it).
using Picture = BundleImage;

// The launch image's view: the image it holds (none when its file is
// missing) and the framebuffer it is drawn into.
struct SplashScreen
{
    std::string imageName;
    Picture image;
    int width = 0, height = 0;  // the main screen in pixels
    float scale = 1;
    GLuint texture = 0, framebuffer = 0;
};

struct ActivityIndicator
{
    int style = 0;
    // The turn's phase last shown (-1: none yet).
    int shownPhase = -1;
};

std::unique_ptr<SplashScreenController> _controller;
std::unique_ptr<SplashScreen> _splash;
std::unique_ptr<ActivityIndicator> _activityIndicator;
// This host's bundle declares no interface orientations: the four flags
// stay clear, as for a bundle without the key.
bool _canRotateToPortrait = false, _canRotateToPortraitUpsideDown = false;
bool _canRotateToLandscapeLeft = false, _canRotateToLandscapeRight = false;
bool _isOrientable = false;

HostGLContext* SplashContext()
{
    VexelAppController* controller = GetAppControllerPtr();
    return controller != nullptr ? controller->DataContext() : nullptr;
}

Picture LoadImage(const std::string& name) { return LoadBundleImage(name); }

// ---- The picture ---------------------------------------------------------------------------

// The indicator's size in points and its spokes' colour by style.
void IndicatorLook(int style, float& size, uint8_t& shade)
{
    size = style == 0 ? 37.0f : 20.0f;
    shade = style == 2 ? 0x80 : 0xFF;
}

// Twelve spokes round the centre, the one at the turn's phase brightest and
// the ones behind it fading, as a spinning indicator shows them.
void DrawIndicator(Picture& out, int style, float scale, int phase)
{
    float size = 0;
    uint8_t shade = 0;
    IndicatorLook(style, size, shade);
    const float radius = size * scale * 0.5f, inner = radius * 0.45f, half = std::max(radius * 0.09f, 0.75f);
    const float cx = float(out.width) * 0.5f, cy = float(out.height) * 0.5f;
    const int left = std::max(0, int(cx - radius - 2)), right = std::min(out.width, int(cx + radius + 2));
    const int bottom = std::max(0, int(cy - radius - 2)), top = std::min(out.height, int(cy + radius + 2));
    // Spoke k points up and turns clockwise.
    float spokeX[12], spokeY[12];
    for (int k = 0; k < 12; ++k)
    {
        const float angle = float(k) * 3.14159265f / 6.0f;
        spokeX[k] = std::sin(angle);
        spokeY[k] = std::cos(angle);
    }
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x)
        {
            const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            float alpha = 0;
            for (int k = 0; k < 12; ++k)
            {
                const float dx = spokeX[k], dy = spokeY[k];
                const float along = std::clamp(px * dx + py * dy, inner, radius - half);
                const float ex = px - dx * along, ey = py - dy * along;
                const float coverage = std::clamp(half + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
                const int behind = (phase - k + 12) % 12;
                alpha = std::max(alpha, coverage * (1.0f - float(behind) / 14.0f));
            }
            uint8_t* p = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(float(p[c]) * (1 - alpha) + float(shade) * alpha));
        }
}

// The image stretched over the screen (the image view fills the launch
// image's bounds), or black without one, and the indicator on top. Rows
// that take the same row of the image are copies of the one before.
Picture Compose(const SplashScreen& splash, const ActivityIndicator* indicator, int phase)
{
    Picture out;
    out.width = splash.width;
    out.height = splash.height;
    const size_t rowBytes = size_t(out.width) * 4;
    out.rgba.assign(rowBytes * size_t(out.height), 0);
    const Picture& image = splash.image;
    const bool hasImage = image.width > 0 && image.height > 0;
    std::vector<int> column(size_t(out.width), 0);
    if (hasImage)
        for (int x = 0; x < out.width; ++x)
            column[size_t(x)] = std::min(image.width - 1, x * image.width / out.width);
    int lastImageRow = -1;
    for (int y = 0; y < out.height; ++y)
    {
        uint8_t* row = &out.rgba[size_t(y) * rowBytes];
        const int iy = hasImage ? std::min(image.height - 1, y * image.height / out.height) : 0;
        if (y > 0 && iy == lastImageRow)
        {
            std::memcpy(row, row - rowBytes, rowBytes);
            continue;
        }
        lastImageRow = iy;
        const uint8_t* source = hasImage ? &image.rgba[size_t(iy) * size_t(image.width) * 4] : nullptr;
        for (int x = 0; x < out.width; ++x)
        {
            uint8_t* p = row + size_t(x) * 4;
            if (source != nullptr)
                std::copy(source + size_t(column[size_t(x)]) * 4, source + size_t(column[size_t(x)]) * 4 + 3, p);
            p[3] = 0xFF;
        }
    }
    if (indicator != nullptr)
        DrawIndicator(out, indicator->style, splash.scale, phase);
    return out;
}

// ---- Drawing and showing -----------------------------------------------------------------

void FreeSplashFramebuffer(SplashScreen& splash)
{
    if (splash.texture == 0 && splash.framebuffer == 0)
        return;
    if (HostGLContext* context = SplashContext())
    {
        ScopedGLContext current(ShellGL(), context);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &splash.framebuffer);
        glDeleteTextures(1, &splash.texture);
    }
    splash.texture = splash.framebuffer = 0;
}

// The indicator turns once a second, a spoke a twelfth of it, on the host's
// clock.
int IndicatorPhase() { return int(std::fmod(GetAppController().host().Now(), 1.0) * 12.0) % 12; }

// Draws the launch image (with the indicator while one is shown) into its
// framebuffer and shows that in the window. It may run between the steps
// of a load (TurnIndicator), in the engine's own context: what it binds
// and sets is put back.
void PresentSplash()
{
    HostGLContext* context = SplashContext();
    if (!_splash || context == nullptr || _splash->width <= 0 || _splash->height <= 0)
        return;
    const int phase = IndicatorPhase();
    if (_activityIndicator)
        _activityIndicator->shownPhase = phase;
    const Picture picture = Compose(*_splash, _activityIndicator.get(), phase);
    ScopedGLContext current(ShellGL(), context);
    GLint boundTexture = 0, boundFramebuffer = 0, unpackAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    if (_splash->texture == 0)
    {
        glGenTextures(1, &_splash->texture);
        glGenFramebuffers(1, &_splash->framebuffer);
    }
    glBindTexture(GL_TEXTURE_2D, _splash->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, _splash->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _splash->texture, 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        ShellGL().PresentToScreen(_splash->framebuffer, picture.width, picture.height);
    CHECK_GLES_ERROR();
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(boundFramebuffer));
}

// The first scene loads while the main thread waits for the loading
// thread: at each turn of that wait, the indicator shows its next spoke.
// On the game's platform the system turns it whatever the main thread
// does; here it turns wherever the load lets the main thread go.
void TurnIndicator()
{
    if (_activityIndicator && _splash && _activityIndicator->shownPhase != IndicatorPhase())
        PresentSplash();
}
}  // namespace

int SplashScreenController::interfaceOrientation() const { return GetAppController().ScreenInterfaceOrientation(); }

int SplashScreenController::supportedInterfaceOrientations() const
{
    return (_canRotateToPortrait ? 2 : 0) | (_canRotateToPortraitUpsideDown ? 4 : 0) |
           (_canRotateToLandscapeLeft ? 8 : 0) | (_canRotateToLandscapeRight ? 16 : 0);
}

void ShowSplashScreen()
{
    if (_controller)
        return;
    _controller = std::make_unique<SplashScreenController>();
    VexelAppController& controller = GetAppController();
    const HostScreen& screen = controller.mainScreen();
    const std::string model = VexelDeviceModel();
    const bool phone = model.rfind("iPad", 0) != 0;
    _isOrientable = !phone || screen.width == 736.0f || screen.height == 736.0f;
    if (!_isOrientable && (_canRotateToPortrait || _canRotateToPortraitUpsideDown))
        _canRotateToLandscapeLeft = _canRotateToLandscapeRight = false;
    _splash = std::make_unique<SplashScreen>();
    _splash->scale = screen.scale;
    _splash->width = int(std::lround(screen.width * screen.scale));
    _splash->height = int(std::lround(screen.height * screen.scale));
    // This host has no launch storyboard: the image of the rules is shown.
    LaunchImageQuery query;
    query.phone = phone;
    query.ios7 = GetSystemVersionFlags().ios70orNewer;
    query.ios8 = GetSystemVersionFlags().ios80orNewer;
    query.scale = screen.scale;
    query.boundsWidth = screen.width;
    query.boundsHeight = screen.height;
    query.orientation = _controller->interfaceOrientation();
    query.canRotateToPortrait = _canRotateToPortrait;
    query.canRotateToPortraitUpsideDown = _canRotateToPortraitUpsideDown;
    query.canRotateToLandscapeLeft = _canRotateToLandscapeLeft;
    query.canRotateToLandscapeRight = _canRotateToLandscapeRight;
    _splash->imageName = LaunchImageName(query);
    _splash->image = LoadImage(_splash->imageName);
    PresentSplash();
}

void HideSplashScreen()
{
    if (_splash)
    {
        FreeSplashFramebuffer(*_splash);
        _splash.reset();
    }
    _controller.reset();
}

SplashScreenController* GetSplashScreenController() { return _controller.get(); }

bool IsSplashScreenShown() { return _splash != nullptr; }

std::string ShownLaunchImageName() { return _splash ? _splash->imageName : std::string(); }

bool ReadSplashScreenPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    HostGLContext* context = SplashContext();
    if (!_splash || _splash->framebuffer == 0 || context == nullptr)
        return false;
    ScopedGLContext current(ShellGL(), context);
    glBindFramebuffer(GL_FRAMEBUFFER, _splash->framebuffer);
    width = _splash->width;
    height = _splash->height;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool read = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return read;
}

void ShowActivityIndicator(int style)
{
    if (!_activityIndicator && style >= 0)
        _activityIndicator = std::make_unique<ActivityIndicator>(ActivityIndicator{style});
    // Shown on the launch image: drawn with it from now on, and turning
    // while a load waits.
    if (_activityIndicator)
    {
        SetLoadingWaitTurn(&TurnIndicator);
        PresentSplash();
    }
}

void HideActivityIndicator()
{
    // Stops animating.
    if (_activityIndicator)
        SetLoadingWaitTurn(nullptr);
    _activityIndicator.reset();
}

bool IsActivityIndicatorShown() { return _activityIndicator != nullptr; }
