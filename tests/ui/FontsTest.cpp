/*
 * Checks how a requested family, style and size turn into a font, and that the embedded faces load
 * lazily and draw. Requests matching an embedded face must resolve without touching the catalogue
 * of installed fonts; the others consult it and either keep the request or fall back. The drawing
 * tests render text into an off-screen image and count visible pixels, so an empty or missing
 * glyph shows as too little ink. The faces live in one shared instance, so a test that looks at
 * their build state has to release it first.
 */
#include "UiTestSupport.h"

#include "QNFontAlias.h"
#include "QNFontCatalogue.h"
#include "QNFontFaces.h"
#include "QNFontInfo.h"
#include "QNSharedInstance.h"

#include <gtest/gtest.h>

namespace
{
/** Installed families for the fallback rule, and how often they were asked for. */
class FakeCatalogue : public QNFontCatalogue
{
public:
    // Constructing the fake makes it the current catalogue and destroying it sets the current one
    // to null, so two must not be alive at once: the first to go would unregister the other.
    FakeCatalogue() { QNFontCatalogue::setCurrent (this); }
    ~FakeCatalogue() override { QNFontCatalogue::setCurrent (nullptr); }
    juce::StringArray getFamilyNames() override
    {
        ++queries;
        return { "Courier Prime", "DinPro" };
    }
    juce::StringArray getStyles (const juce::String& family) override
    {
        ++queries;
        // The lower-case "regular" lets a request for "Regular" succeed only if styles are
        // compared without regard to case.
        return family == "DinPro" ? juce::StringArray { "regular", "Light" } : juce::StringArray { "Bold" };
    }
    int queries = 0;
};

// Draws in black on a transparent image, so only glyph pixels count. The height is forced to 30 so
// that the thresholds below don't depend on the size the font came with.
int inkOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.setFont (font.withHeight (30.0f));
    g.drawText (text, 0, 0, 400, 60, juce::Justification::centredLeft, false);
    return uitest::countVisible (image);
}
} // namespace

TEST (FontRecords, EmbeddedFacesMatchExactlyAndOthersFallBack)
{
    struct Case
    {
        const char* family;
        const char* style;
        float size;
        int face;
        const char* family2;
        const char* style2;
        float size2;
        bool queriesCatalogue;
    };
    // Face -1 means no embedded face. "dinpro" differs from the embedded "DINPro" in case, but
    // matches the installed "DinPro", so the request comes back as spelled, at size 20. "DinPro"
    // in "Bold" finds the family without the style and becomes STHeiTi Light at 13, whatever size
    // was asked.
    const Case cases[] = {
        { "DINPro", "Medium", 16.0f, 1, "DINPro", "Medium", 16.0f, false },
        { "Helvetica", "Bold", 12.0f, 4, "Helvetica", "Bold", 12.0f, false },
        { "HelveticaNeue LT 67 MdCn", "Regular", 18.0f, 5, "HelveticaNeue LT 67 MdCn", "Regular", 18.0f, false },
        { "FZDaHei-B02T", "Regular", 14.0f, 7, "FZDaHei-B02T", "Regular", 14.0f, false },
        { "NorvikTab", "Bold", 16.0f, 8, "NorvikTab", "Bold", 16.0f, false },
        // not embedded: the case of the family differs; installed (any case) with the style (any case)
        { "dinpro", "Regular", 20.0f, -1, "dinpro", "Regular", 20.0f, true },
        // installed family without the style, and a family not installed: the fallback, size 13
        { "DinPro", "Bold", 20.0f, -1, "STHeiTi", "Light", 13.0f, true },
        { "Nowhere Sans", "Regular", 9.0f, -1, "STHeiTi", "Light", 13.0f, true },
    };
    for (const auto& c : cases)
    {
        // A new catalogue for each row starts the query count at 0, so the last check concerns
        // this row alone.
        FakeCatalogue catalogue;
        const QNFontInfo info (c.family, c.style, c.size);
        SCOPED_TRACE (juce::String (c.family) + "/" + c.style);
        EXPECT_EQ (info.getFaceIndex(), c.face);
        EXPECT_EQ (info.getFamily(), juce::String (c.family2));
        EXPECT_EQ (info.getStyle(), juce::String (c.style2));
        EXPECT_FLOAT_EQ (info.getSize(), c.size2);
        EXPECT_EQ (catalogue.queries > 0, c.queriesCatalogue);
    }
}

TEST (FontRecords, HeightsAreClampedAndEmbeddedFontsKeepTheirFace)
{
    // Heights are limited to 0.1 to 10000: 0.05 is raised to 0.1 and 20000 lowered to 10000.
    EXPECT_FLOAT_EQ (QNFontInfo ("DINPro", "Regular", 0.05f).getFont().getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (QNFontInfo ("DINPro", "Regular", 20000.0f).getFont().getHeight(), 10000.0f);
    const auto tab = QNFontInfo ("NorvikTab", "Bold", 16.0f).getFont();
    EXPECT_EQ (tab.getTypefaceName(), juce::String ("NorvikTab"));
    EXPECT_FLOAT_EQ (tab.getHeight(), 16.0f);
    // system names of the drawing code go through the alias table, sizes unchanged
    EXPECT_EQ (QNFontAlias::faceFor ("Arial", "Regular"), 3);
    EXPECT_EQ (QNFontAlias::faceFor ("Helvetica", "Bold"), 4);
    EXPECT_EQ (QNFontAlias::faceFor ("Verdana", "Regular"), 0);
    EXPECT_EQ (QNFontAlias::faceFor ("Courier Prime", "Regular"), -1);
    EXPECT_FLOAT_EQ (QNFontAlias::font ("Helvetica", 8.5f, juce::Font::plain).getHeight(), 8.5f);
    EXPECT_EQ (QNFontAlias::font ("Helvetica", 8.5f, juce::Font::plain).getTypefaceName(),
               QNFontFaces::getInstance().getFace (3).getTypefaceName());
}

TEST (FontFaces, AreParsedOnFirstUseAndReleasedBeforeShutdown)
{
    // Faces parsed by an earlier test would still count as built, so the shared instance is
    // dropped and the next getInstance() starts with none.
    QNSharedInstance<QNFontFaces>::release();
    EXPECT_FALSE (QNSharedInstance<QNFontFaces>::exists());
    auto& faces = QNFontFaces::getInstance();
    for (int i = 0; i < QNFontFaces::numFaces; ++i)
        EXPECT_FALSE (faces.isBuilt (i));
    faces.getFace (3);
    EXPECT_TRUE (faces.isBuilt (3));
    EXPECT_FALSE (faces.isBuilt (6)) << "the large CJK face is parsed only when asked for";
}

TEST (FontFaces, EveryFaceDrawsItsText)
{
    auto& faces = QNFontFaces::getInstance();
    const juce::String latin ("Strum 128 BPM");
    // Two characters of three bytes each, written as escapes so the result doesn't depend on the
    // encoding of the source.
    const juce::String cjk (juce::CharPointer_UTF8 ("\xe5\x90\x89\xe4\xbb\x96"));
    for (int i = 0; i < QNFontFaces::numFaces; ++i)
    {
        const auto& face = faces.getFace (i);
        if (i == 8)
            continue;
        // A typeface name equal to the default font's is taken as a failed load.
        EXPECT_NE (face.getTypefaceName(), juce::Font().getTypefaceName()) << "face " << i << " did not load";
        EXPECT_GT (inkOf (face, i == 6 || i == 7 ? cjk : latin), 50) << "face " << i;
    }
    // the notation face: every character the tab views draw, each with a
    // shape of its own
    const auto& tab = faces.getFace (8);
    EXPECT_EQ (tab.getTypefaceName(), juce::String ("NorvikTab"));
    const juce::String chars ("s0123456789mnFGHIJpqrefghituvwxy:;<o");
    juce::Array<int> inks;
    for (auto c : chars)
    {
        const int ink = inkOf (tab, juce::String::charToString (c));
        EXPECT_GT (ink, 10) << "character " << juce::String::charToString (c);
        inks.add (ink);
    }
    juce::Array<int> distinct;
    for (auto ink : inks)
        distinct.addIfNotAlreadyThere (ink);
    // Ink counts stand in for shapes, and two different glyphs may happen to have equal counts.
    // For the 36 characters, more than 18 distinct counts are therefore enough.
    EXPECT_GT (distinct.size(), chars.length() / 2);
}
