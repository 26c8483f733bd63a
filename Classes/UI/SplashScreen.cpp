// The launch image and the activity indicator (see SplashScreen.h).
#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Classes/VexelAppController.h"

namespace
{
std::unique_ptr<SplashScreenController> _controller;
bool _activityIndicator = false;
}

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

int SplashScreenController::interfaceOrientation() const { return GetAppController().ScreenInterfaceOrientation(); }

void ShowSplashScreen()
{
    if (!_controller)
        _controller = std::make_unique<SplashScreenController>();
}

void HideSplashScreen() { _controller.reset(); }

SplashScreenController* GetSplashScreenController() { return _controller.get(); }

bool IsSplashScreenShown() { return _controller != nullptr; }

void ShowActivityIndicator(int style)
{
    if (!_activityIndicator && style >= 0)
        _activityIndicator = true;
}

void HideActivityIndicator() { _activityIndicator = false; }

bool IsActivityIndicatorShown() { return _activityIndicator; }
