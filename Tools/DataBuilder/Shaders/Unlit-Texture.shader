// The base texture as it is, opaque, no lighting: a program for each
// OpenGL ES version, with the texture's tiling and offset applied.
Shader "Unlit/Texture" {
    Properties {
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Name "BASE"
            Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 xlv_uv;
out lowp vec4 xlv_color;
void main() {
    xlv_color = texture(_MainTex, xlv_uv);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_uv;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
void main() {
    gl_FragColor = texture2D(_MainTex, xlv_uv);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
