// Device and system information on the Linux host, emulating the device
// named by the settings.
#include "Platform/Host/DeviceInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Answers questions about the device by reading the environment, the host or a file on first use
// and keeping the result in function-local statics; a setting changed after its first reader ran
// has no effect. A setting that is present but empty counts as absent. The model string leads to
// the generation code, and that code to the screen density. The systeminfo functions hand out
// copies of the cached strings, while the extern "C" functions hand out pointers into them. What
// can still change is the idle-timer state, the density cache and the two overrides.
std::string SettingOrDefault(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return (value != nullptr && value[0] != '\0') ? std::string(value) : std::string(fallback);
}

// Compares only as many characters as prefix has, so a text shorter than the prefix fails at its
// terminator and is not read further.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The decimal number after the prefix (atoi rules: 0 when there is none).
int NumberAfter(const char* model, const char* prefix)
{
    return std::atoi(model + std::strlen(prefix));
}

// One language code and its number; several codes may share a number, as "he" and "iw" both give
// 17.
struct LanguageRow
{
    // Two letters and the terminator; the lookup compares the letters only.
    char code[3];
    int language;
};

// Looked up in this order; the first row whose code matches wins.
const LanguageRow kLanguageTable[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
// The 44 rows cover the 40 numbers 0 to 39, since 17, 20, 26 and 31 each have two codes. Adding or
// removing a row means changing this count too.
static_assert(sizeof(kLanguageTable) / sizeof(kLanguageTable[0]) == 44);

// Draws 16 random bytes, fixes the version and variant bits, and prints them in the form that
// IsWellFormedDeviceIdentifier accepts when the file is read back.
std::string MakeDeviceIdentifier()
{
    std::random_device source;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(source());
    // A version-4 random identifier, written as the system writes them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the standard variant: 0xC5 turns into 0x85, so the fourth group
    // starts with 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hexadecimal digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The static makes the file lookup happen once per process. It also keeps one identifier for the
// whole run when the file could not be written, and keeps the pointer from
// VexelDeviceUniqueIdentifier valid.
const std::string& CachedIdentifier()
{
    static const std::string identifier = LoadOrCreateDeviceIdentifier(GetPersistentDataPathApplicationSpecific());
    return identifier;
}

const std::string& CachedDeviceName()
{
    static const std::string name = [] {
        // Zero-filled and passed one byte short, so the text is terminated even if the host name
        // had to be cut. A failed call leaves the name empty for the rest of the run.
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) != 0)
            return std::string();
        return std::string(host);
    }();
    return name;
}

const std::string& CachedSystemName()
{
    static const std::string name = kDeviceSystemName;
    return name;
}

const std::string& CachedSystemVersion()
{
    static const std::string version = SettingOrDefault(kSystemVersionVariable, kDefaultSystemVersion);
    return version;
}

const std::string& CachedModel()
{
    static const std::string model = SettingOrDefault(kDeviceModelVariable, kDefaultDeviceModel);
    return model;
}

// Main thread only, as every caller of this layer.
float gDeviceDPI = -1.0f;
bool gIdleTimerEnabled = true;
void (*gApplyIdleTimer)(bool) = nullptr;
// Negative: the machine's own value. Worker threads may ask for the
// processor count while a test changes it.
std::atomic<int> gProcessorCountOverride{-1};
std::atomic<int> gPhysicalMemoryMBOverride{-1};

const char* const kFontDirs[] = {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype", "/usr/share/fonts",
                                 nullptr};
}

namespace iphone
{
// Rows run from specific to general: the bare "iPhone", "iPad" and "iPod" prefixes must stay last,
// or they would swallow the models above them. The comma in a prefix such as "iPhone3," ends the
// family number, so "iPhone31,1" does not match it.
int DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    // The default "iPhone5,2" gives 2, which is below 3, so its generation is 13 and its density
    // 326.
    if (StartsWith(model, "iPhone5,"))
        return NumberAfter(model, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (std::strcmp(model, "iPod1,1") == 0)
        return 4;
    if (std::strcmp(model, "iPod2,1") == 0)
        return 5;
    if (std::strcmp(model, "iPod3,1") == 0)
        return 6;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (std::strcmp(model, "iPad1,1") == 0)
        return 7;
    if (StartsWith(model, "iPad2,"))
        return NumberAfter(model, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return NumberAfter(model, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
    {
        const int number = NumberAfter(model, "iPad4,");
        // Numbers 1 to 3 give 19, 4 to 6 give 20, and from 7 on 23.
        return number < 4 ? 19 : (number < 7 ? 20 : 23);
    }
    // "iPad5,3" gives 24; "iPad5,1" fails the second test and falls through to the general iPad
    // code 10002.
    if (StartsWith(model, "iPad5,") && NumberAfter(model, "iPad5,") > 2)
        return 24;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

// Codes 10001 to 10003, given to models without a row of their own, have densities too; code 0 has
// none and gets -1.
float DeviceDPIForGeneration(int generation)
{
    switch (generation)
    {
        case 1: case 2: case 3: case 4: case 5: case 6: case 15:
            return 163.0f;
        case 7: case 10:
            return 132.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
            return 326.0f;
        case 12: case 16: case 19: case 24: case 10002:
            return 264.0f;
        case 22:
            return 401.0f;
        default:
            return -1.0f;
    }
}

int GetDeviceGeneration()
{
    static const int generation = DeviceGenerationForModel(CachedModel().c_str());
    return generation;
}

int GetLanguageIdByName(const char* code)
{
    // The tests run left to right, so the second character is read only when the first is not the
    // terminator. A one-letter locale such as "C" ends here.
    if (code == nullptr || code[0] == '\0' || code[1] == '\0')
        return kSystemLanguageUnknown;
    // Only the two leading letters count and case matters: "pt_BR" matches "pt" and gives 28.
    for (const LanguageRow& row : kLanguageTable)
        if (code[0] == row.code[0] && code[1] == row.code[1])
            return row.language;
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    static const int language = GetLanguageIdByName(GetHostPreferredLanguage().c_str());
    return language;
}

std::string GetUserDirectory()
{
    return GetPersistentDataPathApplicationSpecific();
}

std::string GetCacheDirectory()
{
    return GetTemporaryCachePathApplicationSpecific();
}

// The same folder as GetUserDirectory, so equal file names under the two collide.
std::string GetLibraryDirectory()
{
    return GetPersistentDataPathApplicationSpecific();
}

int GetProcessorCount()
{
    static const int count = [] {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        // Falls back to 1 when the system gives no count, so callers can divide by it or size by
        // it.
        return online > 0 ? int(online) : 1;
    }();
    return count;
}

int CompareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    // Runs until both texts are used up; a part that one of them lacks counts as 0. "8" against
    // "8.0.1" compares 8 with 8, 0 with 0, then 0 with 1, and gives -1, while "8" equals "8.0".
    while (i < a.size() || j < b.size())
    {
        long left = 0, right = 0;
        while (i < a.size() && a[i] != '.')
            left = left * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.')
            right = right * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
        if (left != right)
            return left < right ? -1 : 1;
        // Steps over the dot; past the end of a text it only moves the index further, which the
        // size tests allow.
        ++i;
        ++j;
    }
    return 0;
}

// The lower bound is included and the upper is not: version "8.1" is within "8.1" to "9.0" but
// outside "8.0" to "8.1".
bool isIOSVersionOrNewerButBefore(const char* from, const char* before)
{
    const std::string& version = CachedSystemVersion();
    return CompareVersions(version, from != nullptr ? from : "") >= 0 &&
           CompareVersions(version, before != nullptr ? before : "") < 0;
}

// Flags of 0 create the attribute or replace it, so marking a path again does no harm. The result
// is dropped.
void SetNoBackupFlag(const char* path)
{
    const unsigned char one = 1;
    if (path != nullptr)
        setxattr(path, kNoBackupAttribute, &one, 1, 0);
}

const char* const* GetFontDirs() { return VexelFontDirs(); }
}

namespace systeminfo
{
std::string GetDeviceUniqueIdentifier() { return CachedIdentifier(); }
std::string GetDeviceName() { return CachedDeviceName(); }
std::string GetDeviceSystemName() { return CachedSystemName(); }
std::string GetDeviceSystemVersion() { return CachedSystemVersion(); }
std::string GetDeviceModel() { return CachedModel(); }
std::string GetOperatingSystem() { return CachedSystemName() + " " + CachedSystemVersion(); }
int GetSystemLanguage() { return iphone::GetSystemLanguage(); }
std::string GetPersistentDataPath() { return iphone::GetUserDirectory(); }
std::string GetTemporaryCachePath() { return iphone::GetCacheDirectory(); }

std::string GetProcessorType()
{
    utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "UNKNOWN";
    return name.machine;
}

int GetProcessorCount()
{
    // Read once into a local, so the test and the answer use the same value even if another thread
    // changes the override between them. An override of 0 counts as set.
    const int count = gProcessorCountOverride;
    return count >= 0 ? count : iphone::GetProcessorCount();
}

int GetPhysicalMemoryMB()
{
    const int forced = gPhysicalMemoryMBOverride;
    // Tested before the static below, so a forced value is not cached and the machine's own comes
    // back once the override is negative.
    if (forced >= 0)
        return forced;
    static const int megabytes = [] {
        struct sysinfo info;
        if (sysinfo(&info) != 0)
            return 0;
        // totalram counts units of mem_unit bytes, and the product is widened first so that it
        // cannot wrap in 32 bits: 2097152 units of 4096 bytes give 8192.
        return int((static_cast<unsigned long long>(info.totalram) * info.mem_unit) / 1048576ull);
    }();
    return megabytes;
}

void SetProcessorCountOverride(int count) { gProcessorCountOverride = count; }
void SetPhysicalMemoryMBOverride(int megabytes) { gPhysicalMemoryMBOverride = megabytes; }
}

extern "C"
{
const char* VexelDeviceUniqueIdentifier() { return CachedIdentifier().c_str(); }
const char* VexelDeviceName() { return CachedDeviceName().c_str(); }
const char* VexelSystemName() { return CachedSystemName().c_str(); }
const char* VexelSystemVersion() { return CachedSystemVersion().c_str(); }
const char* VexelDeviceModel() { return CachedModel().c_str(); }
int VexelDeviceGeneration() { return iphone::GetDeviceGeneration(); }

float VexelDeviceDPI()
{
    // A negative value doubles as "not known yet", so a listed density is looked up once and a -1
    // is looked up again on the next call.
    if (gDeviceDPI < 0.0f)
        gDeviceDPI = iphone::DeviceDPIForGeneration(iphone::GetDeviceGeneration());
    return gDeviceDPI;
}

const char* const* VexelFontDirs() { return kFontDirs; }
}

bool IsIdleTimerEnabled() { return gIdleTimerEnabled; }

void SetIdleTimerEnabled(bool enabled)
{
    // Stored before the call, so a function that asks IsIdleTimerEnabled sees the new state. The
    // function is called even when the value did not change.
    gIdleTimerEnabled = enabled;
    if (gApplyIdleTimer != nullptr)
        gApplyIdleTimer(enabled);
}

// Only stores the function; it first runs at the next SetIdleTimerEnabled. Null detaches it.
void SetIdleTimerFunction(void (*apply)(bool enabled)) { gApplyIdleTimer = apply; }

std::string GetHostPreferredLanguage()
{
    // LANGUAGE is a priority list "pt_BR:pt:en"; the others name one locale.
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The first variable that is set and not empty decides; later ones are not consulted, even if
    // its language turns out to be unknown.
    for (const char* variable : variables)
    {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        const std::string text(value);
        // Without a colon find gives npos and substr takes the whole text; "pt_BR:pt:en" gives
        // "pt_BR".
        return text.substr(0, text.find(':'));
    }
    return std::string();
}

// Checks the shape only, not the version bits. Lower-case digits are refused, so
// LoadOrCreateDeviceIdentifier replaces a file holding them.
bool IsWellFormedDeviceIdentifier(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // The dashes stand after 8, 12, 16 and 20 digits, each index moved on by the dashes before
        // it.
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string LoadOrCreateDeviceIdentifier(const std::string& folder)
{
    if (folder.empty())
        return MakeDeviceIdentifier();
    const std::string path = AppendPathName(folder, kDeviceIdentifierFileName);
    std::string stored;
    if (ReadStringFromFile(&stored, path))
    {
        // Line ends left by an editor are dropped, since the check wants exactly 36 characters.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (IsWellFormedDeviceIdentifier(stored))
            return stored;
    }
    // Written beside and moved over, so a crash never leaves half a file.
    const std::string identifier = MakeDeviceIdentifier();
    const std::string temporary = path + ".tmp";
    // When the move fails the temporary file is removed. The identifier is returned whether or not
    // it was stored, so without a stored file the next run makes another.
    if (WriteBytesToFile(identifier.data(), static_cast<int>(identifier.size()), temporary))
        if (!MoveFileOrDirectory(temporary, path))
            DeleteFileOrDirectory(temporary);
    return identifier;
}
