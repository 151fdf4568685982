/*
 * Builds preset documents from a parameter table, turns them into text and puts that text on disk.
 * The two create functions hand the caller a tree whose rating is 0; write then swaps that 0 for
 * the rating of the file it is about to replace, which is why it takes the document by non-const
 * reference. writeRating starts from a file instead: it parses it, changes one attribute and sends
 * it out through the same toText and writeReplacing.
 */
#include "QNPresetWriter.h"

#include "LocalParameters.h"
#include "QNFileExporter.h"
#include "QNGPresetReader.h"
#include "QNPresetRootTag.h"

namespace
{
void addMetadata (juce::XmlElement& root, const juce::String& author, const juce::String& category)
{
    root.setAttribute ("Author", author);
    root.setAttribute ("Category", category);
}
} // namespace

std::unique_ptr<juce::XmlElement> QNPresetWriter::createEffectDocument (QNGParameterList& list, PresetType kind,
                                                                        const juce::String& author, const juce::String& category)
{
    auto root = QNGPresetReader::createPresetXml (list, kind);
    if (root == nullptr)
        return nullptr;
    addMetadata (*root, author, category);
    root->setAttribute ("Rating", 0);
    return root;
}

std::unique_ptr<juce::XmlElement> QNPresetWriter::createGlobalDocument (QNGParameterList& list, const juce::String& author,
                                                                        const juce::String& category, const juce::String& dist,
                                                                        const juce::String& type, const juce::String& lib)
{
    auto root = list.saveState();
    if (root == nullptr)
        return nullptr;
    addMetadata (*root, author, category);
    root->setAttribute ("Dist", dist);
    root->setAttribute ("Type", type);
    root->setAttribute ("Lib", lib);
    root->setAttribute ("Rating", 0);
    return root;
}

juce::MemoryBlock QNPresetWriter::toText (const juce::XmlElement& document)
{
    juce::MemoryOutputStream out;
    document.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

juce::Result QNPresetWriter::write (juce::XmlElement& document, const juce::File& target)
{
    // A preset written over another keeps the rating the user gave it.
    if (target.existsAsFile())
        if (const auto old = QNPresetRootTag::readFile (target, QNGuardedXml::getSizeLimit (QNGuardedXml::Kind::state));
            old && old.root->hasAttribute ("Rating"))
            document.setAttribute ("Rating", juce::jmax (0, old.root->getStringAttribute ("Rating").getIntValue()));

    // The text is made only now, after the old rating has gone into the document. If the old root
    // tag could not be read or has no "Rating", the document keeps the rating it came with.
    juce::String error;
    if (! QNFileExporter::writeReplacing (target, toText (document), error))
        return juce::Result::fail (error.isNotEmpty() ? error : "the file could not be written");
    return juce::Result::ok();
}

juce::Result QNPresetWriter::writeRating (const juce::File& file, int rating, QNGuardedXml::Kind sizeKind)
{
    // The whole document is needed here, not just the root tag that write reads, because
    // everything parsed is written back and the children would otherwise be lost.
    auto parsed = QNGuardedXml::parseFile (file, sizeKind);
    if (parsed.root == nullptr)
        return juce::Result::fail (parsed.error.isNotEmpty() ? parsed.error : file.getFullPathName() + " does not parse");
    // Ratings outside 0..5 are pulled to the nearer end: 7 is stored as 5 and -1 as 0.
    parsed.root->setAttribute ("Rating", juce::jlimit (0, 5, rating));
    juce::String error;
    if (! QNFileExporter::writeReplacing (file, toText (*parsed.root), error))
        return juce::Result::fail (error.isNotEmpty() ? error : "the file could not be written");
    return juce::Result::ok();
}
