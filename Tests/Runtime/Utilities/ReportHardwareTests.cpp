// The hardware statistics report's form: field escaping, the driver text
// taken out of the version, the feature flags and the order of the fields;
// and the endpoint setting, which is empty unless configured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/ReportHardware.h"
#include "Runtime/Utilities/Version.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// The static helpers of HardwareInfoReporter are called one by one with fixed values, so no report
// is sent and the results do not depend on the machine. They cover the steps from raw fields to a
// finished form: escaping, shortening the version, packing the flags and joining the fields in
// order. The endpoint test alone depends on process state, an environment setting it changes for
// each case.
TEST(ReportHardwareTest, FieldsEscapeSpacesControlBytesHighBytesAndTheFormsPunctuation)
{
    struct Case
    {
        std::string raw, escaped;
    };
    // A space becomes "+", so a real plus must become "%2b" to stay distinct. Escapes use
    // lower-case hex and work byte by byte: the two UTF-8 bytes C3 A9 give "%c3%a9". The fourth
    // string has an explicit length that counts those bytes.
    const Case cases[] = {
        {"1136 x 640", "1136+x+640"},
        {"Mesa/X.org", "Mesa%2fX.org"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {std::string("a\tb\x7f\xc3\xa9", 6), "a%09b%7f%c3%a9"},
        {"Az09.-_~()*,$[]{}|^`", "Az09.-_~()*,$[]{}|^`"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escaped, HardwareInfoReporter::EscapeFieldString(c.raw)) << c.raw;
}

TEST(ReportHardwareTest, TheDriverTextLeavesTheVersionWithTheCharacterBeforeItFromPositionTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* result;
    };
    // In the first row the driver starts at position 14, so the cut begins at the space at 13. The
    // second row shows that one occurrence is removed and a later one stays. At position 0 or 1
    // nothing changes, as "xMesa 22" shows, and an empty driver also leaves the version as it was.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2 Mesa 22.3.6 (Mesa 22.3.6)", "Mesa 22.3.6", "OpenGL ES 3.2 (Mesa 22.3.6)"},
        {"Mesa 22.3.6 OpenGL", "Mesa 22.3.6", "Mesa 22.3.6 OpenGL"},
        {"xMesa 22", "Mesa 22", "xMesa 22"},
        {"ab-Mesa", "Mesa", "ab"},
        {"OpenGL ES 2.0", "Mesa", "OpenGL ES 2.0"},
        {"OpenGL ES 2.0", "", "OpenGL ES 2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, HardwareInfoReporter::RemoveDriverFromVersion(c.version, c.driver)) << c.version;
}

TEST(ReportHardwareTest, FlagsCarryTheBuildTheDepthTexturesAndTheShadowSamplers)
{
    // These four bits are set even with no build settings. Together they are 64 + 128 + 2048 +
    // 1073741824 = 1073744064, the flags value used in the form test below.
    const uint32_t always = (1u << 6) | (1u << 7) | (1u << 11) | (1u << 30);
    EXPECT_EQ(always, HardwareInfoReporter::ComputeFlags(nullptr, false, false));
    EXPECT_EQ(always | (1u << 24), HardwareInfoReporter::ComputeFlags(nullptr, true, false));
    EXPECT_EQ(always | (1u << 25), HardwareInfoReporter::ComputeFlags(nullptr, false, true));
    BuildSettings build(kMemBaseObject, kCreateObjectDefault);
    build.isDebugBuild = true;
    build.enableDynamicBatching = false;
    build.usesOnMouseEvents = true;
    build.hasOculusPlugin = true;
    // With these settings the values 1, 4 and 8 join the constant bits, and 2 stays clear.
    EXPECT_EQ(always | 1u | 4u | 8u, HardwareInfoReporter::ComputeFlags(&build, false, false));
}

TEST(ReportHardwareTest, TheFormListsTheFieldsInTheEndpointsOrder)
{
    HardwareInfo info;
    info.operatingSystem = "iPhone OS 8.1";
    info.processorType = "x86_64";
    info.graphicsName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    info.graphicsVendor = "Mesa";
    info.graphicsVersion = "OpenGL ES 3.2";
    info.graphicsDriver = "Mesa 22.3.6";
    info.processorCount = 4;
    info.physicalMemoryMB = 8000;
    // The fraction is cut off, not rounded, so the form carries 255.
    info.videoMemoryMB = 255.9f;
    info.screenWidth = 1136;
    info.screenHeight = 640;
    info.runtimePlatform = 8;
    info.deviceUniqueIdentifier = "0123-ABCD";
    info.deviceModel = "iPhone5,2";
    // The hash, flags, application id and build version come in as arguments and the rest from
    // info, apart from the engine's own version constant. Width and height are joined into one
    // field, "1136 x 640", whose spaces are then escaped.
    EXPECT_EQ("os=iPhone+OS+8.1&cpu=x86_64&gfxname=llvmpipe+(LLVM+15.0.6,+256+bits)&gfxvendor=Mesa"
              "&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&cpucount=4&ram=8000&vram=255&screen=1136+x+640"
              "&platform=8&flags=1073744064&hash=00ff&appId=com.Company.ProductName&uuid=0123-ABCD"
              "&model=iPhone5,2&vexel=" +
                  std::string(kVexelVersion) + "&build=0.0.0",
              HardwareInfoReporter::BuildForm(info, "00ff", 1073744064u, "com.Company.ProductName", "0.0.0"));
    // A video memory size that is no number is sent as 0.
    info.videoMemoryMB = std::nanf("");
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion. Matching both ampersands makes sure the whole value is 0 and not just its first
    // digit.
    EXPECT_NE(std::string::npos,
              HardwareInfoReporter::BuildForm(info, "", 0, "", "").find("&vram=0&"));
}

// Each case has its own block, so one ScopedEnvironment ends before the next begins. The host's
// trailing slash is not doubled in the URL, and a value without an http scheme gives an empty URL
// and one log message.
TEST(ReportHardwareTest, TheEndpointIsEmptyUnlessAnHttpAddressIsConfigured)
{
    {
        ScopedEnvironment unset(HardwareInfoReporter::kEndpointHostSetting, nullptr);
        EXPECT_EQ("", HardwareInfoReporter::GetEndpointURL());
    }
    {
        ScopedEnvironment host(HardwareInfoReporter::kEndpointHostSetting, "http://127.0.0.1:9/");
        EXPECT_EQ("http://127.0.0.1:9/HWStats.cgi", HardwareInfoReporter::GetEndpointURL());
    }
    {
        ScopedEnvironment host(HardwareInfoReporter::kEndpointHostSetting, "stats.example;rm -rf");
        ScopedLogCapture log;
        EXPECT_EQ("", HardwareInfoReporter::GetEndpointURL());
        EXPECT_EQ(1, log.Count("is not an http:// or https:// address"));
    }
}
}  // namespace
