// The allowed field renames of the transfer system: for a class and one of
// its current field names, the names under which older data stored that
// field. Readers that match stored fields by name consult it.
#pragma once

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
bool IsAllowedNameConversion(const char* typeName, const char* oldName, const char* newName);
