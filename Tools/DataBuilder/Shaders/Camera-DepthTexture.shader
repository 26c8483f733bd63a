// A camera's depth texture: every opaque object drawn with its depth, by
// its "RenderType" tag. The depth buffer holds it where the device renders
// into depth textures; the colour keeps it too, bytes into four bytes, for
// devices that read depth back from a colour surface.
Shader "Hidden/Camera-DepthTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off }
            Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec2 xlv_depth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_depth = gl_Position.zw;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_depth;
out highp vec4 xlv_color;
void main() {
    highp float depth = min(xlv_depth.x / xlv_depth.y * 0.5 + 0.5, 0.9999);
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * depth);
    xlv_color = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_depth;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_depth = gl_Position.zw;
}
#endif
#ifdef FRAGMENT
void main() {
    highp float depth = min(xlv_depth.x / xlv_depth.y * 0.5 + 0.5, 0.9999);
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * depth);
    gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
