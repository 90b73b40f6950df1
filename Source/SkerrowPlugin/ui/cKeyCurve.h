#pragma once

// A curve of cubic segments between keys: each segment leaves its key along the key's
// out-tangent and reaches the next along that key's in-tangent. Evaluated by key time.
struct cCurveKey
{
    float mTime;
    float mValue;
    float mInX;
    float mInY;
    float mOutX;
    float mOutY;
};

// The value at `time`; the first or last key's value outside the keys.
float EvaluateKeyCurve(const cCurveKey* keys, int count, float time);
// The overlay's slide curve: t 0..1 over key times 72..1597, (value - 420) / 406: about
// 1.07 at 0, 0 through the middle, -1 at 1.
float OverlaySlideCurve(float t);
