#pragma once

#include "QNRiffAuditionOut.h"
#include "QNRiffGridHost.h"

#include <functional>
#include <string>
#include <vector>

/** Auditions the riff grid queued, as text: "on 91/100" and "off 91/100" for MIDI
    events (status 0x90 / 0x80, key, velocity), "msg0 s5 f3 v80" for engine
    messages (type, string, fret, velocity). Refuses nothing. */
class RecordingAuditionOut : public QNRiffAuditionOut
{
public:
    bool pushMidiEvent (const QNMidiEvent& e) override
    {
        log.push_back ((e.status == 0x90 ? "on " : e.status == 0x80 ? "off " : "midi ") + std::to_string (e.data1) + "/"
                       + std::to_string (e.data2) + (e.channel != 0 ? " ch" + std::to_string (e.channel) : std::string()));
        return true;
    }
    bool pushMidiEventPair (const QNMidiEvent& first, const QNMidiEvent& second) override
    {
        pushMidiEvent (first);
        return pushMidiEvent (second);
    }
    bool pushCtrlMsg (const QNCtrlMsg& m) override
    {
        log.push_back ("msg" + std::to_string (m.type) + " s" + std::to_string (m.ext.string) + " f"
                       + std::to_string (m.ext.fret) + " v" + std::to_string (m.ext.velocity));
        return true;
    }

    std::vector<std::string> log;
};

/** The grid's page and plug-in as a test sets them: switches, a scriptable MIDI
    import, and counts of alerts, strums and replacements. */
class ScriptedGridHost : public QNRiffGridHost
{
public:
    bool isAuditionOn() const override { return audition; }
    int getNoteLabelMode() const override { return labelMode; }
    bool drawsLaneSeparator() const override { return separator; }
    void strumChord (const QNRiffNote& strum) override { strums.push_back (strum.begin); }
    juce::Result importMidiFile (const juce::File& file, int measure, bool asStrums) override
    {
        imports.push_back ({ file.getFileName().toStdString(), measure, asStrums });
        return import ? import (file, measure, asStrums) : juce::Result::fail ("no importer");
    }
    void riffReplaced() override
    {
        ++replaced;
        if (onReplaced)
            onReplaced();
    }
    void playAlertSound() override { ++alerts; }

    struct Import
    {
        std::string file;
        int measure = 0;
        bool asStrums = false;
    };

    bool audition = true;
    int labelMode = 0;
    bool separator = true;
    int alerts = 0;
    int replaced = 0;
    std::vector<int> strums;
    std::vector<Import> imports;
    std::function<juce::Result (const juce::File&, int, bool)> import;
    std::function<void()> onReplaced;
};
