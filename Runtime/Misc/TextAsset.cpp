// TextAsset: the text payload asset.
#include "Runtime/Misc/TextAsset.h"

// Stores the text it is given and always reports success.
TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

bool TextAsset::SetScript(const std::string& script, bool)
{
    m_Script = script;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    return empty;
}
