// The main directional light's shadow gathered into screen space: each
// pixel's position from the camera depth texture is brought into the
// shadow map's space and compared with the stored depth; the red channel
// holds the light that reaches it (1 lit, the shadow strength's complement
// in shadow). The quad's normals carry the camera-space view rays of its
// corners.
Shader "Hidden/Internal-PrePassCollectShadows" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec3 _glesNormal;
out highp vec2 xlv_uv;
out highp vec3 xlv_ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
    xlv_ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 xlv_uv;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp float depth = TEX(_CameraDepthTexture, xlv_uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 local = xlv_ray * (_ProjectionParams.z * depth01 / abs(xlv_ray.z));
    local.z = abs(local.z);
    highp vec4 world = _CameraToWorld * vec4(local, 1.0);
    highp vec4 coord = _World2Shadow * world;
    highp float stored = TEX(_ShadowMapTexture, coord.xy / coord.w).x;
    highp float lit = step(coord.z / coord.w, stored);
    highp float shadow = mix(_LightShadowData.x, 1.0, lit);
    highp vec4 result = vec4(shadow, 1.0, 1.0, 1.0);
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
varying highp vec2 xlv_uv;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec3 _glesNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
    xlv_ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
#define TEX texture2D
void main() {
    highp float depth = TEX(_CameraDepthTexture, xlv_uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 local = xlv_ray * (_ProjectionParams.z * depth01 / abs(xlv_ray.z));
    local.z = abs(local.z);
    highp vec4 world = _CameraToWorld * vec4(local, 1.0);
    highp vec4 coord = _World2Shadow * world;
    highp float stored = TEX(_ShadowMapTexture, coord.xy / coord.w).x;
    highp float lit = step(coord.z / coord.w, stored);
    highp float shadow = mix(_LightShadowData.x, 1.0, lit);
    highp vec4 result = vec4(shadow, 1.0, 1.0, 1.0);
    gl_FragColor = result;
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
