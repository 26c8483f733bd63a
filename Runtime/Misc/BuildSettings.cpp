// The build settings: the file of each level, level lookup by name and the
// numeric data version.
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_IntVersion(static_cast<uint32_t>(::GetNumericVersion(m_Version)))
{
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Level 0 always exists: the first scene lives in the main data file,
    // every later one in a level file numbered from 0.
    if (levels.empty())
        levels.push_back(std::string());
    levelPathNames.assign(levels.size(), std::string());
    levelPathNames[0] = "mainData";
    for (size_t i = 1; i < levels.size(); ++i)
        levelPathNames[i] = Format("level%d", static_cast<int>(i) - 1);
    m_IntVersion = static_cast<uint32_t>(::GetNumericVersion(m_Version));
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(DeletePathNameExtension(GetLastPathNameComponent(levels[i])).c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= static_cast<int>(levelPathNames.size()))
        return std::string();
    return levelPathNames[index];
}

BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    return IsDerivedFromClass<BuildSettings>(manager) ? static_cast<BuildSettings*>(manager) : nullptr;
}
