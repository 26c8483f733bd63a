// The ordered error set of a shader build.
#include "External/facetry/Library/ShaderErrors.h"

// Keeps messages in a sorted set, where warnings do not count as failure and structural messages
// can be cleared while those of GPU programs stay.
void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    m_Errors.insert(ShaderError{message, line, warning, programError});
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

void ShaderErrors::ClearNonProgramErrors()
{
    // erase returns the following element, so the iterator stays valid.
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
        it = it->programError ? std::next(it) : m_Errors.erase(it);
}
