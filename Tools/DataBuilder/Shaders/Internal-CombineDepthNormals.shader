// The camera's depth-normals texture made from the pre-pass buffers: the
// world normal of the normals buffer turned into view space and packed
// into red and green, the depth along the view (0 at the eye, 1 at the far
// plane) from the depth texture packed into blue and alpha, as the
// depth-normals shader writes them for forward cameras.
Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 xlv_uv;
out highp vec4 xlv_color;
void main() {
    highp float depth = TEX(_CameraDepthTexture, xlv_uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 world = TEX(_CameraNormalsTexture, xlv_uv).xyz * 2.0 - 1.0;
    highp vec3 local = (_WorldToCamera * vec4(world, 0.0)).xyz;
    highp vec3 n = normalize(vec3(local.xy, -local.z));
    highp vec2 normal = n.xy / max(n.z + 1.0, 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec2 depthBytes = fract(vec2(1.0, 255.0) * clamp(depth01, 0.0, 0.9999));
    depthBytes.x -= depthBytes.y / 255.0;
    highp vec4 result = vec4(normal, depthBytes);
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
varying highp vec2 xlv_uv;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#define TEX texture2D
void main() {
    highp float depth = TEX(_CameraDepthTexture, xlv_uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 world = TEX(_CameraNormalsTexture, xlv_uv).xyz * 2.0 - 1.0;
    highp vec3 local = (_WorldToCamera * vec4(world, 0.0)).xyz;
    highp vec3 n = normalize(vec3(local.xy, -local.z));
    highp vec2 normal = n.xy / max(n.z + 1.0, 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec2 depthBytes = fract(vec2(1.0, 255.0) * clamp(depth01, 0.0, 0.9999));
    depthBytes.x -= depthBytes.y / 255.0;
    highp vec4 result = vec4(normal, depthBytes);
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
