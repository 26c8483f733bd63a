// PlayerSettings: the project's player configuration as stored in
// "mainData" (names, screen orientation and auto-rotation, display and
// depth formats, rendering path, colour space, cursor, audio start-up and
// the switches of other platforms that this player carries but ignores),
// the global manager in slot 0 of the manager context.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Defines the settings object and the order in which its fields are read and written. One Transfer
// template serves each kind of pass, such as reading and pointer remapping, by handing every field
// and its stored name to the transfer object. Small helper structs do the same for the aspect
// ratios and the cursor hotspot. After a reading or remapping pass Transfer converts older codes;
// range limits are applied separately in CheckConsistency. The stored layout follows the order of
// calls in Transfer, so that order and the Align calls must not change on their own.
class Texture2D;
class RemapPPtrTransfer;

// The type-tree name of the cursor texture pointer, spelled out while the
// texture class itself is not part of the engine.
template <>
inline const std::string& PPtrTypeString<Texture2D>()
{
    // Built on first use and then shared, so the returned reference stays valid for the rest of
    // the run.
    static const std::string name = "PPtr<Texture2D>";
    return name;
}

// The screen aspect ratios the player may choose from.
struct AspectRatios
{
    bool m_4_3 = true;
    bool m_5_4 = true;
    bool m_16_10 = true;
    bool m_16_9 = true;
    bool m_Others = true;

    static const char* GetTypeString() { return "AspectRatios"; }

    // The stored names hold characters no C++ identifier can have, so they differ from the
    // members; renaming a member is harmless, changing a string is not.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_4_3, "4:3");
        transfer.Transfer(m_5_4, "5:4");
        transfer.Transfer(m_16_10, "16:10");
        transfer.Transfer(m_16_9, "16:9");
        transfer.Transfer(m_Others, "Others");
    }
};

// A Vector2f described as its two fields "x" and "y".
struct Vector2fFields
{
    // Refers to the caller's vector, so values read through the wrapper land there directly. The
    // vector must outlive the wrapper.
    Vector2f& value;

    static const char* GetTypeString() { return "Vector2f"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

// The member initialisers are what a new object holds before any data is read. Their order here
// has no effect on the stored layout, which Transfer alone decides.
class PlayerSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(PlayerSettings, GlobalGameManager, 129, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PlayerSettings)
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~PlayerSettings() override = default;

    // Class hooks: the initialise hook registers the renames of old field
    // names, the post-initialise hook sets up the cursor.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right,
    // 3 landscape left.
    bool GetAutoRotationAllowed(int orientation) const;
    int GetValidatedColorSpace() const;
    // Answers from the mobile field; m_RenderingPath plays no part in the result.
    int GetRenderingPathRuntime() const { return m_MobileRenderingPath; }

    // Hands the default cursor texture and its hotspot to the cursors.
    void InitializeCursor();

    // Defined below the class but still in this header, so that each source file using it with a
    // new transfer type can instantiate it.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool AndroidProfiler = false;
    // The default 4 lies outside the 0 to 3 that GetAutoRotationAllowed accepts; passed there as
    // it is, it would log an error and give false.
    int defaultScreenOrientation = 4;
    int targetDevice = 2;
    int targetGlesGraphics = 1;
    // Stored data may hold 9000 here; Transfer turns that into 4 before other code sees it.
    int targetIOSGraphics = -1;
    // Codes 1 and 2 are old ones, which Transfer replaces with 6 and 0 on reading.
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    // Holds a reference by instance ID, not a loaded texture; InitializeCursor resolves it.
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot = Vector2f(0.0f, 0.0f);
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    // This width and the height below may appear in older data under other names, which
    // InitializeClass registers.
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    // Kept within 0 to 2 by CheckConsistency.
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    // The project's wish, kept at 0 or 1. Use GetValidatedColorSpace for the value the device can
    // really support.
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1;
    // These four flags answer orientations 0 to 3, in this order, in GetAutoRotationAllowed.
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool reserved = false;  // stored, never read
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
};

// Each call moves the position in the stored data, so a field added, dropped or moved here shifts
// all that follow unless the version and the older data are dealt with too.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stored data.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // A lone bool leaves the position off the boundary the next integers start from; Align closes
    // the gap. The same holds after each later run of bools.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    // A string can have any length, so the position has to be aligned again before the next field.
    transfer.Align();
    transfer.Transfer(productName, "productName");
    transfer.Align();
    transfer.Transfer(defaultCursor, "defaultCursor");
    // A named local is needed because Transfer takes a non-const reference. It refers to
    // cursorHotspot, so reading fills the member and nothing has to be copied back.
    Vector2fFields hotspot{cursorHotspot};
    transfer.Transfer(hotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    // Closes a run of seven bools; a bool added to the run has to go before this call.
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // The stored name has spaces and differs from the member, as does the next one; both strings
    // are part of the data format.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    // Has to be transferred although nobody uses it, because its place in the data lies between
    // fields that are used.
    transfer.Transfer(reserved, "reserved");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    // One Align serves all nineteen bools above, which are stored back to back with no padding
    // between them.
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    // The five bools of the aspect ratios are not aligned by their own Transfer, so it is done
    // here, before the string.
    transfer.Align();
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Align();
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();

    // The pointer remapping pass counts as reading here too.
    if (transfer.IsReading() || std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // Older data stored the newest rendering interface as 9000 and
        // used other codes for two resolution choices.
        if (targetIOSGraphics == 9000)
            targetIOSGraphics = 4;
        // The results 0 and 6 are not themselves old codes, so a second pass changes nothing: 1
        // becomes 6 and stays 6, 2 becomes 0 and stays 0. This matters because both reading and
        // pointer remapping come through here.
        if (targetResolution == 2)
            targetResolution = 0;
        else if (targetResolution == 1)
            targetResolution = 6;
    }
}

// The manager in slot 0; it must exist.
PlayerSettings& GetPlayerSettings();
// The manager in slot 0, or null before the settings are loaded.
PlayerSettings* GetPlayerSettingsPtr();
