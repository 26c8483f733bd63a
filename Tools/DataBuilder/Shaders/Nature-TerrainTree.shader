// A terrain tree drawn as its mesh: "_Color" lit by the tree renderer's first light and the
// ambient, scaled per tree, bent by the wind and squashed towards the camera-facing plane while
// it fades into its billboard.
Shader "Nature/Terrain Tree" {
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
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out lowp vec4 xlv_color;
void main() {
    highp vec3 p = _glesVertex.xyz * _Scale.xyz;
    // The sway grows with the height above the foot.
    highp vec3 bent = (_TerrainEngineBendTree * vec4(p, 0.0)).xyz;
    p = mix(p, bent, clamp(p.y * 0.15, 0.0, 1.0));
    highp vec3 n = _SquashPlaneNormal.xyz;
    highp vec3 squashed = p - n * dot(p, n);
    p = mix(squashed, p, _SquashAmount);
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _TerrainTreeLightDirections0.xyz));
    // The crown darkens towards its inside and its foot.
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
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
varying lowp vec4 xlv_color;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    highp vec3 p = _glesVertex.xyz * _Scale.xyz;
    // The sway grows with the height above the foot.
    highp vec3 bent = (_TerrainEngineBendTree * vec4(p, 0.0)).xyz;
    p = mix(p, bent, clamp(p.y * 0.15, 0.0, 1.0));
    highp vec3 n = _SquashPlaneNormal.xyz;
    highp vec3 squashed = p - n * dot(p, n);
    p = mix(squashed, p, _SquashAmount);
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _TerrainTreeLightDirections0.xyz));
    // The crown darkens towards its inside and its foot.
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
    Dependency "BillboardShader" = "Hidden/Nature/Terrain Tree Billboard"
    Fallback Off
}
