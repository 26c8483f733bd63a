// Four more terrain layers over the first pass's, added in light; the
// ambient light was counted once already.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "black" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "SplatCount" = "4" "Queue" = "Geometry-99" "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            ZWrite Off
            ZTest LEqual
            Blend One One
            Fog { Color (0, 0, 0, 0) }
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_uv;
out mediump vec3 xlv_normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
in highp vec2 xlv_uv;
in mediump vec3 xlv_normal;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 weights = texture(_Control, xlv_uv);
    lowp vec3 albedo = weights.r * texture(_Splat0, xlv_uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb
                     + weights.g * texture(_Splat1, xlv_uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb
                     + weights.b * texture(_Splat2, xlv_uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb
                     + weights.a * texture(_Splat3, xlv_uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = _LightColor0.rgb * diffuse * 2.0;
    _glesFragColor = vec4(albedo * light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 xlv_uv;
varying mediump vec3 xlv_normal;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
void main() {
    lowp vec4 weights = texture2D(_Control, xlv_uv);
    lowp vec3 albedo = weights.r * texture2D(_Splat0, xlv_uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb
                     + weights.g * texture2D(_Splat1, xlv_uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb
                     + weights.b * texture2D(_Splat2, xlv_uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb
                     + weights.a * texture2D(_Splat3, xlv_uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = _LightColor0.rgb * diffuse * 2.0;
    gl_FragColor = vec4(albedo * light, 0.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
