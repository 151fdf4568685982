// Build tool: draws the product thumbnails of the catalogue (258 x 516: two
// square frames, the tile picture above and its lit form below) and the
// pictures of the host's user interface, and writes them, PNG-encoded, as the
// C++ resource files QuadrelRes.h and QuadrelRes.cpp (namespace QuadrelRes)
// into the folder named on the command line.

#include "HostArtwork.h"
#include "QNCatalogueData.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <vector>

namespace
{
using namespace quadrel;

// The height must stay twice the width, because the lower frame starts at y = width. The body and
// neck coordinates below are absolute and fit only this canvas size.
constexpr int width = 258;
constexpr int height = 516;

// Clamps the class to the table: -1 takes the first colour, 12 the last. The upper limit has to
// follow the last index when colours are added.
juce::Colour classColour (int pluginClass)
{
    static const juce::uint32 colours[] = { 0xffc08a4a, 0xffb0324a, 0xff4a4f58, 0xff8a5a32, 0xff2f5f8f,
                                            0xffb8402c, 0xff7a6a2a, 0xff5f8a8a, 0xff3f8f4f };
    return juce::Colour (colours[juce::jlimit (0, 8, pluginClass)]);
}

/** The body outline of an instrument class, in a 258 x 516 frame. */
juce::Path bodyPath (int pluginClass)
{
    juce::Path p;
    const float cx = width * 0.5f;

    // Class numbers without a case, unknown ones included, take the waisted outline, so the path
    // is never empty.
    switch (pluginClass)
    {
        case 5: // round-bodied lutes
        case 6:
            p.addEllipse (cx - 88.0f, 270.0f, 176.0f, 200.0f);
            break;
        case 2: // angular metal body
            p.startNewSubPath (cx - 70.0f, 280.0f);
            p.lineTo (cx + 90.0f, 250.0f);
            p.lineTo (cx + 70.0f, 360.0f);
            p.lineTo (cx + 95.0f, 470.0f);
            p.lineTo (cx - 85.0f, 470.0f);
            p.lineTo (cx - 95.0f, 380.0f);
            p.closeSubPath();
            break;
        default: // waisted body: upper bout, waist, lower bout, drawn as one outline
        {
            // Half-widths measured from cx: the slim pair 64/84 gives a waist of about 50, the
            // wide pair 74/96 one of about 58.
            const bool slim = pluginClass == 1 || pluginClass == 4;
            const float upper = slim ? 64.0f : 74.0f;
            const float lower = slim ? 84.0f : 96.0f;
            const float waist = upper * 0.78f;
            const float top = 262.0f, bottom = 478.0f;

            // Runs clockwise from the top centre. The left half repeats the right half's points
            // mirrored and in reverse order, so a change to one curve needs the same change in its
            // mirror to keep the body symmetrical.
            p.startNewSubPath (cx, top);
            p.cubicTo (cx + upper * 0.9f, top, cx + upper, top + 25.0f, cx + upper, top + 55.0f);
            p.cubicTo (cx + upper, top + 80.0f, cx + waist, top + 82.0f, cx + waist, top + 100.0f);
            p.cubicTo (cx + waist, top + 118.0f, cx + lower, top + 120.0f, cx + lower, top + 160.0f);
            p.cubicTo (cx + lower, top + 200.0f, cx + lower * 0.6f, bottom, cx, bottom);
            p.cubicTo (cx - lower * 0.6f, bottom, cx - lower, top + 200.0f, cx - lower, top + 160.0f);
            p.cubicTo (cx - lower, top + 120.0f, cx - waist, top + 118.0f, cx - waist, top + 100.0f);
            p.cubicTo (cx - waist, top + 82.0f, cx - upper, top + 80.0f, cx - upper, top + 55.0f);
            p.cubicTo (cx - upper, top + 25.0f, cx - upper * 0.9f, top, cx, top);
            p.closeSubPath();
            break;
        }
    }

    return p;
}

/** The upright instrument on a transparent 258 x 516 canvas. */
juce::Image drawInstrument (const catalogue::Entry& e)
{
    // Cleared to transparent, because drawTile uses the alpha channel as the shape of the shadow.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto base = classColour (e.pluginClass);
    const float cx = width * 0.5f;

    // Neck and headstock.
    const bool longNeck = e.pluginClass == 6 || e.pluginClass == 3 || e.pluginClass == 4;
    // Only the top of the neck varies; its foot stays at y = 300, where the body painted later
    // hides it.
    const float neckTop = longNeck ? 40.0f : 70.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a3a22), cx - 12.0f, 0.0f,
                                             juce::Colour (0xff3a2414), cx + 12.0f, 0.0f, false));
    g.fillRoundedRectangle (cx - 11.0f, neckTop, 22.0f, 300.0f - neckTop, 3.0f);
    g.setColour (juce::Colour (0xff2a1a10));
    g.fillRoundedRectangle (cx - 20.0f, neckTop - 46.0f, 40.0f, 56.0f, 6.0f);
    g.setColour (juce::Colour (0xffd8d0c0));
    for (int i = 0; i < 3; ++i)
    {
        g.fillEllipse (cx - 27.0f, neckTop - 40.0f + i * 16.0f, 8.0f, 8.0f);
        g.fillEllipse (cx + 19.0f, neckTop - 40.0f + i * 16.0f, 8.0f, 8.0f);
    }

    // Frets.
    g.setColour (juce::Colour (0xffb8b8b0));
    // The step grows by 2 percent of the distance from the neck's top: from 70, the frets lie at
    // 84, 98.28 and about 112.85. The body covers those that reach into it.
    for (float y = neckTop + 14.0f; y < 290.0f; y += 14.0f + (y - neckTop) * 0.02f)
        g.fillRect (cx - 11.0f, y, 22.0f, 1.5f);

    // Body with a lit top edge and a dark rim.
    const auto body = bodyPath (e.pluginClass);
    // The gradient spans the body's own bounding box, so each outline shows the full range from
    // light to dark.
    const auto bounds = body.getBounds();
    g.setGradientFill (juce::ColourGradient (base.brighter (0.5f), bounds.getX(), bounds.getY(),
                                             base.darker (0.6f), bounds.getRight(), bounds.getBottom(), false));
    g.fillPath (body);
    g.setColour (base.darker (0.9f));
    g.strokePath (body, juce::PathStrokeType (4.0f));
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.strokePath (body, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (-2.0f, -2.0f));

    // Sound hole or pickups.
    const bool electric = e.pluginClass == 1 || e.pluginClass == 2 || e.pluginClass == 4;
    if (electric)
    {
        g.setColour (juce::Colour (0xff151515));
        g.fillRoundedRectangle (cx - 30.0f, 350.0f, 60.0f, 16.0f, 4.0f);
        g.fillRoundedRectangle (cx - 30.0f, 390.0f, 60.0f, 16.0f, 4.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xff120c08));
        g.fillEllipse (cx - 26.0f, 330.0f, 52.0f, 52.0f);
        g.setColour (base.brighter (0.8f).withAlpha (0.6f));
        g.drawEllipse (cx - 31.0f, 325.0f, 62.0f, 62.0f, 2.0f);
    }

    // Bridge and strings.
    g.setColour (juce::Colour (0xff1c120c));
    g.fillRoundedRectangle (cx - 34.0f, 420.0f, 68.0f, 12.0f, 3.0f);
    const int strings = (e.pluginClass == 3 || e.pluginClass == 4) ? 4 : 6;
    g.setColour (juce::Colour (0xffe8e4dc).withAlpha (0.85f));
    for (int i = 0; i < strings; ++i)
    {
        // The fraction runs from 0 to 1, fanning the strings from 16 pixels apart in total at the
        // top to 52 at the bridge. With four strings, the second goes from cx - 2.67 to cx - 8.67.
        // The count must stay above one, or the divisor is zero.
        const float x = cx - 8.0f + 16.0f * (float) i / (float) (strings - 1);
        const float xb = cx - 26.0f + 52.0f * (float) i / (float) (strings - 1);
        g.drawLine (x, neckTop, xb, 426.0f, 0.8f);
    }

    return image;
}

/** One square frame: a stage, the instrument laid diagonally across it, the
    maker's mark; lit adds a glow in the class colour. */
void drawTile (juce::Graphics& g, const catalogue::Entry& e, const juce::Image& instrument, float top, bool lit)
{
    const float side = (float) width;
    const auto base = classColour (e.pluginClass);
    const juce::Rectangle<float> tile (0.0f, top, side, side);

    // A radial gradient with a radius of 0.6 x 258, about 155 pixels, down to the bottom edge.
    // Only its centre colour depends on lit.
    g.setGradientFill (juce::ColourGradient (lit ? base.darker (0.4f) : juce::Colour (0xff34343a), tile.getCentreX(),
                                             top + side * 0.4f, juce::Colour (0xff0c0c0e), tile.getCentreX(), top + side,
                                             true));
    g.fillRect (tile);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.10f : 0.05f));
    g.fillEllipse (tile.reduced (side * 0.12f));

    // The tall instrument, turned so that it spans the square's diagonal.
    const float scale = 0.66f;
    // The order matters: the canvas centre moves to the origin first, so that scaling and turning
    // happen about it, and then to the tile. The turn is clockwise, which puts the headstock at
    // the top right; 516 pixels shrink to about 341, against a diagonal of about 365.
    const auto turn = juce::AffineTransform::translation (-width * 0.5f, -height * 0.5f)
                          .scaled (scale)
                          .rotated (juce::MathConstants<float>::pi * 0.25f)
                          .translated (tile.getCentreX() + 4.0f, tile.getCentreY() + 10.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The last argument fills the image's alpha shape with the current colour instead of drawing
    // its pixels, which makes the shadow.
    g.drawImageTransformed (instrument, turn.translated (5.0f, 7.0f), true);
    // Without this the shadow colour's 0.45 alpha would fade the instrument too.
    g.setOpacity (1.0f);
    g.drawImageTransformed (instrument, turn, false);

    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("NORVIK", tile.withTrimmedTop (side - 24.0f).withTrimmedRight (10.0f).toNearestInt(),
                juce::Justification::centredRight);
    g.setColour (base.brighter (lit ? 0.6f : 0.2f));
    g.fillRect (tile.getX(), tile.getBottom() - 3.0f, side, 3.0f);
}

/** The catalogue picture: the tile above, its lit form below. */
juce::Image drawThumbnail (const catalogue::Entry& e)
{
    const auto instrument = drawInstrument (e);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The upper tile must come first. Its instrument is not clipped to the square: the wide body's
    // edge at (225, 422) lands at about y = 260, past 258, and the lower tile's background paints
    // over the overhang.
    drawTile (g, e, instrument, 0.0f, false);
    drawTile (g, e, instrument, (float) width, true);
    return image;
}

// Index 7 gives "thumb_07_png"; from 100 on the number simply gets longer. It is the entry's
// position in the catalogue, so reordering the entries changes which picture an identifier names.
juce::String identifierFor (int index)
{
    return "thumb_" + juce::String (index).paddedLeft ('0', 2) + "_png";
}
} // namespace

// Returns 2 for a wrong argument count, 1 when encoding or writing fails and 0 on success.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quadrel-thumbnails <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    // A memory stream grows geometrically; appending to a juce::String would
    // copy the whole text for every byte.
    juce::MemoryOutputStream header, source;
    header << "#pragma once\n\n// Generated by quadrel-thumbnails: the product thumbnails (258 x 516 PNG) and the host pictures.\n\n"
           << "namespace QuadrelRes\n{\n";
    source << "#include \"QuadrelRes.h\"\n\n#include <cstring>\n\nnamespace QuadrelRes\n{\n";

    // One list drives both the data and the lookup, so each picture gets both. The identifiers
    // become C++ names in the output and must therefore be valid and unique.
    std::vector<std::pair<juce::String, juce::Image>> pictures;
    for (int i = 0; i < catalogue::numEntries; ++i)
        pictures.emplace_back (identifierFor (i), drawThumbnail (catalogue::entries[i]));
    for (auto& picture : artwork::drawHostPictures())
        pictures.emplace_back (picture.id, picture.image);

    juce::PNGImageFormat png;
    for (const auto& [id, image] : pictures)
    {
        juce::MemoryOutputStream bytes;
        // A failure here leaves the output files as they were, because nothing is written until
        // every picture is encoded.
        if (! png.writeImageToStream (image, bytes))
        {
            std::cerr << "could not encode " << id << "\n";
            return 1;
        }

        // The size constant has internal linkage, so it can be defined in the header; the pointer
        // is only declared there and defined in the source.
        header << "    extern const char* " << id << ";\n    const int " << id << "Size = " << (int) bytes.getDataSize() << ";\n";

        source << "static const unsigned char data_" << id << "[] = {";
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        for (size_t b = 0; b < bytes.getDataSize(); ++b)
        {
            // This also holds for b = 0, so the first row starts on its own line.
            if ((b % 20) == 0)
                source << "\n    ";
            // The cast writes the byte as a decimal number: the first byte of a PNG comes out as
            // "137,".
            source << juce::String ((int) data[b]) << ",";
        }
        source << "\n};\nconst char* " << id << " = (const char*) data_" << id << ";\n\n";
    }

    header << "\n    /** The resource of that identifier, or nullptr; its size goes into dataSizeInBytes. */\n"
           << "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n}\n";

    source << "const char* getNamedResource (const char* name, int& size)\n{\n";
    for (const auto& picture : pictures)
    {
        const auto& id = picture.first;
        source << "    if (std::strcmp (name, \"" << id << "\") == 0) { size = " << id << "Size; return (const char*) data_" << id << "; }\n";
    }
    // An unknown name yields size 0 and nullptr, the result that resourceImage in MenuBar.cpp
    // tests for.
    source << "    size = 0;\n    return nullptr;\n}\n}\n";

    auto writeIfChanged = [] (const juce::File& f, const juce::String& text)
    {
        // An unchanged file keeps its modification time, so a build that goes by timestamps does
        // not recompile what includes it. The fixed "\n" line ending keeps the text on disk equal
        // to the generated text, which the comparison relies on.
        if (! f.existsAsFile() || f.loadFileAsString() != text)
            return f.replaceWithText (text, false, false, "\n");
        return true;
    };

    if (! writeIfChanged (folder.getChildFile ("QuadrelRes.h"), header.toString())
        || ! writeIfChanged (folder.getChildFile ("QuadrelRes.cpp"), source.toString()))
    {
        std::cerr << "could not write the resource files\n";
        return 1;
    }

    return 0;
}
