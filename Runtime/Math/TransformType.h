// TransformType: the kind of scale a transform or matrix carries. The
// bits combine along a transform chain.
#pragma once

enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,  // an odd number of negative axes turns space inside out
};

inline TransformType operator|(TransformType a, TransformType b)
{
    return static_cast<TransformType>(static_cast<int>(a) | static_cast<int>(b));
}
inline TransformType operator&(TransformType a, TransformType b)
{
    return static_cast<TransformType>(static_cast<int>(a) & static_cast<int>(b));
}
inline TransformType& operator|=(TransformType& a, TransformType b) { return a = a | b; }
