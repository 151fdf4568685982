// The product catalogue: QNPluginManager::pluginProperties_, built once by
// static initialisation from the product rows and the compiled-in thumbnails.

#include "QNCatalogueData.h"
#include "QNPluginManager.h"

#include "QuadrelRes.h"

namespace quadrel
{
namespace
{
std::map<juce::String, PluginProperties> buildCatalogue()
{
    std::map<juce::String, PluginProperties> result;

    for (int i = 0; i < catalogue::numEntries; ++i)
    {
        const auto& e = catalogue::entries[i];

        PluginProperties p;
        p.shortName = e.shortName;
        p.listName = juce::String (e.kind) + " " + e.shortName;
        p.productName = e.productName;
        p.description = e.description;
        p.pageUrl = juce::String (catalogue::makerSite) + "/en/pro-pd.asp?id=" + juce::String (e.pageId);
        p.pageId = e.pageId;
        // The row number selects the image, so entry 7 takes thumb_07_png: moving a row changes
        // its thumbnail. The call also fills in thumbnailSize.
        p.thumbnailData = QuadrelRes::getNamedResource (("thumb_" + juce::String (i).paddedLeft ('0', 2) + "_png").toRawUTF8(),
                                                        p.thumbnailSize);
        p.pluginClass = e.pluginClass;

        // emplace() keeps the first row when two share a product name; the later one is dropped.
        result.emplace (p.productName, p);
    }

    return result;
}
} // namespace

// Filled during static initialisation, so static initialisers in other source files cannot count
// on it being ready.
const std::map<juce::String, PluginProperties> QNPluginManager::pluginProperties_ = buildCatalogue();
} // namespace quadrel
