// Per-pixel diffuse lighting on the forward path: the base pass lights
// "_Color" with the ambient light and the main directional light (N.L);
// the additive pass adds one more light, directional or attenuated by its
// range.
Shader "Forward/Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
out mediump vec3 xlv_normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
in mediump vec3 xlv_normal;
out lowp vec4 _glesFragColor;
void main() {
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse;
    _glesFragColor = vec4(_Color.rgb * light, _Color.a);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
varying mediump vec3 xlv_normal;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
void main() {
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse;
    gl_FragColor = vec4(_Color.rgb * light, _Color.a);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            ZWrite Off
            Blend One One
            Fog { Color (0, 0, 0, 0) }
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
out mediump vec3 xlv_normal;
out highp vec3 xlv_world;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
in mediump vec3 xlv_normal;
in highp vec3 xlv_world;
out lowp vec4 _glesFragColor;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec3 xlv_normal;
varying highp vec3 xlv_world;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normal = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten, 0.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
