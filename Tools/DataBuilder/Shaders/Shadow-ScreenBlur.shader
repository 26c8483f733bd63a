// Soft screen-space shadows: eight taps around each pixel, averaged.
// The map holds the shadow in red and the receiver's depth, as a fraction of
// the far plane, in green: taps whose depth differs from the centre's fade
// out, so shadows do not bleed across depth edges.
Shader "Hidden/Shadow-ScreenBlur" {
    Properties {
        _MainTex ("Screen shadows", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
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
uniform highp sampler2D _MainTex;
uniform highp vec4 vexel_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
in highp vec2 xlv_uv;
out highp vec4 xlv_color;
void main() {
    highp vec4 centre = texture(_MainTex, xlv_uv);
    highp float sum = centre.r;
    highp float weights = 1.0;
    highp float tolerance = vexel_ShadowBlurParams.y / max(5.0 * vexel_ShadowBlurParams.x, 1e-6);
    highp vec4 s0 = texture(_MainTex, xlv_uv + _BlurOffsets0.xy);
    highp float w0 = clamp(1.0 - abs(s0.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s0.r * w0;
    weights += w0;
    highp vec4 s1 = texture(_MainTex, xlv_uv + _BlurOffsets1.xy);
    highp float w1 = clamp(1.0 - abs(s1.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s1.r * w1;
    weights += w1;
    highp vec4 s2 = texture(_MainTex, xlv_uv + _BlurOffsets2.xy);
    highp float w2 = clamp(1.0 - abs(s2.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s2.r * w2;
    weights += w2;
    highp vec4 s3 = texture(_MainTex, xlv_uv + _BlurOffsets3.xy);
    highp float w3 = clamp(1.0 - abs(s3.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s3.r * w3;
    weights += w3;
    highp vec4 s4 = texture(_MainTex, xlv_uv + _BlurOffsets4.xy);
    highp float w4 = clamp(1.0 - abs(s4.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s4.r * w4;
    weights += w4;
    highp vec4 s5 = texture(_MainTex, xlv_uv + _BlurOffsets5.xy);
    highp float w5 = clamp(1.0 - abs(s5.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s5.r * w5;
    weights += w5;
    highp vec4 s6 = texture(_MainTex, xlv_uv + _BlurOffsets6.xy);
    highp float w6 = clamp(1.0 - abs(s6.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s6.r * w6;
    weights += w6;
    highp vec4 s7 = texture(_MainTex, xlv_uv + _BlurOffsets7.xy);
    highp float w7 = clamp(1.0 - abs(s7.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s7.r * w7;
    weights += w7;
    xlv_color = vec4(sum / weights, centre.g, centre.b, centre.a);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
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
uniform highp sampler2D _MainTex;
uniform highp vec4 vexel_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
void main() {
    highp vec4 centre = texture2D(_MainTex, xlv_uv);
    highp float sum = centre.r;
    highp float weights = 1.0;
    highp float tolerance = vexel_ShadowBlurParams.y / max(5.0 * vexel_ShadowBlurParams.x, 1e-6);
    highp vec4 s0 = texture2D(_MainTex, xlv_uv + _BlurOffsets0.xy);
    highp float w0 = clamp(1.0 - abs(s0.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s0.r * w0;
    weights += w0;
    highp vec4 s1 = texture2D(_MainTex, xlv_uv + _BlurOffsets1.xy);
    highp float w1 = clamp(1.0 - abs(s1.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s1.r * w1;
    weights += w1;
    highp vec4 s2 = texture2D(_MainTex, xlv_uv + _BlurOffsets2.xy);
    highp float w2 = clamp(1.0 - abs(s2.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s2.r * w2;
    weights += w2;
    highp vec4 s3 = texture2D(_MainTex, xlv_uv + _BlurOffsets3.xy);
    highp float w3 = clamp(1.0 - abs(s3.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s3.r * w3;
    weights += w3;
    highp vec4 s4 = texture2D(_MainTex, xlv_uv + _BlurOffsets4.xy);
    highp float w4 = clamp(1.0 - abs(s4.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s4.r * w4;
    weights += w4;
    highp vec4 s5 = texture2D(_MainTex, xlv_uv + _BlurOffsets5.xy);
    highp float w5 = clamp(1.0 - abs(s5.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s5.r * w5;
    weights += w5;
    highp vec4 s6 = texture2D(_MainTex, xlv_uv + _BlurOffsets6.xy);
    highp float w6 = clamp(1.0 - abs(s6.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s6.r * w6;
    weights += w6;
    highp vec4 s7 = texture2D(_MainTex, xlv_uv + _BlurOffsets7.xy);
    highp float w7 = clamp(1.0 - abs(s7.g - centre.g) * tolerance, 0.0, 1.0);
    sum += s7.r * w7;
    weights += w7;
    gl_FragColor = vec4(sum / weights, centre.g, centre.b, centre.a);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
