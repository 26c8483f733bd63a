// The target rendering resolution (see DeviceSettings.h).
#include "Classes/Vexel/DeviceSettings.h"

#include "Classes/IPlayerLayer.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Platform/Host/DeviceInfo.h"

// Turns the player's target-resolution setting into a size in pixels: QueryTargetResolution
// collects the setting, the device generation and the main display's size, and TargetResolutionFor
// computes the result.
void TargetResolutionFor(int setting, int generation, float screenWidth, float screenHeight, int* width, int* height)
{
    float scale = 1.0f;
    // Scaled sides are truncated: setting 3 on a generation other than 7 or 8 turns 1125 into 843.
    if (setting == 3)
        scale = generation == 7 ? 0.5f : generation == 8 ? 0.6f : 0.75f;
    else if (setting == 4)
        scale = generation == 7 ? 0.75f : generation == 8 ? 0.8f : 1.0f;
    switch (setting)
    {
        case 5: *width = 320; *height = 480; return;
        case 6: *width = 640; *height = 960; return;
        case 7: *width = 768; *height = 1024; return;
        default: break;
    }
    *width = int(screenWidth * scale);
    *height = int(screenHeight * scale);
}

void QueryTargetResolution(int* width, int* height)
{
    // Without a main display the size stays zero, so only settings 5 to 7 give a usable result.
    Vector2f size(0, 0);
    if (DisplayManager* manager = DisplayManager::InstancePtr())
        if (DisplayConnection* main = manager->mainDisplay())
            size = main->screenSize();
    TargetResolutionFor(PlayerLayer().VexelGetTargetResolution(), iphone::GetDeviceGeneration(), size.x, size.y, width,
                        height);
}
