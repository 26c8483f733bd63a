// The device-information layer: model tables, language table, the
// emulated device settings and the kept device identifier.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// One row drives two lookups chained together: the model string must give the generation, and that
// generation must give the density.
struct ModelCase
{
    const char* model;
    int generation;
    float dpi;
};

// Three kinds of result meet in the table. A listed model gives its own number, as "iPad4,7" gives
// 23. An unlisted model of a known family gives a number above 10000 that still has a density:
// "iPhone8,1" gives 10001 and 326, "iPad6,1" gives 10002 and 264. A string of no known family
// gives 0, whose density is -1. Matching is case-sensitive, so "iphone5,2" falls in the last
// group.
TEST(DeviceInfoTest, ModelGivesGenerationAndDensity)
{
    const ModelCase cases[] = {
        {"iPhone2,1", 3, 163},    {"iPhone2,2", 10001, 326}, {"iPhone3,1", 8, 326},   {"iPhone4,1", 11, 326},
        {"iPhone5,1", 13, 326},   {"iPhone5,2", 13, 326},    {"iPhone5,3", 17, 326},  {"iPhone5,4", 17, 326},
        {"iPhone6,2", 18, 326},   {"iPhone7,2", 21, 326},    {"iPhone7,1", 22, 401},  {"iPhone1,2", 10001, 326},
        {"iPhone8,1", 10001, 326}, {"iPod1,1", 4, 163},      {"iPod2,1", 5, 163},     {"iPod3,1", 6, 163},
        {"iPod4,1", 9, 326},      {"iPod4,2", 10003, 326},   {"iPod5,1", 14, 326},    {"iPod7,1", 10003, 326},
        {"iPad1,1", 7, 132},      {"iPad2,4", 10, 132},      {"iPad2,5", 15, 163},    {"iPad3,3", 12, 264},
        {"iPad3,4", 16, 264},     {"iPad4,1", 19, 264},      {"iPad4,3", 19, 264},    {"iPad4,4", 20, 326},
        {"iPad4,6", 20, 326},     {"iPad4,7", 23, 326},      {"iPad4,9", 23, 326},    {"iPad5,1", 10002, 264},
        {"iPad5,2", 10002, 264},  {"iPad5,3", 24, 264},      {"iPad6,1", 10002, 264}, {"x86_64", 0, -1},
        {"", 0, -1},              {"iphone5,2", 0, -1},
    };
    for (const ModelCase& c : cases)
    {
        SCOPED_TRACE(c.model);
        const int generation = iphone::DeviceGenerationForModel(c.model);
        EXPECT_EQ(c.generation, generation);
        // The density is asked for the generation just returned, not for the expected one, so a
        // wrong generation can fail both checks of a row.
        EXPECT_EQ(c.dpi, iphone::DeviceDPIForGeneration(generation));
    }
    // A null model counts as an unknown one and must not be read.
    EXPECT_EQ(0, iphone::DeviceGenerationForModel(nullptr));
}

TEST(DeviceInfoTest, DensityTableCoversEveryListedGeneration)
{
    // 1 and 2 come from no model string but have their row all the same.
    EXPECT_EQ(163.0f, iphone::DeviceDPIForGeneration(1));
    EXPECT_EQ(163.0f, iphone::DeviceDPIForGeneration(2));
    // One past the highest number of each range in the model table, 24 and 10003. A number without
    // a row gives -1.
    EXPECT_EQ(-1.0f, iphone::DeviceDPIForGeneration(25));
    EXPECT_EQ(-1.0f, iphone::DeviceDPIForGeneration(10004));
}

// Region, script and encoding do not change the result here: "zh-Hans" and "zh_CN.UTF-8" both give
// 6. Old and new codes share a number, as "iw" and "he" do. A code that is not known gives 40,
// while 0 is a real result (for "af") and must not be taken as a failure. Upper case is not
// matched, so "EN" gives 40.
TEST(DeviceInfoTest, LanguageCodeGivesTheSystemLanguage)
{
    const std::pair<const char*, int> cases[] = {
        {"zh-Hans", 6}, {"zh-Hant", 6}, {"zh_CN.UTF-8", 6}, {"pt-BR", 28}, {"pt_BR", 28}, {"hr", 31}, {"sr", 31},
        {"nb", 26},     {"no", 26},     {"he", 17},         {"iw", 17},    {"in", 20},    {"id", 20}, {"ja", 22},
        {"en_US", 10},  {"af", 0},      {"vi", 39},         {"ms", 40},    {"gsw", 40},   {"C", 40},  {"", 40},
        {"EN", 40},
    };
    for (const auto& [code, language] : cases)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(language, iphone::GetLanguageIdByName(code));
    }
    EXPECT_EQ(40, iphone::GetLanguageIdByName(nullptr));
}

// LANGUAGE is a colon-separated list and is cut at its first colon, so "pt_BR:pt:en" gives
// "pt_BR". The other variables are returned whole, encoding included. An empty LANGUAGE counts as
// unset, and with nothing set the result is an empty string.
TEST(DeviceInfoTest, PreferredLanguageIsTheFirstEntryOfTheHostList)
{
    struct Case
    {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"pt_BR:pt:en", nullptr, "de_DE.UTF-8", "pt_BR"},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"},
        {"", nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        ScopedEnvironment language("LANGUAGE", c.language);
        ScopedEnvironment lcAll("LC_ALL", c.lcAll);
        // Cleared in each row, so that a value from the machine running the tests cannot get into
        // the result.
        ScopedEnvironment lcMessages("LC_MESSAGES", nullptr);
        ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(c.expected, GetHostPreferredLanguage());
    }
}

// The process's device is read once; a later change of the settings is
// not seen. This is the only test that reads the cached device.
TEST(DeviceInfoTest, EmulatedDeviceIsReadOnceFromTheSettings)
{
    {
        // With both variables unset the defaults apply: model iPhone5,2, hence generation 13 and
        // 326 dpi, and system version 8.1. These reads must come first, since they fix the values
        // for the rest of the process.
        ScopedEnvironment model(kDeviceModelVariable, nullptr);
        ScopedEnvironment version(kSystemVersionVariable, nullptr);
        ScopedEnvironment language("LANGUAGE", "zh-Hans:en");
        EXPECT_STREQ("iPhone5,2", VexelDeviceModel());
        EXPECT_EQ(13, iphone::GetDeviceGeneration());
        EXPECT_EQ(13, VexelDeviceGeneration());
        EXPECT_EQ(326.0f, VexelDeviceDPI());
        EXPECT_EQ("iPhone OS 8.1", systeminfo::GetOperatingSystem());
        EXPECT_EQ(6, systeminfo::GetSystemLanguage());
    }
    // Read afresh, these settings would give generation 23, version 7.0 and language 22. The
    // values of the first read, 13, 8.1 and 6, must come back instead.
    ScopedEnvironment model(kDeviceModelVariable, "iPad4,7");
    ScopedEnvironment version(kSystemVersionVariable, "7.0");
    ScopedEnvironment language("LANGUAGE", "ja");
    EXPECT_EQ("iPhone5,2", systeminfo::GetDeviceModel());
    EXPECT_EQ(13, iphone::GetDeviceGeneration());
    EXPECT_EQ("8.1", systeminfo::GetDeviceSystemVersion());
    EXPECT_EQ(6, iphone::GetSystemLanguage());
}

TEST(DeviceInfoTest, IdentifierIsKeptInTheFolderAndRemadeWhenDamaged)
{
    ScopedTempFolder folder;
    const std::string first = LoadOrCreateDeviceIdentifier(folder.Path());
    EXPECT_TRUE(IsWellFormedDeviceIdentifier(first)) << first;
    // Index 14 is the first character of the third group (8 + 1 + 4 + 1), where a random UUID
    // carries its version digit, 4.
    EXPECT_EQ('4', first[14]);
    EXPECT_EQ(first, LoadOrCreateDeviceIdentifier(folder.Path()));
    std::string stored;
    ASSERT_TRUE(ReadStringFromFile(&stored, folder / kDeviceIdentifierFileName));
    // The file holds the identifier and nothing else, not even a line end.
    EXPECT_EQ(first, stored);

    const char damaged[] = "../../etc/passwd";
    // The terminating zero is left out of the file.
    ASSERT_TRUE(WriteBytesToFile(damaged, sizeof(damaged) - 1, folder / kDeviceIdentifierFileName));
    const std::string remade = LoadOrCreateDeviceIdentifier(folder.Path());
    EXPECT_TRUE(IsWellFormedDeviceIdentifier(remade)) << remade;
    // A damaged file is replaced by a new identifier, and the next call must find that one stored.
    EXPECT_NE(first, remade);
    EXPECT_EQ(remade, LoadOrCreateDeviceIdentifier(folder.Path()));
    EXPECT_FALSE(IsFileCreated(folder / (std::string(kDeviceIdentifierFileName) + ".tmp")));

    // Without a folder every call makes a fresh one.
    const std::string loose = LoadOrCreateDeviceIdentifier("");
    EXPECT_TRUE(IsWellFormedDeviceIdentifier(loose));
    EXPECT_NE(loose, LoadOrCreateDeviceIdentifier(""));
}

// The accepted shape is 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12. Each bad
// row breaks one rule: empty, lower case, one digit short, a space for a hyphen, one digit too
// many.
TEST(DeviceInfoTest, WellFormedIdentifierShape)
{
    EXPECT_TRUE(IsWellFormedDeviceIdentifier("0123ABCD-4567-4EF0-89AB-CDEF01234567"));
    const char* bad[] = {"", "0123abcd-4567-4ef0-89ab-cdef01234567", "0123ABCD-4567-4EF0-89AB-CDEF0123456",
                         "0123ABCD 4567-4EF0-89AB-CDEF01234567", "0123ABCD-4567-4EF0-89AB-CDEF012345678"};
    for (const char* text : bad)
        EXPECT_FALSE(IsWellFormedDeviceIdentifier(text)) << text;
}
}
