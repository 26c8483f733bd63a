// The ordered error set of a shader parse.
#include <gtest/gtest.h>

#include "External/facetry/Library/ShaderErrors.h"

namespace
{
std::vector<std::string> Listing(const ShaderErrors& errors)
{
    std::vector<std::string> lines;
    for (const ShaderErrors::ShaderError& record : errors.GetErrors())
        lines.push_back(std::string(record.warning ? "W" : "E") + std::to_string(record.line) + " " + record.message);
    return lines;
}

TEST(ShaderErrors, ErrorsComeBeforeWarningsThenByLineThenByText)
{
    ShaderErrors errors;
    errors.AddShaderError("b", 10, false, false);
    errors.AddShaderError("same", 5, true, false);
    errors.AddShaderError("same", 5, false, false);
    errors.AddShaderError("a", 10, false, false);
    errors.AddShaderError("ab", 10, false, false);
    errors.AddShaderError("z", 2, false, true);
    errors.AddShaderError("neg", -1, true, false);
    EXPECT_EQ(Listing(errors), (std::vector<std::string>{"E2 z", "E5 same", "E10 a", "E10 ab", "E10 b", "W-1 neg",
                                                         "W5 same"}));
}

TEST(ShaderErrors, EqualRecordsAreKeptOnceWhateverTheirOrigin)
{
    ShaderErrors errors;
    errors.AddShaderError("x", 3, false, false);
    // Differs from the first record only in the program flag, which takes no part in the
    // comparison. The second add is dropped and the first record's flag stays false.
    errors.AddShaderError("x", 3, false, true);
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_FALSE(errors.GetErrors().begin()->programError);
}

TEST(ShaderErrors, WarningsAloneAreNoErrors)
{
    ShaderErrors errors;
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("careful", 1, true, false);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("broken", 9, false, false);
    EXPECT_TRUE(errors.HasErrors());
}

TEST(ShaderErrors, ClearingKeepsProgramRecords)
{
    ShaderErrors errors;
    errors.AddShaderError("parse", 1, false, false);
    errors.AddShaderError("careful", 1, true, false);
    errors.AddShaderError("compile", 4, false, true);
    // Removes the parse error and the warning alike; only the program flag decides what stays.
    errors.ClearNonProgramErrors();
    EXPECT_EQ(Listing(errors), std::vector<std::string>{"E4 compile"});
    EXPECT_TRUE(errors.HasErrors());
}
}  // namespace
