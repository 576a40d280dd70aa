// Part of the managed core, linked into every interop assembly.
// The polygon fill shared by the drawing rasteriser (graphics.cpp) and the
// 3D render (render_factory.cpp): raster.hpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tessaline/raster.hpp"

namespace tbdraw {

void cover(const std::vector<std::vector<PointF>>& polygons, bool winding, int32_t width, int32_t height,
           const std::function<void(int32_t y, int32_t from, int32_t to)>& span) {
    struct Crossing {
        double x;
        int direction;
    };
    // Only the rows between the highest and the lowest point can cross.
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const auto& ring : polygons) {
        for (const PointF& p : ring) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    if (!(top <= bottom)) return;
    // Pixel (x, y) is sampled at its centre, (x + 0.5, y + 0.5), and a
    // centre on a right or bottom edge is inside, one on a left or top edge
    // outside: the first pixel whose centre lies right of (below) a
    // coordinate v is floor(v - 0.5) + 1.
    const auto first_at = [](double v, int32_t most) {
        return std::min(static_cast<double>(most), std::max(0.0, std::floor(v - 0.5) + 1));
    };
    const int32_t first = static_cast<int32_t>(first_at(top, height));
    const int32_t last = static_cast<int32_t>(first_at(bottom, height));
    std::vector<Crossing> crossings;
    for (int32_t row = first; row < last; ++row) {
        const double y = row + 0.5;
        crossings.clear();
        for (const auto& ring : polygons) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const PointF& a = ring[i];
                const PointF& b = ring[(i + 1) % ring.size()];
                if (a.y == b.y) continue;
                const bool down = a.y < b.y;
                const double upper = down ? a.y : b.y, lower = down ? b.y : a.y;
                if (!(y > upper && y <= lower)) continue;
                crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), down ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int inside = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            inside += winding ? crossings[i].direction : 1;
            if (winding ? inside == 0 : inside % 2 == 0) continue;
            const double from = first_at(crossings[i].x, width), to = first_at(crossings[i + 1].x, width);
            if (from < to) span(row, static_cast<int32_t>(from), static_cast<int32_t>(to));
        }
    }
}

}  // namespace tbdraw
