// The hardware statistics report: once per installation, right after the
// graphics device has started, a form-encoded POST describing the device
// (system, processor, graphics device, memory, screen, a hashed identifier,
// the device's identifier, the application's identity and versions) to the
// statistics endpoint's "/HWStats.cgi"; its answer is never read.
//
// Nothing leaves the machine unless the setting VEXEL_HARDWARE_STATISTICS_HOST
// (an environment variable) names the endpoint's host as an http:// or
// https:// address: by default there is no endpoint and the report is off.
// When it is off, or the services below are not installed, nothing is
// gathered and the "StatsDone" preference is left as it is.
#pragma once

#include <cstdint>
#include <string>

class BuildSettings;

// The device as the report describes it, raw (before escaping).
struct HardwareInfo
{
    std::string operatingSystem;
    std::string processorType;
    std::string graphicsName;
    std::string graphicsVendor;
    std::string graphicsVersion;
    std::string graphicsDriver;
    int processorCount = 0;
    int physicalMemoryMB = 0;
    float videoMemoryMB = 0.0f;
    int screenWidth = 0;
    int screenHeight = 0;
    int runtimePlatform = 0;
    bool depthTextures = false;
    bool shadowSamplers = false;
    std::string deviceUniqueIdentifier;
    std::string deviceModel;
};

// What the report needs of the layers above the core (the device's
// description, the digest and the web request); the player installs them.
struct HardwareInfoReporterServices
{
    void (*GatherHardwareInfo)(HardwareInfo& info) = nullptr;
    void (*ComputeMD5)(const std::string& bytes, uint8_t digest[16]) = nullptr;
    // Starts the POST with the form as its body; the request is held until
    // ReleaseRequest (null when none could be made).
    void* (*PostForm)(const std::string& url, const std::string& form) = nullptr;
    void (*ReleaseRequest)(void* request) = nullptr;
};
HardwareInfoReporterServices& GetHardwareInfoReporterServices();

class HardwareInfoReporter
{
public:
    static constexpr const char* kEndpointPath = "/HWStats.cgi";
    static constexpr const char* kEndpointHostSetting = "VEXEL_HARDWARE_STATISTICS_HOST";
    static constexpr const char* kStatsDonePreference = "StatsDone";
    // Shared with the endpoint: the identifier hash starts with it.
    static constexpr const char* kHashPrefix = "Vexel hardware statistics v1";

    // Sends the report when a human controls the player, the player
    // settings enable it, it was not sent before on this installation, an
    // endpoint is configured and the services are installed. The
    // preference is set before anything is sent.
    static void ReportHardwareInfo();
    // Releases the pending request.
    static void Shutdown();

    // The endpoint's URL from the setting; "" when none is configured or
    // the setting is no http:// or https:// address (which is logged).
    static std::string GetEndpointURL();
    // Space as '+', control bytes, bytes above 0x7E and the form's own
    // punctuation as %xx with lower-case digits, everything else as it is.
    static std::string EscapeFieldString(const std::string& text);
    // The version text without the driver text and the character before
    // it, when the driver text is found at position 2 or later.
    static std::string RemoveDriverFromVersion(const std::string& version, const std::string& driver);
    // Bits 0-3 the build (debug build, dynamic batching, mouse messages,
    // the head-mounted display plug-in), 24 depth textures, 25 shadow
    // samplers; 6, 7, 11 and 30 always set.
    static uint32_t ComputeFlags(const BuildSettings* buildSettings, bool depthTextures, bool shadowSamplers);
    // The form text, fields in the endpoint's order, from the raw values;
    // the driver text is already removed from the version.
    static std::string BuildForm(const HardwareInfo& info, const std::string& hash, uint32_t flags,
                                 const std::string& applicationIdentifier, const std::string& buildVersion);
};
