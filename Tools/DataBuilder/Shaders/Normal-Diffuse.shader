// The default lit shader: per-vertex lighting of "_Color" times the base
// texture.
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
        // Without lights the base texture tinted by "_Color".
        Pass {
            Tags { "LightMode" = "Always" }
            Lighting Off
            SetTexture [_MainTex] { constantColor [_Color] combine texture * constant, texture * constant }
        }
    }
    Fallback Off
}
