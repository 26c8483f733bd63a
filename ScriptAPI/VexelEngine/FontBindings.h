// The native functions behind VexelEngine.Font and VexelEngine.TextGenerator
// that the registry enters under "VexelEngine.Font::..." and
// "VexelEngine.TextGenerator::...". Every TextGenerator call but Init and
// Dispose_cpp raises the null-reference exception "GetRef" when the script
// object or its native generator is missing; the list fills check their
// list first.
#pragma once

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/ScriptingTextGenerator.h"
#include "Runtime/Math/Color.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

typedef ReadOnlyScriptingObjectOfType<Font> ICallFont;
typedef ScriptingObjectWithIntPtrField<ScriptingTextGenerator> ICallTextGenerator;

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ICallFont self);
bool Font_CUSTOM_HasCharacter(ICallFont self, uint16_t c);
bool Font_Get_Custom_PropDynamic(ICallFont self);
int Font_Get_Custom_PropFontSize(ICallFont self);

// Init and Dispose_cpp take the object by plain pointer: the finalizer must
// not make a counted reference to the object it is finalizing. Dispose_cpp
// frees the native generator and clears m_Ptr, so a second call does nothing.
void TextGenerator_CUSTOM_Init(vx::NativeOwnedObject* self);
void TextGenerator_CUSTOM_Dispose_cpp(vx::NativeOwnedObject* self);
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    ICallTextGenerator self, ICallString str, ICallFont font, const ColorRGBAf& color, int fontSize, float scaleFactor,
    float lineSpacing, int style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
    int resizeTextMaxSize, int verticalOverFlow, int horizontalOverflow, bool updateBounds, int anchor, float extentsX,
    float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
Rectf TextGenerator_Get_Custom_PropRectExtents(ICallTextGenerator self);
int TextGenerator_Get_Custom_PropVertexCount(ICallTextGenerator self);
void TextGenerator_CUSTOM_GetVerticesInternal(ICallTextGenerator self, ScriptingObjectPtr vertices);
ScriptingObjectPtr TextGenerator_CUSTOM_GetVerticesArray(ICallTextGenerator self);
int TextGenerator_Get_Custom_PropCharacterCount(ICallTextGenerator self);
void TextGenerator_CUSTOM_GetCharactersInternal(ICallTextGenerator self, ScriptingObjectPtr characters);
ScriptingObjectPtr TextGenerator_CUSTOM_GetCharactersArray(ICallTextGenerator self);
int TextGenerator_Get_Custom_PropLineCount(ICallTextGenerator self);
void TextGenerator_CUSTOM_GetLinesInternal(ICallTextGenerator self, ScriptingObjectPtr lines);
ScriptingObjectPtr TextGenerator_CUSTOM_GetLinesArray(ICallTextGenerator self);
int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(ICallTextGenerator self);
