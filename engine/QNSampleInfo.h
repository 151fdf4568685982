#pragma once

#include "QNNameRef.h"
#include "QNRelaxedAtomic.h"

#include <cstdint>

/** The identifying and tuning fields of one recorded take, as read from the
    database configuration (and, for tune and gain, from tuning files).

    Plain data, laid out without padding (the 32-bit fields, then the 64-bit
    positions): a database lists thousands of takes. The loader fills it; the
    sample editor and the tuning file change tune and gain on the message
    thread while voices read them: those two are written and read whole (a
    voice takes the tune when it starts, the gain for each block), so an edit
    sounds from the next note without a lock. */
struct QNSampleInfo
{
    /** "SampleID". */
    int sampleID = 0;
    /** Id of the group found by groupName. */
    int groupID = 0;
    /** MIDI note of the recording. */
    int rootNote = 0;
    /** Note range of the sample, both ends included. */
    int noteRangeLeft = 0, noteRangeRight = 0;
    /** Velocity range and layer. */
    int velBottom = 0, velTop = 0, velLayer = 0;
    /** Loop mode: 0 none, 1 when the reader is asked to, other values always. */
    int useLoop = 0;
    /** dB per second by which a voice's level falls from the moment it plays the loop start ("LoopDecay",
        optional): a looped string keeps decaying. 0 holds the level of the loop. */
    float loopDecayDb = 0.0f;
    /** cueStartPos / head frames (0 without a cue start). */
    int cueHeadIndex = 0;
    /** Heads preloaded with the database, the first included. */
    int numHeads = 0;
    /** Detune in cents. */
    QNRelaxedAtomic<int> tune { 0 };
    /** Linear gain. */
    QNRelaxedAtomic<float> gain { 1.0f };
    /** Cue switch, stored with the sample. */
    int useCue = 0;
    /** 0-based take index. */
    int cycle = 0;
    /** Frames of the pick attack (from the attack-offset file); 0 when unknown. */
    int attackOffset = 0;
    /** Doubling switch of the take. */
    bool isDoublingEnabled = false;
    /** The take appears in the sample editor and in tuning files. */
    bool isTunable = false;
    /** First and last frame to play. */
    int64_t startSamplePos = 0, endSamplePos = 0;
    /** Loop frames. */
    int64_t loopStartPos = 0, loopEndPos = 0;
    /** Cue start frame; heads are preloaded up to and past it. */
    int64_t cueStartPos = 0;
    /** Frames skipped at the start of the packed sample. */
    int64_t cueOffset = 0;
    /** Cue length in frames, stored with the sample. */
    int64_t cueNumFrames = 0;
    /** "GroupName": the Name of the sample's group (the group's own string). */
    QNNameRef groupName;
    /** Database name (the group's own copy). */
    QNNameRef dbName;
};
