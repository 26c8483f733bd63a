// A terrain tree's picture in the billboard texture: lit as its mesh is, fully opaque where
// the tree covers the picture (the texture's clear background keeps alpha 0).
Shader "Hidden/Nature/Terrain Tree Billboard" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "Always" }
            Cull Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform lowp vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out lowp vec4 xlv_color;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _TerrainTreeLightDirections0.xyz));
    mediump float occlusion = 0.75 + 0.25 * clamp(_glesMultiTexCoord0.y, 0.0, 1.0);
    xlv_color = vec4(_Color.rgb * (glstate_lightmodel_ambient.rgb * 2.0 + _TerrainTreeLightColors0.rgb * diffuse * 2.0) * occlusion, 1.0);
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_color;
out lowp vec4 _glesFragColor;
void main() {
    _glesFragColor = xlv_color;
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform lowp vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_color;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _TerrainTreeLightDirections0.xyz));
    mediump float occlusion = 0.75 + 0.25 * clamp(_glesMultiTexCoord0.y, 0.0, 1.0);
    xlv_color = vec4(_Color.rgb * (glstate_lightmodel_ambient.rgb * 2.0 + _TerrainTreeLightColors0.rgb * diffuse * 2.0) * occlusion, 1.0);
}
#endif
#ifdef FRAGMENT
void main() {
    gl_FragColor = xlv_color;
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
