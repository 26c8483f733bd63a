// The launch image shown between launch and the game's first frame, with
// an optional activity indicator, chosen by device, system version, screen
// size, scale and orientation. This host ships no launch images: the name
// is worked out (and a missing file shows nothing), the controller gives
// the game its first orientation, and both go when the game is shown.
#pragma once

#include <string>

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
};

void ShowSplashScreen();
void HideSplashScreen();
// The one controller while the launch image is shown, else null.
SplashScreenController* GetSplashScreenController();
bool IsSplashScreenShown();

// A style of 0 or more shows the indicator; a negative one shows none.
void ShowActivityIndicator(int style);
void HideActivityIndicator();
bool IsActivityIndicatorShown();
