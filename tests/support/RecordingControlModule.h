#pragma once

#include "QNClock.h"
#include "QNControlModule.h"
#include "QNInstrument.h"

#include <cstdint>
#include <vector>

/** A control module that records every MIDI event and engine message reaching
    it, with the frame at which it arrived. It completes nothing: messages are
    dropped (left at type nothing) unless passMessages is set, and MIDI events
    never sound. Rigs that need more (completing notes, taking over riffs)
    derive and call these first. */
struct RecordingControlModule : QNControlModule
{
    /** One arrival. Fields that do not apply keep their defaults. */
    struct Entry
    {
        /** A MIDI event through processMidi; otherwise an engine message through processCtrlMsg. */
        bool midi = false;
        /** frameBase plus the instrument's position inside its block when it arrived. */
        int64_t frame = 0;
        /** The hit counter of `steps` when it arrived (0 without one). */
        int hits = 0;
        /** MIDI: status byte (0x80, 0x90, ...) and key. */
        int status = 0, key = -1;
        /** MIDI: second data byte; message: the note's velocity. */
        int velocity = -1;
        /** Message: type and the note description's fields. */
        int type = -1, string = -1, fret = -1, group = -1, note = -1;
        float attack = 0.0f;
        bool generated = false, followsBend = false, followsMod = false;
    };

    std::vector<Entry> log;

    /** Where frames are read: frameBase + chunk start + frame in chunk; null: frameBase alone. */
    const QNInstrument* instrument = nullptr;
    /** First frame of the block being rendered; the rig advances it. */
    int64_t frameBase = 0;
    /** A clock whose hit counter each entry notes; null: none. */
    const QNClock* steps = nullptr;
    /** Mark messages completed so they go on to the voices and the MIDI output
        (false: drop them). */
    bool passMessages = false;

    void processMidi (QNMidiEvent& e, QNCtrlMsg& msg) override
    {
        auto& x = arrival (true);
        x.status = e.status;
        x.key = e.data1;
        x.velocity = e.data2;
        msg.type = QNCtrlMsg::nothing;
    }

    void processCtrlMsg (QNCtrlMsg& msg) override
    {
        auto& x = arrival (false);
        x.type = msg.type;
        x.velocity = msg.ext.velocity;
        x.string = msg.ext.string;
        x.fret = msg.ext.fret;
        x.group = msg.ext.group;
        x.note = msg.ext.note;
        x.attack = msg.ext.extraAttack;
        x.generated = msg.ext.generated;
        x.followsBend = msg.ext.followsBend;
        x.followsMod = msg.ext.followsMod;
        if (passMessages)
            msg.processed = true;
        else
            msg.type = QNCtrlMsg::nothing;
    }

    void reset() override {}

    /** The note-on messages in order. */
    std::vector<Entry> noteOns() const
    {
        std::vector<Entry> out;
        for (const auto& e : log)
            if (! e.midi && e.type == QNCtrlMsg::noteOn)
                out.push_back (e);
        return out;
    }

    /** The keys of the MIDI note-on events (status 0x90) in order. */
    std::vector<int> keysOn() const
    {
        std::vector<int> out;
        for (const auto& e : log)
            if (e.midi && e.status == 0x90)
                out.push_back (e.key);
        return out;
    }

private:
    Entry& arrival (bool midi)
    {
        auto& x = log.emplace_back();
        x.midi = midi;
        x.frame = frameBase + (instrument != nullptr ? instrument->chunkStartInBlock + instrument->frameInChunk : 0);
        x.hits = steps != nullptr ? (int) steps->hits : 0;
        return x;
    }
};
