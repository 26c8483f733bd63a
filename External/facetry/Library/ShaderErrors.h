// ShaderErrors: the ordered set of errors and warnings of one shader's
// parse and build: errors before warnings, each by line, then by text. A
// record equal in kind, line and text to one already held is not added
// again, whatever its program flag.
#pragma once

#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        int line;
        bool warning;
        bool programError;  // from compiling a GPU program rather than the text's structure

        bool operator<(const ShaderError& other) const
        {
            if (warning != other.warning)
                return !warning;
            if (line != other.line)
                return line < other.line;
            return message < other.message;
        }
    };
    typedef std::set<ShaderError> ErrorSet;

    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    bool HasErrors() const;
    void ClearNonProgramErrors();
    bool IsEmpty() const { return m_Errors.empty(); }
    const ErrorSet& GetErrors() const { return m_Errors; }

private:
    ErrorSet m_Errors;
};
