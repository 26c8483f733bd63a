// Test helpers for the font code: the installed faces the tests read, their
// bytes, and a fixture that runs the font class start-up and shut-down.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/FontFreeType.h"
#include "Tests/Support/ReadWholeFile.h"

// The faces are read from these fixed places, so the font packages must be installed: the tests
// have no other copy and do not skip themselves.
inline const char kLiberationFolder[] = "/usr/share/fonts/truetype/liberation";
inline const char kSansRegular[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline const char kSansBold[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
inline const char kSansBoldItalic[] = "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf";
inline const char kCJKFolder[] = "/usr/share/fonts/truetype/wqy";
inline const char kCJKCollection[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    return ReadWholeFile<std::vector<uint8_t>>(path);
}

class FontClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the assertion below can end the set-up, since TearDown runs even then and
        // puts this list back.
        m_SavedDirs = GetFontDirs();
        FontInitializeClass();
        ASSERT_NE(GetFontFreeTypeLibrary(), nullptr);
    }
    void TearDown() override
    {
        // The font class is shut down first; the folder list is then restored, so the next test
        // finds it as it was.
        FontCleanupClass();
        SetFontDirs(m_SavedDirs);
    }

private:
    std::vector<std::string> m_SavedDirs;
};
