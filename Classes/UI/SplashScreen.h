// The launch image shown between launch and the game's first frame, with
// an optional activity indicator, chosen by device, system version, screen
// size, scale and orientation. The image is the bundle's PNG file of the
// chosen name; it fills the main screen, drawn into a framebuffer of its
// own that the host shows in the window, until the game view replaces it.
// A missing file shows an empty (black) screen. The controller gives the
// game its first orientation; image, indicator and controller all go when
// the game is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the launch image's name depends on.
struct LaunchImageQuery
{
    bool phone = true;           // else a tablet
    bool ios7 = true;            // the system is 7.0 or later
    bool ios8 = true;
    float scale = 2.0f;          // the main screen's pixels per point
    float boundsWidth = 320.0f;  // the main screen's bounds in points
    float boundsHeight = 568.0f;
    int orientation = 1;         // engine orientation
    bool canRotateToPortrait = true;
    bool canRotateToPortraitUpsideDown = false;
    bool canRotateToLandscapeLeft = false;
    bool canRotateToLandscapeRight = false;
};

// The file name (without extension) of the launch image for the query.
std::string LaunchImageName(const LaunchImageQuery& query);
// "" up to 1, "@2x" up to 2, else "@3x", of the smaller of scale and
// maximum.
const char* GetScaleSuffix(float scale, float maximum);

// The launch image's controller: its orientation is the first one the game
// takes.
class SplashScreenController
{
public:
    // The engine orientation the launch image is shown in.
    int interfaceOrientation() const;
    // The interface-orientation mask of the can-rotate flags.
    int supportedInterfaceOrientations() const;
};

// Shows the launch image on the application controller's main screen,
// looked up in the bundle folder and then in the data folder (this host's
// bundle keeps its resources with its data). First call only.
void ShowSplashScreen();
void HideSplashScreen();
// The one controller while the launch image is shown, else null.
SplashScreenController* GetSplashScreenController();
bool IsSplashScreenShown();
// The name of the launch image shown (also when its file is missing).
std::string ShownLaunchImageName();
// The pixels the launch image's framebuffer holds (RGBA, rows from the
// bottom), read back from it; false when none is shown.
bool ReadSplashScreenPixels(std::vector<uint8_t>& rgba, int& width, int& height);

// A style of 0 or more shows the indicator, centred on the launch image
// (0: large and white, 1: white, 2: grey); a negative one shows none, and
// a second call while one is shown changes nothing.
void ShowActivityIndicator(int style);
void HideActivityIndicator();
bool IsActivityIndicatorShown();
