// Lens flares: sprites of the flare texture in camera space, tinted by the
// vertex colour and added to the screen over everything.
Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "RenderType" = "Overlay" }
        ZWrite Off ZTest Always Cull Off Fog { Mode Off } Lighting Off
        Blend One One
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
        Pass {
            SetTexture [_FlareTexture] { combine previous * texture }
        }
    }
    Fallback Off
}
