#pragma once

// Helpers shared by the tab reader tests.

#include "TabTestWriters.h"

#include "tab/QNTabLoader.h"

#include <functional>
#include <memory>

namespace tabtest
{
    /** Reads a Zuvaza Pro file from bytes with the reader its header picks; throws like the readers. */
    inline QNTabSong readSong (const std::vector<uint8_t>& file)
    {
        auto reader = QNTabLoader::createReader (juce::String::createStringFromData (file.data(), 31));

        if (reader == nullptr)
            throw std::runtime_error ("no reader");

        QNTabSong song;
        QNTabByteReader in (file.data() + 31, file.size() - 31);
        reader->readSong (in, song);
        return song;
    }

    /** A file of one version with the given headers and tracks; writeMeasure writes measure m of track t. */
    inline std::vector<uint8_t> buildFile (Version version, const std::vector<HeaderPlan>& headers,
                                           const std::vector<TrackPlan>& tracks,
                                           const std::function<void (FileWriter&, int, int)>& writeMeasure,
                                           const SongPlan& song = {})
    {
        FileWriter w (version);
        w.songHead (song, (int) headers.size(), (int) tracks.size());

        for (size_t i = 0; i < headers.size(); ++i)
            w.measureHeader ((int) i, headers[i]);

        for (size_t i = 0; i < tracks.size(); ++i)
            w.track ((int) i, tracks[i]);

        w.tracksEnd();

        for (size_t m = 0; m < headers.size(); ++m)
        {
            for (size_t t = 0; t < tracks.size(); ++t)
            {
                w.lastMeasure = m + 1 == headers.size() && t + 1 == tracks.size();
                writeMeasure (w, (int) m, (int) t);
            }
        }

        return w.data;
    }

    inline BeatPlan quarter (std::vector<NotePlan> notes) { BeatPlan b; b.notes = std::move (notes); return b; }
    inline BeatPlan withDuration (int duration, std::vector<NotePlan> notes) { BeatPlan b; b.duration = duration; b.notes = std::move (notes); return b; }

    /** Four quarter notes on string 1. */
    inline std::vector<BeatPlan> fourQuarters()
    {
        return { quarter ({ fretOn (0, 0) }), quarter ({ fretOn (0, 2) }), quarter ({ fretOn (0, 3) }), quarter ({ fretOn (0, 5) }) };
    }
}
