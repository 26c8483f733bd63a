// The player settings: renames of old field names, consistency clamps, the
// orientation and colour-space queries and the cursor set-up.
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SettingsServices.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The line the message has always named.
constexpr int kOrientationOutOfRangeLine = 199;
}

void PlayerSettings::InitializeClass()
{
    // The last argument must match the name Transfer uses for the field, or values stored under
    // the older name would no longer find their member.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    // With no settings loaded there is nothing to take a cursor from, and the step is skipped.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitializeCursor();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range values from the data move to the nearest bound: 7 becomes 2 and -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SettingsServicesHook* services = GetSettingsServicesHook();
    // The cursor is set up again only for these two load modes and only once a graphics device is
    // there.
    if ((mode == 1 || mode == 2) && services != nullptr && services->IsGfxDevice())
        InitializeCursor();
}

void PlayerSettings::InitializeCursor()
{
    // Dereferencing loads the texture when it is not in memory yet.
    Object* texture = PersistentIDToObject(defaultCursor.GetInstanceID());
    // A missing texture is passed on as instance ID 0, still with the stored hotspot.
    Cursors::InitializeCursors(texture ? texture->GetInstanceID() : 0, cursorHotspot.x, cursorHotspot.y);
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            DebugStringToFile("orientation out of range", 0, "", kOrientationOutOfRangeLine, kLogModeError);
            return false;
    }
}

int PlayerSettings::GetValidatedColorSpace() const
{
    SettingsServicesHook* services = GetSettingsServicesHook();
    // Without the services hook, linear counts as unsupported and the answer is 0; the stored
    // setting is not changed.
    const bool linearSupported = services != nullptr && services->HasSRGBReadWrite();
    return linearSupported ? m_ActiveColorSpace : 0;
}

PlayerSettings& GetPlayerSettings()
{
    // The cast is unchecked, so the slot must already hold the settings; GetPlayerSettingsPtr
    // checks the class and can return null.
    return static_cast<PlayerSettings&>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    return IsDerivedFromClass<PlayerSettings>(manager) ? static_cast<PlayerSettings*>(manager) : nullptr;
}
