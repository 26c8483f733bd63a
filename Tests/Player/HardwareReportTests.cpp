// The hardware statistics report of the running player against a loopback
// endpoint: nothing is sent (and nothing remembered) while no endpoint is
// configured; with one, the first start posts the form to "/HWStats.cgi"
// once, and later starts on that installation send nothing.
#include "Tests/Player/PlayerTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PlatformDependent/CommonApple/PlatformText.h"
#include "PlatformDependent/rEvudoVaveri/HardwareReportServices.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/ReportHardware.h"
#include "Runtime/Utilities/Version.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "Tests/Support/LoopbackHTTPServer.h"

namespace HardwareReportScripts
{
// Keeps the run going until the endpoint has had a request more than
// before the run, or for at most the given wall-clock time.
class ReportProbe : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(ReportProbe, VexelEngine::MonoBehaviour)
    void Update()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_Started)
        {
            m_Started = true;
            m_Deadline = now + s_Wait;
        }
        const bool arrived = s_Server != nullptr && s_Server->Requests().size() > s_RequestsBefore;
        if (arrived || now > m_Deadline)
            VexelEngine::Application::Quit();
    }
    bool m_Started = false;
    std::chrono::steady_clock::time_point m_Deadline;

public:
    static inline LoopbackHTTPServer* s_Server = nullptr;
    static inline size_t s_RequestsBefore = 0;
    static inline std::chrono::milliseconds s_Wait{0};
};
VX_REGISTER_CLASS(ReportProbe, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Update);
}
}  // namespace HardwareReportScripts

namespace
{
using HardwareReportScripts::ReportProbe;

std::string FormDecode(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            decoded += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
        {
            decoded += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
            decoded += text[i];
    }
    return decoded;
}

// The form's fields in order, as sent.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& form)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= form.size())
    {
        size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        const std::string field = form.substr(start, end - start);
        const size_t equals = field.find('=');
        fields.emplace_back(field.substr(0, equals), equals == std::string::npos ? "" : field.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

class HardwareReportTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ReportProbe::s_Server = &m_Server;
    }
    void TearDown() override
    {
        ReportProbe::s_Server = nullptr;
        PlayerTest::TearDown();
    }

    // A run that waits up to wait for a new request.
    void Run(std::chrono::milliseconds wait)
    {
        ReportProbe::s_RequestsBefore = m_Server.Requests().size();
        ReportProbe::s_Wait = wait;
        // The frames only bound the run should the probe never quit.
        ASSERT_EQ(0, RunHeadless(100000, 480, 320));
    }

    LoopbackHTTPServer m_Server{[](const LoopbackRequest&, const LoopbackHTTPServer::Writer& write) {
        write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: text/plain"}, "ok"));
    }};
};

TEST_F(HardwareReportTest, TheFirstStartWithAnEndpointPostsTheReportOnceAndNothingWithout)
{
    WriteData([](const std::string& folder) {
        ASSERT_EQ("", WriteDataFolder(folder, {{"ReportProbe", "ReportProbe", "Tests", "PlayerTests.dll"}}));
    });
    // The report is remembered in the preferences: a folder of the test's.
    ScopedPreferencesFolder preferences;
    {
        // No endpoint: nothing goes out, and a later start with one still reports.
        ScopedEnvironment none(HardwareInfoReporter::kEndpointHostSetting, nullptr);
        ASSERT_NO_FATAL_FAILURE(Run(std::chrono::milliseconds(1500)));
        EXPECT_TRUE(m_Server.Requests().empty());
    }
    ScopedEnvironment endpoint(HardwareInfoReporter::kEndpointHostSetting, m_Server.URL("").c_str());
    ASSERT_NO_FATAL_FAILURE(Run(std::chrono::seconds(20)));
    const std::vector<LoopbackRequest> requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    const LoopbackRequest& report = requests[0];
    EXPECT_EQ("POST", report.method);
    EXPECT_EQ("/HWStats.cgi", report.target);
    EXPECT_EQ("application/x-www-form-urlencoded", report.Header("Content-Type"));

    const std::vector<std::pair<std::string, std::string>> fields = Fields(report.body);
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : fields)
    {
        names.push_back(name);
        values[name] = value;
    }
    EXPECT_EQ((std::vector<std::string>{"os", "cpu", "gfxname", "gfxvendor", "gfxversion", "gfxdriver", "cpucount",
                                        "ram", "vram", "screen", "platform", "flags", "hash", "appId", "uuid", "model",
                                        "vexel", "build"}),
              names)
        << report.body;
    EXPECT_EQ("480+x+320", values["screen"]);
    EXPECT_EQ("8", values["platform"]);
    EXPECT_EQ("com.Company.ProductName", values["appId"]);
    EXPECT_EQ(kVexelVersion, values["vexel"]);
    EXPECT_FALSE(values["gfxname"].empty());
    const uint32_t flags = uint32_t(std::strtoul(values["flags"].c_str(), nullptr, 10));
    EXPECT_EQ((1u << 6) | (1u << 7) | (1u << 11) | (1u << 30), flags & ((1u << 6) | (1u << 7) | (1u << 11) | (1u << 30)));
    // The hash is the digest of the prefix and the raw texts the form carries.
    const std::string hashed = std::string(HardwareInfoReporter::kHashPrefix) + values["uuid"] +
                               FormDecode(values["os"]) + FormDecode(values["cpu"]) + FormDecode(values["gfxname"]) +
                               FormDecode(values["gfxvendor"]) + FormDecode(values["gfxversion"]);
    uint8_t digest[16];
    ComputeMD5Hash(hashed.data(), hashed.size(), digest);
    EXPECT_EQ(BytesToHexString(digest, sizeof(digest)), values["hash"]);

    // Once per installation.
    ASSERT_NO_FATAL_FAILURE(Run(std::chrono::milliseconds(1500)));
    EXPECT_EQ(1u, m_Server.Requests().size());
}

// The report is marked as sent before it goes out: player settings that
// disable it leave the mark unset, so nothing went out and a later start
// that enables it still reports.
TEST_F(HardwareReportTest, PlayerSettingsThatDisableTheReportLeaveItUnsent)
{
    WriteFullDataFolder();
    ScopedPreferencesFolder preferences;
    ScopedEnvironment endpoint(HardwareInfoReporter::kEndpointHostSetting, m_Server.URL("").c_str());
    // As the player's entry point does.
    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    InstallHardwareReportServices();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    ASSERT_TRUE(GetPlayerSettings().enableHWStatistics);
    GetPlayerSettings().enableHWStatistics = false;
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    EXPECT_FALSE(GetGlobalBoolPreference(HardwareInfoReporter::kStatsDonePreference, false));
    // Shut down while the preferences are still the test's.
    EXPECT_TRUE(PlayerCleanup(true, true));
    EXPECT_TRUE(m_Server.Requests().empty());
}
}  // namespace
