// A bias-corrected exponential average: with factor a the first 1/a
// samples count evenly, later ones exponentially.
#pragma once

namespace Replication {

struct RunningAverage {
    float value = 0.0f;
    float factor = 0.1f;
    float accumulated = 0.0f;
    void Add(float sample) {
        const float w = factor + accumulated;
        const float a = w < 1.0f ? factor / w : factor;
        value = (1.0f - a) * value + a * sample;
        accumulated = w;
    }
};

}  // namespace Replication
