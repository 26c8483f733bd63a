// The script-facing GUI blit: the texture tinted by the vertex colour and
// the "_Color" property.
Shader "Hidden/Internal-GUITextureBlit" {
    Properties {
        _MainTex ("Texture", Any) = "white" {}
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
        Pass {
            SetTexture [_MainTex] { combine primary * texture, primary * texture }
            SetTexture [_MainTex] { constantColor [_Color] combine previous * constant, previous * constant }
        }
    }
    Fallback Off
}
