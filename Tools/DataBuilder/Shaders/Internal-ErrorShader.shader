// Every shader whose text cannot be used borrows this one: flat magenta,
// unlit, so a broken shader shows where it is drawn.
Shader "Hidden/InternalErrorShader" {
    SubShader {
        Pass {
            Fog { Mode Off }
            Lighting Off
            Color (1, 0, 1, 1)
        }
    }
    Fallback Off
}
