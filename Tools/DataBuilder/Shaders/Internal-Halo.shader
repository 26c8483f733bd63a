// Halos: camera-facing quads of the built-in halo texture, tinted by the
// vertex colour and added to the screen.
Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "RenderType" = "Overlay" }
        ZWrite Off Cull Off Fog { Mode Off } Lighting Off
        Blend OneMinusDstColor One
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
        Pass {
            SetTexture [_HaloFalloff] { combine texture alpha * primary, texture alpha * primary }
        }
    }
    Fallback Off
}
