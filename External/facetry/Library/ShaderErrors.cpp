// The ordered error set of a shader parse.
#include "External/facetry/Library/ShaderErrors.h"

bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning;
    if (line != other.line)
        return line < other.line;
    return message < other.message;
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    m_Errors.insert(ShaderError{message, line, warning, programError});
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort first, so the first record tells.
    return !m_Errors.empty() && !m_Errors.begin()->warning;
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (ErrorContainer::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (!it->programError)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}

void ShaderErrors::Merge(const ShaderErrors& other)
{
    m_Errors.insert(other.m_Errors.begin(), other.m_Errors.end());
}
