// The hardware statistics report (see ReportHardware.h).
#include "Runtime/Utilities/ReportHardware.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"
#include "Runtime/Utilities/Word.h"

namespace
{
HardwareInfoReporterServices gServices;
// The report's request, held from the report until Shutdown.
void* gPendingRequest = nullptr;

bool IsFormPunctuation(unsigned char byte) { return std::strchr("@&;:<>=?\"'/\\!#%+", byte) != nullptr; }

void AddField(std::string& form, const char* name, const std::string& value)
{
    if (!form.empty())
        form += '&';
    form += name;
    form += '=';
    form += value;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}
}  // namespace

HardwareInfoReporterServices& GetHardwareInfoReporterServices() { return gServices; }

std::string HardwareInfoReporter::GetEndpointURL()
{
    const char* setting = std::getenv(kEndpointHostSetting);
    std::string host = setting != nullptr ? setting : "";
    if (host.empty())
        return std::string();
    if (!StartsWith(host, "http://") && !StartsWith(host, "https://"))
    {
        WarningString(Format("%s is not an http:// or https:// address; no hardware statistics are sent",
                             kEndpointHostSetting));
        return std::string();
    }
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + kEndpointPath;
}

std::string HardwareInfoReporter::EscapeFieldString(const std::string& text)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text)
    {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || IsFormPunctuation(byte))
        {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        }
        else
            escaped += character;
    }
    return escaped;
}

std::string HardwareInfoReporter::RemoveDriverFromVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t found = version.find(driver);
    if (found == std::string::npos || found < 2)
        return version;
    std::string removed = version;
    removed.erase(found - 1, driver.size() + 1);
    return removed;
}

uint32_t HardwareInfoReporter::ComputeFlags(const BuildSettings* buildSettings, bool depthTextures,
                                            bool shadowSamplers)
{
    uint32_t flags = (1u << 6) | (1u << 7) | (1u << 11) | (1u << 30);
    if (buildSettings != nullptr)
    {
        flags |= buildSettings->isDebugBuild ? 1u << 0 : 0u;
        flags |= buildSettings->enableDynamicBatching ? 1u << 1 : 0u;
        flags |= buildSettings->usesOnMouseEvents ? 1u << 2 : 0u;
        flags |= buildSettings->hasOculusPlugin ? 1u << 3 : 0u;
    }
    flags |= depthTextures ? 1u << 24 : 0u;
    flags |= shadowSamplers ? 1u << 25 : 0u;
    return flags;
}

std::string HardwareInfoReporter::BuildForm(const HardwareInfo& info, const std::string& hash, uint32_t flags,
                                            const std::string& applicationIdentifier,
                                            const std::string& buildVersion)
{
    std::string form;
    AddField(form, "os", EscapeFieldString(info.operatingSystem));
    AddField(form, "cpu", EscapeFieldString(info.processorType));
    AddField(form, "gfxname", EscapeFieldString(info.graphicsName));
    AddField(form, "gfxvendor", EscapeFieldString(info.graphicsVendor));
    AddField(form, "gfxversion", EscapeFieldString(info.graphicsVersion));
    AddField(form, "gfxdriver", EscapeFieldString(info.graphicsDriver));
    AddField(form, "cpucount", std::to_string(info.processorCount));
    AddField(form, "ram", std::to_string(info.physicalMemoryMB));
    // Truncated: a size from the device may be NaN, negative or huge.
    const float vram = info.videoMemoryMB;
    const long long videoMB = vram >= 0.0f && vram < 2147483647.0f ? static_cast<long long>(vram) : 0;
    AddField(form, "vram", std::to_string(videoMB));
    AddField(form, "screen",
             EscapeFieldString(Format("%u x %u", static_cast<unsigned>(info.screenWidth),
                                      static_cast<unsigned>(info.screenHeight))));
    AddField(form, "platform", std::to_string(info.runtimePlatform));
    AddField(form, "flags", std::to_string(flags));
    AddField(form, "hash", hash);
    AddField(form, "appId", EscapeFieldString(applicationIdentifier));
    AddField(form, "uuid", info.deviceUniqueIdentifier);
    AddField(form, "model", info.deviceModel);
    AddField(form, "vexel", kVexelVersion);
    AddField(form, "build", buildVersion);
    return form;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!IsHumanControllingUs() || settings == nullptr || !settings->enableHWStatistics ||
        GetGlobalBoolPreference(kStatsDonePreference, false))
        return;
    const HardwareInfoReporterServices& services = gServices;
    if (services.GatherHardwareInfo == nullptr || services.ComputeMD5 == nullptr || services.PostForm == nullptr)
        return;
    const std::string url = GetEndpointURL();
    if (url.empty())
        return;
    // Before anything is sent: a failed request is not sent again either.
    SetGlobalBoolPreference(kStatsDonePreference, true);

    HardwareInfo info;
    services.GatherHardwareInfo(info);
    info.graphicsVersion = RemoveDriverFromVersion(info.graphicsVersion, info.graphicsDriver);
    const std::string hashed = std::string(kHashPrefix) + info.deviceUniqueIdentifier + info.operatingSystem +
                               info.processorType + info.graphicsName + info.graphicsVendor + info.graphicsVersion;
    uint8_t digest[16] = {};
    services.ComputeMD5(hashed, digest);
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    const uint32_t flags = ComputeFlags(buildSettings, info.depthTextures, info.shadowSamplers);
    const std::string form = BuildForm(info, BytesToHexString(digest, sizeof(digest)), flags,
                                       settings->iPhoneBundleIdentifier,
                                       buildSettings != nullptr ? buildSettings->m_Version : std::string("0.0.0"));
    Shutdown();
    gPendingRequest = services.PostForm(url, form);
}

void HardwareInfoReporter::Shutdown()
{
    void* request = gPendingRequest;
    gPendingRequest = nullptr;
    if (request != nullptr && gServices.ReleaseRequest != nullptr)
        gServices.ReleaseRequest(request);
}
