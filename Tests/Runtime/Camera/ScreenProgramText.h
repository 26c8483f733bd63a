// Shader program text for tests on both OpenGL ES devices: the object is
// transformed as usual and the fragment code gets uv, the pixel's place in
// the target from (0, 0) to (1, 1), to sample screen-sized textures with.
#pragma once

#include <string>

// One program block with an OpenGL ES 2 and an OpenGL ES 3 variant; the
// ES 3 fragment code writes "color". uniforms is declared in both.
inline std::string ScreenSpaceProgram(const char* fragmentES2, const char* fragmentES3, const char* uniforms)
{
    std::string text = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nuniform highp mat4 glstate_matrix_mvp;\n";
    text += uniforms;
    text += "varying highp vec4 xlv_screen;\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_screen = gl_Position; }\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() { highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5; ";
    text += fragmentES2;
    text += " }\n#endif\n\" }\n";
    text += "SubProgram \"gles3 \" { \"!!GLES3\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\n";
    text += uniforms;
    text += "#ifdef VERTEX\nin highp vec4 _glesVertex;\nout highp vec4 xlv_screen;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_screen = gl_Position; }\n#endif\n"
            "#ifdef FRAGMENT\nin highp vec4 xlv_screen;\nout highp vec4 color;\n"
            "void main() { highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5; ";
    text += fragmentES3;
    text += " }\n#endif\n\" } }\n";
    return text;
}
