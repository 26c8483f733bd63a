// Immediate-mode GUI images: the texture tinted by the vertex colour, its
// alpha cut by the GUI clip texture at coordinates generated from the
// vertex position through the clip matrix.
Shader "Hidden/Internal-GUITextureClip" {
    Properties {
        _MainTex ("Texture", Any) = "white" {}
    }
    SubShader {
        Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            SetTexture [_MainTex] { combine primary * texture, primary * texture }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
    Fallback Off
}
