// Per-pixel diffuse lighting that receives shadows on the forward path: as
// "Forward/Diffuse", with the shadowed light's shadow map sampled through
// "_World2Shadow" (compared in the shader, or by the sampler where the
// device has native shadow maps). The base pass takes the main directional
// light's map; the additive pass a spot or directional light's, or a point
// light's cube of distances. The shadow fades out towards the end of the
// shadow distance. Casts shadows too (distances for point lights' cubes).
Shader "Forward/Shadowed Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "gles3 "{ Keywords { "SHADOWS_OFF" }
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
                SubProgram "gles3 "{ Keywords { "SHADOWS_SCREEN" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse * ShadowAttenuation();
    _glesFragColor = vec4(_Color.rgb * light, _Color.a);
}
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2DShadow _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max(texture(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse * ShadowAttenuation();
    _glesFragColor = vec4(_Color.rgb * light, _Color.a);
}
#endif
"
                }
                SubProgram "gles "{ Keywords { "SHADOWS_OFF" }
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
                SubProgram "gles "{ Keywords { "SHADOWS_SCREEN" }
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), _WorldSpaceLightPos0.xyz));
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + _LightColor0.rgb * diffuse * ShadowAttenuation();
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
                SubProgram "gles3 "{ Keywords { "SHADOWS_OFF" }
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
                SubProgram "gles3 "{ Keywords { "SHADOWS_DEPTH" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2DShadow _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max(texture(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_SCREEN" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2DShadow _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max(texture(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_CUBE" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp samplerCube _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance. The cube holds the
// nearest caster's distance over the range, packed into four bytes.
highp float ShadowAttenuation() {
    highp vec3 fromLight = xlv_world - _LightPositionRange.xyz;
    highp vec4 bytes = texture(_ShadowMapTexture, fromLight);
    highp float nearest = dot(bytes, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float lit = max(length(fromLight) * _LightPositionRange.w - 0.01 <= nearest ? 1.0 : 0.0, _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    _glesFragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles "{ Keywords { "SHADOWS_OFF" }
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
                SubProgram "gles "{ Keywords { "SHADOWS_DEPTH" }
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles "{ Keywords { "SHADOWS_SCREEN" }
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp sampler2D _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance.
highp float ShadowAttenuation() {
    highp vec4 projected = _World2Shadow * vec4(xlv_world, 1.0);
    highp vec3 coord = projected.xyz / projected.w;
    highp float lit = max((coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0), _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
                SubProgram "gles "{ Keywords { "SHADOWS_CUBE" }
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _LightMatrix0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 vexel_ShadowFadeCenterAndType;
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
uniform highp samplerCube _ShadowMapTexture;
// 1 in light, the light's shadow strength away from 1 in shadow, fading
// to 1 towards the end of the shadow distance. The cube holds the
// nearest caster's distance over the range, packed into four bytes.
highp float ShadowAttenuation() {
    highp vec3 fromLight = xlv_world - _LightPositionRange.xyz;
    highp vec4 bytes = textureCube(_ShadowMapTexture, fromLight);
    highp float nearest = dot(bytes, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float lit = max(length(fromLight) * _LightPositionRange.w - 0.01 <= nearest ? 1.0 : 0.0, _LightShadowData.x);
    highp float fade = distance(xlv_world, vexel_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w;
    return min(1.0, lit + clamp(fade, 0.0, 1.0));
}
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_world * _WorldSpaceLightPos0.w;
    highp vec3 inLight = (_LightMatrix0 * vec4(xlv_world, 1.0)).xyz;
    highp float d2 = dot(inLight, inLight) * _WorldSpaceLightPos0.w;
    mediump float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    mediump float diffuse = max(0.0, dot(normalize(xlv_normal), normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * atten * ShadowAttenuation(), 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "gles3 "{
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vexel_LightShadowBias;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Directional maps push casters away from the light by the bias.
    gl_Position.z += max(vexel_LightShadowBias.x * vexel_LightShadowBias.y, 0.0) * gl_Position.w;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles3 "{ Keywords { "SHADOWS_CUBE" }
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _LightPositionRange;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec3 xlv_fromLight;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_fromLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_fromLight;
out lowp vec4 _glesFragColor;
// The distance over the range, packed into four bytes.
void main() {
    highp float d = min(length(xlv_fromLight) * _LightPositionRange.w, 0.999);
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
    _glesFragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
                SubProgram "gles "{
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vexel_LightShadowBias;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Directional maps push casters away from the light by the bias.
    gl_Position.z += max(vexel_LightShadowBias.x * vexel_LightShadowBias.y, 0.0) * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles "{ Keywords { "SHADOWS_CUBE" }
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _LightPositionRange;
varying highp vec3 xlv_fromLight;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_fromLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
// The distance over the range, packed into four bytes.
void main() {
    highp float d = min(length(xlv_fromLight) * _LightPositionRange.w, 0.999);
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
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
