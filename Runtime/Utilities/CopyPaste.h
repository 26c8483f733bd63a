// The copy-and-paste text buffer: private to the process, not connected to
// the system clipboard. Scripts' GUIUtility.systemCopyBuffer reads and
// writes it.
#pragma once

#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
