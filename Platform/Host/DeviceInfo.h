// Device and system information: the device model and what follows from it
// (generation code, screen density), the device's name and identifier, the
// system's name and version, the preferred language and the standard
// folders. Answers that cannot change while the process runs are computed
// on first use and kept for the life of the process; all calls come on the
// main thread.
//
// Linux is the host, not the device: the device is emulated from settings
// in the environment.
//   VEXEL_DEVICE_MODEL      the hardware model, default "iPhone5,2"
//   VEXEL_SYSTEM_VERSION    the system version, default "8.1"
// The device name is the host name; the preferred-language list is the
// host's (LANGUAGE, else LC_ALL, LC_MESSAGES, LANG); the device identifier
// is a random identifier kept in the persistent-data folder, so it stays
// the same across runs of one installation.
#pragma once

#include <string>

inline constexpr const char* kDeviceModelVariable = "VEXEL_DEVICE_MODEL";
inline constexpr const char* kSystemVersionVariable = "VEXEL_SYSTEM_VERSION";
inline constexpr const char* kDefaultDeviceModel = "iPhone5,2";
inline constexpr const char* kDefaultSystemVersion = "8.1";
inline constexpr const char* kDeviceSystemName = "iPhone OS";
// The file in the persistent-data folder that keeps the device identifier.
inline constexpr const char* kDeviceIdentifierFileName = "DeviceIdentifier";

// The system-language number of a language that is not in the table.
inline constexpr int kSystemLanguageUnknown = 40;

extern "C"
{
// UTF-8 texts owned by the layer, valid for the life of the process.
const char* VexelDeviceUniqueIdentifier();
const char* VexelDeviceName();
const char* VexelSystemName();
const char* VexelSystemVersion();
const char* VexelDeviceModel();
int VexelDeviceGeneration();
// Dots per inch; -1 while the model gives none (asked again next time).
float VexelDeviceDPI();
// The system's font folders, a list ended by null.
const char* const* VexelFontDirs();
}

// The application's idle timer: enabled, the screen may dim and the
// desktop's screen saver may start. The window host installs the function
// that applies a change (the headless host has nothing to apply).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
void SetIdleTimerFunction(void (*apply)(bool enabled));

namespace iphone
{
// The generation code of a model string (the iPhoneGeneration values):
// the table's first matching row, else 10001, 10002 or 10003 by the
// "iPhone", "iPad" or "iPod" prefix, else 0.
int DeviceGenerationForModel(const char* model);
// Dots per inch of a generation; -1 for one the table does not list.
float DeviceDPIForGeneration(int generation);

int GetDeviceGeneration();
// The number for a language code by its first two letters; 40 when no row
// matches (also for codes shorter than two letters).
int GetLanguageIdByName(const char* code);
// The first entry of the preferred-language list, looked up once.
int GetSystemLanguage();
// Documents and Caches: the persistent-data and temporary-cache folders.
std::string GetUserDirectory();
std::string GetCacheDirectory();
std::string GetLibraryDirectory();
int GetProcessorCount();
// Whether the system version is at least from and below before, compared
// numerically part by part ("8.10" is above "8.9").
bool isIOSVersionOrNewerButBefore(const char* from, const char* before);
// Dotted version comparison: negative, 0 or positive.
int CompareVersions(const std::string& a, const std::string& b);
// Marks a file or folder to be left out of backups (an extended attribute
// of one byte 1); fails silently on a path that does not exist.
void SetNoBackupFlag(const char* path);
const char* const* GetFontDirs();
}

namespace systeminfo
{
std::string GetDeviceUniqueIdentifier();
std::string GetDeviceName();
std::string GetDeviceSystemName();
std::string GetDeviceSystemVersion();
std::string GetDeviceModel();
// "<system name> <system version>".
std::string GetOperatingSystem();
int GetSystemLanguage();
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
// The name of the local architecture, "UNKNOWN" when the system gives none.
std::string GetProcessorType();
int GetProcessorCount();
// Physical memory in megabytes, 0 when it cannot be read.
int GetPhysicalMemoryMB();
// What the two answer in place of this machine's values (tests that need
// a device's numbers on any machine); a negative value gives the
// machine's own again.
void SetProcessorCountOverride(int count);
void SetPhysicalMemoryMBOverride(int megabytes);
}

// The name of the extended attribute that marks a file as not backed up.
inline constexpr const char* kNoBackupAttribute = "user.vexel.nobackup";

// The host's preferred-language list, first entry first (empty when the
// host names none). Exposed for tests of the lookup.
std::string GetHostPreferredLanguage();
// A well-formed device identifier: 36 characters, upper-case hexadecimal
// in groups of 8-4-4-4-12 separated by '-'.
bool IsWellFormedDeviceIdentifier(const std::string& text);
// The identifier kept in folder (made and stored there when missing or
// malformed); a fresh one for the process when folder is "" or the file
// cannot be written.
std::string LoadOrCreateDeviceIdentifier(const std::string& folder);
