// The default diffuse shader: the base texture tinted by "_Color", unlit.
// One pass only: a lit pass ahead of it would be drawn by the render loops
// too (they draw every pass whose light mode fits) and then covered, at the
// same depth, by this one, costing a whole draw of every object that shows
// nowhere.
Shader "Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        Pass {
            Tags { "LightMode" = "Always" }
            Lighting Off
            SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }
        }
    }
    Fallback Off
}
