/*
 * Creates the window's pages and the header's fretboard, loading their pictures and wiring them to
 * the processor's parts. Most functions return a finished component that the caller owns; the main
 * page comes with callbacks for the window's refresh, and the effects page comes as an entry whose
 * component is built later. The callbacks hold references to the processor or its members, or a
 * plain pointer to the page, so the processor must outlive the pages and a page must outlive its
 * callbacks. The longest path is the strummer page's patternToRiff, which turns the sequencer's
 * pattern into the riffer's riff.
 */
#include "QNGEditorPages.h"

#include "QGStrumPanelV2.h"
#include "QNImageControl.h"
#include "engine/QNChordFile.h"
#include "engine/QNCtrlMsg.h"
#include <BinaryDataCommon.h>

#include "PluginProcessor.h"
#include "QNGFretBoard.h"
#include "QNGMainPanel.h"
#include "QNAmpPanel.h"
#include "QNAmpPictures.h"
#include "QNTabPanelV1.h"
#include "QNFXPanelV2.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"

#include <BinaryDataCommon.h>

QNGEditorPages::MainPage QNGEditorPages::makeMainPage (OrvoAudioProcessor& processor)
{
    auto panel = std::make_unique<QNGMainPanel> (processor);
    // Taken before the panel is moved into the result, which leaves the local pointer null. Moving
    // does not change the panel's address, so the callbacks work for as long as the component
    // exists.
    auto* p = panel.get();
    MainPage page;
    page.checkKeyboardState = [p] { p->checkKeyboardState(); };
    page.setKeyboardSkin = [p] (int skin) { p->keyboardComponent->setSkin (skin); };
    // The page picks the keyboard's tooltip table from the strum mode itself.
    page.useStrumTooltips = [p] (bool) { p->checkKeyboardState(); };
    page.component = std::move (panel);
    return page;
}

std::unique_ptr<juce::Component> QNGEditorPages::makeTabPage (OrvoAudioProcessor& processor)
{
    auto background = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_615, BinaryDataCommon::temp_binary_data_615Size);
    return std::make_unique<QNTabPanelV1> (background, processor.getTabGenerators(), processor, processor.getParameterList(),
                                           processor.getController());
}

std::unique_ptr<juce::Component> QNGEditorPages::makeAmpPage (OrvoAudioProcessor& processor)
{
    return std::make_unique<QNAmpPanel> (QNAmpPictures::load (QNAmpPictures::page()), processor, processor.getParameterList(),
                                         processor.getAmpMeters());
}

std::unique_ptr<juce::Component> QNGEditorPages::makeStrumPage (OrvoAudioProcessor& processor)
{
    auto& list = processor.getParameterList();
    // The page takes the sequencer by reference, so it must be set before this page is built. The
    // assertion checks that in debug builds only.
    jassert (list.live().sequencer != nullptr);
    auto background = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_585, BinaryDataCommon::temp_binary_data_585Size);
    auto page = std::make_unique<QGStrumPanelV2> (background, processor, list, processor.getController(), *list.live().sequencer,
                                                  processor.getControlModule().openStringNotes.data());
    auto& strum = processor.getStrumGenerators();
    // The edited chord bank is read when the callback runs, so the document holds the chords of
    // that moment and not those present when the page was built.
    page->makeChordsDocument = [&strum, &list] (QNChordFile& record) { return strum.createChordsXml (record, list.live().editedChordBank.data()); };
    page->loadChords = [&strum] (const QNChordFile& record) { return strum.loadChords (record); };
    // Returns an empty string on success and otherwise a message for the user. Each step needs the
    // one before it: stop the riff, export the pattern, import the file, then copy the swing.
    page->patternToRiff = [&processor]() -> juce::String {
        auto& params = processor.getParameterList();
        auto* sequencer = params.live().sequencer;
        if (sequencer == nullptr)
            return "There is no pattern to convert.";
        // A playing riff stops before it is replaced.
        if (params.getParameter (QNGRow::rPlayToggle) >= 0.5f)
        {
            QNCtrlMsg off;
            off.type = QNCtrlMsg::riffPlayOff;
            processor.getController().pushCtrlMsg (off);
        }
        const auto path = sequencer->generateFile();
        // An empty path has two causes, told apart by lastExportError: with an error text the file
        // could not be written, without one the pattern had no notes.
        if (path.isEmpty())
            return sequencer->lastExportError.isNotEmpty()
                       ? "The pattern could not be written as a MIDI file: " + sequencer->lastExportError
                       : juce::String ("The pattern has no notes to turn into a riff.");

        QNGRiffCommands::PatternTiming timing;
        timing.quantize = sequencer->quantizeIndex.load();
        timing.timeSignature = sequencer->timeSignatureIndex.load();
        // Fractions are cut off, not rounded: a tempo of 120.7 is passed on as 120. The capo is
        // treated the same way.
        timing.tempo = (int) params.bpm.load();
        const int capo = (int) params.getParameter (QNGRow::mCapo);
        // The swing is copied only after the import succeeds, so a failed import leaves the riff's
        // swing row unchanged.
        const auto result = processor.getRiffCommands().importPattern (path, timing, capo);
        if (result.failed())
            return result.getErrorMessage();

        // The riff's swing row drives the riffer's swing, so the riff page and
        // the saved state show what now plays.
        processor.setParameterFromGUI (QNGRow::rSwing, (float) (int) params.getParameter (QNGRow::sSeqSwing), nullptr);
        return {};
    };
    return page;
}

std::unique_ptr<juce::Component> QNGEditorPages::makeFretboard (OrvoAudioProcessor& processor)
{
    // This never returns null, though the header also accepts having no fretboard.
    return std::make_unique<QNGFretBoard> (processor);
}

QNGPageTable::Entry QNGEditorPages::effectsPageEntry (OrvoAudioProcessor& processor)
{
    QNGPageTable::Entry entry;
    entry.name = "fx";
    // Runs only when the table asks for the page, so creating the entry costs no picture loading.
    // The return type is spelled out because the lambda returns a pointer to the derived page,
    // which must become a Component pointer.
    entry.build = [&processor]() -> std::unique_ptr<juce::Component> {
        auto pageArea = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
        auto page = std::make_unique<FXPanelWrapped> (pageArea, &processor, &processor.getParameterList());
        page->setLookAndFeel (&QNLookAndFeelV1::getDefault());
        return page;
    };
    // The table passes a plain Component, so the cast finds the wrapper again; any other component
    // is left alone. The hidden callback below must undo exactly what this one does.
    entry.shown = [] (juce::Component& page) {
        if (auto* wrapped = dynamic_cast<FXPanelWrapped*> (&page))
            wrapped->fxPanel->enableOpenGL();
    };
    entry.hidden = [] (juce::Component& page) {
        if (auto* wrapped = dynamic_cast<FXPanelWrapped*> (&page))
            wrapped->fxPanel->disableOpenGL();
    };
    return entry;
}
