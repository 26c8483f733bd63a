// Immediate-mode GUI text: the vertex colour, with the glyph atlas's alpha
// cut by the GUI clip texture.
Shader "Hidden/Internal-GUITextureClipText" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            SetTexture [_MainTex] { combine primary, primary * texture alpha }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
    Fallback Off
}
