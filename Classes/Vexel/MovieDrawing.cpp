// The full-screen movie's drawing (see MovieDrawing.h).
#include "Classes/Vexel/MovieDrawing.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/Vexel/MovieControlsSheet.h"
#include "Platform/Host/HostGL.h"

// Places a movie's picture in a view and paints it, with flat, textured and label quads over it,
// into a surface's colour renderbuffer through OpenGL ES. Draw and Upload both go through Ready,
// which builds the context, program and framebuffer on first use and again when the surface's
// context is another one. Texture names and their recorded sizes belong to one such context, and
// Generation tells callers that it was dropped. GL calls need that context current, so Quad and
// Labels rely on Draw having made it so.
MovieRect PlaceMovie(int scalingMode, float pictureWidth, float pictureHeight, float viewWidth, float viewHeight)
{
    MovieRect rect;
    // Written as negated comparisons so that NaN is refused as well as zero and negative sizes.
    // The empty rectangle returned makes Draw skip the picture, and the divisions below never see
    // a zero.
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(viewWidth > 0) || !(viewHeight > 0))
        return rect;
    float width = viewWidth, height = viewHeight;
    switch (scalingMode)
    {
    case MPMovieScalingModeNone:
        width = pictureWidth;
        height = pictureHeight;
        break;
    case MPMovieScalingModeFill:
        break;
    case MPMovieScalingModeAspectFill:
    {
        // The larger ratio covers the view: a 400x300 picture in a 1000x600 view has ratios 2.5
        // and 2, so it becomes 1000x750, and y comes out as -75, cropping top and bottom alike.
        const float scale = std::max(viewWidth / pictureWidth, viewHeight / pictureHeight);
        width = pictureWidth * scale;
        height = pictureHeight * scale;
        break;
    }
    default:
    {
        // The smaller ratio keeps the whole picture visible: 400x300 in 1000x600 takes 2, giving
        // 800x600 at x 100, y 0.
        const float scale = std::min(viewWidth / pictureWidth, viewHeight / pictureHeight);
        width = pictureWidth * scale;
        height = pictureHeight * scale;
        break;
    }
    }
    rect.width = width;
    rect.height = height;
    rect.x = (viewWidth - width) / 2;
    rect.y = (viewHeight - height) / 2;
    return rect;
}

namespace
{
const char* const kVertexShader =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_uv = a_uv; }\n";
// u_textured carries Quad's mode as a float: at 0 the mix yields u_color, at 1 the sampled texel,
// and above 1.5 the colour is kept while the texel's red scales its alpha. In mode 1 u_color has
// no effect, its alpha included.
const char* const kFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_textured;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "  vec4 sampled = texture2D(u_texture, v_uv);\n"
    "  gl_FragColor = u_textured > 1.5 ? vec4(u_color.rgb, u_color.a * sampled.r)\n"
    "                                  : mix(u_color, sampled, u_textured);\n"
    "}\n";

// Returns 0 on a failed compile, with the shader object already deleted, so the caller has just
// the name to test.
GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

struct MovieDrawer::GL
{
    std::unique_ptr<HostGLContext> context;
    HostGLContext* parent = nullptr;
    GLuint program = 0;
    GLint position = -1, uv = -1, color = -1, textured = -1, sampler = -1;
    // Framebuffer objects are not shared between contexts of a share group, though renderbuffers
    // and textures are, so the drawer needs one of its own to reach the display's colour buffer.
    GLuint framebuffer = 0;
    // The renderbuffer last attached to framebuffer, which lets Draw skip attaching it again; 0
    // means none yet.
    GLuint attached = 0;
    // The labels' picture, rows top first, and its texture once uploaded.
    std::vector<uint8_t> labels;
    int labelsWidth = 0, labelsHeight = 0;
    GLuint labelTexture = 0;
    bool labelsUploaded = false;
    // Counts the contexts let go: their textures went with them.
    unsigned generation = 0;
    // The sizes of the textures made by Upload.
    std::map<unsigned, std::pair<int, int>> sizes;
    // An unknown name gives 0, which no accepted upload has as its width, so Upload then specifies
    // the texture in full.
    int TextureWidth(unsigned texture) const
    {
        const auto it = sizes.find(texture);
        return it != sizes.end() ? it->second.first : 0;
    }
    int TextureHeight(unsigned texture) const
    {
        const auto it = sizes.find(texture);
        return it != sizes.end() ? it->second.second : 0;
    }

    // Makes the context and its objects fit the surface, and returns whether drawing is possible.
    // The surface's context must not be null, as it is dereferenced here; both callers test that
    // first.
    bool Ready(VexelDisplaySurfaceGLES& surface)
    {
        // A context whose program failed to build is kept, so later calls return false here
        // without compiling again until the surface brings another context. If no context could be
        // made, the next call tries anew.
        if (context && parent == surface.context)
            return program != 0;
        Release();
        parent = surface.context;
        context = ShellGL().CreateContext(surface.context->API(), surface.context);
        if (!context)
            return false;
        ScopedGLContext current(ShellGL(), context.get());
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vertex != 0 && fragment != 0)
        {
            program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (!linked)
            {
                glDeleteProgram(program);
                program = 0;
            }
        }
        // Deleting shaders still attached to the program only marks them, and they go when the
        // program does. A 0 from a failed compile is ignored by GL.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        if (program == 0)
            return false;
        position = glGetAttribLocation(program, "a_position");
        uv = glGetAttribLocation(program, "a_uv");
        color = glGetUniformLocation(program, "u_color");
        textured = glGetUniformLocation(program, "u_textured");
        sampler = glGetUniformLocation(program, "u_texture");
        glGenFramebuffers(1, &framebuffer);
        return true;
    }

    void Release()
    {
        // With no context there is nothing to free, and generation stays as it is, so making the
        // very first context does not count as a change.
        if (!context)
            return;
        {
            // The names are deleted while their context is current, and the inner block ends that
            // use before the context itself is destroyed below.
            ScopedGLContext current(ShellGL(), context.get());
            if (program != 0)
                glDeleteProgram(program);
            if (framebuffer != 0)
                glDeleteFramebuffers(1, &framebuffer);
            if (labelTexture != 0)
                glDeleteTextures(1, &labelTexture);
        }
        // Clearing attached matters as much as the names: the next context's framebuffer starts
        // empty, and a remembered renderbuffer would make Draw skip attaching it.
        program = framebuffer = attached = labelTexture = 0;
        labelsUploaded = false;
        context.reset();
        sizes.clear();
        ++generation;
    }

    // The labels' texture in this context (0 without a picture).
    GLuint Labels()
    {
        if (labelsUploaded)
            return labelTexture;
        // Set before the test for an empty picture, so that a missing one is also settled once;
        // SetLabels clears it to have the next Draw look again.
        labelsUploaded = true;
        if (labels.empty())
            return 0;
        glGenTextures(1, &labelTexture);
        glBindTexture(GL_TEXTURE_2D, labelTexture);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, labelsWidth, labelsHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     labels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return labelTexture;
    }

    // A rectangle of the view (pixels, origin top left) as two triangles,
    // of a colour (mode 0), a texture (1) or a colour where a texture is
    // white (2: the labels' coverage), taking u from u0 to u1 of it.
    void Quad(const MovieRect& rect, float viewWidth, float viewHeight, const float colour[4], int mode,
              float u0 = 0, float u1 = 1)
    {
        // Pixels become clip coordinates from -1 to 1, with y turned over because GL's points up.
        // In a view 200 wide, x 50 and width 100 give x0 -0.5 and x1 0.5; y 0 gives 1, the top
        // edge.
        const float x0 = 2 * rect.x / viewWidth - 1, x1 = 2 * (rect.x + rect.width) / viewWidth - 1;
        const float y0 = 1 - 2 * rect.y / viewHeight, y1 = 1 - 2 * (rect.y + rect.height) / viewHeight;
        // The texture's first row is the picture's top: v 0 at the top.
        const GLfloat positions[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const GLfloat uvs[8] = {u0, 0, u1, 0, u0, 1, u1, 1};
        // The pointers refer to arrays on the stack, which is sound because glDrawArrays reads
        // client memory before it returns. No buffer may be bound to GL_ARRAY_BUFFER here, or they
        // would be taken as offsets into it.
        glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, 0, uvs);
        glUniform4fv(color, 1, colour);
        glUniform1f(textured, float(mode));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

MovieDrawer::MovieDrawer() : m(std::make_unique<GL>()) {}

// The GL objects need their context current to be deleted, so they are released before the members
// are destroyed.
MovieDrawer::~MovieDrawer() { m->Release(); }

void MovieDrawer::Draw(VexelDisplaySurfaceGLES& surface, const float background[4], unsigned texture,
                       const MovieRect& picture, const std::vector<MovieOverlay>& overlays)
{
    if (surface.context == nullptr || surface.systemColorRenderbuffer == 0 || !m->Ready(surface))
        return;
    const float width = float(surface.systemWidth), height = float(surface.systemHeight);
    {
        ScopedGLContext current(ShellGL(), m->context.get());
        glBindFramebuffer(GL_FRAMEBUFFER, m->framebuffer);
        if (m->attached != surface.systemColorRenderbuffer)
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      surface.systemColorRenderbuffer);
            m->attached = surface.systemColorRenderbuffer;
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            glViewport(0, 0, GLsizei(width), GLsizei(height));
            glDisable(GL_DEPTH_TEST);
            // glClear is limited by the scissor test, so it has to be off for the background to
            // reach the whole buffer.
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_CULL_FACE);
            glClearColor(background[0], background[1], background[2], background[3]);
            glClear(GL_COLOR_BUFFER_BIT);
            glUseProgram(m->program);
            glEnableVertexAttribArray(GLuint(m->position));
            glEnableVertexAttribArray(GLuint(m->uv));
            glUniform1i(m->sampler, 0);
            glActiveTexture(GL_TEXTURE0);
            const float white[4] = {1, 1, 1, 1};
            if (texture != 0 && picture.width > 0 && picture.height > 0)
            {
                // Without blending the picture replaces the background, whatever alpha its pixels
                // hold.
                glDisable(GL_BLEND);
                glBindTexture(GL_TEXTURE_2D, texture);
                m->Quad(picture, width, height, white, 1);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            const GLuint labels = m->Labels();
            for (const MovieOverlay& overlay : overlays)
            {
                // A label takes precedence over a texture set in the same overlay.
                if (overlay.label >= 0)
                {
                    // CellOf does not check its range: label 15, one past kMinus, would give x
                    // 400, just beyond the sheet's width, so such values are dropped here.
                    if (labels == 0 || overlay.label >= moviecontrols::kLabelCount)
                        continue;
                    const moviecontrols::Cell cell = moviecontrols::CellOf(overlay.label);
                    glBindTexture(GL_TEXTURE_2D, labels);
                    // The cell's pixels become fractions of the picture's width: in a sheet 400
                    // wide, kPlay lies at 96 and is 40 wide, so u runs from 0.24 to 0.34. The full
                    // height is used.
                    m->Quad(overlay.rect, width, height, overlay.color, 2, float(cell.x) / float(m->labelsWidth),
                            float(cell.x + cell.width) / float(m->labelsWidth));
                    glBindTexture(GL_TEXTURE_2D, 0);
                    continue;
                }
                if (overlay.texture != 0)
                    glBindTexture(GL_TEXTURE_2D, overlay.texture);
                m->Quad(overlay.rect, width, height, overlay.color, overlay.texture != 0 ? 1 : 0);
                if (overlay.texture != 0)
                    glBindTexture(GL_TEXTURE_2D, 0);
            }
            glDisable(GL_BLEND);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The display's context reads the buffer next.
        glFinish();
    }
    // Reached even when the framebuffer was incomplete and nothing was drawn.
    ShowSystemFramebufferGLES(&surface);
}

bool MovieDrawer::Upload(VexelDisplaySurfaceGLES& surface, unsigned& texture, int width, int height,
                         const uint8_t* rgba)
{
    if (surface.context == nullptr || width <= 0 || height <= 0 || rgba == nullptr || !m->Ready(surface))
        return false;
    ScopedGLContext current(ShellGL(), m->context.get());
    const bool made = texture == 0;
    if (made)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint oldWidth = 0, oldHeight = 0;
    if (!made)
    {
        // A picture of another size takes the texture anew.
        oldWidth = m->TextureWidth(texture);
        oldHeight = m->TextureHeight(texture);
    }
    // glTexSubImage2D can only refill storage of the size already there, so a new texture or a
    // changed size takes the full path and records its size; frames of a steady size reuse the
    // storage.
    if (made || oldWidth != width || oldHeight != height)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        m->sizes[texture] = {width, height};
    }
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The display's context draws with it next.
    glFlush();
    return true;
}

void MovieDrawer::DeleteTexture(unsigned& texture)
{
    if (texture == 0)
        return;
    // Without a context the texture has already gone, so just the caller's name is cleared.
    if (m->context)
    {
        ScopedGLContext current(ShellGL(), m->context.get());
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    m->sizes.erase(texture);
    texture = 0;
}

// Starts at 0 and rises by one whenever Release lets a context go, which can happen inside Draw or
// Upload through Ready.
unsigned MovieDrawer::Generation() const { return m->generation; }

void MovieDrawer::SetLabels(std::vector<uint8_t> rgba, int width, int height)
{
    m->labels.clear();
    m->labelsWidth = m->labelsHeight = 0;
    // The byte count must match exactly, for instance 51200 for 400x32; anything else leaves
    // labels empty, so Draw skips them. Widening to size_t first keeps the product from
    // overflowing int.
    if (width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4)
    {
        // Rows top first, as the quads take textures.
        const size_t row = size_t(width) * 4;
        m->labels.resize(rgba.size());
        // Turns the rows over: with a height of 32, row 0 is copied from row 31 and row 31 from
        // row 0.
        for (int y = 0; y < height; ++y)
            std::copy_n(&rgba[size_t(height - 1 - y) * row], row, &m->labels[size_t(y) * row]);
        m->labelsWidth = width;
        m->labelsHeight = height;
    }
    // The old texture holds the previous picture, so it is dropped at once; the new one is
    // uploaded by the next Draw, which lets this be called before any context exists.
    if (m->labelTexture != 0 && m->context)
    {
        ScopedGLContext current(ShellGL(), m->context.get());
        glDeleteTextures(1, &m->labelTexture);
    }
    m->labelTexture = 0;
    m->labelsUploaded = false;
}
