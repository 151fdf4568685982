#pragma once

/** The MIDI channel settings of a track.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabMidiChannel
{
    /** 0-based channel index (9 is the drum channel). */
    int channel = 0;
    /** Channel of effects. */
    int effectChannel = 0;
    /** Program number. */
    int program = 25;
    /** Volume. */
    int volume = 127;
    /** Balance (pan). */
    int balance = 64;
    /** Chorus send. */
    int chorus = 0;
    /** Reverb send. */
    int reverb = 0;
    /** Phaser. */
    int phaser = 0;
    /** Tremolo. */
    int tremolo = 0;
};
