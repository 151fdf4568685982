#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded pictures of the amplifier page (resource set BinaryDataAMP,
    and the stage switch of BinaryDataCommon), by role.

    Threading: any thread (plain data). */
struct QNAmpPictures
{
    /** One embedded PNG: data and size, as the image widgets take them. */
    struct Picture
    {
        const char* data = nullptr;
        int size = 0;
    };

    /** The page: picture, control bar, meter well and bar, value plate,
        view buttons and the stage switch. */
    static Picture page();
    static Picture headViewButton();
    static Picture cabinetViewButton();
    static Picture controlBar();
    static Picture meterStrip();
    static Picture meterBar();
    static Picture valuePlate();
    static Picture stageSwitch();

    /** The heads, by model (0..5): face and knob strip. */
    static Picture face (int model);
    static Picture knobStrip (int model);
    /** Switches and lamps of the heads. */
    enum class Part
    {
        switch57,
        lamp57,
        switchTwin,
        lampTwin,
        brightJC120,
        powerJC120,
        lampJC120,
        rocker800,
        powerMetal,
        channelButton,
        modeButton3,
        lampMetal
    };
    static Picture part (Part);
    /** Channel lamp c (0..2) of the three-channel heads. */
    static Picture channelLamp (int c);

    /** The head view's model button and arrows (also the cabinet arrows). */
    static Picture modelButton();
    static Picture previousArrow();
    static Picture nextArrow();

    /** The cabinet view. */
    static Picture cabinet (int type);
    /** Microphone picture k: 2p the microphone at box position p on the left,
        2p + 1 the same on the right. */
    static Picture microphone (int k);
    static Picture mixer();
    static Picture roomIcon();
    static Picture directIcon();
    static Picture microphoneItem (int position);
    static Picture cabinetItem (int type);
    static Picture mixerKnob();
    static Picture fader();
    static Picture mixerMeterBar();
    static Picture muteButton();
    static Picture soloButton();
    static Picture invertButton();
    static Picture linkButton();

    /** The picture as an image (through the image cache). */
    static juce::Image load (Picture);
};
