// Screen-space GUI textures: the texture tinted by the vertex colour, where
// a mid grey (0.5) leaves the texture as it is.
Shader "Hidden/Internal-GUITexture" {
    Properties {
        _MainTex ("Texture", Any) = "white" {}
    }
    SubShader {
        Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            SetTexture [_MainTex] { combine primary * texture double, primary * texture double }
        }
    }
    Fallback Off
}
