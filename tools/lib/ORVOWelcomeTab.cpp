/*
 * Builds a short guitar score in memory and returns it as the bytes of a compressed GPX file.
 * Notes are made before their beat, beats before their voice and the voice before its bar, because
 * each call needs the ids the earlier ones returned. The finished document becomes the single
 * entry, score.gpif, of a sector image.
 */
#include "ORVOWelcomeTab.h"

#include "QNGPXWriter.h"

std::vector<uint8_t> ORVOWelcomeTab::makeFile()
{
    using gpxwriter::ScoreBuilder;
    ScoreBuilder b;
    b.score << "<Title>" << ScoreBuilder::cdata ("Welcome") << "</Title><Artist>" << ScoreBuilder::cdata ("Norvik")
            << "</Artist>";
    b.tempo ("96 2");
    b.track (0);
    const int eighth = b.rhythm ("Eighth");
    const int whole = b.rhythm ("Whole");

    // Document strings count from the lowest (0) up. Each chord: a bass string
    // and fret, then the three upper strings' frets (strings 3, 4, 5).
    struct Shape { int bassString, bassFret, g, b, e; };
    const Shape shapes[] = { { 0, 0, 0, 0, 0 }, { 1, 3, 0, 1, 0 }, { 0, 3, 0, 0, 3 }, { 2, 0, 2, 3, 2 },
                             { 1, 0, 2, 1, 0 }, { 0, 0, 1, 0, 0 }, { 1, 0, 2, 2, 0 }, { 0, 0, 0, 0, 0 } };
    for (size_t m = 0; m < std::size (shapes); ++m)
    {
        const auto& c = shapes[m];
        b.masterBar ("4/4");
        std::vector<int> beats;
        if (m + 1 == std::size (shapes))
        {
            const juce::String ring = "<LetRing />";
            // The braces evaluate from left to right, so the bass note gets the lowest id.
            beats.push_back (b.beat (whole, { b.note (c.bassString, c.bassFret, ring), b.note (3, c.g, ring),
                                              b.note (4, c.b, ring), b.note (5, c.e, ring) }));
        }
        else
        {
            // Eight eighths fill the 4/4 measure. The second shape plays string 1 fret 3, then
            // strings 3, 4, 5, 4, 3, 4, 3 at frets 0, 1, 0, 1, 0, 1, 0.
            const int pattern[8][2] = { { c.bassString, c.bassFret }, { 3, c.g }, { 4, c.b }, { 5, c.e },
                                        { 4, c.b }, { 3, c.g }, { 4, c.b }, { 3, c.g } };
            for (const auto& p : pattern)
                beats.push_back (b.beat (eighth, { b.note (p[0], p[1]) }));
        }
        b.bar (b.voice (beats));
    }

    gpxwriter::SectorImage image;
    image.addFile ("score.gpif", gpxwriter::toBytes (b.document()));
    return image.compressedFile();
}
