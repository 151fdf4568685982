/*
 * Frames the scrolling tablature with four labels and accepts tab files dropped on it. A drop
 * loads the song and sends a change message; songLoaded then fills the song's labels,
 * trackSelected sizes and centres the view on a track, and follow moves the mark and scrolls.
 * Those three rely on the player's loaded song, so a load has to come first.
 */
#include "QNTabViewer.h"

#include "QNFontAlias.h"
#include "QNLookAndFeelV1.h"
#include "QNTabPlayer.h"
#include "QNTabSong.h"

#include <algorithm>

QNTabViewer::QNTabViewer (QNTabPlayer& p, QNPluginController* controller)
    : player (p)
{
    const auto make = [this] (juce::Justification j) {
        auto label = std::make_unique<juce::Label>();
        label->setFont (QNFontAlias::font ("Helvetica", j == juce::Justification::centred ? 20.0f : 13.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setJustificationType (j);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
        return label;
    };
    title = make (juce::Justification::centred);
    author = make (juce::Justification::right);
    tempo = make (juce::Justification::left);
    capo = make (juce::Justification::left);

    viewport.setLookAndFeel (&QNLookAndFeelV1::getDefault());
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    viewport.setScrollBarsShown (false, true);
    // The viewport owns the tab and deletes it, because setViewedComponent is given true; tab is a
    // plain pointer to it.
    tab = new QNTab (player, controller, &viewport);
    viewport.setViewedComponent (tab, true);
    addAndMakeVisible (viewport);
    // Must come last: it triggers resized(), which uses all four labels.
    setSize (1050, 171);
}

QNTabViewer::~QNTabViewer()
{
    viewport.setLookAndFeel (nullptr);
}

void QNTabViewer::resized()
{
    title->setBounds (325, 0, 400, 20);
    author->setBounds (787, 0, 150, 20);
    tempo->setBounds (947, 0, 100, 20);
    capo->setBounds (3, 0, 100, 20);
    viewport.setBounds (0, 21, getWidth(), getHeight() - 21);
}

bool QNTabViewer::isTabFileName (const juce::String& path)
{
    // Judges by the extension alone, in either case; the file is not opened.
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return ext == ".gp3" || ext == ".gp4" || ext == ".gp5" || ext == ".gpx";
}

bool QNTabViewer::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file of a drag counts, here and in the drop.
    if (files.isEmpty() || (isPlayerRunning && isPlayerRunning()))
        return false;
    return isTabFileName (files[0]);
}

void QNTabViewer::filesDropped (const juce::StringArray& files, int, int)
{
    // Asked again because the player may have started since the drag began.
    if (! isInterestedInFileDrag (files))
        return;
    const auto path = files[0];
    if (! (loadFile ? loadFile (path) : player.load (path)))
    {
        if (onDropFailed)
            onDropFailed (path, player.getLastError());
        return;
    }
    // Set before the message so that listeners find the new path; a failed load leaves the old
    // one.
    droppedPath = path;
    sendChangeMessage();
}

void QNTabViewer::songLoaded()
{
    const auto* song = player.getLoadedSong();
    if (song == nullptr)
        return;
    title->setText (QNTab::shownText (song->title), juce::dontSendNotification);
    // A one-character author holds just the leading character, so the label reads "Tab by " with
    // no name.
    const bool hasAuthor = song->tabAuthor.isNotEmpty() && (song->tabAuthor.length() == 1 || QNTab::shownText (song->tabAuthor).isNotEmpty());
    author->setText (hasAuthor ? "Tab by " + QNTab::shownText (song->tabAuthor) : juce::String(), juce::dontSendNotification);
    tempo->setText ("Tempo = " + juce::String (song->tempo), juce::dontSendNotification);
}

void QNTabViewer::trackSelected (int k, QNTab::Place place)
{
    const auto* song = player.getLoadedSong();
    if (song == nullptr || k < 0 || k >= (int) song->tracks.size())
        return;
    const auto& track = song->tracks[(size_t) k];
    capo->setText (track.capo != 0 ? "Capo = " + juce::String (track.capo) : juce::String(), juce::dontSendNotification);
    tab->showTrack (k, place);
    // The size has to be set before the view position, which the viewport limits to the size of
    // its content.
    tab->setSize (std::max (1, track.width), viewport.getHeight() - viewport.getScrollBarThickness());
    // At width 1050 half is 525, so a beat at x = 800 scrolls to 275; a missing beat (-1) scrolls
    // to 0.
    const int half = viewport.getWidth() / 2, x = tab->shownBeatX();
    viewport.setViewPosition (x < half ? 0 : x - half, viewport.getViewPositionY());
    tab->repaint();
}

void QNTabViewer::follow (QNTab::Place place)
{
    // An unchanged place ends here, so a view scrolled by hand stays put until the beat moves.
    if (! tab->showPlace (place))
        return;
    const auto* track = tab->getShownTrack();
    const int x = tab->shownBeatX();
    if (track == nullptr || x < 0)
        return;
    const int v = QNTab::followScroll (x, viewport.getWidth(), viewport.getViewPositionX(), track->width);
    if (v != viewport.getViewPositionX())
        viewport.setViewPosition (v, viewport.getViewPositionY());
}
