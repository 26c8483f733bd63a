// Clears by drawing a full-screen quad in the clear colour. Pass i serves
// the clear flags i: colour 1, depth 2, stencil 4.
Shader "Hidden/InternalClear" {
    SubShader {
        ZTest Always Cull Off Fog { Mode Off } Lighting Off
        BindChannels { Bind "vertex", vertex Bind "color", color }
        // Nothing.
        Pass { ColorMask 0 ZWrite Off }
        // Colour.
        Pass { ZWrite Off }
        // Depth.
        Pass { ColorMask 0 ZWrite On }
        // Colour and depth.
        Pass { ZWrite On }
        // Stencil.
        Pass { ColorMask 0 ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } }
        // Colour and stencil.
        Pass { ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } }
        // Depth and stencil.
        Pass { ColorMask 0 ZWrite On Stencil { Ref 0 Comp Always Pass Replace } }
        // Colour, depth and stencil.
        Pass { ZWrite On Stencil { Ref 0 Comp Always Pass Replace } }
    }
    Fallback Off
}
