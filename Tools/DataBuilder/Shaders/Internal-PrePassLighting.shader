// Pre-pass lighting: adds one light's contribution into the light buffer
// over the pixels its geometry covers. The position of each pixel comes
// from the camera depth texture along the view ray (the light geometry's
// camera-space position, or for a screen quad the camera-space point its
// normal carries; either sign of z), its normal from the
// normals buffer (world space, packed into 0..1). Pass 0 writes a low
// dynamic range buffer that starts white, multiplying 2^-light into it;
// pass 1 adds the light into a high dynamic range buffer that starts black.
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", Any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off Fog { Mode Off } Lighting Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "gles3 " { Keywords { "POINT" }
"!!GLES3
#version 300 es
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "POINT" }
"!!GLES
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "SPOT" }
"!!GLES3
#version 300 es
#define SPOT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "SPOT" }
"!!GLES
#define SPOT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" }
"!!GLES3
#version 300 es
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "DIRECTIONAL" }
"!!GLES
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" }
"!!GLES3
#version 300 es
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "POINT_COOKIE" }
"!!GLES
#define POINT 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES3
#version 300 es
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES
#define DIRECTIONAL 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
            }
        }
        Pass {
            ZWrite Off Fog { Mode Off } Lighting Off
            Blend One One
            Program "vp" {
                SubProgram "gles3 " { Keywords { "POINT" }
"!!GLES3
#version 300 es
#define POINT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "POINT" }
"!!GLES
#define POINT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "SPOT" }
"!!GLES3
#version 300 es
#define SPOT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "SPOT" }
"!!GLES
#define SPOT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" }
"!!GLES3
#version 300 es
#define DIRECTIONAL 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "DIRECTIONAL" }
"!!GLES
#define DIRECTIONAL 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" }
"!!GLES3
#version 300 es
#define POINT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "POINT_COOKIE" }
"!!GLES
#define POINT 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    gl_FragColor = result;
}
#endif
"
                }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES3
#version 300 es
#define DIRECTIONAL 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_screen;
out highp vec3 xlv_ray;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_screen;
in highp vec3 xlv_ray;
out highp vec4 xlv_color;
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
    xlv_color = result;
}
#endif
"
                }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES
#define DIRECTIONAL 1
#define HDR 1
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
#define TEX texture2D
varying highp vec4 xlv_screen;
varying highp vec3 xlv_ray;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_screen = position;
    highp vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz;
    xlv_ray = mix(ray, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec2 uv = xlv_screen.xy / xlv_screen.w * 0.5 + 0.5;
    highp float depth = TEX(_CameraDepthTexture, uv).x;
    highp float depth01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp float distance = _ProjectionParams.z * depth01;
    highp vec3 local = vec3(xlv_ray.xy * (distance / abs(xlv_ray.z)), distance);
    highp vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
    highp vec3 normal = normalize(TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = normalize(offset);
    highp float atten = TEX(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).w;
#endif
#if defined(SPOT)
    highp vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= TEX(_LightTexture0, cookie.xy / cookie.w).w * step(cookie.w, 0.0);
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;
#if defined(HDR)
    highp vec4 result = vec4(light, 0.0);
#else
    highp vec4 result = exp2(-vec4(light, 0.0));
#endif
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
