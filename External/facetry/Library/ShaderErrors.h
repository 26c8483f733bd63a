// ShaderErrors: the errors and warnings of one shader parse and build, kept
// as an ordered set (errors before warnings, then by line, then by text).
// A record equal to one already held is not added again.
#pragma once

#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        int line = 0;
        bool warning = false;
        // The record comes from compiling a GPU program, not from the text.
        bool programError = false;

        // programError takes no part in the order: two records that differ
        // only there are the same record.
        bool operator<(const ShaderError& other) const;
    };
    typedef std::set<ShaderError> ErrorContainer;
    typedef ErrorContainer ErrorSet;

    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    bool HasErrors() const;
    void ClearNonProgramErrors();

    const ErrorContainer& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }
    void Clear() { m_Errors.clear(); }
    // Adds every record of other (program compilers fill their own set).
    void Merge(const ShaderErrors& other);

private:
    ErrorContainer m_Errors;
};
