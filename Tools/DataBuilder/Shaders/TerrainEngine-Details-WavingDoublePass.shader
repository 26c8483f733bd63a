// Grass meshes standing on the terrain: the detail atlas cut out at
// "_Cutoff", tinted by each blade's colour, lit by the ground's normal, the
// blade tips swaying with the waving-grass clock.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Cutoff", Float) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "Grass" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _WaveAndDistance;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_uv;
out lowp vec4 xlv_color;
void main() {
    highp vec4 position = _glesVertex;
    // The top of a blade (alpha 1) sways; its foot stays put.
    highp float phase = _WaveAndDistance.x * 10.0 * _WaveAndDistance.y + position.x * 0.3 + position.z * 0.2;
    highp float sway = sin(phase) * _glesColor.a * _WaveAndDistance.z * 0.02;
    position.x += sway;
    position.z += sway * 0.5;
    gl_Position = glstate_matrix_mvp * position;
    xlv_uv = _glesMultiTexCoord0.xy;
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _WorldSpaceLightPos0.xyz));
    // Lit as the ground under it is (ambient and sun both doubled, as the
    // terrain's layers are), so that a blade shows its picture in the
    // ground's light; the blade's tint darkens its foot.
    mediump vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse * 2.0;
    xlv_color = vec4(_glesColor.rgb * light, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
in highp vec2 xlv_uv;
in lowp vec4 xlv_color;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_uv);
    if (albedo.a < _Cutoff)
        discard;
    _glesFragColor = vec4(albedo.rgb * xlv_color.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _WaveAndDistance;
varying highp vec2 xlv_uv;
varying lowp vec4 xlv_color;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    highp vec4 position = _glesVertex;
    // The top of a blade (alpha 1) sways; its foot stays put.
    highp float phase = _WaveAndDistance.x * 10.0 * _WaveAndDistance.y + position.x * 0.3 + position.z * 0.2;
    highp float sway = sin(phase) * _glesColor.a * _WaveAndDistance.z * 0.02;
    position.x += sway;
    position.z += sway * 0.5;
    gl_Position = glstate_matrix_mvp * position;
    xlv_uv = _glesMultiTexCoord0.xy;
    mediump float diffuse = max(0.0, dot(normalize(_glesNormal), _WorldSpaceLightPos0.xyz));
    // Lit as the ground under it is (ambient and sun both doubled, as the
    // terrain's layers are), so that a blade shows its picture in the
    // ground's light; the blade's tint darkens its foot.
    mediump vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse * 2.0;
    xlv_color = vec4(_glesColor.rgb * light, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
void main() {
    lowp vec4 albedo = texture2D(_MainTex, xlv_uv);
    if (albedo.a < _Cutoff)
        discard;
    gl_FragColor = vec4(albedo.rgb * xlv_color.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
