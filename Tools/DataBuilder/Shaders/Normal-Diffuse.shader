// The default diffuse shader: the base texture tinted by "_Color" and lit
// per vertex by the ambient light and the scene's lights (the fixed-function
// light sum, doubled). One pass only: the render loops draw every pass whose
// light mode fits, so a second pass at the same depth would cover this one
// and cost a whole draw of every object.
Shader "Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        Pass {
            Tags { "LightMode" = "Vertex" }
            Material { Diffuse [_Color] Ambient [_Color] }
            Lighting On
            SetTexture [_MainTex] { combine texture * primary double, texture * primary }
        }
    }
    Fallback Off
}
