#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** The triangles of a filled area under a curve, for GL_TRIANGLES.

    The shapes hold 2 n vertices: the curve's n points, then n points on the
    floor under them (a level no point lies below). The plain fill is a pair of
    tall triangles per step, which a software renderer pays for in every block
    they touch. This fill covers the same area with rectangles stacked from
    the floor: one under the whole curve up to its lowest point, then over
    runs of 64, 16 and 4 steps one up to the lowest point of each run, and a
    pair of triangles per step only above the last of them. Where the area
    meets the outside (the curve, the floor, the ends) the edges lie where the
    plain fill's do, and inside it every edge is shared exactly, so every
    sample is covered once as before and the picture is the same.

    vertices keeps the 2 n given ones and gets those the rectangles and steps
    stand on (x of one point, level of another, through make (xFrom,
    levelFrom)); triangles gets three indices a triangle. level (v) is the
    value the shader turns into the height, rising with it. A curve that dips
    under its floor, or a floor of more than one level, gets the plain fill.
    Threading: any (the render thread in the pages). */
template <class Vertex, class Level, class Make, class Index>
void fillUnderCurve (std::vector<Vertex>& vertices, std::vector<Index>& triangles, Level level, Make make)
{
    triangles.clear();
    const int n = (int) vertices.size() / 2;
    if (n < 2)
        return;
    auto add = [&triangles] (int a, int b, int c) {
        triangles.push_back ((Index) a);
        triangles.push_back ((Index) b);
        triangles.push_back ((Index) c);
    };
    const auto floorLevel = level (vertices[(size_t) n]);
    bool plain = false;
    for (int k = 0; k < n && ! plain; ++k)
        plain = ! (level (vertices[(size_t) (n + k)]) == floorLevel) || ! (level (vertices[(size_t) k]) >= floorLevel);
    if (plain)
    {
        for (int k = 1; k < n; ++k)
        {
            add (k - 1, k, n + k - 1);
            add (n + k - 1, n + k, k);
        }
        return;
    }

    // A vertex at the x of point x and the level of vertex l.
    auto at = [&vertices, &make] (int x, int l) {
        const auto v = make (vertices[(size_t) x], vertices[(size_t) l]);
        vertices.push_back (v);
        return (int) vertices.size() - 1;
    };
    static constexpr int runs[] = { 64, 16, 4 };
    struct Range
    {
        int a, b, base, depth;
    };
    std::vector<Range> ranges { { 0, n - 1, n, 0 } };
    while (! ranges.empty())
    {
        const Range r = ranges.back();
        ranges.pop_back();
        int lowest = r.a;
        for (int k = r.a + 1; k <= r.b; ++k)
            if (level (vertices[(size_t) k]) < level (vertices[(size_t) lowest]))
                lowest = k;
        if (level (vertices[(size_t) lowest]) > level (vertices[(size_t) r.base]))
        {
            const int a0 = at (r.a, r.base), b0 = at (r.b, r.base), b1 = at (r.b, lowest), a1 = at (r.a, lowest);
            add (a0, b0, b1);
            add (a0, b1, a1);
        }
        if (r.depth == (int) (sizeof (runs) / sizeof (runs[0])) || r.b - r.a <= 1)
        {
            int left = at (r.a, lowest);
            for (int k = r.a + 1; k <= r.b; ++k)
            {
                const int right = at (k, lowest);
                add (left, k - 1, k);
                add (left, k, right);
                left = right;
            }
            continue;
        }
        for (int a = r.a; a < r.b; a += runs[r.depth])
            ranges.push_back ({ a, std::min (a + runs[r.depth], r.b), lowest, r.depth + 1 });
    }
}
