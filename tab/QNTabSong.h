#pragma once

#include "QNTabLyricLine.h"
#include "QNTabMeasureHeader.h"
#include "QNTabTrack.h"

#include <juce_core/juce_core.h>
#include <vector>

/** One loaded song: texts, page setup, tempo and key, the measure headers
    shared by all tracks, and the tracks.

    A song is filled once by a reader on the loading thread and never changed
    afterwards; the loader hands it over as a whole (QNTabLoader), so a player
    on the audio thread can read a song that nobody changes under it, as long
    as the owner swaps songs only while the player is not running.

    Threading: build on one thread; afterwards read-only from any thread. */
struct QNTabSong
{
    /** A song with default page setup and templates, and no headers or tracks. */
    QNTabSong() = default;

    /** Song title (with its leading character). */
    juce::String title;
    /** Subtitle. */
    juce::String subtitle;
    /** Artist. */
    juce::String artist;
    /** Album. */
    juce::String album;
    /** Author of the words. */
    juce::String words;
    /** Author of the music (version 3 and 4 files: a copy of words). */
    juce::String music;
    /** Copyright text. */
    juce::String copyright;
    /** Author of the tablature. */
    juce::String tabAuthor;
    /** Instructions. */
    juce::String instructions;
    /** Number of the track the lyrics belong to. */
    int lyricsTrack = 0;
    /** Up to five lyric lines. */
    std::vector<QNTabLyricLine> lyrics;
    /** Page width as the file gives it. */
    int pageWidth = 210;
    /** Page height. */
    int pageHeight = 297;
    /** Left margin. */
    int marginLeft = 10;
    /** Top margin. */
    int marginTop = 15;
    /** Right margin. */
    int marginRight = 10;
    /** Bottom margin. */
    int marginBottom = 10;
    /** Score size as a proportion. */
    float scoreSizeProportion = 1.0f;
    /** Header and footer lines shown, one bit each (bits 0 to 8). */
    int headerFooterFlags = 0;
    /** Header template. */
    juce::String titleTemplate { "%TITLE%" };
    /** Header template. */
    juce::String subtitleTemplate { "%SUBTITLE%" };
    /** Header template. */
    juce::String artistTemplate { "%ARTIST%" };
    /** Header template. */
    juce::String albumTemplate { "%ALBUM%" };
    /** Header template. */
    juce::String wordsTemplate { "Words by %WORDS%" };
    /** Header template. */
    juce::String musicTemplate { "Music by %MUSIC%" };
    /** Header template. */
    juce::String wordsAndMusicTemplate { "Words & Music by %WORDSMUSIC%" };
    /** Footer template, two lines joined by a line feed. */
    juce::String copyrightTemplate { "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured" };
    /** Footer template. */
    juce::String pageNumberTemplate { "Page %N%/%P%" };
    /** Tempo text. */
    juce::String tempoName;
    /** Tempo in beats per minute. */
    int tempo = 0;
    /** The file asks to hide the tempo. */
    bool hideTempo = true;
    /** Key signature of the song. */
    int key = 0;
    /** Transposition octave. */
    int octave = 0;
    /** One per measure, shared by all tracks. */
    std::vector<QNTabMeasureHeader> measureHeaders;
    /** Song-wide triplet feel of version 3 and 4 files: 1 on, 0 off. */
    int tripletFeel = 0;
    /** The tracks. */
    std::vector<QNTabTrack> tracks;

    /** The tempo to divide by: tempo when it is above 0, else 120 (files may
        hold 0 or a negative tempo). */
    int getPlaybackTempo() const noexcept { return tempo > 0 ? tempo : 120; }
};
