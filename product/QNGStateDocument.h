#pragma once

#include "QNXmlView.h"
#include "QNXmlWriter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QNGParameterList;
class QNIRData;
class QNReverbV1;

/** The plug-in state document of a parameter table: writing it, applying it,
    and the parts of it (velocity-layer thresholds, articulation, hand
    position) that reach the audio thread after the rows' handlers.

    Threading: save and load on the message thread; setLayerThreshold and
    getLayerThresholds on any thread; applyPendingParts on the audio thread. */
class QNGStateDocument
{
public:
    /** Works for the table; list must outlive the object. */
    explicit QNGStateDocument (QNGParameterList& list);
    ~QNGStateDocument();

    /** User response files that loaded documents named and that are being
        read, or whose answer the message thread has not taken yet, in every
        instance of the process. A tool that renders after loading a state
        runs the message loop until this is 0. Any thread. */
    static int responseReadsWaiting() noexcept;

    /** A new plug-in state document (see QNGParameterList::saveState). */
    std::unique_ptr<juce::XmlElement> save();
    /** Writes the document to w; moreChildren, when given, adds elements
        after the document's own, before it closes. */
    void write (QNXmlWriter& w, const std::function<void (QNXmlWriter&)>& moreChildren);
    /** Applies a plug-in state document (see QNGParameterList::loadState). */
    bool load (const juce::XmlElement& state, bool asPresetFile = false);
    /** The same, from a parsed view of the document's text. */
    bool load (const QNXmlView::Node& state, bool asPresetFile = false);

    /** Hands a threshold to the audio thread; false for a layer outside the
        instrument's list. */
    bool setLayerThreshold (int layer, int value);
    /** The thresholds as the audio thread will see them (pending ones included). */
    std::vector<int> getLayerThresholds() const;
    /** Applies the pending thresholds, articulation and hand position. Audio thread. */
    void applyPendingParts();

    /** Most velocity layers a state may set (the table's maxLayers). */
    static constexpr int maxLayers = 16;

    /** The rows the last load left as they were because their values were no
        numbers, each with its text (empty when it read every value). */
    juce::String getUnreadValues() const { return unreadValues.joinIntoString (", "); }

private:
    template <typename Element>
    bool loadDocument (const Element& state, bool asPresetFile);
    template <typename Element>
    void applyElement (const Element& child, int& position, bool& hasPosition);
    template <typename Element>
    void applyParameter (const Element& child);
    /** Has the user response the document named read on the rack's worker
        and installed on the message thread (at once when there is no message
        loop to answer). */
    void loadUserResponse (QNReverbV1& reverb);
    /** Installs a user response read for the request-th document that named
        one, unless a later document named another; a refused file keeps the
        response there is and its reason is reported. Message thread. */
    void finishUserResponse (const juce::String& path, std::unique_ptr<QNIRData> response, const juce::Result& read,
                             int request);

    QNGParameterList& list;
    juce::StringArray unreadValues;
    /** What the document named, applied after its other elements. */
    juce::String savedDatabaseName, savedTunePath, savedPresetFolder;
    /** The user response file the document named ("third_IR"), if any. */
    juce::String savedUserResponse;
    bool namesUserResponse = false;
    /** The documents that asked for a user response read so far: an answer
        for an earlier one is dropped. */
    int responseRequests = 0;
    /** Cleared when the document goes, so a read answered later is dropped. */
    struct Alive
    {
        QNGStateDocument* document = nullptr;
    };
    std::shared_ptr<Alive> alive;
    /** The row a Parameter element most likely names (the one after the last). */
    int nextRow = 0;
    std::array<std::atomic<int>, maxLayers> pendingLayers {};
    /** Layers with a value not yet applied by the audio thread. */
    std::atomic<juce::uint32> pendingLayerMask { 0 };
    /** Layers ever handed over: their thresholds are read from pendingLayers,
        never from the instrument's list the audio thread writes. */
    std::atomic<juce::uint32> handedLayerMask { 0 };

    JUCE_DECLARE_NON_COPYABLE (QNGStateDocument)
};
