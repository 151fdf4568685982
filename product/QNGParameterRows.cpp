/*
 * Builds the table that describes the instrument's parameters: name, kind, range, default,
 * tooltip, reset permission and how the host sees them. The first call of get() passes one
 * RowBuilder through five add functions, which write into slots chosen by QNGRow, so the order of
 * the calls does not decide the order of the table. While a row is written, two lists of row spans
 * settle its host flag and its off value. A short list of start values takes precedence over the
 * table's defaults in startValue(), and engineRows() draws its values from there. Both tables are
 * built once and then shared by reference.
 */
#include "QNGParameterRows.h"

#include "QNGParameterRowNames.h"
#include "QNParam.h"

#include <ostream>

namespace
{
using R = QNGRow;

constexpr int kFloat = QNParam::kindFloat;
// In this table only the eight equaliser frequency rows use this kind; the delay's cut frequencies
// are plain floats.
constexpr int kLog = QNParam::kindFloatLog;
constexpr int kInt = QNParam::kindInt;
// The kind that add() tests before it asks for an off value of -1, so a switch entered as kInt
// keeps an off value of 0.
constexpr int kBool = QNParam::kindBool;

/** Collects rows by index; every index must be defined exactly once. */
class RowBuilder
{
public:
    // All slots exist from the start with row set to none, which lets add() fill them in any order
    // and recognise a slot that has been taken.
    RowBuilder() : rows ((size_t) QNGParameterRows::numParameters) {}

    // Fills one slot and derives host and offValue from the row itself, so callers cannot set
    // these two. The default is stored as given, neither clamped to the range nor snapped to the
    // off value: fxEqToggle gets a default of 0 next to an off value of -1.
    void add (QNGRow which, const juce::String& name, int kind, float min, float max, float def,
              const juce::String& tooltip, bool resetAllowed = true)
    {
        // This must hold before the index is used below. A jassert stops debug builds only, so a
        // release build relies on the callers passing real rows.
        jassert (QNGRows::isRow (which));
        auto& row = rows[(size_t) QNGRows::indexOf (which)];
        jassert (row.row == QNGRow::none); // defined twice
        // Marks the slot as taken; both the check for a second definition and the completeness
        // check in get() read this field.
        row.row = which;
        row.name = name;
        row.kind = kind;
        row.min = min;
        row.max = max;
        row.defaultValue = def;
        row.tooltip = tooltip;
        row.resetAllowed = resetAllowed;
        // A row reaches the host only if it lies before numHostParams in the enum and is not in a
        // hidden span. Moving a row across that marker changes this flag without any edit here.
        // For example, mPtGain is in a hidden span and gets false wherever it stands.
        row.host = which < QNGRow::numHostParams && ! QNGParameterRows::isHiddenFromHost (which);
        // The kind is tested first because the spans are ranges of the enum and may run across
        // rows that are not switches; those keep 0. ampEnabled is a switch inside a span, so it
        // gets -1.
        row.offValue = kind == kBool && QNGParameterRows::readsMinusOneWhenOff (which) ? -1.0f : 0.0f;
    }

    /** A float row. */
    void f (QNGRow i, const char* n, float lo, float hi, float def, const juce::String& tip) { add (i, n, kFloat, lo, hi, def, tip); }
    /** An integer row. */
    void i (QNGRow i, const char* n, float lo, float hi, float def, const juce::String& tip, bool reset = true) { add (i, n, kInt, lo, hi, def, tip, reset); }
    /** An on/off row with the -1/-1 range. */
    void t (QNGRow i, const char* n, float def, const juce::String& tip, bool reset = true) { add (i, n, kBool, -1.0f, -1.0f, def, tip, reset); }
    /** An on/off switch of the signal chain (range -1 to 1). */
    void s (QNGRow i, const juce::String& n, float def, const juce::String& tip) { add (i, n, kBool, -1.0f, 1.0f, def, tip); }

    // Indexed by QNGRows::indexOf. get() moves this vector out at the end, after which the builder
    // must not be used again.
    std::vector<QNGParameterRow> rows;
};

/** Long name followed by help paragraphs, each on its own line after an asterisk. */
juce::String help (const char* longName, std::initializer_list<const char*> paragraphs)
{
    juce::String text (longName);
    // The break comes before each paragraph, so the text never ends in an empty line. With the
    // name "Capo" and one paragraph the result is two lines, "Capo" and the paragraph after an
    // asterisk; an empty list leaves just the name.
    for (auto* p : paragraphs)
        text << "\n*" << p;
    return text;
}

// Turns a number into text for row names. Adding a plain int to a string literal would move the
// pointer instead of appending digits, so the loops below go through this.
juce::String num (int n) { return juce::String (n); }

// Defines the rows of the main page, strummer, riffer and tab player. Row names act as keys as
// well as labels, so changing the spelling of one is more than a cosmetic edit.
void addPerformanceRows (RowBuilder& b)
{
    // Main page.
    b.f (R::mMic1Vol, "M-Mic 1 Vol", 0, 2, 0.6f, "Mic 1 Volume");
    b.f (R::mMic2Vol, "M-Mic 2 Vol", 0, 2, 0.3f, "Mic 2 Volume");
    b.f (R::mMasterVol, "M-Master Vol", 0, 2, 0.9f, "Master Volume");
    b.f (R::mPan, "M-Pan", -100, 100, 0, "Pan");
    // A choice between two modes is an integer row from 0 to 1, not an on/off row, so its off
    // value stays 0 and its range is a real one.
    b.i (R::mAccMode, "M-Acc Mode", 0, 1, 1, help ("Accentuate Mode Switch", { "When articulation is Sustain and mode is AH, notes of velocity 127 will be Artificial Harmonic. When mode is POP, notes of velocity 127 will be Pop." }));
    b.f (R::mPickARatio, "M-Pick A Ratio", 1, 3, 1, "Grainy");
    b.f (R::mPickAHum, "M-Pick A Hum", 0, 2, 0, "Random Grainy");
    b.f (R::mPtGain, "M-PT Gain", 0, 2, 0, "Pick Touch Noise Gain");
    b.f (R::mDoublingWid, "M-Doubling Wid", 10, 50, 15, "Doubling Width");
    // On/off rows made with t() have -1 as both minimum and maximum, so their defaults of 0 or 1
    // lie outside the range. Clamping such a value to min and max would turn it into -1; code that
    // uses the range has to treat these rows separately.
    b.t (R::mDoublingTog, "M-Doubling Tog", 0, "Doubling Toggle");
    b.f (R::mRelGain, "M-Rel Gain", 0, 2, 0.3f, "Release Sound Gain");   // started at 0.6: startValues()
    b.f (R::mFxGain, "M-Fx Gain", 0, 2, 1, "Fx Sound Gain");
    b.f (R::mFrGain, "M-FR Gain", 0, 2, 0.3f, "Fret Sound(Release) Gain"); // started at 0.5: startValues()
    b.t (R::mFretSound, "M-Fret Sound", 1, "Fret Sound Toggle");
    b.f (R::mFadeIn, "M-Fade In", 0, 10, 0, "Extra Fade In/Attack Time");
    b.i (R::mCapo, "M-Capo", 0, 11, 0, help ("Capo", { "Shifts all incoming notes without need to change original." }));
    b.f (R::mPitchBend, "M-Pitch Bend", -1, 1, 0, help ("Pitch Bender", { "If you want to bend open string or multiple notes, open Settings Panel to toggle on Poly Bender." }));
    b.f (R::mVibrato, "M-Vibrato", 0, 1, 0, help ("Manual Vibrato Wheel", { "If you want to vibrate automatically, open Settings Panel to toggle on Auto Mod." }));

    // Strummer and strum-pattern sequencer.
    b.t (R::sStrumToggle, "S-Strum Toggle", 0, "Strum Mode Toggle(Note C#6 Vel 64-127:On; Vel 1-63:Off)");
    b.i (R::sStrumTMode, "S-Strum T Mode", 0, 1, 0, help ("Strum Time Mode Switch", { "When Strum Time is 1000ms, in Each Mode every interval between chord notes is 1000ms while in All Mode intervals are altogether 1000ms." }));
    // The lowest strum time is 1, not 0. The tooltip's rule that a higher velocity gives a shorter
    // time therefore ends at 1.
    b.i (R::sStrumTime, "S-Strum Time", 1, 1000, 29, help ("Strum Time(Strum Mode Note C#5)", { "Controls how fast pick crosses strings. C#5 can control Strum Time. Higher the velocity, shorter the time." }));
    b.i (R::sAdsrSwitch, "S-ADSR Switch", 0, 1, 0, "Switch Strum ADSR between Body Resonance and Mute Depth");
    b.f (R::sBodyResponse, "S-Body Response", 0.1f, 16, 8, help ("Body Resonance", { "Simulates open strum, higher the value longer the ringing time." }));
    b.f (R::sMuteDepth, "S-Mute Depth", 60, 1000, 500, help ("Mute Depth", { "Simulates mute strum, lower the value greater the depth" }));
    b.f (R::sStrokeVol, "S-Stroke Vol", 0, 2, 0.9f, "Stroke Noise Volume");
    b.i (R::sHumStAll, "S-Hum ST All", 0, 100, 0, help ("Strum Time Humanization(All)", { "Applies random change to total strum time." }));
    b.i (R::sHumStEach, "S-Hum ST Each", 0, 100, 0, help ("Strum Time Humanization(Each)", { "Alters the timing of chord notes without affecting total strum time." }));
    b.i (R::sHumStrumVel, "S-Hum Strum Vel", 0, 50, 0, "Strum Velocity Humanization");
    b.i (R::sChordMode, "S-Chord Mode", 0, 1, 0,
         help ("Switch Chord Mode between Select Mode and Detect Mode(Strum Mode Note D5 Vel 64-127:Detect Mode; Vel 1-63:Select Mode)",
               { "Select Mode: Provides 24 chord slots. Every chord slot can be customized by setting root note, type and position, altogether 540 variations available. You can also customize by clicking on the fretboard above. Press C1-B2 to switch to chord slot 1-24 respectively.",
                 "Detect Mode: Detects chord pressed by users within C1-B2 and switch to corresponding preset. Root note must be within C1-B1. Chord Inversion is supported. Different inversions will be mapped to different positions. Pressing C1-B1 or C2-B2 solely can make a slash chord based on current.",
                 "Chord switch with high velocity will mute the ringing of previous chord." }));
    b.i (R::sTranspose, "S-Transpose", 0, 11, 0, "Transpose Whole Chord Bank");
    b.t (R::sSeqSyncTog, "S-SEQ Sync Tog", 1, "SEQ Sync Toggle");
    b.f (R::sSeqSwing, "S-SEQ Swing", 0, 100, 0, "SEQ Swing");
    // The sequencer's quantize and time signature hold the index of a choice, not a musical value:
    // 0 to 6 gives seven choices, and the default 2 is the third. The order of the choices
    // elsewhere has to match.
    b.i (R::sSeqQuantize, "S-SEQ Quantize", 0, 6, 2, "SEQ Quantize");
    b.i (R::sSeqTimeSig, "S-SEQ Time Sig", 0, 5, 2, "SEQ Time Signature");

    // Riffer and its dice generator.
    b.t (R::rFeedback, "R-Feedback", 1, "Riff Acoustic Feedback Toggle");
    b.t (R::rMetronome, "R-Metronome", 1, "Riff Metronome Toggle");
    b.i (R::rSwing, "R-Swing", 0, 100, 0, "Riff Swing");
    b.i (R::rVelHum, "R-Vel Hum", 0, 50, 0, "Riff Velocity Humanization");
    // The riffer's proportions run in ten steps from 0 to 9, while the tab player's run from 0 to
    // 100. Both start at the top of their range, but a value cannot be carried from one to the
    // other without rescaling.
    b.i (R::rVelProp, "R-Vel Prop", 0, 9, 9, help ("Riff Velocity Proportion", { "Controls the percentage of original velocity with which to play." }));
    b.i (R::rInsertVel, "R-Insert Vel", 1, 127, 80, "Default Insert Note Velocity");
    b.i (R::rDuration, "R-Duration", 0, 9, 9, " Riff Note Duration Proportion");
    b.t (R::rSyncToggle, "R-Sync Toggle", 0, "Riff Sync Toggle");
    // Eleven choices, against six for the strum sequencer's time signature, so the two indices
    // must not share one unchecked list even though both start at 2.
    b.i (R::rTimeSig, "R-Time Sig", 0, 10, 2, "Global Riff Time Signature");
    b.i (R::rQuantize, "R-Quantize", 0, 6, 2, "Global Riff Quantize");
    b.i (R::rTheme, "R-Theme", 0, 1, 1, "Theme");
    b.i (R::rScoreDisplay, "R-Score Display", 0, 1, 0, "Score Line Display");
    // Minimum and maximum are both 0, so this row can hold one value only. Anything that divides
    // by the width of the range must allow for a width of zero.
    b.i (R::rMetronomeSnd, "R-Metronome Snd", 0, 0, 0, "Metronome Sound");
    b.i (R::rMetronomeVel, "R-Metronome Vel", 1, 127, 100, "Metronome Velocity");
    b.i (R::rDiceNumbers, "R-Dice Numbers", 0, 16, 7, "Number of notes to generate. In time signatures other than 4/4, the same ratio will be kept.");
    b.i (R::rDiceKey, "R-Dice Key", 0, 11, 9, "Root Note");
    b.i (R::rDiceStyle, "R-Dice Style", 0, 3, 0, "Notes and Groove Style");
    b.i (R::rDiceVelVar, "R-Dice Vel Var", 0, 10, 4, "Velocity Variation Range");
    b.t (R::rDiceRecord, "R-Dice Record", 1, "Record: Midi input on/off");

    // Tab player.
    b.t (R::tSyncToggle, "T-Sync Toggle", 1, "Tab Sync Toggle");
    b.t (R::tLoopToggle, "T-Loop Toggle", 0, help ("Tab Loop Toggle", { "When toggled on, tab will start over again when it reaches end. When toggled off, tab will stop." }));
    b.i (R::tVelProp, "T-Vel Prop", 0, 100, 100, help ("Tab Velocity Proportion", { "Controls the percentage of original velocity with which to play." }));
    b.i (R::tVelHum, "T-Vel Hum", 0, 50, 0, "Tab Velocity Humanization");
    b.i (R::tSwing, "T-Swing", 0, 100, 0, "Tab Swing");
    b.i (R::tStrumTProp, "T-Strum T Prop", 0, 100, 100, help ("Tab Strum Time Proportion", { "When not set to Fixed by Strumm, Controls the percentage of original strum time with which to play." }));
    b.t (R::tFixedByStrum, "T-Fixed by Strum", 0, help ("Tab Fixed by Strum Toggle", { "When toggled on, strum time will be fixed by Strum Time knob on Strummer Panel." }));
}

// Defines the compressor, equaliser, delay and reverb. The numbered families are written in loops
// that step through the enum from the family's first row, so the rows of a family must stay next
// to each other and in ascending order there.
void addEffectsRackRows (RowBuilder& b)
{
    b.s (R::fxBypassed, "FX-Bypassed", 1, "Click To Bypass");

    // Compressor.
    b.s (R::fxCompToggle, "FX-Comp-Toggle", 0, "ON/OFF");
    b.f (R::fxCompAttackTime, "FX-Comp-AttackTime", 0.1f, 100, 5, "Attack Time");
    b.f (R::fxCompReleaseTime, "FX-Comp-ReleaseTime", 10, 1000, 500, "Release Time");
    b.s (R::fxCompSoftKnee, "FX-Comp-SoftKnee", -1, "Soft/Hard Knee");
    // The range stops at -59.9 while the send levels of the delay and reverb go down to -60, so
    // the lower limits are not interchangeable.
    b.f (R::fxCompThres, "FX-Comp-Thres", -59.9f, 0, -18, "Threshold");
    b.f (R::fxCompRatio, "FX-Comp-Ratio", 1, 8, 2, "Ratio");
    b.s (R::fxCompRMSDetection, "FX-Comp-RMSDetection", -1, "Peak/RMS Detection");
    b.s (R::fxCompAutoGain, "FX-Comp-AutoGain", -1, "Auto Gain");
    b.s (R::fxCompAutoRelease, "FX-Comp-AutoRelease", -1, "Auto Release");
    b.f (R::fxCompMakeupGain, "FX-Comp-MakeupGain", 0, 24, 0, "Gain Makeup");
    b.f (R::fxCompCFAttackTime, "FX-Comp-CFAttackTime", 0.01f, 10, 0.2f, "Attack Time for Level Detection");
    b.f (R::fxCompCFReleaseTime, "FX-Comp-CFReleaseTime", 0.1f, 500, 1, "Release Time for Level Detection");

    // Equaliser: switch, output gain and eight bands; band 1 starts placed and on.
    b.s (R::fxEqToggle, "FX-EQ-Toggle", 0, "ON/OFF");
    b.f (R::fxEqMakeupGain, "FX-EQ-MakeupGain", -18, 18, 0, "Gain Makeup");
    for (int band = 0; band < 8; ++band)
    {
        // Names count from 1 while the loop counts from 0: band 0 produces FX-EQ-Freq1 and band 7
        // produces FX-EQ-Freq8.
        const auto n = num (band + 1);
        const bool first = band == 0;
        // These rows call add() directly because f() and i() accept only a literal name, not one
        // put together at run time. Band 7 lands on fxEqFilterType1 + 7, the eighth row of the
        // family.
        b.add (R::fxEqFilterType1 + band, "FX-EQ-FilterType" + n, kInt, 0, 4, 2, "Filter Type");
        // Band 1 starts at 1000 and the other seven at 20, the bottom of the range. The lower
        // limit must stay above zero if the value is to be placed on a logarithmic scale.
        b.add (R::fxEqFreq1 + band, "FX-EQ-Freq" + n, kLog, 20, 20000, first ? 1000.0f : 20.0f, "Cutoff Frequency");
        b.add (R::fxEqQ1 + band, "FX-EQ-Q" + n, kFloat, 0.1f, 40, 1, "Q");
        b.add (R::fxEqGain1 + band, "FX-EQ-Gain" + n, kFloat, -18, 18, 0, "Gain");
        b.add (R::fxEqOrder1 + band, "FX-EQ-Order" + n, kInt, 1, 6, 2, "Order");
        // Activated and Enabled are separate flags that start out equal: 1 for band 1 and 0 for
        // the others. s() is usable here because, unlike t(), it takes a built name.
        b.s (R::fxEqActivated1 + band, "FX-EQ-Activated" + n, first ? 1.0f : 0.0f, "EQ Activation Flag");
        b.s (R::fxEqEnabled1 + band, "FX-EQ-Enabled" + n, first ? 1.0f : 0.0f, "EQ Enabled Flag");
    }

    // Delay: the whole delay, then six lines. Lines 1 and 2 spell four families
    // with a hyphen, lines 3 to 6 without; both spellings are file keys.
    b.s (R::fxDelayToggle, "FX-Delay-Toggle", 0, "ON/OFF");
    b.i (R::fxDelayGrid, "FX-Delay-Grid", 0, 17, 4, "Grid");
    // Same range as the send to the reverb on the next row, but a different start: -12 here, -6
    // there.
    b.f (R::fxDelaySend, "FX-Delay-Send", -60, 6, -12, "Send Level");
    b.f (R::fxDelaySendReverb, "FX-Delay-Send-Reverb", -60, 6, -6, "Reverb Send Level");
    for (int line = 0; line < 6; ++line)
    {
        const auto n = num (line + 1);
        const bool early = line < 2;
        b.s (R::fxDelayActivated1 + line, "FX-Delay-Activated" + n, early ? 1.0f : -1.0f, "Delay Activation Flag");
        b.s (R::fxDelayEnabled1 + line, "FX-Delay-Enabled" + n, early ? 1.0f : 0.0f, "Delay Switch");
        b.add (R::fxDelayTime1 + line, "FX-Delay-Time" + n, kInt, 1, 8, early ? 4.0f : 1.0f, "Number of Slap");
        b.add (R::fxDelayFeedback1 + line, "FX-Delay-Feedback" + n, kFloat, 0, 95, 50, "Feedback");
        // The first two lines start on opposite sides, -20 and 20, and the remaining four in the
        // centre.
        b.add (R::fxDelayPan1 + line, "FX-Delay-Pan" + n, kFloat, -100, 100, line == 0 ? -20.0f : line == 1 ? 20.0f : 0.0f, "PAN");
        b.add (R::fxDelayVolumeGain1 + line, "FX-Delay-VolumeGain" + n, kFloat, -60, 6, 0, "Volume Gain");
        b.s (R::fxDelayHighcutEnabled1 + line, (early ? "FX-Delay-Highcut-Enabled" : "FX-Delay-HighcutEnabled") + n, early ? 1.0f : -1.0f, "Highcut Enable/Disable");
        b.s (R::fxDelayLowcutEnabled1 + line, (early ? "FX-Delay-Lowcut-Enabled" : "FX-Delay-LowcutEnabled") + n, early ? 1.0f : -1.0f, "Lowcut Enable/Disable");
        // The lowest high cut, 1200, lies above the highest low cut, 800, so the two filters of a
        // line cannot cross at any setting within range.
        b.add (R::fxDelayHighcutFreq1 + line, (early ? "FX-Delay-Highcut-Freq" : "FX-Delay-HighcutFreq") + n, kFloat, 1200, 20000,
               line == 0 ? 8000.0f : line == 1 ? 9000.0f : 3000.0f, "Highcut Frequency");
        b.add (R::fxDelayLowcutFreq1 + line, (early ? "FX-Delay-Lowcut-Freq" : "FX-Delay-LowcutFreq") + n, kFloat, 20, 800,
               early ? 100.0f : 150.0f, "Lowcut Frequency");
    }

    // Reverb.
    b.s (R::fxReverbToggle, "FX-Reverb-Toggle", 1, "ON/OFF");
    b.s (R::fxReverbBassGainEnabled, "FX-Reverb-BassGainEnabled", 0, "Bass Gain Enable/Disable");
    b.s (R::fxReverbTrebleGainEnabled, "FX-Reverb-TrebleGainEnabled", 0, "Treble Gain Enable/Disable");
    b.i (R::fxReverbIRType, "FX-Reverb-IRType", 0, 3, 2, "IR Type");
    // Size starts at 1, so zero is outside its range, whereas the pre-delay below may be 0.
    b.i (R::fxReverbSize, "FX-Reverb-Size", 1, 150, 100, "Size");
    b.i (R::fxReverbPreDelay, "FX-Reverb-PreDelay", 0, 500, 0, "Pre-Delay");
    b.f (R::fxReverbBassGain, "FX-Reverb-BassGain", -18, 18, 0, "Bass Gain");
    b.f (R::fxReverbTrebleGain, "FX-Reverb-TrebleGain", -18, 18, 0, "Treble Gain");
    b.f (R::fxReverbVolumeGain, "FX-Reverb-VolumeGain", -60, 20, 0, "Volume Gain");
    b.f (R::fxReverbSend, "FX-Reverb-Send", -60, 6, -12, "Send");
}

/** The six channels of a three-channel amplifier model, laid out from its base row. */
void addThreeChannelModel (RowBuilder& b, QNGRow base, const juce::String& prefix, float channel1Gain)
{
    // Offset 0 of a block of 22 consecutive rows. The index runs from 0 to 2 and starts at 2, the
    // third choice. The helper fills offsets 0 to 21 without gaps, so the enum must keep this
    // layout for both models that use it.
    b.add (base, prefix + "ChannelIndex", kInt, 0, 2, 2, {});
    for (int c = 1; c <= 3; ++c)
    {
        const auto ch = prefix + "Ch" + num (c) + "-";
        // Channels are stored in reverse, three knobs apiece: channel 3 gets 0, channel 2 gets 3
        // and channel 1 gets 6. Presence, Master and Gain of channel 1 therefore sit at offsets 7,
        // 8 and 9, those of channel 3 at 1, 2 and 3.
        const int knobs = 3 * (3 - c);
        // The mode rows close the block in the same reverse order: channel 3 at offset 19, channel
        // 2 at 20, channel 1 at 21. Channel 1 has two modes, the others three.
        b.add (base + 19 + (3 - c), ch + "Mode", kInt, 0, c == 1 ? 1.0f : 2.0f, 0, {});
        b.add (base + 1 + knobs, ch + "Presence", kFloat, 0, 10, 5, {});
        b.add (base + 2 + knobs, ch + "Master", kFloat, 0, 10, 5, {});
        // Channels 2 and 3 start at full gain in both models; only channel 1 differs, 5 for
        // AMP-Triple and 10 for AMP-Double, which is why it is a parameter.
        b.add (base + 3 + knobs, ch + "Gain", kFloat, 0, 10, c == 1 ? channel1Gain : 10.0f, {});
        // The tone knobs form a second group of nine after the first. Channel 1 has its Bass at 10
        // + 6 = 16 and its Treble at 18, right before the mode rows.
        b.add (base + 10 + knobs, ch + "Bass", kFloat, 0, 10, 5, {});
        b.add (base + 11 + knobs, ch + "Mid", kFloat, 0, 10, 5, {});
        b.add (base + 12 + knobs, ch + "Treble", kFloat, 0, 10, 5, {});
    }
}

// Defines the amplifier models, pedals and cabinet. numAmpModels sets only the upper end of the
// model index and adds no rows, so a new model needs its own rows here as well as a higher count
// in get().
void addAmplifierRows (RowBuilder& b, int numAmpModels)
{
    // These rows have no long name.
    const juce::String none;

    b.s (R::ampEnabled, "AMP-Enabled", 1, none);
    // The index counts from 0, so six models give a range of 0 to 5. With a count of 0 the maximum
    // would be -1, below the minimum.
    b.i (R::ampTypeIndex, "AMP-Type-Index", 0, (float) (numAmpModels - 1), 0, none);

    // "57 Tweed".
    b.f (R::amp57DTone, "AMP-57D-Tone", 1, 12, 6, none);
    b.f (R::amp57DGain, "AMP-57D-Gain", 1, 12, 3.5f, none);
    b.f (R::amp57DMaster, "AMP-57D-Master", 1, 12, 6, none);
    b.s (R::amp57DPreODEnabled, "AMP-57D-PreODEnabled", -1, none);
    // Each model limits the pre-overdrive type to numbers of its own: 0 for 57D, JC120 and
    // Rock800, 1 for 65T, and 2 or 3 for Triple and Double. The numbers do not start again at 0
    // per model, so a type cannot be copied between models unchecked.
    b.i (R::amp57DPreODType, "AMP-57D-PreODType", 0, 0, 0, none);

    // "65 Twang".
    b.f (R::amp65TVolume, "AMP-65T-Volume", 1, 10, 3.5f, none);
    b.f (R::amp65TBass, "AMP-65T-Bass", 1, 10, 5.5f, none);
    b.f (R::amp65TMid, "AMP-65T-Mid", 1, 10, 5.5f, none);
    b.f (R::amp65TTreble, "AMP-65T-Treble", 1, 10, 5.5f, none);
    b.s (R::amp65TBright, "AMP-65T-Bright", -1, none);
    b.s (R::amp65TPreODEnabled, "AMP-65T-PreODEnabled", -1, none);
    b.i (R::amp65TPreODType, "AMP-65T-PreODType", 1, 1, 1, none);
    b.f (R::amp65TPreODDrive, "AMP-65T-PreOD-Drive", 1, 10, 1, none);
    b.f (R::amp65TPreODLevel, "AMP-65T-PreOD-Level", 1, 10, 5.5f, none);
    b.f (R::amp65TMaster, "AMP-65T-Master", 1, 10, 5.5f, none);

    // "Jazz 120".
    b.s (R::ampJc120Bright, "AMP-JC120-Bright", -1, none);
    b.f (R::ampJc120Volume, "AMP-JC120-Volume", 0, 10, 5, none);
    b.f (R::ampJc120Treble, "AMP-JC120-Treble", 0, 10, 5, none);
    b.f (R::ampJc120Mid, "AMP-JC120-Mid", 0, 10, 5, none);
    b.f (R::ampJc120Bass, "AMP-JC120-Bass", 0, 10, 5, none);
    b.f (R::ampJc120Master, "AMP-JC120-Master", 0, 10, 5, none);
    b.f (R::ampJc120Distortion, "AMP-JC120-Distortion", 0, 10, 0, none);
    b.f (R::ampJc120Speed, "AMP-JC120-Speed", 0, 10, 2, none);
    b.f (R::ampJc120Depth, "AMP-JC120-Depth", 0, 10, 3.5f, none);
    b.i (R::ampJc120Chorus, "AMP-JC120-Chorus", 0, 1, 0, none);
    b.i (R::ampJc120PreODType, "AMP-JC120-PreODType", 0, 0, 0, none);
    b.s (R::ampJc120PreODEnabled, "AMP-JC120-PreODEnabled", -1, none);

    // "Lead 800".
    b.f (R::ampRock800Presence, "AMP-Rock800-Presence", 0, 10, 5, none);
    b.f (R::ampRock800Bass, "AMP-Rock800-Bass", 0, 10, 5, none);
    b.f (R::ampRock800Mid, "AMP-Rock800-Mid", 0, 10, 5, none);
    b.f (R::ampRock800Treble, "AMP-Rock800-Treble", 0, 10, 5, none);
    b.f (R::ampRock800Master, "AMP-Rock800-Master", 0, 10, 5, none);
    b.f (R::ampRock800Preamp, "AMP-Rock800-Preamp", 0, 10, 2.5f, none);
    b.s (R::ampRock800PreODEnabled, "AMP-Rock800-PreODEnabled", -1, none);
    b.i (R::ampRock800PreODType, "AMP-Rock800-PreODType", 0, 0, 0, none);

    // "Metal Treble" and "Mesa Double".
    addThreeChannelModel (b, R::ampTripleChannelIndex, "AMP-Triple-", 5.0f);
    // The pre-overdrive rows are not part of the block that addThreeChannelModel fills, so each of
    // the two models has to add them itself.
    b.s (R::ampTriplePreODEnabled, "AMP-Triple-PreODEnabled", -1, none);
    b.i (R::ampTriplePreODType, "AMP-Triple-PreODType", 2, 3, 2, none);
    addThreeChannelModel (b, R::ampDoubleChannelIndex, "AMP-Double-", 10.0f);
    b.s (R::ampDoublePreODEnabled, "AMP-Double-PreODEnabled", -1, none);
    b.i (R::ampDoublePreODType, "AMP-Double-PreODType", 2, 3, 2, none);

    // Pedal knobs.
    b.f (R::pedalChampDrive, "Pedal-Champ-Drive", 0, 10, 0, none);
    b.f (R::pedalChampLevel, "Pedal-Champ-Level", 0, 10, 5, none);
    b.f (R::pedalChampTone, "Pedal-Champ-Tone", 0, 10, 0, none);
    b.f (R::pedalDeluxDrive, "Pedal-Delux-Drive", 0, 10, 10, none);
    b.f (R::pedalDeluxLevel, "Pedal-Delux-Level", 0, 10, 0, none);
    b.f (R::pedal808Tone, "Pedal-808-Tone", 0, 10, 5, none);
    b.f (R::pedal808Drive, "Pedal-808-Drive", 0, 10, 5, none);
    b.f (R::pedal808Level, "Pedal-808-Level", 0, 10, 5, none);
    b.f (R::pedalMt2Dist, "Pedal-MT2-Dist", 0, 10, 8.5f, none);
    b.f (R::pedalMt2Level, "Pedal-MT2-Level", 0, 10, 5, none);
    // The tone knobs of this pedal run from -15 to 15 around 0, while those of Pedal-HM2 run from
    // 0 to 10. A value of 0 is thus the middle here and the bottom there.
    b.f (R::pedalMt2Bass, "Pedal-MT2-Bass", -15, 15, 0, none);
    b.f (R::pedalMt2Mid, "Pedal-MT2-Mid", -15, 15, 0, none);
    b.f (R::pedalMt2MidFreq, "Pedal-MT2-MidFreq", 200, 5000, 200, none);
    b.f (R::pedalMt2Treble, "Pedal-MT2-Treble", -15, 15, 0, none);
    b.f (R::pedalHm2Dist, "Pedal-HM2-Dist", 0, 10, 10, none);
    b.f (R::pedalHm2Level, "Pedal-HM2-Level", 0, 10, 5, none);
    b.f (R::pedalHm2Bass, "Pedal-HM2-Bass", 0, 10, 0, none);
    b.f (R::pedalHm2Treble, "Pedal-HM2-Treble", 0, 10, 0, none);

    // Cabinet and mixer.
    b.i (R::ampCabinetTypeIndex, "AMP-Cabinet Type Index", 0, 6, 0, none);
    // Eight choices from 0 to 7, and both microphones start on index 1, the second one. The
    // cabinet type has seven choices and starts on its first.
    b.i (R::ampCabinetMic1Index, "AMP-Cabinet Mic1 Index", 0, 7, 1, none);
    b.i (R::ampCabinetMic2Index, "AMP-Cabinet Mic2 Index", 0, 7, 1, none);
    b.f (R::ampCabinetMic1Pan, "AMP-Cabinet Mic1 Pan", -100, 100, 0, none);
    b.f (R::ampCabinetMic2Pan, "AMP-Cabinet Mic2 Pan", -100, 100, 0, none);
    b.f (R::ampCabinetRoomPan, "AMP-Cabinet Room Pan", -100, 100, 0, none);
    b.f (R::ampCabinetDiDelay, "AMP-Cabinet DI Delay", 0, 5, 0, none);
    b.f (R::ampCabinetPan, "AMP-Cabinet Pan", -100, 100, 0, none);
    b.f (R::ampCabinetMic1Gain, "AMP-Cabinet Mic1 Gain", 0, 2, 1, none);
    b.f (R::ampCabinetMic2Gain, "AMP-Cabinet Mic2 Gain", 0, 2, 1, none);
    b.f (R::ampCabinetRoomGain, "AMP-Cabinet Room Gain", 0, 2, 0.75f, none);
    b.f (R::ampCabinetDiGain, "AMP-Cabinet DI Gain", 0, 2, 0.5f, none);
    b.f (R::ampCabinetMaster, "AMP-Cabinet Master", 0, 2, 1, none);
    b.s (R::ampCabinetMic1Inverted, "AMP-Cabinet Mic1 Inverted", -1, none);
    b.s (R::ampCabinetMic2Inverted, "AMP-Cabinet Mic2 Inverted", -1, none);
    b.s (R::ampCabinetRoomInverted, "AMP-Cabinet Room Inverted", -1, none);
    b.s (R::ampCabinetDiInverted, "AMP-Cabinet DI Inverted", -1, none);
    b.s (R::ampCabinetMic1Solo, "AMP-Cabinet Mic1 Solo", -1, none);
    b.s (R::ampCabinetMic2Solo, "AMP-Cabinet Mic2 Solo", -1, none);
    b.s (R::ampCabinetRoomSolo, "AMP-Cabinet Room Solo", -1, none);
    b.s (R::ampCabinetDiSolo, "AMP-Cabinet DI Solo", -1, none);
    b.s (R::ampCabinetSolo, "AMP-Cabinet Solo", -1, none);
    b.s (R::ampCabinetMic1Mute, "AMP-Cabinet Mic1 Mute", -1, none);
    // Of the four sources only microphone 1 starts with its mute at -1; this one, the room and the
    // DI start at 1. Their gains still have defaults above zero, so lifting a mute is enough to
    // let the level through.
    b.s (R::ampCabinetMic2Mute, "AMP-Cabinet Mic2 Mute", 1, none);
    b.s (R::ampCabinetRoomMute, "AMP-Cabinet Room Mute", 1, none);
    b.s (R::ampCabinetDiMute, "AMP-Cabinet DI Mute", 1, none);
    b.s (R::ampCabinetMute, "AMP-Cabinet Mute", -1, none);
}

// Defines the playing options, tuning, envelopes and modulation wheel. The mod wheel rows and
// autoLegato are also read by engineRows(), so a default changed here changes the values handed
// out there too.
void addSettingsRows (RowBuilder& b)
{
    // The tooltip spells out the line break and asterisk by hand, in the same form that help()
    // produces.
    b.t (R::sBendMode, "S-Bend Mode", 0, "Bend Mode Toggle\n*When toggled on, use advanced bend method.");
    b.i (R::soundMode, "Sound Mode", 0, 1, 1, "Sound Mode Switch");
    for (int k = 0; k < 6; ++k)
    {
        // Strings count down while rows count up: k = 0 is string 6 on str6Tuner, k = 5 is string
        // 1. The loop for the Open String rows uses the same order.
        const auto n = num (6 - k);
        b.add (R::str6Tuner + k, "Str " + n + " Tuner", kInt, -2, 0, 0, "String " + n + " Tuner");
    }
    b.t (R::openStrFirst, "Open Str First", 0, "Open String First Toggle(Note G#6 Vel 64-127:On; Vel 1-63:Off)\n*Used for high position arpeggio with open strings. When toggled on, note will be played priorly on open strings regardless of Capo Logic.");
    b.t (R::holdPedalTog, "Hold Pedal Tog", 0, "Hold Pedal Toggle\n*If you don't want pedal noise, open Settings Panel to toggle noise off.");
    b.i (R::playMode, "Play Mode", 0, 2, 0, "Play Mode Switch\n*When Keyboard Mode is on, multiple notes can be played on same string simultaneously. When Solo Mode is on, only single note can be played. Both Keyboard Mode and Solo Mode will mute Auto Legato.");
    // Three choices, starting on the middle one, 1.
    b.i (R::autoLegato, "Auto Legato", 0, 2, 1, "Auto Legato Mode Switch(Note D#6 Vel 64-127:LS; Vel 1-63:HP)\n*When two notes on same string overlap and Keyboard/Solo Mode is off, a legato will be automatically made, LS for Legato Slide and HP for Hammer-On & Pull-Off.");
    b.t (R::strokNoiseTog, "Strok Noise Tog", 0, "Stroke Noise Toggle\n*When toggled on, a noise will be added for poly notes.");
    b.i (R::bendRange, "Bend Range", 1, 12, 2, "Bend Range");
    b.t (R::polyBenderTog, "Poly Bender Tog", 0, "Poly Bender Toggle\n*When toggled on, open string and multiple notes can be bended.");
    b.f (R::sModPitchRange, "S-Mod Pitch Range", 0, 300, 50, "Mod Wheel Range");
    b.f (R::sModVolumeRange, "S-Mod Volume Range", 0, 9, 6, "Mod Wheel Range");
    b.f (R::sModTime, "S-Mod Time", 150, 500, 260, "Mod Wheel Time");
    b.t (R::sAutoModTog, "S-Auto Mod Tog", 1, "Auto Mod Wheel Toggle");
    b.i (R::cycleModeSwitch, "Cycle Mode Switch", 0, 2, 0, "Cycle Mode Switch");
    b.t (R::cyclePlusTog, "Cycle Plus Tog", 0, "Cycle Plus Toggle\nWhen toggled on, more cycles will be available for each note.");
    b.t (R::pedalNoiseTog, "Pedal Noise Tog", 1, "Hold Pedal Noise Toggle");
    b.i (R::mCapoLogicSwitch, "M-Capo Logic Switch", 0, 1, 1, "Capo Logic Switch");
    b.i (R::mStartTime, "M-Start Time", 0, 50, 35, "Global Sample Start Time\n*After pick strokes string, it takes around 50ms to get string indeed vibrating. Norvik Zuvaza preserves the moment of stroke, otherwise it will sound like piano.\n*Set Start Time to 50ms and Track Delay of DAWs to 0ms for real-time playing.\n*Set Start Time to 0ms and Track Delay of DAWs to -50ms for playback or export.");
    b.i (R::mAttackTime, "M-Attack Time", 1, 9000, 1, "Global Sample Attack Time\n");
    b.i (R::mDecayTime, "M-Decay Time", 1, 9000, 500, "Global Sample Decay Time\n");
    b.f (R::mSustainDb, "M-Sustain DB", -99, 0, 0, "Global Sample Sustan DB\n");
    // The default equals the lower limit of 50, so the release can only be made longer. Attack and
    // decay may go down to 1.
    b.i (R::mReleaseTime, "M-Release Time", 50, 9000, 50, "Global Sample Release Time\n");

    // Envelope of the modulation wheel.
    b.f (R::sModStartTime, "S-Mod Start Time", 0, 1000, 260, "Mod Wheel Start Time");
    b.f (R::sModAttackTime, "S-Mod Attack Time", 10, 1000, 750, "Mod Wheel Attack Time");
    b.f (R::sModHoldTime, "S-Mod Hold Time", 10, 1000, 500, "Mod Wheel Hold Time");
    b.f (R::sModDecayTime, "S-Mod Decay Time", 10, 5000, 500, "Mod Wheel Decay Time");
    b.f (R::sModSustain, "S-Mod Sustain", 0, 100, 0, "Mod Wheel Sustain");
}

// Defines the marker row, the chord bank and the remaining states. Being added here does not hide
// a row from the host; that depends on its place in the enum and on isHiddenFromHost().
void addInternalRows (RowBuilder& b)
{
    // The boundary marker takes up a table slot of its own and needs an entry, or the completeness
    // check in get() would fail. It is not less than itself, so its host flag is false.
    b.i (R::numHostParams, "Num Host Params", -1, -1, -1, {});

    // Chord bank: 24 slots, then the detected chord, in three families.
    for (int k = 0; k < 24; ++k)
    {
        const auto n = num (k + 1);
        // Root, Type and Pos are three separate runs of 24 rows, not 24 groups of three. Slot 5 is
        // k = 4 and uses sChordRoot1 + 4, sChordType1 + 4 and sChordPos1 + 4.
        b.add (R::sChordRoot1 + k, "S-Chord Root " + n, kInt, 0, 11, 0, "Chord " + n + " Root");
        b.add (R::sChordType1 + k, "S-Chord Type " + n, kInt, 0, 30, 0, "Chord " + n + " Type");
        b.add (R::sChordPos1 + k, "S-Chord Pos " + n, kInt, 0, 2, 0, "Chord " + n + " Pos");
    }
    // The detected chord has the same three ranges as a slot: 12 roots, 31 types and 3 positions.
    // A change to a slot's range should be made here as well, to keep the two in step.
    b.i (R::sDtChordR, "S-Dt Chord R", 0, 11, 0, "Detected Chord Root");
    b.i (R::sDtChordT, "S-Dt Chord T", 0, 30, 0, "Detected Chord Type");
    b.i (R::sDtChordP, "S-Dt Chord P", 0, 2, 0, "Detected Chord Pos");

    // Bass and Treble reach 12, one past the highest root of 11, and start on that extra value.
    // Using them as an index into twelve notes without a check would run past the end.
    b.i (R::sDtChordBass, "S-Dt Chord Bass", 0, 12, 12, "Detected Chord Bass");
    b.i (R::sDtChordTreble, "S-Dt Chord Treble", 0, 12, 12, "Detected Chord Treble");
    // The false at the end clears resetAllowed. It marks rows that hold a selection, page, tempo
    // mode or running playback, as opposed to a sound setting.
    b.i (R::sChordIndex, "S-Chord Index", 0, 23, 0, "Select Chord", false);
    b.i (R::sChordPage, "S-Chord Page", 0, 1, 0, "Chord Page Index", false);
    b.i (R::sPatternIndex, "S-Pattern Index", 0, 7, 0, "Select Pattern", false);
    b.i (R::sTempoMode, "S-TempoMode", 0, 2, 0, "Change SEQ play tempo", false);
    b.t (R::sSeqPlayTog, "S-SEQ Play Tog", 0, "SEQ Play Toggle", false);
    b.t (R::rPlayToggle, "R-Play Toggle", 0, "Riff Play Toggle(Note A#6 Vel 64-127:On; Vel 1-63:Off)", false);
    b.t (R::tPlayToggle, "T-Play Toggle", 0, help ("Tab Play Toggle(Note A6 Vel 64-127:On; Vel 1-63:Off)", { "Use A6 to control tab play when exporting." }), false);
    // Unlike the play toggles above, this one leaves resetAllowed at true.
    b.t (R::tPlaybackToggle, "T-Playback Toggle", 0, help ("Host Playback Toggle", { "When toggled on, tab can respond to host playback." }));
    b.i (R::tTrackIndex, "T-Track Index", 0, 15, 0, "Select Track", false);
    b.i (R::masterTune, "Master Tune", 430, 450, 440, "Master Tune");
    b.i (R::maxVoices, "Max Voices", 32, 128, 128, help ("Max Voices", { "Defines the maximum number of voices which can be played simultaneously. Voices will be forced stop if the number goes beyond maximum." }));
    b.f (R::velSensitivity, "Vel Sensitivity", 25, 100, 100, "Velocity Sensitivity");
    b.i (R::offVelocity, "Off Velocity", 0, 127, 65, help ("Off Velocity", { "Note Off Velocity." }));
    b.t (R::autoOffVelocity, "Auto Off Velocity", 1, help ("Auto Off Velocity Toggle", { "When toggled on, all note off velocity is set to a fixed value (Off Velocity)." }));
    for (int k = 0; k < 6; ++k)
    {
        const auto s = num (6 - k);
        // Has the range that t() would give, but goes through add() because t() takes only a
        // literal name. All six strings start at 1.
        b.add (R::openString6 + k, "Open String " + s, kBool, -1, -1, 1,
               "Open String First - String " + s + "\n*Determines if the string will be examined when Open String First is toggled on.");
    }
    b.f (R::mFeedback, "M-Feedback", 0, 5, 2, "Feedback Time");
    b.f (R::mOctave, "M-Octave", 0, 10, 2, "Octave Time");
}
} // namespace

namespace
{
/** Rows first to last, both included. */
struct RowSpan
{
    QNGRow first, last;
};

// Compares by enum order with both ends included, so a span of one row names it twice. A new enum
// entry placed between two ends joins that span without an edit to the list. A span whose first
// row comes after its last matches nothing.
bool inSpans (std::span<const RowSpan> spans, QNGRow row) noexcept
{
    for (auto& r : spans)
        if (row >= r.first && row <= r.last)
            return true;

    return false;
}
} // namespace

// Tells whether a row is withheld from the host. add() calls this while get() is still building
// its static table, so it must not call get() itself: entering that initialisation again is
// undefined behaviour. The answer matters only for rows before numHostParams.
bool QNGParameterRows::isHiddenFromHost (QNGRow row) noexcept
{
    // Rows that only the pages and the engine change.
    static constexpr RowSpan spans[] = {
        { R::mPtGain, R::mPtGain },
        { R::mFretSound, R::mFadeIn },
        { R::rVelProp, R::rVelProp },
        { R::rDuration, R::rDuration },
        { R::rTimeSig, R::rMetronomeSnd },
        { R::rDiceRecord, R::rDiceRecord },
        { R::fxCompSoftKnee, R::fxCompSoftKnee },
        { R::fxCompRMSDetection, R::fxCompAutoRelease },
        { R::fxCompCFAttackTime, R::fxCompCFReleaseTime },
        { R::fxEqFilterType1, R::fxEqFilterType8 },
        { R::fxEqOrder1, R::fxEqEnabled8 },
        { R::fxDelayGrid, R::fxDelayGrid },
        { R::fxDelayActivated1, R::fxDelayTime6 },
        { R::fxDelayHighcutEnabled1, R::fxReverbSend },
        { R::ampTypeIndex, R::ampTypeIndex },
        { R::ampCabinetMic1Index, R::ampCabinetTypeIndex },
        { R::sBendMode, R::sBendMode },
        { R::mCapoLogicSwitch, R::mCapoLogicSwitch },
    };
    return inSpans (spans, row);
}

// Tells whether a switch uses -1 instead of 0 for off. It does not check the kind; add() does
// that. As it runs during the construction of the table, it must stay independent of get().
bool QNGParameterRows::readsMinusOneWhenOff (QNGRow row) noexcept
{
    static constexpr RowSpan spans[] = {
        { R::fxBypassed, R::fxCompToggle },
        { R::fxEqToggle, R::fxEqToggle },
        { R::fxEqActivated1, R::fxDelayToggle },
        { R::fxDelayActivated1, R::fxDelayEnabled6 },
        { R::fxDelayHighcutEnabled1, R::fxDelayLowcutEnabled6 },
        { R::fxReverbToggle, R::fxReverbTrebleGainEnabled },
        { R::ampEnabled, R::ampEnabled },
        { R::amp65TBright, R::amp65TBright },
        { R::amp65TPreODEnabled, R::ampJc120Bright },
        { R::ampRock800PreODEnabled, R::ampRock800PreODEnabled },
        { R::ampCabinetMic1Inverted, R::ampCabinetDiInverted },
        { R::ampCabinetMic1Solo, R::ampCabinetMute },
        { R::ampTriplePreODEnabled, R::ampTriplePreODEnabled },
        { R::ampDoublePreODEnabled, R::ampDoublePreODEnabled },
    };
    return inSpans (spans, row);
}

// Lists the rows whose start differs from the default in the table. mRelGain has 0.3 in its row
// and starts at 0.6; mFrGain has 0.3 and starts at 0.5.
std::span<const QNGParameterRows::StartValue> QNGParameterRows::startValues() noexcept
{
    // The product's own defaults of two gains.
    static constexpr StartValue values[] = { { R::mRelGain, 0.6f }, { R::mFrGain, 0.5f } };
    // The span only points at the array, which has to be static to outlive the call.
    return values;
}

// Gives the value a row starts with. Callers that read defaultValue directly miss the overrides:
// for mRelGain they get 0.3 where this returns 0.6.
float QNGParameterRows::startValue (QNGRow row) noexcept
{
    // The overrides must be searched before the table, which has an entry for these rows too and
    // would otherwise win.
    for (const auto& v : startValues())
        if (v.row == row)
            return v.value;

    // The row is checked before the index is used; a value that is no row yields 0. The call of
    // get() builds the table if this is its first use.
    return QNGRows::isRow (row) ? get()[(size_t) QNGRows::indexOf (row)].defaultValue : 0.0f;
}

std::ostream& operator<< (std::ostream& out, QNGRow row)
{
    // The names are looked up with the same index as the table. A value that is no row prints as
    // "none" and does not index the list.
    return out << (QNGRows::isRow (row) ? QNGRows::names[QNGRows::indexOf (row)].shortName : "none");
}

// Hands the engine the rows it needs by role, paired with their start values, so it can work
// without knowing this table. The reference stays valid until the program's static objects are
// destroyed.
const QNEngineRows& QNGParameterRows::engineRows()
{
    // Built on the first call; the language makes other threads that arrive meanwhile wait. Later
    // calls return the same object, and these are start values, not the current settings.
    static const QNEngineRows rows = []
    {
        // Uses startValue() and not the table's default, so an override added for one of these
        // rows later would reach the engine too. Today none of them has one: modTime, for example,
        // gets 260 straight from the table.
        auto row = [] (QNGRow r) { return QNEngineRows::Row { r, startValue (r) }; };
        QNEngineRows r;
        r.vibratoWheel = row (R::mVibrato);
        r.modPitchRange = row (R::sModPitchRange);
        r.modVolumeRange = row (R::sModVolumeRange);
        r.modTime = row (R::sModTime);
        r.autoModToggle = row (R::sAutoModTog);
        r.modStartTime = row (R::sModStartTime);
        r.modAttackTime = row (R::sModAttackTime);
        r.modHoldTime = row (R::sModHoldTime);
        r.modDecayTime = row (R::sModDecayTime);
        r.modSustain = row (R::sModSustain);
        r.autoLegato = row (R::autoLegato);
        r.chordMode = row (R::sChordMode);
        r.strumToggle = row (R::sStrumToggle);
        r.detectedChordType = row (R::sDtChordT);
        return r;
    }();

    return rows;
}

// Returns the full table in enum order, so a row is found at QNGRows::indexOf of its value. It is
// const and does not change after construction, which lets callers keep references to its entries.
const std::vector<QNGParameterRow>& QNGParameterRows::get()
{
    // The lambda runs once, on the first call. Nothing it calls may come back to get(),
    // startValue() or engineRows(), as these need the finished table.
    static const std::vector<QNGParameterRow> rows = []
    {
        RowBuilder b;
        addPerformanceRows (b);
        addEffectsRackRows (b);
        // Six amplifier models: "57 Tweed", "65 Twang", "Jazz 120", "Lead 800",
        // "Metal Treble", "Mesa Double".
        addAmplifierRows (b, 6);
        // These groups could be added in another order with the same result, but leaving one out
        // would leave its slots undefined.
        addSettingsRows (b);
        addInternalRows (b);

        // Catches a row that was added to the enum but not defined above. The quiet form of the
        // assertion still uses the loop variable in release builds, which avoids a warning there.
        for (auto& row : b.rows)
            jassertquiet (row.row != QNGRow::none); // every row defined

        // The explicit move is needed because rows is a member of a local object, which a return
        // statement would otherwise copy.
        return std::move (b.rows);
    }();

    return rows;
}
