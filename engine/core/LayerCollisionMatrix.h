#pragma once
// Which of the 32 object layers collide with which; every pair collides until told otherwise.
// Both physics worlds keep one, so the rule and its error read the same in 2D and 3D.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

class LayerCollisionMatrix {
public:
    LayerCollisionMatrix() { std::fill(std::begin(rows_), std::end(rows_), 0xFFFFFFFFu); }

    // Both directions at once; layers outside 0 to 31 are refused with one line (false).
    bool SetIgnored(int a, int b, bool ignore) {
        if (!InRange(a) || !InRange(b)) {
            Log::Error("IgnoreLayerCollision: layers are 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
            return false;
        }
        Set(a, b, ignore);
        Set(b, a, ignore);
        return true;
    }
    bool Ignored(int a, int b) const { return InRange(a) && InRange(b) && !Collides(a, b); }
    // Callers pass layers already known to be in range (a hot path of the broad phase).
    bool Collides(int a, int b) const { return (rows_[a] >> b) & 1u; }

private:
    static bool InRange(int layer) { return layer >= 0 && layer <= 31; }
    void Set(int x, int y, bool ignore) {
        if (ignore) rows_[x] &= ~(1u << y);
        else rows_[x] |= 1u << y;
    }
    uint32_t rows_[32];
};

}  // namespace Engine
