/*
 * Builds a small song by hand, loads it into a player that has no other parts attached, and paints
 * the tab viewer into two images, one at rest and one with the playing mark on a beat. The song is
 * described as lists of small functions, each of which fills in one beat; a loop then turns them
 * into measures, gives measures and beats their x positions, and a last step links beats into
 * beams and a triplet. Nothing here plays sound: the player serves as the source the viewer reads
 * the song from.
 */
#include "TabPageGallery.h"

#include "QNTabPlayer.h"
#include "QNTabSong.h"
#include "QNTabViewer.h"

#include <functional>

namespace
{
// Makes one note for the lists below. The marks function runs last, so it can add effects or
// override the fields set before it; an empty one is skipped.
QNTabNote note (int string, int fret, int velocity = 95, std::function<void (QNTabNote&)> marks = {})
{
    QNTabNote n;
    n.string = string;
    n.fret = fret;
    n.velocity = velocity;
    if (marks)
        marks (n);
    return n;
}

/** Five measures of 4/4 whose beats each show a few marks. */
std::unique_ptr<QNTabSong> everyMarkSong()
{
    auto song = std::make_unique<QNTabSong>();
    song->title = "tEvery Mark";
    song->tabAuthor = "tGallery";
    song->tempo = 104;
    QNTabTrack track;
    track.capo = 2;
    // Strings are numbered from 1 while the table counts from 0 the other way round: string 1
    // takes entry 5 and string 6 takes entry 0.
    for (int s = 1; s <= 6; ++s)
        track.strings.push_back ({ s, QNTabPlayer::openStringNotes[6 - s] });

    using Beat = std::function<void (QNTabBeat&)>;
    // Fills the first voice of a beat with notes and a note value, where 4 is a quarter and 8 an
    // eighth. The notes are captured by value because the function runs long after this call has
    // returned.
    const auto notes = [] (std::vector<QNTabNote> n, int value = 4) {
        return [n, value] (QNTabBeat& b) {
            b.voices[0].notes = n;
            b.voices[0].duration.value = value;
        };
    };
    // Chains two setups on the same beat. The second runs after the first, so it can add to the
    // voice the first filled, as the dotted half in the last measure does.
    const auto with = [] (Beat first, Beat second) {
        return [first, second] (QNTabBeat& b) {
            first (b);
            second (b);
        };
    };
    // A beat that sets a duration but no notes is a rest. Flags such as notesBend and notesSlide
    // sit on the beat as well as on the note, and both are set by hand here. A tie names its
    // origin counting from 0: tieMeasure 1 and tieBeat 5 point at the fret 12 beat just before it.
    const std::vector<std::vector<Beat>> measures {
        { with (notes ({ note (6, 0), note (5, 2), note (4, 2), note (3, 1), note (2, 0), note (1, 0) }),
                [] (QNTabBeat& b) { b.effect.strokeDirection = 2; b.effect.chord.name = "cE"; }),
          notes ({ note (2, 5, 111, [] (QNTabNote& n) { n.effect.hammer = true; }) }, 8),
          notes ({ note (2, 7, 111, [] (QNTabNote& n) { n.effect.hammer = true; }) }, 8),
          notes ({ note (2, 5, 79) }, 8),
          with (notes ({ note (3, 7, 95, [] (QNTabNote& n) { n.effect.bend = true; n.effect.bendType = 1; n.effect.bendValue = 100; }) }, 8),
                [] (QNTabBeat& b) { b.notesBend = true; }),
          [] (QNTabBeat& b) { b.voices[0].duration.value = 4; },
          with (notes ({ note (1, 12, 127, [] (QNTabNote& n) { n.effect.bend = true; n.effect.bendType = 2; n.effect.bendValue = 150; }) }),
                [] (QNTabBeat& b) { b.notesAccent = true; }) },
        { with (notes ({ note (1, 3, 95, [] (QNTabNote& n) { n.effect.palmMute = true; }), note (2, 3, 95, [] (QNTabNote& n) { n.effect.palmMute = true; }) }, 16),
                [] (QNTabBeat& b) { b.notesPalmMute = true; }),
          notes ({ note (1, 3, 63, [] (QNTabNote& n) { n.effect.palmMute = true; n.effect.ghostNote = true; }) }, 16),
          notes ({ note (1, 3, 95, [] (QNTabNote& n) { n.effect.palmMute = true; n.effect.deadNote = true; }) }, 16),
          notes ({ note (1, 5, 95, [] (QNTabNote& n) { n.effect.palmMute = true; }) }, 16),
          with (notes ({ note (3, 9, 95, [] (QNTabNote& n) { n.effect.slide = true; n.effect.slideType = 1; }) }),
                [] (QNTabBeat& b) { b.notesSlide = true; b.notesSlideType = 1; }),
          with (notes ({ note (3, 12, 95, [] (QNTabNote& n) { n.effect.letRing = true; n.effect.vibrato = true; }) }),
                [] (QNTabBeat& b) { b.notesVibrato = true; b.text = "tlet it ring"; }),
          notes ({ note (3, 12, 95, [] (QNTabNote& n) { n.tie = true; n.tieMeasure = 1; n.tieBeat = 5; n.effect.vibrato = true; }) }) },
        { with (notes ({ note (4, 7, 95, [] (QNTabNote& n) { n.effect.grace = true; n.effect.graceFret = 5; }) }),
                [] (QNTabBeat& b) { b.effect.slapping = true; }),
          with (notes ({ note (2, 8, 95, [] (QNTabNote& n) { n.effect.trill = true; n.effect.trillFret = 10; }) }),
                [] (QNTabBeat& b) { b.notesTrill = true; }),
          with (notes ({ note (5, 5, 95, [] (QNTabNote& n) { n.effect.tremoloPicking = true; }) }),
                [] (QNTabBeat& b) { b.notesTremoloPicking = true; b.notesTremoloPickingDuration.value = 16; b.notesStaccato = true; }),
          with (notes ({ note (6, 3, 95, [] (QNTabNote& n) { n.effect.slide = true; n.effect.slideType = 2; }) }),
                [] (QNTabBeat& b) { b.notesSlide = true; b.notesSlideType = 2; b.effect.tremoloBar = true; b.effect.tremoloBarType = 7; b.effect.tremoloBarValue = 250; }) },
        { notes ({ note (1, 5, 95, [] (QNTabNote& n) { n.effect.harmonic = true; }) }, 8),
          notes ({ note (1, 7, 95, [] (QNTabNote& n) { n.effect.harmonic = true; }) }, 8),
          notes ({ note (1, 8, 95) }, 8),
          notes ({ note (2, 10, 95) }, 8),
          notes ({ note (2, 8, 95) }, 8),
          notes ({ note (3, 7, 95) }, 8),
          [] (QNTabBeat& b) { b.voices[0].duration.value = 4; } },
        { with (notes ({ note (4, 7, 95), note (3, 7, 95) }, 2), [] (QNTabBeat& b) { b.effect.fadeIn = true; b.voices[0].duration.dotted = true; }),
          [] (QNTabBeat& b) { b.voices[0].duration.value = 4; } },
    };

    // Positions run on through the whole track: 40 pixels lead into a measure, each beat adds a
    // width by its note value, and 10 pixels close it. Measure 1 starts at 8, its first beat at
    // 48, and measure 2 at 386.
    int x = 8;
    for (size_t m = 0; m < measures.size(); ++m)
    {
        QNTabMeasure measure;
        auto& h = measure.header;
        h.number = (int) m + 1;
        h.timeSignature.numerator = 4;
        h.timeSignature.denominator.value = 4;
        if (m == 0)
            h.marker = "tVerse";
        if (m == 1)
            h.repeatOpen = true;
        if (m == 2)
        {
            h.repeatClose = 3;
            h.alternateEndings = 1;
        }
        if (m == 3)
        {
            h.alternateEndings = 2;
            h.tripletFeel = 1;
        }
        measure.x = x;
        x += 40;
        for (const auto& setup : measures[m])
        {
            QNTabBeat beat;
            setup (beat);
            beat.x = x;
            const int value = beat.voices[0].duration.value;
            x += value >= 16 ? 30 : value == 8 ? 40 : 56;
            measure.beats.push_back (beat);
        }
        x += 10;
        track.measures.push_back (std::move (measure));
        // The header is read back from the track because measure has been moved from by now.
        song->measureHeaders.push_back (track.measures.back().header);
    }
    // Beams over the eighths of measure 1 and the sixteenths of measure 2, a triplet in measure 4.
    const auto beam = [&track] (int m, int first, int last) {
        auto& measure = track.measures[(size_t) m];
        measure.beams.push_back ({ first, last });
        for (int b = first; b <= last; ++b)
        {
            measure.beats[(size_t) b].beamIndex = (int) measure.beams.size() - 1;
            measure.beats[(size_t) b].beamedFromPrevious = b > first;
            measure.beats[(size_t) b].beamedToNext = b < last;
        }
    };
    beam (0, 1, 4);
    beam (1, 0, 3);
    beam (3, 0, 2);
    beam (3, 3, 5);
    // The group names its first and last beat, and the loop marks the same three beats, so the two
    // must be kept in step.
    track.measures[3].tupletGroups.push_back ({ 0, 2 });
    for (int b = 0; b < 3; ++b)
        track.measures[3].beats[(size_t) b].voices[0].duration.tupletEnters = 3;
    track.width = x + 20;
    // The track is moved away here, so beams, tuplets and width have to be finished before this
    // line.
    song->tracks.push_back (std::move (track));
    return song;
}
} // namespace

void shootTabViewer (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add)
{
    QNTabPlayer player (nullptr, nullptr, nullptr, QNTabPlayer::Rows {});
    if (! player.loadSong (everyMarkSong()))
        return;
    // A loaded song stays pending until it is adopted, so this comes before the viewer is told
    // about it.
    player.adoptPendingSong();
    QNTabViewer viewer (player, nullptr);
    viewer.setBounds (0, 0, 1050, 171);
    viewer.songLoaded();
    viewer.trackSelected (0, { -1, -1 });

    const auto shoot = [&] (const juce::String& name) {
        // The inner block ends the graphics context before the image is handed on, so its drawing
        // is complete.
        juce::Image image (juce::Image::ARGB, 1050, 171, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xfff4f1ea));
            viewer.paintEntireComponent (g, false);
        }
        add ("tab", name, image);
    };
    shoot ("viewer-every-mark");
    // Measure index 1, beat index 5: the beat in measure 2 that carries the let ring text.
    viewer.follow ({ 1, 5 });
    shoot ("viewer-playing");
}
