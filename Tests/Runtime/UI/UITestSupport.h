// A scene with the script bridge for the UI module's tests: game objects
// carrying rect transforms, recorders that log the dimension, transform
// and removal messages they receive.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

class UISceneTest : public ScriptBridgeTest
{
protected:
    void RegisterTestHandlers() override
    {
        ScriptBridgeTest::RegisterTestHandlers();
        using Vexel::GameObject;
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kOnRectTransformDimensionsChange,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kOnRectTransformRemoved,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kCanvasGroupChanged,
                                           &RecordingComponent::OnMessage, 0);
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kTransformChanged,
                                           &RecordingComponent::OnMessage, kMessageParamInt);
    }

    // A game object named name with a rect transform of size delta size,
    // under parent when given; the recorder (tagged with the name) comes
    // after the rect transform.
    UI::RectTransform& RectNode(const char* name, UI::RectTransform* parent = nullptr,
                                Vector2f size = Vector2f(100, 100))
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        AddRecorder<RecordingComponent>(go, name);
        go.Activate();
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        rect.SetSizeDelta(size);
        return rect;
    }

    // The logged events whose text contains part.
    static std::vector<std::string> Events(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& event : SceneEventLog())
            if (event.find(part) != std::string::npos)
                found.push_back(event);
        return found;
    }
};
