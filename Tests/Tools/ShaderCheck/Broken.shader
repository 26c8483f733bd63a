Shader "Broken" {
    SubShader {
        Pass {
            Cull Sideways
        }
    }
}
