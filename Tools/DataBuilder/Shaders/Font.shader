// Text of text meshes and fonts: "_Color" over the glyph atlas's alpha.
Shader "GUI/Text Shader" {
    Properties {
        _MainTex ("Font Texture", 2D) = "white" {}
        _Color ("Text Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Lighting Off Cull Off ZWrite Off Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            Color [_Color]
            SetTexture [_MainTex] { combine primary, texture alpha * primary }
        }
    }
    Fallback Off
}
