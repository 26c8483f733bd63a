// The terrain's far trees: one camera-facing quad per tree cut from the billboard texture,
// tinted by the tree's colour, the texture's clear background cut away.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "RenderType" = "TreeBillboard" }
        Pass {
            Tags { "LightMode" = "Always" }
            Cull Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 xlv_uv;
out lowp vec4 xlv_color;
void main() {
    // The corner's spread opens the quad along the camera's up around the middle of the
    // tree's picture; its offset along the camera's right.
    highp float spread = _glesMultiTexCoord0.y;
    highp vec3 middle = _glesVertex.xyz + vec3(0.0, _glesMultiTexCoord1.y - spread, 0.0);
    highp vec3 world = middle + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * spread;
    gl_Position = glstate_matrix_mvp * vec4(world, 1.0);
    xlv_uv = vec2(_glesMultiTexCoord0.x, spread > 0.0 ? 1.0 : 0.0);
    xlv_color = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 xlv_uv;
in lowp vec4 xlv_color;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 c = texture(_MainTex, xlv_uv);
    if (c.a < 0.5)
        discard;
    _glesFragColor = vec4(c.rgb * xlv_color.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
varying highp vec2 xlv_uv;
varying lowp vec4 xlv_color;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
void main() {
    // The corner's spread opens the quad along the camera's up around the middle of the
    // tree's picture; its offset along the camera's right.
    highp float spread = _glesMultiTexCoord0.y;
    highp vec3 middle = _glesVertex.xyz + vec3(0.0, _glesMultiTexCoord1.y - spread, 0.0);
    highp vec3 world = middle + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * spread;
    gl_Position = glstate_matrix_mvp * vec4(world, 1.0);
    xlv_uv = vec2(_glesMultiTexCoord0.x, spread > 0.0 ? 1.0 : 0.0);
    xlv_color = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
void main() {
    lowp vec4 c = texture2D(_MainTex, xlv_uv);
    if (c.a < 0.5)
        discard;
    gl_FragColor = vec4(c.rgb * xlv_color.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
