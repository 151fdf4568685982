// Draws every image of the manifest and writes it as a PNG named
// temp_binary_data_<id> (no extension) into <out>/<namespace>/.
//
//   orvo-imagegen <manifest> <out folder>

#include "ImageArt.h"

#include <iostream>

namespace
{
bool isOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: orvo-imagegen <manifest> <out folder>\n";
        return 2;
    }
    const juce::File manifest (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    juce::Array<ImageEntry> entries;
    juce::String error;
    if (! manifest.existsAsFile() || ! parseManifest (manifest.loadFileAsString(), entries, error))
    {
        std::cerr << "orvo-imagegen: " << manifest.getFullPathName() << ": " << (error.isEmpty() ? "cannot read" : error) << "\n";
        return 1;
    }
    for (const auto& e : entries)
    {
        bool known = false;
        auto image = drawImageEntry (e, known);
        if (! known)
        {
            std::cerr << "orvo-imagegen: unknown art \"" << e.art << "\" for " << e.nameSpace << " " << e.id << "\n";
            return 1;
        }
        // A picture without any transparency is written without its alpha
        // channel: it loads as an opaque image, which draws as a plain copy.
        if (isOpaque (image))
            image = image.convertedToFormat (juce::Image::RGB);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        if (! format.writeImageToStream (image, png))
            return 1;
        const auto folder = out.getChildFile (e.nameSpace);
        folder.createDirectory();
        const auto file = folder.getChildFile ("temp_binary_data_" + juce::String (e.id));
        // Rewriting identical bytes would only make the build encode them again.
        if (file.existsAsFile() && file.getSize() == (juce::int64) png.getDataSize())
        {
            juce::MemoryBlock old;
            if (file.loadFileAsData (old) && old == png.getMemoryBlock())
                continue;
        }
        if (! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "orvo-imagegen: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
