// A camera's depth-normals texture: for every opaque object, by its
// "RenderType" tag, the view-space normal packed into red and green and the
// depth along the view (0 at the eye, 1 at the far plane) packed into blue
// and alpha.
Shader "Hidden/Camera-DepthNormalTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off }
            Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_normalDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normalDepth.xyz = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    xlv_normalDepth.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_normalDepth;
out highp vec4 xlv_color;
void main() {
    highp vec3 n = normalize(xlv_normalDepth.xyz);
    highp vec2 normal = n.xy / max(n.z + 1.0, 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_normalDepth.w, 0.0, 0.9999));
    depth.x -= depth.y / 255.0;
    xlv_color = vec4(normal, depth);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_normalDepth;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_normalDepth.xyz = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    xlv_normalDepth.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
void main() {
    highp vec3 n = normalize(xlv_normalDepth.xyz);
    highp vec2 normal = n.xy / max(n.z + 1.0, 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_normalDepth.w, 0.0, 0.9999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = vec4(normal, depth);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
