// Writes the tab views' notation face "NorvikTab" as a TrueType file.
//
//   orvo-fontgen <output file>
//
// Every glyph is built from straight-edged contours (strokes, polygons and
// round dots approximated by polygons); overlapping parts share one winding
// direction so that the non-zero fill joins them. The output is the same byte
// for byte on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int unitsPerEm = 1000;
constexpr int ascent = 800;
// Held as a positive distance and negated where a table wants a signed value. Together with the
// ascent it fills the em: 800 + 200 = 1000.
constexpr int descent = 200;

// Whole font units, as the glyf table stores them; shapes are rounded when built, so winding,
// bounds and deltas are all worked out from the same numbers.
struct Pt { int x, y; };
using Contour = std::vector<Pt>;

struct Glyph
{
    std::vector<Contour> contours;
    int advance = 600;
};

// Shoelace sum: positive for a counter-clockwise contour with y up, negative for a clockwise one.
// The square (0,0), (1,0), (1,1), (0,1) gives +1. The modulo closes the contour from the last
// point to the first.
double signedArea (const Contour& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const auto& p = c[i];
        const auto& q = c[(i + 1) % c.size()];
        a += (double) p.x * q.y - (double) q.x * p.y;
    }
    return a * 0.5;
}

// TrueType fills clockwise outer contours (y up): every contour is turned so.
void addContour (Glyph& g, Contour c)
{
    // Fewer than three points enclose no area.
    if (c.size() < 3)
        return;
    if (signedArea (c) > 0)
        std::reverse (c.begin(), c.end());
    g.contours.push_back (std::move (c));
}

// With positive w and h the corners already run clockwise (area -w * h), so addContour leaves them
// in order.
void rect (Glyph& g, int x, int y, int w, int h)
{
    addContour (g, { { x, y }, { x, y + h }, { x + w, y + h }, { x + w, y } });
}

// Twenty points, 18 degrees apart, go round counter-clockwise; addContour turns them.
void dot (Glyph& g, double cx, double cy, double r)
{
    Contour c;
    for (int i = 0; i < 20; ++i)
    {
        const double a = 2.0 * M_PI * i / 20.0;
        c.push_back ({ (int) std::lround (cx + r * std::cos (a)), (int) std::lround (cy + r * std::sin (a)) });
    }
    addContour (g, c);
}

// A straight stroke of the given width from (x1, y1) to (x2, y2), with square
// caps half the width long so that joined strokes leave no notch.
void stroke (Glyph& g, double x1, double y1, double x2, double y2, double w)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt (dx * dx + dy * dy);
    // Points that coincide give no direction, and dividing by len would fail, so nothing is drawn.
    if (len <= 0)
        return;
    const double ux = dx / len, uy = dy / len;
    // The direction turned by 90 degrees and scaled to half the width: a stroke to the right with
    // w = 90 gives (0, 45).
    const double nx = -uy * w * 0.5, ny = ux * w * 0.5;
    // How far each end runs past its point: 0.35 of the width, so 28 units for a width of 80.
    const double ex = ux * w * 0.35, ey = uy * w * 0.35;
    auto P = [] (double x, double y) { return Pt { (int) std::lround (x), (int) std::lround (y) }; };
    addContour (g, { P (x1 - ex + nx, y1 - ey + ny), P (x2 + ex + nx, y2 + ey + ny),
                     P (x2 + ex - nx, y2 + ey - ny), P (x1 - ex - nx, y1 - ey - ny) });
}

// Each segment becomes a contour of its own. They overlap at the joints, which fills solid only
// because addContour gives them one winding direction. Fewer than two points draw nothing.
void polyline (Glyph& g, const std::vector<Pt>& pts, double w)
{
    for (size_t i = 1; i < pts.size(); ++i)
        stroke (g, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, w);
}

void triangle (Glyph& g, Pt a, Pt b, Pt c)
{
    addContour (g, { a, b, c });
}

// Seven-segment digits: segments a (top) b c (right) d (bottom) e f (left) g (middle).
void digit (Glyph& g, int d, int x, int y, int w, int h, int t)
{
    // Indexed by the digit without a range check, so d must be 0 to 9. The order of letters within
    // a string does not matter.
    static const char* segs[] = { "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg" };
    const int mid = y + h / 2;
    for (const char* s = segs[d]; *s != 0; ++s)
    {
        switch (*s)
        {
            case 'a': rect (g, x, y + h - t, w, t); break;
            case 'b': rect (g, x + w - t, mid, t, h / 2); break;
            // The lower uprights (c and e) reach half a bar above the middle, where the upper ones
            // start. With h = 700 and t = 110, c ends at 405 and b begins at 350, so the two
            // overlap.
            case 'c': rect (g, x + w - t, y, t, h / 2 + t / 2); break;
            case 'd': rect (g, x, y, w, t); break;
            case 'e': rect (g, x, y, t, h / 2 + t / 2); break;
            case 'f': rect (g, x, mid, t, h / 2); break;
            case 'g': rect (g, x, mid - t / 2, w, t); break;
            default: break;
        }
    }
    // A one has its flag, so that a one over a four does not read as a
    // taller four.
    if (d == 1)
        stroke (g, x + w - t / 2, y + h - t / 2, x + w / 4, y + h - h / 3, t * 0.8);
}

// An arrowhead pointing from (fx, fy) towards its tip (tx, ty).
void arrowHead (Glyph& g, double fx, double fy, double tx, double ty, double size)
{
    // (fx, fy) gives only the direction, not the length, and must differ from the tip because the
    // difference is divided by its length.
    const double dx = tx - fx, dy = ty - fy;
    const double len = std::sqrt (dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len;
    // The base lies size behind the tip and is 1.1 * size wide. From (200, 500) to the tip (200,
    // 780) with size 200, the base is at y = 580 and runs from x = 90 to 310.
    const double bx = tx - ux * size, by = ty - uy * size;
    auto P = [] (double x, double y) { return Pt { (int) std::lround (x), (int) std::lround (y) }; };
    triangle (g, P (tx, ty), P (bx - uy * size * 0.55, by + ux * size * 0.55), P (bx + uy * size * 0.55, by - ux * size * 0.55));
}

// Draws the numerator at the upper left, the slash, then the denominator at the lower right. Both
// numbers must be single digits, as digit requires.
void fraction (Glyph& g, int numerator, int denominator)
{
    digit (g, numerator, 40, 380, 160, 300, 45);
    stroke (g, 160, 120, 380, 660, 40);
    digit (g, denominator, 330, 40, 160, 300, 45);
    g.advance = 540;
}

// The key is the character code that types the glyph. The map's ascending order matters: buildFont
// numbers the glyphs by it, and the cmap segments and the first and last codes in OS/2 rely on it.
std::map<uint32_t, Glyph> buildGlyphs()
{
    std::map<uint32_t, Glyph> glyphs;

    { // repeat dot
        // The space is set here too: no contours, only an advance of 250.
        Glyph g; dot (g, 80, 300, 50); g.advance = 160; glyphs[' '] = Glyph { {}, 250 }; glyphs['s'] = g;
    }
    for (int d = 0; d <= 9; ++d)
    {
        Glyph g; digit (g, d, 60, 0, 420, 700, 110); g.advance = 540; glyphs[(uint32_t) ('0' + d)] = g;
    }
    { // vibrato wave segment and the wide one
        // The wave starts and ends at the same height and its advance equals its span of 240, so
        // repeated characters join into one unbroken line.
        Glyph m; polyline (m, { { 0, 300 }, { 120, 460 }, { 240, 300 } }, 70); m.advance = 240; glyphs['m'] = m;
        Glyph n; polyline (n, { { 0, 240 }, { 120, 560 }, { 240, 240 } }, 90); n.advance = 240; glyphs['n'] = n;
    }
    { // quarter rest: a thick zig-zag with a hook
        Glyph g;
        polyline (g, { { 300, 760 }, { 460, 560 }, { 300, 380 }, { 460, 180 } }, 80);
        polyline (g, { { 460, 180 }, { 300, 170 }, { 360, 0 } }, 70);
        g.advance = 700; glyphs['F'] = g;
    }
    // eighth to 64th rests: a slanted stem with one to four flags (dot and curl)
    for (int k = 1; k <= 4; ++k)
    {
        Glyph g;
        const int top = 700, step = 150;
        // The stem grows by one step for each flag: k = 1 ends at 340, k = 4 at -110, below the
        // baseline.
        const int bottom = top - step * (k + 1) - 60;
        stroke (g, 470 + 20 * k, top, 330, bottom, 55);
        for (int f = 0; f < k; ++f)
        {
            const int y = top - f * step;
            // Moves each lower flag to the left so that the flags follow the stem's slant. For k =
            // 4 the last flag has y = 250 and x = 550 - 77 = 473.
            const int x = 470 + 20 * k - (int) (140.0 * (top - y) / (top - bottom));
            dot (g, x - 150, y - 40, 62);
            stroke (g, x - 150, y - 80, x, y, 45);
        }
        // Gives 'G' to 'J', right after the quarter rest at 'F'.
        g.advance = 700; glyphs[(uint32_t) ('F' + k)] = g;
    }
    // tremolo picking: one, two, three slanted bars
    for (int k = 1; k <= 3; ++k)
    {
        Glyph g;
        for (int b = 0; b < k; ++b)
            stroke (g, 300, 180 + b * 200, 700, 320 + b * 200, 90);
        // Gives 'p', 'q' and 'r'; 'o' itself is the trill further down.
        g.advance = 1000; glyphs[(uint32_t) ('o' + k)] = g;
    }
    { // bend shapes
        Glyph e; polyline (e, { { 60, 60 }, { 300, 120 }, { 420, 520 } }, 70); arrowHead (e, 400, 440, 440, 760, 200);
        e.advance = 600; glyphs['e'] = e;
        Glyph f; polyline (f, { { 40, 60 }, { 260, 560 } }, 70); arrowHead (f, 240, 480, 280, 760, 180);
        polyline (f, { { 300, 620 }, { 520, 120 } }, 70); arrowHead (f, 500, 200, 540, 0, 160);
        f.advance = 640; glyphs['f'] = f;
        Glyph gl; polyline (gl, { { 40, 60 }, { 200, 560 } }, 60); arrowHead (gl, 190, 500, 220, 760, 150);
        polyline (gl, { { 240, 620 }, { 380, 120 } }, 60); arrowHead (gl, 370, 200, 390, 0, 140);
        polyline (gl, { { 420, 60 }, { 560, 560 } }, 60); arrowHead (gl, 550, 500, 580, 760, 150);
        gl.advance = 660; glyphs['g'] = gl;
        // The shaft ends at 560 and its cap reaches about 584, just past the head's base at 780 -
        // 200 = 580, so shaft and head overlap.
        Glyph h; stroke (h, 200, 40, 200, 560, 70); arrowHead (h, 200, 500, 200, 780, 200);
        h.advance = 420; glyphs['h'] = h;
        Glyph i; stroke (i, 160, 40, 160, 560, 70); arrowHead (i, 160, 500, 160, 780, 180);
        polyline (i, { { 220, 620 }, { 440, 120 } }, 70); arrowHead (i, 420, 200, 460, 0, 160);
        i.advance = 560; glyphs['i'] = i;
    }
    { // tremolo-bar shapes: dip, dive, release up, inverted dip, return, release down
        const int w = 70;
        Glyph t; polyline (t, { { 40, 600 }, { 300, 200 }, { 560, 600 } }, w); t.advance = 600; glyphs['t'] = t;
        Glyph u; polyline (u, { { 40, 600 }, { 200, 600 }, { 560, 120 } }, w); u.advance = 600; glyphs['u'] = u;
        Glyph v; polyline (v, { { 40, 120 }, { 400, 600 }, { 560, 600 } }, w); v.advance = 600; glyphs['v'] = v;
        // From here the variable names run one letter ahead of the codes: x is stored under 'w', y
        // under 'x' and z under 'y'. Text that uses the font depends on the codes.
        Glyph x; polyline (x, { { 40, 200 }, { 300, 600 }, { 560, 200 } }, w); x.advance = 600; glyphs['w'] = x;
        Glyph y; polyline (y, { { 40, 200 }, { 300, 200 }, { 560, 600 } }, w); y.advance = 600; glyphs['x'] = y;
        Glyph z; polyline (z, { { 40, 600 }, { 300, 600 }, { 560, 200 } }, w); z.advance = 600; glyphs['y'] = z;
    }
    // These codes follow '9' directly. Indexing the map creates the empty glyph that fraction then
    // fills.
    fraction (glyphs[':'], 1, 4);
    fraction (glyphs[';'], 1, 2);
    fraction (glyphs['<'], 3, 4);
    { // trill: a small "tr"
        Glyph g;
        stroke (g, 120, 40, 120, 620, 80);
        stroke (g, 40, 440, 240, 440, 70);
        stroke (g, 120, 60, 240, 60, 70);
        stroke (g, 320, 40, 320, 440, 80);
        polyline (g, { { 320, 340 }, { 400, 430 }, { 520, 440 } }, 70);
        g.advance = 580; glyphs['o'] = g;
    }
    return glyphs;
}

//==============================================================================
struct Writer
{
    // Bytes of one table, or of the whole file, in the big-endian order TrueType uses: u16
    // (0x1234) appends 0x12, then 0x34. Wider values are cut to their low bits.
    std::vector<uint8_t> b;
    void u8 (uint32_t v) { b.push_back ((uint8_t) v); }
    void u16 (uint32_t v) { u8 (v >> 8); u8 (v); }
    void u32 (uint32_t v) { u16 (v >> 16); u16 (v); }
    // Two's complement in 16 bits: -200 is written as 0xFF38.
    void i16 (int v) { u16 ((uint32_t) (uint16_t) (int16_t) v); }
    void pad4() { while (b.size() % 4 != 0) u8 (0); }
};

// Adds the data as big-endian 32-bit words, wrapping on overflow. Bytes past the end count as
// zero, so a table gives the same sum with or without its padding.
uint32_t checksum (const std::vector<uint8_t>& d)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < d.size(); i += 4)
    {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 8) | (i + k < d.size() ? d[i + k] : 0);
        sum += v;
    }
    return sum;
}

// Builds each table in a Writer of its own, then the directory, then the file's checksum. The glyf
// table comes first because its pass gathers the bounds and counts that head, hhea and maxp need.
std::vector<uint8_t> buildFont()
{
    auto glyphMap = buildGlyphs();

    // Glyph 0 is .notdef (an outlined box); the rest follow in code order.
    std::vector<Glyph> glyphs;
    // codes[i] belongs to glyph i + 1, since .notdef takes glyph 0; the cmap deltas are computed
    // from this.
    std::vector<uint32_t> codes;
    {
        Glyph notdef;
        rect (notdef, 50, 0, 400, 60); rect (notdef, 50, 640, 400, 60);
        rect (notdef, 50, 0, 60, 700); rect (notdef, 390, 0, 60, 700);
        notdef.advance = 500;
        glyphs.push_back (notdef);
    }
    for (auto& [code, g] : glyphMap)
    {
        codes.push_back (code);
        glyphs.push_back (g);
    }

    // glyf and loca
    Writer glyf;
    std::vector<uint32_t> offsets;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0;
    for (auto& g : glyphs)
    {
        // Recorded before the test for an empty glyph: the space then has the same offset as the
        // glyph after it, which is how loca marks a glyph without an outline.
        offsets.push_back ((uint32_t) glyf.b.size());
        if (g.contours.empty())
            continue;
        int gx0 = 1 << 30, gy0 = 1 << 30, gx1 = -(1 << 30), gy1 = -(1 << 30), points = 0;
        for (auto& c : g.contours)
            for (auto& p : c)
            {
                gx0 = std::min (gx0, p.x); gy0 = std::min (gy0, p.y);
                gx1 = std::max (gx1, p.x); gy1 = std::max (gy1, p.y);
                ++points;
            }
        xMin = std::min (xMin, gx0); yMin = std::min (yMin, gy0);
        xMax = std::max (xMax, gx1); yMax = std::max (yMax, gy1);
        maxPoints = std::max (maxPoints, points);
        maxContours = std::max (maxContours, (int) g.contours.size());
        glyf.i16 ((int) g.contours.size());
        glyf.i16 (gx0); glyf.i16 (gy0); glyf.i16 (gx1); glyf.i16 (gy1);
        // The table wants the index of each contour's last point, counted through the whole glyph:
        // contours of 4 and 3 points give 3 and 6.
        int end = -1;
        for (auto& c : g.contours)
        {
            end += (int) c.size();
            glyf.u16 ((uint32_t) end);
        }
        glyf.u16 (0); // no instructions
        for (int i = 0; i < points; ++i)
            glyf.u8 (0x01); // on curve, 16-bit signed deltas follow
        // Each coordinate is stored as the difference from the point before, carried on across
        // contours. It starts again from 0 only between the x and the y list.
        int last = 0;
        for (auto& c : g.contours)
            for (auto& p : c) { glyf.i16 (p.x - last); last = p.x; }
        last = 0;
        for (auto& c : g.contours)
            for (auto& p : c) { glyf.i16 (p.y - last); last = p.y; }
        glyf.pad4();
    }
    // One offset more than there are glyphs, so that the last glyph's length can be found too.
    offsets.push_back ((uint32_t) glyf.b.size());
    Writer loca;
    for (auto o : offsets)
        loca.u32 (o);

    const int numGlyphs = (int) glyphs.size();
    int maxAdvance = 0;
    for (auto& g : glyphs)
        maxAdvance = std::max (maxAdvance, g.advance);

    Writer head;
    // The third value, at byte 8, is the file's checksum adjustment. It must stay 0 until the
    // whole file has been summed at the end.
    head.u32 (0x00010000); head.u32 (0x00010000); head.u32 (0); head.u32 (0x5F0F3CF5);
    head.u16 (0x000B); head.u16 (unitsPerEm);
    head.u32 (0); head.u32 (0); head.u32 (0); head.u32 (0); // created, modified: fixed for reproducible output
    head.i16 (xMin); head.i16 (yMin); head.i16 (xMax); head.i16 (yMax);
    // The 1 declares 32-bit loca offsets and has to agree with the u32 used to write loca.
    head.u16 (0); head.u16 (8); head.i16 (2); head.i16 (1); head.i16 (0);

    Writer hhea;
    hhea.u32 (0x00010000); hhea.i16 (ascent); hhea.i16 (-descent); hhea.i16 (0);
    hhea.u16 ((uint32_t) maxAdvance); hhea.i16 (0); hhea.i16 (0); hhea.i16 (xMax);
    hhea.i16 (1); hhea.i16 (0); hhea.i16 (0);
    for (int i = 0; i < 4; ++i) hhea.i16 (0);
    // The count of full advance and bearing pairs in hmtx, which has one for every glyph.
    hhea.i16 (0); hhea.u16 ((uint32_t) numGlyphs);

    Writer hmtx;
    for (auto& g : glyphs)
    {
        // The leftmost x of the outline, 0 for an empty glyph. It can be negative: the first
        // stroke of 'm' starts at x = 0, and its cap and width carry it to -43.
        int lsb = 0;
        if (! g.contours.empty())
        {
            lsb = 1 << 30;
            for (auto& c : g.contours)
                for (auto& p : c)
                    lsb = std::min (lsb, p.x);
        }
        hmtx.u16 ((uint32_t) g.advance); hmtx.i16 (lsb);
    }

    Writer maxp;
    maxp.u32 (0x00010000); maxp.u16 ((uint32_t) numGlyphs); maxp.u16 ((uint32_t) maxPoints); maxp.u16 ((uint32_t) maxContours);
    maxp.u16 (0); maxp.u16 (0); maxp.u16 (1); maxp.u16 (0); maxp.u16 (0); maxp.u16 (0); maxp.u16 (0);
    maxp.u16 (0); maxp.u16 (0); maxp.u16 (0); maxp.u16 (0);

    // cmap: format 4, one segment per character plus the final 0xFFFF
    Writer cmap;
    const int segCount = (int) codes.size() + 1;
    // Two encoding records share one subtable at byte 20, right after the 4-byte header and two
    // records of 8 bytes.
    cmap.u16 (0); cmap.u16 (2);
    cmap.u16 (0); cmap.u16 (3); cmap.u32 (20);
    cmap.u16 (3); cmap.u16 (1); cmap.u32 (20);
    {
        Writer sub;
        // Binary search hints: twice the largest power of two that fits in segCount, and that
        // power's exponent. The 37 codes make 38 segments, so these are 64 and 5, and the
        // remainder written below is 76 - 64 = 12.
        int searchRange = 2, entrySelector = 0;
        while (searchRange * 2 <= segCount * 2) { searchRange *= 2; ++entrySelector; }
        sub.u16 (4); sub.u16 ((uint32_t) (16 + 8 * segCount)); sub.u16 (0);
        sub.u16 ((uint32_t) segCount * 2); sub.u16 ((uint32_t) searchRange); sub.u16 ((uint32_t) entrySelector);
        sub.u16 ((uint32_t) (segCount * 2 - searchRange));
        // End codes here and start codes below are the same list, as each segment holds a single
        // character. Format 4 needs them ascending.
        for (auto c : codes) sub.u16 (c);
        sub.u16 (0xFFFF);
        sub.u16 (0);
        for (auto c : codes) sub.u16 (c);
        sub.u16 (0xFFFF);
        // The delta is added to the code modulo 65536 to give the glyph. The space, code 32, is
        // glyph 1: its delta is -31, stored as 0xFFE1, and 32 + 0xFFE1 wraps to 1.
        for (size_t i = 0; i < codes.size(); ++i) sub.u16 ((uint32_t) (uint16_t) ((int) i + 1 - (int) codes[i]));
        // 0xFFFF + 1 wraps to 0, so the closing segment leads to .notdef.
        sub.u16 (1);
        for (int i = 0; i < segCount; ++i) sub.u16 (0);
        cmap.b.insert (cmap.b.end(), sub.b.begin(), sub.b.end());
    }

    // name: family, style, full name, PostScript name in Windows Unicode
    Writer name;
    {
        // Kept in ascending order of name ID, as the table requires. The texts must be plain
        // ASCII, because each char is simply widened to 16 bits.
        const std::vector<std::pair<int, std::string>> records {
            { 1, "NorvikTab" }, { 2, "Regular" }, { 4, "NorvikTab Regular" }, { 6, "NorvikTab-Regular" }
        };
        name.u16 (0); name.u16 ((uint32_t) records.size()); name.u16 ((uint32_t) (6 + 12 * records.size()));
        // Counted in bytes from the start of the text area: "NorvikTab" takes 18, so "Regular"
        // starts at 18. The loop that writes the texts must keep the same order.
        int offset = 0;
        for (auto& [id, text] : records)
        {
            name.u16 (3); name.u16 (1); name.u16 (0x409); name.u16 ((uint32_t) id);
            name.u16 ((uint32_t) text.size() * 2); name.u16 ((uint32_t) offset);
            offset += (int) text.size() * 2;
        }
        for (auto& [id, text] : records)
            for (char ch : text) name.u16 ((uint8_t) ch);
    }

    Writer os2;
    os2.u16 (3); os2.i16 (500); os2.u16 (400); os2.u16 (5); os2.u16 (0);
    for (int i = 0; i < 10; ++i) os2.i16 (i < 4 ? 300 : (i < 8 ? 100 : 50));
    os2.i16 (0); // family class
    for (int i = 0; i < 10; ++i) os2.u8 (0); // panose
    os2.u32 (1); os2.u32 (0); os2.u32 (0); os2.u32 (0);
    os2.u8 ('N'); os2.u8 ('R'); os2.u8 ('V'); os2.u8 ('K');
    os2.u16 (0x40); os2.u16 (codes.front()); os2.u16 (codes.back());
    // The typographic descent is signed but the Windows one is a distance, so only the first is
    // negated.
    os2.i16 (ascent); os2.i16 (-descent); os2.i16 (0); os2.u16 (ascent); os2.u16 (descent);
    os2.u32 (1); os2.u32 (0);
    os2.i16 (500); os2.i16 (700); os2.u16 (0); os2.u16 (' '); os2.u16 (0);

    Writer post;
    // Version 3 of this table carries no glyph names.
    post.u32 (0x00030000); post.u32 (0); post.i16 (-100); post.i16 (50);
    post.u32 (0); post.u32 (0); post.u32 (0); post.u32 (0); post.u32 (0);

    // The directory must be sorted by tag in byte order; "OS/2" comes first because capitals sort
    // before small letters.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tables {
        { "OS/2", os2.b }, { "cmap", cmap.b }, { "glyf", glyf.b }, { "head", head.b }, { "hhea", hhea.b },
        { "hmtx", hmtx.b }, { "loca", loca.b }, { "maxp", maxp.b }, { "name", name.b }, { "post", post.b }
    };

    Writer out;
    const int numTables = (int) tables.size();
    // The same kind of search hints, counted in 16-byte directory entries: ten tables give 8 and
    // 3, written as 128, 3 and 160 - 128 = 32.
    int searchRange = 1, entrySelector = 0;
    while (searchRange * 2 <= numTables) { searchRange *= 2; ++entrySelector; }
    out.u32 (0x00010000); out.u16 ((uint32_t) numTables); out.u16 ((uint32_t) searchRange * 16);
    out.u16 ((uint32_t) entrySelector); out.u16 ((uint32_t) (numTables * 16 - searchRange * 16));
    uint32_t offset = (uint32_t) (12 + 16 * numTables);
    size_t headOffset = 0;
    for (auto& [tag, data] : tables)
    {
        for (char ch : tag) out.u8 ((uint8_t) ch);
        // The length is the real size, while the next offset steps by the size rounded up to four:
        // head has 54 bytes and takes 56.
        out.u32 (checksum (data)); out.u32 (offset); out.u32 ((uint32_t) data.size());
        if (tag == "head")
            headOffset = offset;
        offset += (uint32_t) ((data.size() + 3) & ~size_t (3));
    }
    // Has to follow the directory's order and padding, or the offsets written above would point to
    // the wrong bytes.
    for (auto& [tag, data] : tables)
    {
        out.b.insert (out.b.end(), data.begin(), data.end());
        out.pad4();
    }
    // Must come after every other byte is in place: with the field still 0, this is the amount
    // that brings the sum of the whole file to 0xB1B0AFBA.
    const uint32_t adjust = 0xB1B0AFBA - checksum (out.b);
    for (int k = 0; k < 4; ++k)
        out.b[headOffset + 8 + (size_t) k] = (uint8_t) (adjust >> (24 - 8 * k));
    return out.b;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: orvo-fontgen <output file>\n");
        return 2;
    }
    const auto bytes = buildFont();
    std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // Also catches a file that could not be opened, since writing to a failed stream leaves it
    // failed.
    if (! file)
    {
        std::fprintf (stderr, "orvo-fontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
