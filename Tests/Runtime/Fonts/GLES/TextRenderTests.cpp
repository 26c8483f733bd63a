// The game's texts in English, Traditional Chinese, Japanese and Simplified
// Chinese laid out by the text mesh cache with the built-in font's face
// (CJK through the fallback families answered by the installed CJK face),
// drawn from the glyph atlas into a render texture on OpenGL ES 3, read
// back, and checked glyph by glyph for missing glyphs; one line is also
// drawn with the font's material as the engine draws text. One sample page
// is kept as text-render.png in the test's folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/FontFreeType.h"
#include "Runtime/Fonts/RichText.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Game/TxtFTestSupport.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Runtime/Fonts/GLES/GlyphCoverage.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
// Side in pixels of the square render target and of the projection BeginPage sets up, so one
// layout unit is one pixel. Inspect relies on this when it looks up quad corners directly in the
// image that was read back.
constexpr int kPage = 1024;
// Shared by the font and by GlyphIsBoxShaped, so the face's own glyph is judged at the same
// nominal size as the drawn one.
constexpr int kFontSize = 24;

// A text and its offset on the page. Draw adds x and y to the vertices and Inspect adds them to
// the quad corners, so both have to be given the same values or the wrong pixels are checked.
struct Placed
{
    std::string label;
    UTF16String text;
    float x = 0, y = 0;
};

// One glyph that failed the check. The unit is an index into the UTF-16 text, markup included, not
// a count of visible characters.
struct Problem
{
    std::string label;
    int unit;
    uint16_t code;
    GlyphProblem kind;
};

// Gives one line per problem and an empty string when there are none. Every kind other than kBlank
// is worded as a box, which holds because Inspect does not record kNone.
std::string Describe(const std::vector<Problem>& problems)
{
    std::string out;
    for (const Problem& p : problems)
    {
        // snprintf cuts a long label to the buffer instead of running past it.
        char line[160];
        snprintf(line, sizeof(line), "%s: unit %d U+%04X %s\n", p.label.c_str(), p.unit, unsigned(p.code),
                 p.kind == GlyphProblem::kBlank ? "has no glyph" : "is a missing-glyph box");
        out += line;
    }
    return out;
}

// Whether the glyph the installed faces have for code is itself box-shaped
// (katakana RO, the mouth radical), rendered straight from FreeType.
bool GlyphIsBoxShaped(uint16_t code)
{
    // The first face that has and renders the glyph decides, with the sans face asked before the
    // CJK one. A path that cannot be opened is passed over.
    for (const char* path : {kSansRegular, kCJKCollection})
    {
        FT_Face face = nullptr;
        if (FT_New_Face(GetFontFreeTypeLibrary(), path, 0, &face) != 0)
            continue;
        bool box = false, found = false;
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so 24 * 64 asks for 24
        // pixels. Index 0 is FreeType's missing glyph. Without that test FT_Load_Char would render
        // the face's own missing-glyph box, and each real miss would be excused as box-shaped.
        if (FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72) == 0 && FT_Get_Char_Index(face, code) != 0 &&
            FT_Load_Char(face, code, FT_LOAD_RENDER) == 0)
        {
            found = true;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            GreyImage image;
            image.width = int(bitmap.width);
            image.height = int(bitmap.rows);
            // The bitmap's rows may be padded, so they are copied by pitch into an image whose
            // rows are exactly width bytes long, as GreyImage::Ink expects.
            image.pixels.resize(size_t(image.width) * size_t(image.height));
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                        bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + size_t(x)];
            // The cell spans the whole bitmap, its first corner staying at 0, 0. A glyph without
            // pixels gives a cell of no size, which InspectGlyph calls blank, so box stays false.
            GlyphCell cell;
            cell.x1 = float(image.width);
            cell.y1 = float(image.height);
            box = InspectGlyph(image, cell) == GlyphProblem::kBox;
        }
        // Released before the return below and before the next path is tried, so neither way out
        // of the loop body leaks the face.
        FT_Done_Face(face);
        if (found)
            return box;
    }
    // No face has the glyph, so a box seen on the page cannot be its real shape and counts as a
    // problem.
    return false;
}

// Fixture that owns the font, its atlas and the page they are drawn to. A check runs in a fixed
// order: Entry lays out the text and fills the atlas, BeginPage clears the target, Draw adds each
// text, ReadPage fetches the pixels and Inspect compares them with the same layout. Inspect says
// nothing useful about an image taken before the draw or with other offsets.
class TextRenderTest : public WithTextureObjects<InFrame<GLES3DeviceTest>>
{
protected:
    void SetUp() override
    {
        WithTextureObjects::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp, so it has to be asked
        // for here before the device and the object helpers are used.
        if (HasFatalFailure())
            return;
        // Taken before the folders are replaced below, for TearDown to put back.
        m_SavedDirs = GetFontDirs();
        Font::InitializeClass();
        // Only the CJK folder: the device's fallback families resolve there.
        SetFontDirs({kCJKFolder});
        Font::s_FrameCount = 1;
        font = objects.New<Font>();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = kFontSize;
        font->m_LineSpacing = 28.0f;
        font->m_Ascent = 22.0f;
        font->m_FontData = ReadFileBytes(kSansRegular);
        font->m_FontNames = {"Arial"};
        font->m_Texture = objects.New<Texture2D>();
        // Comes after the data, names, sizes and texture are assigned, so whatever it reads from
        // the font is already in place.
        font->AwakeFromLoad(kDefaultAwakeFromLoad);

        target = objects.New<RenderTexture>();
        target->SetWidth(kPage);
        target->SetHeight(kPage);
        target->SetColorFormat(kRTFormatARGB32);
        target->SetDepthFormat(kDepthFormatNone);
        ASSERT_TRUE(RenderTexture::SetActive(target));
    }
    void TearDown() override
    {
        // The cached entries were laid out with this test's font, so they are dropped while the
        // font still exists.
        TextMeshGenerator2::Flush();
        // The target is made inactive before the base teardown disposes of the test's objects.
        RenderTexture::SetActive(nullptr);
        // Fonts hold faces of the FreeType library: they go first.
        WithTextureObjects::TearDown();
        // SetUp assigns target only after Font::InitializeClass, so a null target means that SetUp
        // stopped early and there may be no class state to clean up.
        if (target != nullptr)
            Font::CleanupClass();
        SetFontDirs(m_SavedDirs);
        Font::s_FrameCount = 0;
    }

    // The single place that names the layout arguments. Layout, Draw and Inspect all look the text
    // up through it, so vertex 4k in one is vertex 4k in the others. Most callers ask again
    // instead of keeping the pointer, because growing the atlas may flush the cache.
    TextMeshGenerator2* Entry(const UTF16String& text)
    {
        return TextMeshGenerator2::Get(text, font, 0, 0, float(kPage - 8), 4.0f, 1.0f, true, true,
                                       ColorRGBA32(255, 255, 255, 255), 0, 0);
    }

    // Starts an empty page. It has to run before the first Draw of a page, since Draw only adds
    // light to what is already there.
    void BeginPage()
    {
        RenderTexture::SetActive(target);
        GfxDevice& device = Device();
        device.SetViewport(0, 0, kPage, kPage);
        Matrix4x4f projection;
        // Bottom is 1024 and top is 0, so y grows downwards as in the layout, and a vertex at y =
        // 0 lands on the top row of the page.
        projection.SetOrtho(0.0f, float(kPage), float(kPage), 0.0f, -1.0f, 1.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        // Set before the blend state below, which would otherwise be replaced by the defaults.
        SetDefaultStates();
        // Glyph quads may overlap their neighbours: add, never replace.
        GfxBlendState blend = {};
        blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
        blend.dstBlend = blend.dstBlendAlpha = kBlendOne;
        blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
        blend.renderTargetWriteMask = 15;
        blend.alphaTest = kFuncDisabled;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Additive drawing needs a black start: a pixel that no glyph touches stays 0 and reads as
        // no ink.
        device.Clear(kGfxClearColor, black, 1.0f, 0);
    }

    // Draws one text with the test's own texture stage setup instead of the font's material. The
    // assertion leaves only this function, so the caller goes on to the next text.
    void Draw(const Placed& placed)
    {
        TextMeshGenerator2* entry = Entry(placed.text);
        ASSERT_NE(entry->GetMesh(), nullptr);
        Mesh& mesh = *entry->GetMesh();
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        std::vector<Vector2f> uvs(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        mesh.ExtractUvArray(0, uvs.data());
        using namespace Facetry::combiner;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Colour from the atlas's coverage (its alpha), alpha one.
        const int coverage = kSrcTexture | (kOperSrcAlpha << 2);
        SetTextureStage(font->GetTexture()->GetTextureID(), CombinerDescriptor(kOpReplace, coverage, coverage),
                        CombinerDescriptor(kOpReplace, kSrcConstant, kSrcConstant), white);
        GfxDevice& device = Device();
        // The mesh holds four corners per unit in order, so its vertices can be sent as quads with
        // no index list.
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        for (size_t v = 0; v < positions.size(); ++v)
        {
            device.ImmediateTexCoordAll(uvs[v].x, uvs[v].y, 0.0f);
            // The world matrix is identity here, so the page offset is added to each vertex. The
            // material test moves its mesh with the world matrix instead.
            device.ImmediateVertex(positions[v].x + placed.x, positions[v].y + placed.y, 0.0f);
        }
        device.ImmediateEnd();
    }

    // Reads the active render target, so it has to be called while the page is still bound. Draw
    // writes coverage to all colour channels, which lets red alone serve as the grey value. Rows
    // are turned over on the way: image row 0 comes from read row 1023.
    GreyImage ReadPage()
    {
        std::vector<uint8_t> rgba(size_t(kPage) * kPage * 4);
        // Rows are packed without padding, as the index arithmetic below assumes.
        gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGL.glReadPixels(0, 0, kPage, kPage, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Kept in the order it was read, for the PNG writer in RenderAndCheck.
        m_LastRGBA = rgba;
        GreyImage image;
        image.width = image.height = kPage;
        image.pixels.resize(size_t(kPage) * kPage);
        // Rows come bottom first; layout rows top first.
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x)
                image.pixels[size_t(y) * kPage + size_t(x)] = rgba[(size_t(kPage - 1 - y) * kPage + size_t(x)) * 4];
        return image;
    }

    // Appends to problems the visible units of one text that have no ink or show a box. The image
    // has to be of a page on which this same Placed was drawn.
    void Inspect(const GreyImage& image, const Placed& placed, std::vector<Problem>& problems)
    {
        TextMeshGenerator2* entry = Entry(placed.text);
        Mesh& mesh = *entry->GetMesh();
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        // Rich-text tags are consumed by the layout and draw nothing, so their units would all be
        // reported as blank. A change that starts at 2 and skips 3 marks units 2, 3 and 4.
        std::vector<bool> markup(size_t(placed.text.length), false);
        TextFormatChanges changes;
        GetFormatString(placed.text, changes);
        for (const TextFormatChange& change : changes)
            for (int i = change.startPosition; i < change.startPosition + change.skipCharacters; ++i)
                markup[size_t(i)] = true;
        // Walks all units, hidden ones too, because the quads are numbered by unit: skipping a tag
        // must not shift the index of the quads after it.
        for (int k = 0; k < placed.text.length; ++k)
        {
            const uint16_t code = placed.text.text[k];
            if (markup[size_t(k)] || IsBlankByDesign(code))
                continue;
            GlyphCell cell;
            cell.unit = k;
            cell.code = code;
            // Corners 0 and 2 of a quad lie opposite each other, so they span the cell. Unit 3,
            // for example, uses vertices 12 and 14.
            cell.x0 = positions[size_t(4 * k)].x + placed.x;
            cell.y0 = positions[size_t(4 * k)].y + placed.y;
            cell.x1 = positions[size_t(4 * k + 2)].x + placed.x;
            cell.y1 = positions[size_t(4 * k + 2)].y + placed.y;
            const GlyphProblem kind = InspectGlyph(image, cell);
            // A box is a missing-glyph box unless the face's own glyph is one.
            if (kind == GlyphProblem::kBox && GlyphIsBoxShaped(code))
                continue;
            if (kind != GlyphProblem::kNone)
                problems.push_back({placed.label, k, code, kind});
        }
    }

    // Lays the texts out in pages, draws and checks each page; the first
    // page goes to png when given.
    std::vector<Problem> RenderAndCheck(const std::vector<std::pair<std::string, std::string>>& texts,
                                        const char* png = nullptr)
    {
        // First pass: every glyph into the atlas (it may be re-packed and
        // grown, flushing the cache); the second pass finds them all.
        for (const auto& [label, utf8] : texts)
            Entry(UTF16String(utf8.c_str()));
        // Glyph count once all texts are laid out. It is compared again at the end, because an
        // atlas that changed between pages could have moved glyphs under texture coordinates
        // already in use.
        const size_t glyphs = font->m_CharacterRects.size();
        std::vector<Problem> problems;
        std::vector<Placed> page;
        float x = 4.0f, y = 4.0f, rowHeight = 0.0f;
        // Draws the whole page before the single read back, then checks each text against that
        // image. It works on the locals by reference: it empties page, and it clears png so that
        // later pages do not overwrite the file. The caller resets x, y and rowHeight.
        const auto flush = [&]() {
            BeginPage();
            for (const Placed& placed : page)
                Draw(placed);
            const GreyImage image = ReadPage();
            EXPECT_TRUE(CheckNoGLErrors());
            for (const Placed& placed : page)
                Inspect(image, placed, problems);
            if (png != nullptr)
            {
                // The writer takes rows bottom first, as read back.
                EXPECT_TRUE(WriteRGBAImageAsPNGFile(png, m_LastRGBA.data(), kPage, kPage));
                png = nullptr;
            }
            page.clear();
        };
        for (const auto& [label, utf8] : texts)
        {
            Placed placed{label, UTF16String(utf8.c_str())};
            const Rectf bounds = Entry(placed.text)->GetBounds();
            // Starts a new row when the text would pass 1020. At x = 900 a width of 150 gives 1050
            // and wraps, while a text 1016 wide placed at x = 4 ends at 1020 and still fits.
            if (x + bounds.width > float(kPage - 4))
            {
                x = 4.0f;
                y += rowHeight + 6.0f;
                rowHeight = 0.0f;
            }
            // Tested after the row break, so y is already that of the new row. The check for an
            // empty page keeps a text taller than the page from flushing a page with nothing on
            // it.
            if (y + bounds.height > float(kPage - 4) && !page.empty())
            {
                flush();
                x = y = 4.0f;
                rowHeight = 0.0f;
            }
            placed.x = x;
            placed.y = y;
            page.push_back(placed);
            // The gap keeps a neighbour's ink out of the next text's quads, where it could hide a
            // blank glyph.
            x += bounds.width + 14.0f;
            rowHeight = std::max(rowHeight, bounds.height);
        }
        // The last page is seldom full, so the loop has not flushed it.
        if (!page.empty())
            flush();
        EXPECT_EQ(font->m_CharacterRects.size(), glyphs) << "the atlas changed while pages were drawn";
        return problems;
    }

    // Loads one language into the game's text slots and copies out those that hold text. The
    // strings are copies, so loading the next language does not change a list already returned.
    // Labels begin with the language, so a problem can be traced to its slot.
    static std::vector<std::pair<std::string, std::string>> GameTexts(void (*load)(), const char* language)
    {
        TxtF::ClassInit();
        load();
        std::vector<std::pair<std::string, std::string>> texts;
        for (const txtftest::Slot& slot : txtftest::Snapshot())
            if (slot.text && !slot.text->empty())
                texts.push_back({std::string(language) + " " + slot.Label(), *slot.text});
        return texts;
    }

    Font* font = nullptr;
    RenderTexture* target = nullptr;

private:
    std::vector<std::string> m_SavedDirs;
    // Pixels of the latest ReadPage, four bytes each, bottom row first.
    std::vector<uint8_t> m_LastRGBA;
};

using Language = txtftest::TextSet;
const auto& kLanguages = txtftest::kTextSets;

TEST_F(TextRenderTest, EveryGameTextOfEveryLanguageHasItsGlyphs)
{
    for (const Language& language : kLanguages)
    {
        SCOPED_TRACE(language.name);
        const auto texts = GameTexts(language.load, language.name);
        // Without a minimum, a loader that filled no slots would yield no problems and the test
        // would pass with nothing checked.
        ASSERT_GT(texts.size(), 100u);
        const std::vector<Problem> problems = RenderAndCheck(texts);
        EXPECT_TRUE(problems.empty()) << Describe(problems);
        // Drops this language's layouts before the next one. The font stays, along with the glyphs
        // it has gathered.
        TextMeshGenerator2::Flush();
    }
}

TEST_F(TextRenderTest, SamplePageOfTheFourLanguages)
{
    std::vector<std::pair<std::string, std::string>> sample;
    for (const Language& language : kLanguages)
    {
        const auto texts = GameTexts(language.load, language.name);
        // Takes at most 40 texts per language so that each gets a share of the sample.
        for (size_t i = 0; i < texts.size() && i < 40; ++i)
            sample.push_back(texts[i]);
    }
    const std::vector<Problem> problems = RenderAndCheck(sample, "text-render.png");
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    std::vector<uint8_t> png;
    int width = 0, height = 0;
    // The file is read back from disk, so this covers the writer as well as the drawing.
    ASSERT_TRUE(ReadPNGFileAsRGBA("text-render.png", png, width, height));
    EXPECT_EQ(width, kPage);
    size_t ink = 0;
    // Steps over four bytes per pixel and looks at red, with the same threshold of 64 as
    // GreyImage::Ink.
    for (size_t i = 0; i < png.size(); i += 4)
        ink += png[i] > 64;
    EXPECT_GT(ink, 10000u);
}

// One line of the four languages drawn the way the engine draws text: the
// font's material (the built-in text shader) with the atlas bound, and the
// cache entry's mesh through the device's dynamic vertex buffer.
TEST_F(TextRenderTest, ALineDrawnWithTheTextMaterialHasItsGlyphs)
{
    // Declared first and so destroyed last: the material and shader below go while the library
    // scope is still alive.
    ShaderLibraryScope library;
    const DataFolderShader* source = FindDataFolderShader("Font.shader");
    ASSERT_NE(source, nullptr);
    Shader* shader = ShaderLibraryScope::MakeShader(source->text);
    ASSERT_TRUE(shader->IsSupported());
    Vexel::Material* material = Vexel::Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    // Destroys the material before the shader it was made from, also when a later assertion
    // returns from the test.
    struct Destroy
    {
        Object* objects[2];
        ~Destroy()
        {
            for (Object* object : objects)
                DestroySingleObject(object);
        }
    } destroy{{material, shader}};

    // Joined from one short text per language, so a single draw needs glyphs from both the font's
    // own face and the fallbacks.
    std::string line;
    for (const Language& language : kLanguages)
    {
        const auto texts = GameTexts(language.load, language.name);
        ASSERT_FALSE(texts.empty());
        // The shortest text of a few words of each language.
        std::string shortest = texts[0].second;
        // Sizes are in UTF-8 bytes, so 6 is six Latin letters or two CJK characters. Line breaks
        // and tags are ruled out to keep the result on one line of plain glyphs. The first text
        // stands if no shorter one passes.
        for (const auto& [label, utf8] : texts)
            if (utf8.size() >= 6 && utf8.size() < shortest.size() && utf8.find('\n') == std::string::npos &&
                utf8.find('<') == std::string::npos)
                shortest = utf8;
        line += (line.empty() ? "" : "  ") + shortest;
    }
    const Placed placed{"text material", UTF16String(line.c_str()), 12.0f, 40.0f};
    // Every glyph into the atlas before the draw.
    TextMeshGenerator2* entry = Entry(placed.text);
    ASSERT_NE(entry->GetMesh(), nullptr);
    // The line starts at x = 12, so a width below 1000 ends before 1012 and is not cut off by the
    // page edge.
    ASSERT_LT(entry->GetBounds().width, float(kPage - 24)) << line;

    BeginPage();
    // Another texture made (and so bound) last: the material has to bind the
    // atlas itself.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    using namespace Facetry::combiner;
    SetTextureStage(CreateTexture(1, 1, {Pixel(255, 255, 255, 255)}),
                    CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                    CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), white);
    Texture* atlas = font->GetTexture();
    ASSERT_NE(atlas, nullptr);
    material->BuildProperties();
    Facetry::PropertySheet* sheet = material->GetWritableProperties();
    ASSERT_NE(sheet, nullptr);
    const int w = atlas->GetDataWidth(), h = atlas->GetDataHeight();
    // The atlas size and the size of one texel go in with the texture, taken from the atlas as it
    // is after Entry has added the line's glyphs.
    sheet->SetRectTextureID(Facetry::FastPropertyName("_MainTex"), atlas->GetTextureID(), w, h, 1.0f / float(w),
                            1.0f / float(h), 1.0f, 1.0f);
    // RenderRaw sends the mesh's own positions, so the page offset goes into the world matrix. It
    // has to equal placed.x and placed.y, which Inspect adds to the corners. It is set after
    // BeginPage, which resets the matrix to identity.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(placed.x, placed.y, 0.0f));
    Device().SetWorldMatrix(world.GetPtr());
    int drawn = 0;
    // A pass for which SetPass returns null is not drawn. The count below expects exactly one
    // draw, so a shader that draws nothing fails there as well as in the glyph check.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, true))
        {
            entry->RenderRaw(*channels);
            ++drawn;
        }
    EXPECT_EQ(drawn, 1);
    const GreyImage image = ReadPage();
    EXPECT_TRUE(CheckNoGLErrors());
    std::vector<Problem> problems;
    Inspect(image, placed, problems);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    // The ink stays inside the line's box.
    const Rectf bounds = entry->GetBounds();
    size_t inside = 0, outside = 0;
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
            if (image.pixels[size_t(y) * kPage + size_t(x)] > 64)
            {
                // Two pixels of slack on each side allow for smoothed edges that reach past the
                // layout bounds.
                const bool in = float(x) >= placed.x + bounds.x - 2.0f &&
                                float(x) <= placed.x + bounds.x + bounds.width + 2.0f &&
                                float(y) >= placed.y - 2.0f && float(y) <= placed.y + bounds.height + 2.0f;
                ++(in ? inside : outside);
            }
    EXPECT_GT(inside, 200u);
    EXPECT_EQ(outside, 0u);
    // The same coverage as the test's own drawing (made afterwards, so that
    // it leaves nothing bound for the material's draw), pixel for pixel.
    BeginPage();
    Draw(placed);
    const GreyImage own = ReadPage();
    size_t differing = 0;
    // A difference of up to 48 of 255 is accepted, which leaves room for rounding between the two
    // ways of drawing.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        differing += std::abs(int(image.pixels[i]) - int(own.pixels[i])) > 48;
    // Whole-number division: with 1234 inked pixels the limit is 12, so at most 11 may differ.
    EXPECT_LT(differing, inside / 100) << "of " << inside << " inked pixels";
}

// The bytes CD B8 are the UTF-8 form of U+0378. The literal is split because a B right after the
// escape would be read as another hex digit. A and B on either side must pass, which shows that
// the miss is pinned to unit 1 alone.
TEST_F(TextRenderTest, AGlyphNoFaceHasIsFound)
{
    // U+0378 is unassigned: no face has it, so it draws nothing.
    const std::vector<Problem> problems = RenderAndCheck({{"probe", "A\xCD\xB8" "B"}});
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].unit, 1);
    EXPECT_EQ(problems[0].code, 0x0378);
    EXPECT_EQ(problems[0].kind, GlyphProblem::kBlank);
}

TEST_F(TextRenderTest, ABoxOverAGlyphIsFound)
{
    const UTF16String text("AB");
    Placed placed{"probe", text, 10.0f, 10.0f};
    BeginPage();
    Draw(placed);
    // Paint a missing-glyph box over the first glyph's quad.
    Mesh& mesh = *Entry(text)->GetMesh();
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    // Vertices 0 and 2 are opposite corners of the A, and 10 is the offset in placed, which the
    // mesh positions do not include.
    const float x0 = positions[0].x + 10.0f, y0 = positions[0].y + 10.0f;
    const float x1 = positions[2].x + 10.0f, y1 = positions[2].y + 10.0f;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Leaves the additive blending of the page. Under it the black quad would add nothing and the
    // A would still show inside the box.
    SetDefaultStates();
    DrawQuad(x0, y0, x1, y1, black);
    DrawQuad(x0, y0, x1, y0 + 2.0f, white);
    DrawQuad(x0, y1 - 2.0f, x1, y1, white);
    DrawQuad(x0, y0, x0 + 2.0f, y1, white);
    DrawQuad(x1 - 2.0f, y0, x1, y1, white);
    const GreyImage image = ReadPage();
    EXPECT_TRUE(CheckNoGLErrors());
    std::vector<Problem> problems;
    Inspect(image, placed, problems);
    // Exactly one problem: the B must stay clean, and the A is not excused, since its real glyph
    // is no box.
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].unit, 0);
    EXPECT_EQ(problems[0].kind, GlyphProblem::kBox);
}

// The detector on drawn shapes: boxes are found; shapes with something
// inside, round corners or too small to tell are not.
TEST(GlyphCoverageTest, Shapes)
{
    struct Case
    {
        const char* name;
        std::function<bool(int, int)> ink;  // over a 20 x 24 cell
        GlyphProblem expected;
    };
    // A border two pixels thick on a 20 x 24 cell. InspectGlyph takes a ring of 20 / 8 = 2, finds
    // all 160 ring pixels inked and none of the 192 pixels four or more from the edge, so it
    // reports a box. The bar in the next case inks 24 of those 192, far above the one in thirty
    // allowed.
    const auto box = [](int x, int y) { return x < 2 || y < 2 || x >= 18 || y >= 22; };
    const Case cases[] = {
        {"hollow box", box, GlyphProblem::kBox},
        {"box with a bar", [&](int x, int y) { return box(x, y) || (y >= 11 && y < 13); }, GlyphProblem::kNone},
        {"filled", [](int, int) { return true; }, GlyphProblem::kNone},
        {"ring",
         [](int x, int y) {
             // An ellipse centred in the cell with half axes 10 and 12. The corners of its
             // bounding box carry no ink, which is what tells it from a box.
             const float dx = (float(x) - 9.5f) / 10.0f, dy = (float(y) - 11.5f) / 12.0f;
             const float r = dx * dx + dy * dy;
             return r <= 1.0f && r >= 0.6f;
         },
         GlyphProblem::kNone},
        {"nothing", [](int, int) { return false; }, GlyphProblem::kBlank},
        {"thin bar", [](int x, int) { return x < 3; }, GlyphProblem::kNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GreyImage image;
        image.width = 40;
        image.height = 40;
        image.pixels.assign(1600, 0);
        // The shape is drawn 5 pixels in from the image's corner, matching the cell below, so a
        // mix-up of cell and image coordinates would show.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 20; ++x)
                image.pixels[size_t(y + 5) * 40 + size_t(x + 5)] = c.ink(x, y) ? 255 : 0;
        GlyphCell cell;
        cell.x0 = 5;
        cell.y0 = 5;
        cell.x1 = 25;
        cell.y1 = 29;
        EXPECT_EQ(InspectGlyph(image, cell), c.expected);
    }
    // A cell of no size returns blank before a pixel is read, so an image without pixels is fine
    // here.
    GreyImage empty;
    GlyphCell degenerate;
    EXPECT_EQ(InspectGlyph(empty, degenerate), GlyphProblem::kBlank);
}
}
