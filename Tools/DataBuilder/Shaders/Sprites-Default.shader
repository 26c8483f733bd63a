// Sprites: the texture times the vertex colour and "_Color", blended over
// what is behind; drawn in the transparent queue.
Shader "Sprites/Default" {
    Properties {
        [PerRendererData] _MainTex ("Sprite Texture", 2D) = "white" {}
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "CanUseSpriteAtlas" = "True" }
        Cull Off Lighting Off ZWrite Off Fog { Mode Off }
        Blend One OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            SetTexture [_MainTex] { combine texture * primary }
            SetTexture [_MainTex] { constantColor [_Color] combine previous * constant, previous * constant }
            // Premultiplied: the colour times its alpha.
            SetTexture [_MainTex] { combine previous * previous alpha, previous }
        }
    }
    Fallback Off
}
