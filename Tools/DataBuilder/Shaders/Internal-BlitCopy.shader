// Copies a texture to the render target unchanged.
Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("Texture", Any) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
            SetTexture [_MainTex] { combine texture }
        }
    }
    Fallback Off
}
