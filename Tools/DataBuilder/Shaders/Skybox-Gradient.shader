// A sky of two colours: "_HorizonColor" at the horizon blending into
// "_ZenithColor" straight up (and below the horizon). The sky cube's
// positions arrive as the texture coordinate: the view direction.
Shader "Skybox/Gradient" {
    Properties {
        _HorizonColor ("Horizon", Color) = (0.8, 0.85, 0.9, 1)
        _ZenithColor ("Zenith", Color) = (0.25, 0.45, 0.8, 1)
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Cull Off ZWrite Off Fog { Mode Off }
        Pass {
            Program "vp" {
                SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _HorizonColor;
uniform lowp vec4 _ZenithColor;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_direction;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_direction = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_direction;
out lowp vec4 _glesFragColor;
void main() {
    highp float up = abs(normalize(xlv_direction).y);
    _glesFragColor = mix(_HorizonColor, _ZenithColor, up);
}
#endif
"
                }
                SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _HorizonColor;
uniform lowp vec4 _ZenithColor;
varying highp vec3 xlv_direction;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_direction = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
void main() {
    highp float up = abs(normalize(xlv_direction).y);
    gl_FragColor = mix(_HorizonColor, _ZenithColor, up);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
