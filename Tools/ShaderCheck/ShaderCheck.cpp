// Printing of parse records and of the error set for vexel-shader-check.
#include "Tools/ShaderCheck/ShaderCheck.h"

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

using namespace Facetry;

namespace
{
// Turns a parsed shader into indented text and collects the parser's messages. CheckShaderText
// parses the text, writes out each message, and only when there was no error hands the tree to
// DescribeParsedShader. That walks down from properties and sub-shaders to passes, and from a pass
// to its state, textures and programs. The small helpers return a piece of text, while
// DescribeState, DescribeProgram and DescribePass append whole lines to the caller's string, so
// call order is print order.
const char* const kPropertyTypes[] = {"Color", "Vector", "Float", "Range", "Texture"};
// Indexed by stage number. DescribePass starts at stage 1, so the empty entry 0 is a placeholder
// that keeps the numbers aligned.
const char* const kStageNames[] = {"", "vp", "fp", "gp", "hp", "dp"};

// The square brackets mark a value that is taken from a property, so it can't be mistaken for a
// literal in the output.
std::string PropertyName(int id)
{
    FastPropertyName name;
    name.index = id;
    return std::string("[") + name.GetName() + "]";
}

std::string Value(const FloatVal& value)
{
    // An index of -1 means a literal: 0.5 prints as "0.5". With another index the property's name
    // is printed and val is ignored.
    return value.name.index != -1 ? PropertyName(value.name.index) : Format("%g", value.val);
}

std::string Vector(const ParserVectorValue& value)
{
    // A name for the whole vector wins over its components. Without one, each component is still
    // resolved on its own, so literals and property names can mix, as in "(1, [name], 0, 1)".
    if (value.vectorName != -1)
        return PropertyName(value.vectorName);
    return "(" + Value(value.x) + ", " + Value(value.y) + ", " + Value(value.z) + ", " + Value(value.w) + ")";
}

std::string Tags(const ShaderTagMap& tags)
{
    std::string text;
    // Each pair brings its own leading space, so callers append the result directly and an empty
    // map leaves no stray blank.
    for (const ShaderTagMap::value_type& tag : tags)
        text += std::string(" \"") + GetShaderTagName(tag.first) + "\"=\"" + GetShaderTagName(tag.second) + "\"";
    return text;
}

std::string Channels(const ParserBindChannels& channels)
{
    std::string text;
    for (int slot = 0; slot < kVertexCompCount; ++slot)
    {
        // A source of -1 marks a slot with nothing bound to it. Source 3 in slot 1 prints as "
        // 3->1".
        if (channels.source[slot] != -1)
            text += Format(" %d->%d", channels.source[slot], slot);
    }
    return text;
}

void DescribeState(const ParserShaderState& state, std::string& out)
{
    out += "    state: zTest " + Value(state.zTest) + " zWrite " + Value(state.zWrite) + " cull " + Value(state.cull) +
           " colorMask " + Value(state.colorMask) + "\n";
    out += "    blend: " + Value(state.srcBlend) + " " + Value(state.destBlend) + ", " + Value(state.srcBlendAlpha) +
           " " + Value(state.destBlendAlpha) + " op " + Value(state.blendOp) + ", " + Value(state.blendOpAlpha) +
           " alphaTest " + Value(state.alphaTestFunction) + " " + Value(state.alphaTestValue) + "\n";
    out += "    offset " + Value(state.offsetFactor) + ", " + Value(state.offsetUnits) + " lighting " +
           (state.lighting ? "on" : "off") + " color " + Vector(state.color) + " fogMode " +
           Format("%d", state.fogMode) + "\n";
    out += "    stencil: ref " + Value(state.stencilRef) + " comp " + Value(state.stencilOp.comp) + " pass " +
           Value(state.stencilOp.pass) + "\n";
    // The channel and tag lines appear only when there is something to show, so their absence
    // means none were set.
    if (state.channels.targetMask != 0 || state.channels.sourceMask != 0)
        out += "    channels:" + Channels(state.channels) + "\n";
    if (!state.tags.empty())
        out += "    tags:" + Tags(state.tags) + "\n";
}

void DescribeProgram(int stage, const ParserProgram& program, std::string& out)
{
    out += Format("    program \"%s\": %d sub-programs\n", kStageNames[stage], static_cast<int>(program.subPrograms.size()));
    for (const ParserSubProgram* sub : program.subPrograms)
    {
        // Only the first line of the source is shown. Without a line break, end is npos and substr
        // returns the whole source.
        const size_t end = sub->source.find_first_of("\r\n");
        // The high keyword word goes first so that the two read as one 64-bit number: words[0] = 1
        // and words[1] = 0 print as 0000000000000001.
        out += Format("      sub-program keywords %08x%08x, %d vectors, %d matrices, %d textures: %s\n",
                      sub->keywords.words[1], sub->keywords.words[0], static_cast<int>(sub->vectorParams.size()),
                      static_cast<int>(sub->matrixParams.size()), static_cast<int>(sub->textureParams.size()),
                      sub->source.substr(0, end).c_str());
    }
}

void DescribePass(const ParserBasePass& base, std::string& out)
{
    // passType decides which derived record the cast below may assume. Use and grab passes return
    // early, and whatever remains is treated as a full ParserPass, so a new pass type needs its
    // own branch before that cast.
    if (base.passType == ParserBasePass::kPassUse)
    {
        out += "  use pass \"" + static_cast<const ParserUsePass&>(base).passName + "\"\n";
        return;
    }
    if (base.passType == ParserBasePass::kPassGrab)
    {
        const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(base);
        out += "  grab pass \"" + grab.name + "\" into \"" + grab.textureName + "\"" + Tags(grab.tags) + "\n";
        return;
    }
    const ParserPass& pass = static_cast<const ParserPass&>(base);
    out += "  pass \"" + pass.state.name + "\"\n";
    DescribeState(pass.state, out);
    for (const ParserSetTexture& stage : pass.setTextures)
        out += "    texture " + PropertyName(stage.textureName) +
               Format(" combine %08x, %08x", stage.colorCombiner, stage.alphaCombiner) +
               (stage.hasConstantColor ? " constant " + Vector(stage.constantColor) : std::string()) + "\n";
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        // A stage without a program has a null entry and prints nothing.
        if (pass.programs[stage] != nullptr)
            DescribeProgram(stage, *pass.programs[stage], out);
    }
}
}  // namespace

std::string DescribeParsedShader(const ParserShader& shader)
{
    std::string out = "shader \"" + shader.name + "\"\n";
    for (const ParserProperty& property : shader.properties)
    {
        out += Format("property %s \"%s\" %s", property.name.c_str(), property.description.c_str(),
                      kPropertyTypes[property.type]);
        // A texture's default is a name and a dimension. The other types share the four-number
        // form, whatever number of them the type uses.
        if (property.type == ParserProperty::kTexture)
            out += Format(" \"%s\" dimension %d", property.texture.defaultTextureName.c_str(), property.texture.dimension);
        else
            out += Format(" (%g, %g, %g, %g)", property.defaultValue[0], property.defaultValue[1],
                          property.defaultValue[2], property.defaultValue[3]);
        out += "\n";
    }
    for (const ParserSubShader* subShader : shader.subShaders)
    {
        out += Format("sub-shader lod %d%s\n", subShader->lod, Tags(subShader->tags).c_str());
        for (const ParserBasePass* pass : subShader->passes)
            DescribePass(*pass, out);
    }
    if (!shader.fallbackName.empty())
        out += "fallback \"" + shader.fallbackName + "\"\n";
    if (shader.fallbackOff)
        out += "fallback off\n";
    for (const std::pair<std::string, std::string>& dependency : shader.dependencies)
        out += "dependency \"" + dependency.first + "\" = \"" + dependency.second + "\"\n";
    return out;
}

int CheckShaderText(const std::string& text, int renderer, std::string& out, std::string& diagnostics)
{
    ShaderErrors errors;
    ParserShader* shader = PreParseShader(text.data(), static_cast<int>(text.size()), renderer, errors);
    for (const ShaderErrors::ShaderError& record : errors.GetErrors())
        diagnostics += Format("%s: line %d: %s\n", record.warning ? "warning" : "error", record.line,
                              record.message.c_str());
    // A tree may come back together with errors. That still counts as failure, and its records are
    // not printed.
    const bool failed = shader == nullptr || errors.HasErrors();
    if (shader != nullptr)
    {
        if (!failed)
            out += DescribeParsedShader(*shader);
        // The tree belongs to this function once parsed, so it is destroyed on the failed path
        // too, and only after its description has been written.
        DestroyParserShader(shader);
    }
    return failed ? 1 : 0;
}
