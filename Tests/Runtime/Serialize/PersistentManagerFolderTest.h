// A fixture with a real persistent manager over a temporary folder, which
// is the current directory while a test runs, so files written there are
// found under their bare names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/ScopedTempFolder.h"

class PersistentManagerFolderTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_OldDirectory = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Folder.Path());
        m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
        SetPersistentManagerHook(m_Manager.get());
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        m_Manager.reset();
        File::SetCurrentDirectory(m_OldDirectory);
    }

    PathNamePersistentManager& Manager() { return *m_Manager; }

    // Writes the file the layout describes into the folder.
    void WriteLayout(const std::string& name, const SerializedFileLayout& layout)
    {
        const auto bytes = layout.Build();
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), m_Folder / name));
    }

    ScopedTempFolder m_Folder;
    std::string m_OldDirectory;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};
