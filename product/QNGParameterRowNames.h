/*
 * Expands two macro lists, the rows and the runs, into everything that works on a row by name: an
 * enumeration, a table of short names, a table of runs and, computed from the runs at compile
 * time, the span of indices each row may be moved within. Plain numbers enter through fromIndex,
 * which turns anything outside the table into none, and leave through indexOf. Row arithmetic
 * looks up the precomputed spans, so it costs two array reads instead of a walk over the runs.
 * Range walks consecutive indices and pays no heed to runs. All tables are constants, so no call
 * order or locking is involved, but the row list, the count and the run list have to be changed
 * together.
 */
#pragma once

#include "QNParamRow.h"

#include <cstddef>
#include <iosfwd>
#include <iterator>

/** The names of the instrument's parameter rows.

    X (identifier, index, short name) for each of the 468 rows, in index order.
    QNGRow is the type of a row: an enumeration of these names, which converts
    to the parameter table's QNParamRow; a bare number converts to neither, so
    code that reads or writes a row says QNGRow::mVibrato. QNGParameterRows
    builds every row under its name here, and a unit test checks that each
    entry's short name is the one its row carries.

    Families that repeat (equaliser bands, delay lines, chord slots, strings,
    the amplifier's mixer channels) are laid out in runs, listed in
    QNG_PARAMETER_ROW_RUNS: a row plus an offset addresses the others of its
    run (QNGRow::sChordRoot1 + slot), and an offset that leaves every run the
    row belongs to gives QNGRow::none, which the table ignores (and does not
    compile where the offset is a constant). */
#define QNG_PARAMETER_ROWS(X) \
    X (mMic1Vol, 0, "M-Mic 1 Vol") \
    X (mMic2Vol, 1, "M-Mic 2 Vol") \
    X (mMasterVol, 2, "M-Master Vol") \
    X (mPan, 3, "M-Pan") \
    X (mAccMode, 4, "M-Acc Mode") \
    X (mPickARatio, 5, "M-Pick A Ratio") \
    X (mPickAHum, 6, "M-Pick A Hum") \
    X (mPtGain, 7, "M-PT Gain") \
    X (mDoublingWid, 8, "M-Doubling Wid") \
    X (mDoublingTog, 9, "M-Doubling Tog") \
    X (mRelGain, 10, "M-Rel Gain") \
    X (mFxGain, 11, "M-Fx Gain") \
    X (mFrGain, 12, "M-FR Gain") \
    X (mFretSound, 13, "M-Fret Sound") \
    X (mFadeIn, 14, "M-Fade In") \
    X (mCapo, 15, "M-Capo") \
    X (mPitchBend, 16, "M-Pitch Bend") \
    X (mVibrato, 17, "M-Vibrato") \
    X (sStrumToggle, 18, "S-Strum Toggle") \
    X (sStrumTMode, 19, "S-Strum T Mode") \
    X (sStrumTime, 20, "S-Strum Time") \
    X (sAdsrSwitch, 21, "S-ADSR Switch") \
    X (sBodyResponse, 22, "S-Body Response") \
    X (sMuteDepth, 23, "S-Mute Depth") \
    X (sStrokeVol, 24, "S-Stroke Vol") \
    X (sHumStAll, 25, "S-Hum ST All") \
    X (sHumStEach, 26, "S-Hum ST Each") \
    X (sHumStrumVel, 27, "S-Hum Strum Vel") \
    X (sChordMode, 28, "S-Chord Mode") \
    X (sTranspose, 29, "S-Transpose") \
    X (sSeqSyncTog, 30, "S-SEQ Sync Tog") \
    X (sSeqSwing, 31, "S-SEQ Swing") \
    X (sSeqQuantize, 32, "S-SEQ Quantize") \
    X (sSeqTimeSig, 33, "S-SEQ Time Sig") \
    X (rFeedback, 34, "R-Feedback") \
    X (rMetronome, 35, "R-Metronome") \
    X (rSwing, 36, "R-Swing") \
    X (rVelHum, 37, "R-Vel Hum") \
    X (rVelProp, 38, "R-Vel Prop") \
    X (rInsertVel, 39, "R-Insert Vel") \
    X (rDuration, 40, "R-Duration") \
    X (rSyncToggle, 41, "R-Sync Toggle") \
    X (rTimeSig, 42, "R-Time Sig") \
    X (rQuantize, 43, "R-Quantize") \
    X (rTheme, 44, "R-Theme") \
    X (rScoreDisplay, 45, "R-Score Display") \
    X (rMetronomeSnd, 46, "R-Metronome Snd") \
    X (rMetronomeVel, 47, "R-Metronome Vel") \
    X (rDiceNumbers, 48, "R-Dice Numbers") \
    X (rDiceKey, 49, "R-Dice Key") \
    X (rDiceStyle, 50, "R-Dice Style") \
    X (rDiceVelVar, 51, "R-Dice Vel Var") \
    X (rDiceRecord, 52, "R-Dice Record") \
    X (tSyncToggle, 53, "T-Sync Toggle") \
    X (tLoopToggle, 54, "T-Loop Toggle") \
    X (tVelProp, 55, "T-Vel Prop") \
    X (tVelHum, 56, "T-Vel Hum") \
    X (tSwing, 57, "T-Swing") \
    X (tStrumTProp, 58, "T-Strum T Prop") \
    X (tFixedByStrum, 59, "T-Fixed by Strum") \
    X (fxBypassed, 60, "FX-Bypassed") \
    X (fxCompToggle, 61, "FX-Comp-Toggle") \
    X (fxCompAttackTime, 62, "FX-Comp-AttackTime") \
    X (fxCompReleaseTime, 63, "FX-Comp-ReleaseTime") \
    X (fxCompSoftKnee, 64, "FX-Comp-SoftKnee") \
    X (fxCompThres, 65, "FX-Comp-Thres") \
    X (fxCompRatio, 66, "FX-Comp-Ratio") \
    X (fxCompRMSDetection, 67, "FX-Comp-RMSDetection") \
    X (fxCompAutoGain, 68, "FX-Comp-AutoGain") \
    X (fxCompAutoRelease, 69, "FX-Comp-AutoRelease") \
    X (fxCompMakeupGain, 70, "FX-Comp-MakeupGain") \
    X (fxCompCFAttackTime, 71, "FX-Comp-CFAttackTime") \
    X (fxCompCFReleaseTime, 72, "FX-Comp-CFReleaseTime") \
    X (fxEqToggle, 73, "FX-EQ-Toggle") \
    X (fxEqMakeupGain, 74, "FX-EQ-MakeupGain") \
    X (fxEqFilterType1, 75, "FX-EQ-FilterType1") \
    X (fxEqFilterType2, 76, "FX-EQ-FilterType2") \
    X (fxEqFilterType3, 77, "FX-EQ-FilterType3") \
    X (fxEqFilterType4, 78, "FX-EQ-FilterType4") \
    X (fxEqFilterType5, 79, "FX-EQ-FilterType5") \
    X (fxEqFilterType6, 80, "FX-EQ-FilterType6") \
    X (fxEqFilterType7, 81, "FX-EQ-FilterType7") \
    X (fxEqFilterType8, 82, "FX-EQ-FilterType8") \
    X (fxEqFreq1, 83, "FX-EQ-Freq1") \
    X (fxEqFreq2, 84, "FX-EQ-Freq2") \
    X (fxEqFreq3, 85, "FX-EQ-Freq3") \
    X (fxEqFreq4, 86, "FX-EQ-Freq4") \
    X (fxEqFreq5, 87, "FX-EQ-Freq5") \
    X (fxEqFreq6, 88, "FX-EQ-Freq6") \
    X (fxEqFreq7, 89, "FX-EQ-Freq7") \
    X (fxEqFreq8, 90, "FX-EQ-Freq8") \
    X (fxEqQ1, 91, "FX-EQ-Q1") \
    X (fxEqQ2, 92, "FX-EQ-Q2") \
    X (fxEqQ3, 93, "FX-EQ-Q3") \
    X (fxEqQ4, 94, "FX-EQ-Q4") \
    X (fxEqQ5, 95, "FX-EQ-Q5") \
    X (fxEqQ6, 96, "FX-EQ-Q6") \
    X (fxEqQ7, 97, "FX-EQ-Q7") \
    X (fxEqQ8, 98, "FX-EQ-Q8") \
    X (fxEqGain1, 99, "FX-EQ-Gain1") \
    X (fxEqGain2, 100, "FX-EQ-Gain2") \
    X (fxEqGain3, 101, "FX-EQ-Gain3") \
    X (fxEqGain4, 102, "FX-EQ-Gain4") \
    X (fxEqGain5, 103, "FX-EQ-Gain5") \
    X (fxEqGain6, 104, "FX-EQ-Gain6") \
    X (fxEqGain7, 105, "FX-EQ-Gain7") \
    X (fxEqGain8, 106, "FX-EQ-Gain8") \
    X (fxEqOrder1, 107, "FX-EQ-Order1") \
    X (fxEqOrder2, 108, "FX-EQ-Order2") \
    X (fxEqOrder3, 109, "FX-EQ-Order3") \
    X (fxEqOrder4, 110, "FX-EQ-Order4") \
    X (fxEqOrder5, 111, "FX-EQ-Order5") \
    X (fxEqOrder6, 112, "FX-EQ-Order6") \
    X (fxEqOrder7, 113, "FX-EQ-Order7") \
    X (fxEqOrder8, 114, "FX-EQ-Order8") \
    X (fxEqActivated1, 115, "FX-EQ-Activated1") \
    X (fxEqActivated2, 116, "FX-EQ-Activated2") \
    X (fxEqActivated3, 117, "FX-EQ-Activated3") \
    X (fxEqActivated4, 118, "FX-EQ-Activated4") \
    X (fxEqActivated5, 119, "FX-EQ-Activated5") \
    X (fxEqActivated6, 120, "FX-EQ-Activated6") \
    X (fxEqActivated7, 121, "FX-EQ-Activated7") \
    X (fxEqActivated8, 122, "FX-EQ-Activated8") \
    X (fxEqEnabled1, 123, "FX-EQ-Enabled1") \
    X (fxEqEnabled2, 124, "FX-EQ-Enabled2") \
    X (fxEqEnabled3, 125, "FX-EQ-Enabled3") \
    X (fxEqEnabled4, 126, "FX-EQ-Enabled4") \
    X (fxEqEnabled5, 127, "FX-EQ-Enabled5") \
    X (fxEqEnabled6, 128, "FX-EQ-Enabled6") \
    X (fxEqEnabled7, 129, "FX-EQ-Enabled7") \
    X (fxEqEnabled8, 130, "FX-EQ-Enabled8") \
    X (fxDelayToggle, 131, "FX-Delay-Toggle") \
    X (fxDelayGrid, 132, "FX-Delay-Grid") \
    X (fxDelaySend, 133, "FX-Delay-Send") \
    X (fxDelaySendReverb, 134, "FX-Delay-Send-Reverb") \
    X (fxDelayActivated1, 135, "FX-Delay-Activated1") \
    X (fxDelayActivated2, 136, "FX-Delay-Activated2") \
    X (fxDelayActivated3, 137, "FX-Delay-Activated3") \
    X (fxDelayActivated4, 138, "FX-Delay-Activated4") \
    X (fxDelayActivated5, 139, "FX-Delay-Activated5") \
    X (fxDelayActivated6, 140, "FX-Delay-Activated6") \
    X (fxDelayEnabled1, 141, "FX-Delay-Enabled1") \
    X (fxDelayEnabled2, 142, "FX-Delay-Enabled2") \
    X (fxDelayEnabled3, 143, "FX-Delay-Enabled3") \
    X (fxDelayEnabled4, 144, "FX-Delay-Enabled4") \
    X (fxDelayEnabled5, 145, "FX-Delay-Enabled5") \
    X (fxDelayEnabled6, 146, "FX-Delay-Enabled6") \
    X (fxDelayTime1, 147, "FX-Delay-Time1") \
    X (fxDelayTime2, 148, "FX-Delay-Time2") \
    X (fxDelayTime3, 149, "FX-Delay-Time3") \
    X (fxDelayTime4, 150, "FX-Delay-Time4") \
    X (fxDelayTime5, 151, "FX-Delay-Time5") \
    X (fxDelayTime6, 152, "FX-Delay-Time6") \
    X (fxDelayFeedback1, 153, "FX-Delay-Feedback1") \
    X (fxDelayFeedback2, 154, "FX-Delay-Feedback2") \
    X (fxDelayFeedback3, 155, "FX-Delay-Feedback3") \
    X (fxDelayFeedback4, 156, "FX-Delay-Feedback4") \
    X (fxDelayFeedback5, 157, "FX-Delay-Feedback5") \
    X (fxDelayFeedback6, 158, "FX-Delay-Feedback6") \
    X (fxDelayPan1, 159, "FX-Delay-Pan1") \
    X (fxDelayPan2, 160, "FX-Delay-Pan2") \
    X (fxDelayPan3, 161, "FX-Delay-Pan3") \
    X (fxDelayPan4, 162, "FX-Delay-Pan4") \
    X (fxDelayPan5, 163, "FX-Delay-Pan5") \
    X (fxDelayPan6, 164, "FX-Delay-Pan6") \
    X (fxDelayVolumeGain1, 165, "FX-Delay-VolumeGain1") \
    X (fxDelayVolumeGain2, 166, "FX-Delay-VolumeGain2") \
    X (fxDelayVolumeGain3, 167, "FX-Delay-VolumeGain3") \
    X (fxDelayVolumeGain4, 168, "FX-Delay-VolumeGain4") \
    X (fxDelayVolumeGain5, 169, "FX-Delay-VolumeGain5") \
    X (fxDelayVolumeGain6, 170, "FX-Delay-VolumeGain6") \
    X (fxDelayHighcutEnabled1, 171, "FX-Delay-Highcut-Enabled1") \
    X (fxDelayHighcutEnabled2, 172, "FX-Delay-Highcut-Enabled2") \
    X (fxDelayHighcutEnabled3, 173, "FX-Delay-HighcutEnabled3") \
    X (fxDelayHighcutEnabled4, 174, "FX-Delay-HighcutEnabled4") \
    X (fxDelayHighcutEnabled5, 175, "FX-Delay-HighcutEnabled5") \
    X (fxDelayHighcutEnabled6, 176, "FX-Delay-HighcutEnabled6") \
    X (fxDelayLowcutEnabled1, 177, "FX-Delay-Lowcut-Enabled1") \
    X (fxDelayLowcutEnabled2, 178, "FX-Delay-Lowcut-Enabled2") \
    X (fxDelayLowcutEnabled3, 179, "FX-Delay-LowcutEnabled3") \
    X (fxDelayLowcutEnabled4, 180, "FX-Delay-LowcutEnabled4") \
    X (fxDelayLowcutEnabled5, 181, "FX-Delay-LowcutEnabled5") \
    X (fxDelayLowcutEnabled6, 182, "FX-Delay-LowcutEnabled6") \
    X (fxDelayHighcutFreq1, 183, "FX-Delay-Highcut-Freq1") \
    X (fxDelayHighcutFreq2, 184, "FX-Delay-Highcut-Freq2") \
    X (fxDelayHighcutFreq3, 185, "FX-Delay-HighcutFreq3") \
    X (fxDelayHighcutFreq4, 186, "FX-Delay-HighcutFreq4") \
    X (fxDelayHighcutFreq5, 187, "FX-Delay-HighcutFreq5") \
    X (fxDelayHighcutFreq6, 188, "FX-Delay-HighcutFreq6") \
    X (fxDelayLowcutFreq1, 189, "FX-Delay-Lowcut-Freq1") \
    X (fxDelayLowcutFreq2, 190, "FX-Delay-Lowcut-Freq2") \
    X (fxDelayLowcutFreq3, 191, "FX-Delay-LowcutFreq3") \
    X (fxDelayLowcutFreq4, 192, "FX-Delay-LowcutFreq4") \
    X (fxDelayLowcutFreq5, 193, "FX-Delay-LowcutFreq5") \
    X (fxDelayLowcutFreq6, 194, "FX-Delay-LowcutFreq6") \
    X (fxReverbToggle, 195, "FX-Reverb-Toggle") \
    X (fxReverbBassGainEnabled, 196, "FX-Reverb-BassGainEnabled") \
    X (fxReverbTrebleGainEnabled, 197, "FX-Reverb-TrebleGainEnabled") \
    X (fxReverbIRType, 198, "FX-Reverb-IRType") \
    X (fxReverbSize, 199, "FX-Reverb-Size") \
    X (fxReverbPreDelay, 200, "FX-Reverb-PreDelay") \
    X (fxReverbBassGain, 201, "FX-Reverb-BassGain") \
    X (fxReverbTrebleGain, 202, "FX-Reverb-TrebleGain") \
    X (fxReverbVolumeGain, 203, "FX-Reverb-VolumeGain") \
    X (fxReverbSend, 204, "FX-Reverb-Send") \
    X (ampEnabled, 205, "AMP-Enabled") \
    X (ampTypeIndex, 206, "AMP-Type-Index") \
    X (amp57DTone, 207, "AMP-57D-Tone") \
    X (amp57DGain, 208, "AMP-57D-Gain") \
    X (amp57DMaster, 209, "AMP-57D-Master") \
    X (amp57DPreODEnabled, 210, "AMP-57D-PreODEnabled") \
    X (amp65TVolume, 211, "AMP-65T-Volume") \
    X (amp65TTreble, 212, "AMP-65T-Treble") \
    X (amp65TMid, 213, "AMP-65T-Mid") \
    X (amp65TBass, 214, "AMP-65T-Bass") \
    X (amp65TBright, 215, "AMP-65T-Bright") \
    X (amp65TPreODDrive, 216, "AMP-65T-PreOD-Drive") \
    X (amp65TPreODLevel, 217, "AMP-65T-PreOD-Level") \
    X (amp65TMaster, 218, "AMP-65T-Master") \
    X (amp65TPreODEnabled, 219, "AMP-65T-PreODEnabled") \
    X (ampJc120Bright, 220, "AMP-JC120-Bright") \
    X (ampJc120Volume, 221, "AMP-JC120-Volume") \
    X (ampJc120Treble, 222, "AMP-JC120-Treble") \
    X (ampJc120Mid, 223, "AMP-JC120-Mid") \
    X (ampJc120Bass, 224, "AMP-JC120-Bass") \
    X (ampJc120Master, 225, "AMP-JC120-Master") \
    X (ampJc120Distortion, 226, "AMP-JC120-Distortion") \
    X (ampJc120Speed, 227, "AMP-JC120-Speed") \
    X (ampJc120Depth, 228, "AMP-JC120-Depth") \
    X (ampJc120Chorus, 229, "AMP-JC120-Chorus") \
    X (ampRock800Presence, 230, "AMP-Rock800-Presence") \
    X (ampRock800Bass, 231, "AMP-Rock800-Bass") \
    X (ampRock800Mid, 232, "AMP-Rock800-Mid") \
    X (ampRock800Treble, 233, "AMP-Rock800-Treble") \
    X (ampRock800Master, 234, "AMP-Rock800-Master") \
    X (ampRock800Preamp, 235, "AMP-Rock800-Preamp") \
    X (ampRock800PreODEnabled, 236, "AMP-Rock800-PreODEnabled") \
    X (ampTripleChannelIndex, 237, "AMP-Triple-ChannelIndex") \
    X (ampTripleCh3Presence, 238, "AMP-Triple-Ch3-Presence") \
    X (ampTripleCh3Master, 239, "AMP-Triple-Ch3-Master") \
    X (ampTripleCh3Gain, 240, "AMP-Triple-Ch3-Gain") \
    X (ampTripleCh2Presence, 241, "AMP-Triple-Ch2-Presence") \
    X (ampTripleCh2Master, 242, "AMP-Triple-Ch2-Master") \
    X (ampTripleCh2Gain, 243, "AMP-Triple-Ch2-Gain") \
    X (ampTripleCh1Presence, 244, "AMP-Triple-Ch1-Presence") \
    X (ampTripleCh1Master, 245, "AMP-Triple-Ch1-Master") \
    X (ampTripleCh1Gain, 246, "AMP-Triple-Ch1-Gain") \
    X (ampTripleCh3Bass, 247, "AMP-Triple-Ch3-Bass") \
    X (ampTripleCh3Mid, 248, "AMP-Triple-Ch3-Mid") \
    X (ampTripleCh3Treble, 249, "AMP-Triple-Ch3-Treble") \
    X (ampTripleCh2Bass, 250, "AMP-Triple-Ch2-Bass") \
    X (ampTripleCh2Mid, 251, "AMP-Triple-Ch2-Mid") \
    X (ampTripleCh2Treble, 252, "AMP-Triple-Ch2-Treble") \
    X (ampTripleCh1Bass, 253, "AMP-Triple-Ch1-Bass") \
    X (ampTripleCh1Mid, 254, "AMP-Triple-Ch1-Mid") \
    X (ampTripleCh1Treble, 255, "AMP-Triple-Ch1-Treble") \
    X (ampTripleCh3Mode, 256, "AMP-Triple-Ch3-Mode") \
    X (ampTripleCh2Mode, 257, "AMP-Triple-Ch2-Mode") \
    X (ampTripleCh1Mode, 258, "AMP-Triple-Ch1-Mode") \
    X (ampDoubleChannelIndex, 259, "AMP-Double-ChannelIndex") \
    X (ampDoubleCh3Presence, 260, "AMP-Double-Ch3-Presence") \
    X (ampDoubleCh3Master, 261, "AMP-Double-Ch3-Master") \
    X (ampDoubleCh3Gain, 262, "AMP-Double-Ch3-Gain") \
    X (ampDoubleCh2Presence, 263, "AMP-Double-Ch2-Presence") \
    X (ampDoubleCh2Master, 264, "AMP-Double-Ch2-Master") \
    X (ampDoubleCh2Gain, 265, "AMP-Double-Ch2-Gain") \
    X (ampDoubleCh1Presence, 266, "AMP-Double-Ch1-Presence") \
    X (ampDoubleCh1Master, 267, "AMP-Double-Ch1-Master") \
    X (ampDoubleCh1Gain, 268, "AMP-Double-Ch1-Gain") \
    X (ampDoubleCh3Bass, 269, "AMP-Double-Ch3-Bass") \
    X (ampDoubleCh3Mid, 270, "AMP-Double-Ch3-Mid") \
    X (ampDoubleCh3Treble, 271, "AMP-Double-Ch3-Treble") \
    X (ampDoubleCh2Bass, 272, "AMP-Double-Ch2-Bass") \
    X (ampDoubleCh2Mid, 273, "AMP-Double-Ch2-Mid") \
    X (ampDoubleCh2Treble, 274, "AMP-Double-Ch2-Treble") \
    X (ampDoubleCh1Bass, 275, "AMP-Double-Ch1-Bass") \
    X (ampDoubleCh1Mid, 276, "AMP-Double-Ch1-Mid") \
    X (ampDoubleCh1Treble, 277, "AMP-Double-Ch1-Treble") \
    X (ampDoubleCh3Mode, 278, "AMP-Double-Ch3-Mode") \
    X (ampDoubleCh2Mode, 279, "AMP-Double-Ch2-Mode") \
    X (ampDoubleCh1Mode, 280, "AMP-Double-Ch1-Mode") \
    X (ampCabinetMic1Index, 281, "AMP-Cabinet Mic1 Index") \
    X (ampCabinetMic2Index, 282, "AMP-Cabinet Mic2 Index") \
    X (ampCabinetTypeIndex, 283, "AMP-Cabinet Type Index") \
    X (ampCabinetMic1Pan, 284, "AMP-Cabinet Mic1 Pan") \
    X (ampCabinetMic2Pan, 285, "AMP-Cabinet Mic2 Pan") \
    X (ampCabinetRoomPan, 286, "AMP-Cabinet Room Pan") \
    X (ampCabinetDiDelay, 287, "AMP-Cabinet DI Delay") \
    X (ampCabinetPan, 288, "AMP-Cabinet Pan") \
    X (ampCabinetMic1Gain, 289, "AMP-Cabinet Mic1 Gain") \
    X (ampCabinetMic2Gain, 290, "AMP-Cabinet Mic2 Gain") \
    X (ampCabinetRoomGain, 291, "AMP-Cabinet Room Gain") \
    X (ampCabinetDiGain, 292, "AMP-Cabinet DI Gain") \
    X (ampCabinetMaster, 293, "AMP-Cabinet Master") \
    X (ampCabinetMic1Inverted, 294, "AMP-Cabinet Mic1 Inverted") \
    X (ampCabinetMic2Inverted, 295, "AMP-Cabinet Mic2 Inverted") \
    X (ampCabinetRoomInverted, 296, "AMP-Cabinet Room Inverted") \
    X (ampCabinetDiInverted, 297, "AMP-Cabinet DI Inverted") \
    X (sBendMode, 298, "S-Bend Mode") \
    X (soundMode, 299, "Sound Mode") \
    X (str6Tuner, 300, "Str 6 Tuner") \
    X (str5Tuner, 301, "Str 5 Tuner") \
    X (str4Tuner, 302, "Str 4 Tuner") \
    X (str3Tuner, 303, "Str 3 Tuner") \
    X (str2Tuner, 304, "Str 2 Tuner") \
    X (str1Tuner, 305, "Str 1 Tuner") \
    X (openStrFirst, 306, "Open Str First") \
    X (holdPedalTog, 307, "Hold Pedal Tog") \
    X (playMode, 308, "Play Mode") \
    X (autoLegato, 309, "Auto Legato") \
    X (strokNoiseTog, 310, "Strok Noise Tog") \
    X (bendRange, 311, "Bend Range") \
    X (polyBenderTog, 312, "Poly Bender Tog") \
    X (sModPitchRange, 313, "S-Mod Pitch Range") \
    X (sModVolumeRange, 314, "S-Mod Volume Range") \
    X (sModTime, 315, "S-Mod Time") \
    X (sAutoModTog, 316, "S-Auto Mod Tog") \
    X (cycleModeSwitch, 317, "Cycle Mode Switch") \
    X (cyclePlusTog, 318, "Cycle Plus Tog") \
    X (pedalNoiseTog, 319, "Pedal Noise Tog") \
    X (mCapoLogicSwitch, 320, "M-Capo Logic Switch") \
    X (mStartTime, 321, "M-Start Time") \
    X (mAttackTime, 322, "M-Attack Time") \
    X (mDecayTime, 323, "M-Decay Time") \
    X (mSustainDb, 324, "M-Sustain DB") \
    X (mReleaseTime, 325, "M-Release Time") \
    X (numHostParams, 326, "Num Host Params") \
    X (sChordRoot1, 327, "S-Chord Root 1") \
    X (sChordRoot2, 328, "S-Chord Root 2") \
    X (sChordRoot3, 329, "S-Chord Root 3") \
    X (sChordRoot4, 330, "S-Chord Root 4") \
    X (sChordRoot5, 331, "S-Chord Root 5") \
    X (sChordRoot6, 332, "S-Chord Root 6") \
    X (sChordRoot7, 333, "S-Chord Root 7") \
    X (sChordRoot8, 334, "S-Chord Root 8") \
    X (sChordRoot9, 335, "S-Chord Root 9") \
    X (sChordRoot10, 336, "S-Chord Root 10") \
    X (sChordRoot11, 337, "S-Chord Root 11") \
    X (sChordRoot12, 338, "S-Chord Root 12") \
    X (sChordRoot13, 339, "S-Chord Root 13") \
    X (sChordRoot14, 340, "S-Chord Root 14") \
    X (sChordRoot15, 341, "S-Chord Root 15") \
    X (sChordRoot16, 342, "S-Chord Root 16") \
    X (sChordRoot17, 343, "S-Chord Root 17") \
    X (sChordRoot18, 344, "S-Chord Root 18") \
    X (sChordRoot19, 345, "S-Chord Root 19") \
    X (sChordRoot20, 346, "S-Chord Root 20") \
    X (sChordRoot21, 347, "S-Chord Root 21") \
    X (sChordRoot22, 348, "S-Chord Root 22") \
    X (sChordRoot23, 349, "S-Chord Root 23") \
    X (sChordRoot24, 350, "S-Chord Root 24") \
    X (sDtChordR, 351, "S-Dt Chord R") \
    X (sChordType1, 352, "S-Chord Type 1") \
    X (sChordType2, 353, "S-Chord Type 2") \
    X (sChordType3, 354, "S-Chord Type 3") \
    X (sChordType4, 355, "S-Chord Type 4") \
    X (sChordType5, 356, "S-Chord Type 5") \
    X (sChordType6, 357, "S-Chord Type 6") \
    X (sChordType7, 358, "S-Chord Type 7") \
    X (sChordType8, 359, "S-Chord Type 8") \
    X (sChordType9, 360, "S-Chord Type 9") \
    X (sChordType10, 361, "S-Chord Type 10") \
    X (sChordType11, 362, "S-Chord Type 11") \
    X (sChordType12, 363, "S-Chord Type 12") \
    X (sChordType13, 364, "S-Chord Type 13") \
    X (sChordType14, 365, "S-Chord Type 14") \
    X (sChordType15, 366, "S-Chord Type 15") \
    X (sChordType16, 367, "S-Chord Type 16") \
    X (sChordType17, 368, "S-Chord Type 17") \
    X (sChordType18, 369, "S-Chord Type 18") \
    X (sChordType19, 370, "S-Chord Type 19") \
    X (sChordType20, 371, "S-Chord Type 20") \
    X (sChordType21, 372, "S-Chord Type 21") \
    X (sChordType22, 373, "S-Chord Type 22") \
    X (sChordType23, 374, "S-Chord Type 23") \
    X (sChordType24, 375, "S-Chord Type 24") \
    X (sDtChordT, 376, "S-Dt Chord T") \
    X (sChordPos1, 377, "S-Chord Pos 1") \
    X (sChordPos2, 378, "S-Chord Pos 2") \
    X (sChordPos3, 379, "S-Chord Pos 3") \
    X (sChordPos4, 380, "S-Chord Pos 4") \
    X (sChordPos5, 381, "S-Chord Pos 5") \
    X (sChordPos6, 382, "S-Chord Pos 6") \
    X (sChordPos7, 383, "S-Chord Pos 7") \
    X (sChordPos8, 384, "S-Chord Pos 8") \
    X (sChordPos9, 385, "S-Chord Pos 9") \
    X (sChordPos10, 386, "S-Chord Pos 10") \
    X (sChordPos11, 387, "S-Chord Pos 11") \
    X (sChordPos12, 388, "S-Chord Pos 12") \
    X (sChordPos13, 389, "S-Chord Pos 13") \
    X (sChordPos14, 390, "S-Chord Pos 14") \
    X (sChordPos15, 391, "S-Chord Pos 15") \
    X (sChordPos16, 392, "S-Chord Pos 16") \
    X (sChordPos17, 393, "S-Chord Pos 17") \
    X (sChordPos18, 394, "S-Chord Pos 18") \
    X (sChordPos19, 395, "S-Chord Pos 19") \
    X (sChordPos20, 396, "S-Chord Pos 20") \
    X (sChordPos21, 397, "S-Chord Pos 21") \
    X (sChordPos22, 398, "S-Chord Pos 22") \
    X (sChordPos23, 399, "S-Chord Pos 23") \
    X (sChordPos24, 400, "S-Chord Pos 24") \
    X (sDtChordP, 401, "S-Dt Chord P") \
    X (sDtChordBass, 402, "S-Dt Chord Bass") \
    X (sDtChordTreble, 403, "S-Dt Chord Treble") \
    X (sChordIndex, 404, "S-Chord Index") \
    X (sChordPage, 405, "S-Chord Page") \
    X (sPatternIndex, 406, "S-Pattern Index") \
    X (sTempoMode, 407, "S-TempoMode") \
    X (sSeqPlayTog, 408, "S-SEQ Play Tog") \
    X (rPlayToggle, 409, "R-Play Toggle") \
    X (tPlayToggle, 410, "T-Play Toggle") \
    X (tPlaybackToggle, 411, "T-Playback Toggle") \
    X (tTrackIndex, 412, "T-Track Index") \
    X (masterTune, 413, "Master Tune") \
    X (maxVoices, 414, "Max Voices") \
    X (velSensitivity, 415, "Vel Sensitivity") \
    X (offVelocity, 416, "Off Velocity") \
    X (autoOffVelocity, 417, "Auto Off Velocity") \
    X (openString6, 418, "Open String 6") \
    X (openString5, 419, "Open String 5") \
    X (openString4, 420, "Open String 4") \
    X (openString3, 421, "Open String 3") \
    X (openString2, 422, "Open String 2") \
    X (openString1, 423, "Open String 1") \
    X (mFeedback, 424, "M-Feedback") \
    X (mOctave, 425, "M-Octave") \
    X (ampCabinetMic1Solo, 426, "AMP-Cabinet Mic1 Solo") \
    X (ampCabinetMic2Solo, 427, "AMP-Cabinet Mic2 Solo") \
    X (ampCabinetRoomSolo, 428, "AMP-Cabinet Room Solo") \
    X (ampCabinetDiSolo, 429, "AMP-Cabinet DI Solo") \
    X (ampCabinetSolo, 430, "AMP-Cabinet Solo") \
    X (ampCabinetMic1Mute, 431, "AMP-Cabinet Mic1 Mute") \
    X (ampCabinetMic2Mute, 432, "AMP-Cabinet Mic2 Mute") \
    X (ampCabinetRoomMute, 433, "AMP-Cabinet Room Mute") \
    X (ampCabinetDiMute, 434, "AMP-Cabinet DI Mute") \
    X (ampCabinetMute, 435, "AMP-Cabinet Mute") \
    X (amp57DPreODType, 436, "AMP-57D-PreODType") \
    X (amp65TPreODType, 437, "AMP-65T-PreODType") \
    X (ampJc120PreODEnabled, 438, "AMP-JC120-PreODEnabled") \
    X (ampJc120PreODType, 439, "AMP-JC120-PreODType") \
    X (ampRock800PreODType, 440, "AMP-Rock800-PreODType") \
    X (ampTriplePreODEnabled, 441, "AMP-Triple-PreODEnabled") \
    X (ampTriplePreODType, 442, "AMP-Triple-PreODType") \
    X (ampDoublePreODEnabled, 443, "AMP-Double-PreODEnabled") \
    X (ampDoublePreODType, 444, "AMP-Double-PreODType") \
    X (pedalChampDrive, 445, "Pedal-Champ-Drive") \
    X (pedalChampLevel, 446, "Pedal-Champ-Level") \
    X (pedalChampTone, 447, "Pedal-Champ-Tone") \
    X (pedalDeluxDrive, 448, "Pedal-Delux-Drive") \
    X (pedalDeluxLevel, 449, "Pedal-Delux-Level") \
    X (pedal808Tone, 450, "Pedal-808-Tone") \
    X (pedal808Drive, 451, "Pedal-808-Drive") \
    X (pedal808Level, 452, "Pedal-808-Level") \
    X (pedalHm2Dist, 453, "Pedal-HM2-Dist") \
    X (pedalHm2Level, 454, "Pedal-HM2-Level") \
    X (pedalHm2Bass, 455, "Pedal-HM2-Bass") \
    X (pedalHm2Treble, 456, "Pedal-HM2-Treble") \
    X (pedalMt2Dist, 457, "Pedal-MT2-Dist") \
    X (pedalMt2Level, 458, "Pedal-MT2-Level") \
    X (pedalMt2Bass, 459, "Pedal-MT2-Bass") \
    X (pedalMt2Mid, 460, "Pedal-MT2-Mid") \
    X (pedalMt2MidFreq, 461, "Pedal-MT2-MidFreq") \
    X (pedalMt2Treble, 462, "Pedal-MT2-Treble") \
    X (sModStartTime, 463, "S-Mod Start Time") \
    X (sModAttackTime, 464, "S-Mod Attack Time") \
    X (sModHoldTime, 465, "S-Mod Hold Time") \
    X (sModDecayTime, 466, "S-Mod Decay Time") \
    X (sModSustain, 467, "S-Mod Sustain")

/** The runs of rows addressed by offset: X (first row, number of rows). Runs
    may nest (the solo and mute switches of the mixer channels inside the run
    of all ten switches); an offset is good when one run holds both ends. */
#define QNG_PARAMETER_ROW_RUNS(X) \
    X (mRelGain, 3)                 /* release, effect and fret noise gains */ \
    X (sChordRoot1, 25)             /* chord slots 0..23 and the detected chord */ \
    X (sChordType1, 25) \
    X (sChordPos1, 25) \
    X (str6Tuner, 6)                /* strings 6 to 1 */ \
    X (openString6, 6) \
    X (fxEqFilterType1, 8)          /* equaliser bands 1 to 8 */ \
    X (fxEqFreq1, 8) \
    X (fxEqQ1, 8) \
    X (fxEqGain1, 8) \
    X (fxEqOrder1, 8) \
    X (fxEqActivated1, 8) \
    X (fxEqEnabled1, 8) \
    X (fxDelayActivated1, 6)        /* delay lines 1 to 6 */ \
    X (fxDelayEnabled1, 6) \
    X (fxDelayTime1, 6) \
    X (fxDelayFeedback1, 6) \
    X (fxDelayPan1, 6) \
    X (fxDelayVolumeGain1, 6) \
    X (fxDelayHighcutEnabled1, 6) \
    X (fxDelayLowcutEnabled1, 6) \
    X (fxDelayHighcutFreq1, 6) \
    X (fxDelayLowcutFreq1, 6) \
    X (ampCabinetMic1Index, 2)      /* microphones 1 and 2 */ \
    X (ampCabinetMic1Pan, 3)        /* microphone 1, microphone 2, room */ \
    X (ampCabinetMic1Gain, 5)       /* microphone 1, microphone 2, room, direct, master */ \
    X (ampCabinetMic1Inverted, 4)   /* microphone 1, microphone 2, room, direct */ \
    X (ampCabinetMic1Solo, 10)      /* the four solos, the cabinet's, the four mutes, the cabinet's */ \
    X (amp57DTone, 3)               /* the heads' knobs, left to right */ \
    X (ampJc120Volume, 9) \
    X (ampRock800Presence, 6) \
    X (ampTripleChannelIndex, 22)   /* the "Metal Treble"'s channel, knobs and modes */ \
    X (ampDoubleChannelIndex, 22)   /* the "Mesa Double"'s channel, knobs and modes */

/** A row of the instrument's parameter table, by name; none is no row. */
enum class QNGRow : int
{
    // Lies just below the first index, so one lower-bound check rejects it wherever an index is
    // tested. It must never be used as an array subscript; the functions below check isRow first.
    none = -1,
// Each enumerator takes its value from the list's index column, not from its place in the list, so
// mVibrato is 17 because its entry says so. A repeated identifier fails to compile, but a repeated
// index would quietly give two names to one row. The short name is unused in this expansion.
#define QNG_ROW_INDEX(identifier, index, shortName) identifier = index,
    QNG_PARAMETER_ROWS (QNG_ROW_INDEX)
#undef QNG_ROW_INDEX
};

// Marks QNGRow as a set of row names for the templates of QNParamRow.h. The specialisation has to
// stand before the first use that would instantiate the trait for QNGRow, so it directly follows
// the enumeration and precedes runOf, which builds a table type from a QNGRow.
template <>
struct QNParamRowNames<QNGRow> : std::true_type
{
};

namespace QNGRows
{
/** Number of rows. */
inline constexpr int count = 468;

/** One entry of the name list: a row and its short name. */
struct Name
{
    // Equals the entry's position in names as long as the list is in index order without gaps;
    // code that looks up names by index depends on that.
    QNGRow row;
    // Points to a string literal, which lives as long as the program: nobody owns or frees it, and
    // it may be kept or passed on freely.
    const char* shortName;
};

// Here the index column goes unused: an entry lands at its position in the list. An entry moved
// out of order would keep its enumerator value but sit at another place in names, so the two would
// no longer agree.
#define QNG_ROW_NAME(identifier, index, shortName) Name { QNGRow::identifier, shortName },
/** Every row and its short name, in index order. */
inline constexpr Name names[] = { QNG_PARAMETER_ROWS (QNG_ROW_NAME) };
#undef QNG_ROW_NAME
// Ties the hand-written count to the list: adding or removing a row without changing count stops
// the build. It compares the number of entries only; swapped entries or a wrong index column pass
// it.
static_assert (std::size (names) == count);

/** A run of rows: the first and how many. */
struct Run
{
    // The lowest index of the run; the others follow it without gaps. For str6Tuner with a count
    // of 6 the run is 300 to 305, that is str6Tuner down to str1Tuner.
    QNGRow first;
    // Includes the first row, so first + count is one past the last row. Inside this struct the
    // name hides the table's own count, which is why the functions below write run.count for one
    // and plain count for the other.
    int count;
};

// The macro's parameter named first is replaced inside QNGRow::first, so the list can give bare
// row names, and a misspelt one fails to compile. Remarks inside the run list have to stay block
// comments: its lines are joined by backslashes, so a double-slash remark would swallow the rest
// of the list.
#define QNG_ROW_RUN(first, n) Run { QNGRow::first, n },
/** The runs of QNG_PARAMETER_ROW_RUNS. */
inline constexpr Run runs[] = { QNG_PARAMETER_ROW_RUNS (QNG_ROW_RUN) };
#undef QNG_ROW_RUN

/** The row at index, or none outside the table: for numbers that arrive from
    outside (a host's parameter index, a stored controller assignment). */
constexpr QNGRow fromIndex (int index) noexcept
{
    // The check comes before the cast because the enumeration's underlying type is int, so the
    // cast would accept any number and yield a value that names no row. Thus 467 gives
    // sModSustain, while 468 and -1 both give none.
    return index >= 0 && index < count ? static_cast<QNGRow> (index) : QNGRow::none;
}

/** The row of a table row, or none outside the table. */
constexpr QNGRow of (QNParamRow row) noexcept
{
    // Goes through fromIndex instead of casting, so an index outside 0 to 467 becomes none here as
    // well and the result can be compared with QNGRow::none alone.
    return fromIndex (row.index());
}

/** The row's index (-1 for none). */
constexpr int indexOf (QNGRow row) noexcept
{
    // A scoped enumeration does not convert to int by itself, so this is the single named way out.
    // Nothing is checked: a value cast from a number outside the table comes back unchanged.
    return static_cast<int> (row);
}

/** True for a row of the table. */
constexpr bool isRow (QNGRow row) noexcept
{
    // Both ends are tested because a QNGRow can hold any int through a cast. Testing against none
    // alone would let a value such as 468 pass and be used as a subscript of the tables below.
    return indexOf (row) >= 0 && indexOf (row) < count;
}

/** True when one run holds both rows. */
constexpr bool inOneRun (QNGRow a, QNGRow b) noexcept
{
    // A row goes with itself even when no run lists it, as with mPan, for which the loop below
    // would find nothing. The isRow test keeps two equal values that are not rows, such as none
    // and none, from counting as a match.
    if (a == b)
        return isRow (a);
    // Searches the list of runs itself and stops at the first one that holds both rows. The order
    // of the two arguments does not matter.
    for (const auto& run : runs)
    {
        // Runs are half-open here: first belongs to the run, first + run.count does not.
        const int first = indexOf (run.first);
        // Both rows are tested against the same run; testing each against the whole list would
        // accept rows of two different runs. fxEqFreq8 (90) and fxEqQ1 (91) are neighbours, yet
        // the runs are 83 to 90 and 91 to 98, so the answer is false. A value of none fails too,
        // since its index is below the start of every run.
        if (indexOf (a) >= first && indexOf (a) < first + run.count && indexOf (b) >= first
            && indexOf (b) < first + run.count)
            return true;
    }
    // Reached for two different rows that share no run, and whenever just one of the two is none.
    return false;
}

/** The widest run that starts at first, as the table's run type (first alone
    when no run starts there). */
constexpr QNParamRowRun runOf (QNGRow first) noexcept
{
    // Starts from the answer for a row without a run: length 1, or 0 when first is not a row, so
    // that none gives an empty run instead of one with a row in it.
    int n = isRow (first) ? 1 : 0;
    // Only a run's first row matches, not a row further inside. ampCabinetMic1Solo gives 10, while
    // ampCabinetMic2Solo, the second row of that same run, gives 1. The comparison with n lets the
    // longest win if several runs start at the same row, whatever their order in the list.
    for (const auto& run : runs)
        if (run.first == first && run.count > n)
            n = run.count;
    // The braces build the table's run type from the named row and the length, which relies on
    // QNGRow being accepted as a row name by the trait specialised above.
    return { first, n };
}

namespace detail
{
    /** For each row, the first and the end of the widest reach of the runs that hold it. */
    struct Reach
    {
        // Lowest index that may be reached from the row, itself included. A short is wide enough
        // because the indices stop at 467.
        short from[count];
        // One past the highest index that may be reached, so it can be as large as 468, the
        // table's size. For sChordRoot1 to sDtChordR the pair is 327 and 352.
        short to[count];
    };

    // Spreads the list of runs into one entry per row, so that an offset can be judged without
    // searching. It takes the lowest start and the highest end over the runs that hold a row,
    // which equals the rule that one run must hold both ends as long as runs are separate or
    // nested. Two runs that overlapped only in part would be joined for the rows they share, and
    // operator+ would then accept steps that inOneRun refuses.
    constexpr Reach makeReach() noexcept
    {
        // The zeros are only a starting value; the next loop overwrites both fields for every row
        // before anything reads them.
        Reach r {};
        // First gives every row a reach of itself alone. This has to come before the runs are
        // applied, because the widening below compares with what is already stored.
        for (int i = 0; i < count; ++i)
        {
            // With the end set to i + 1, a row that no run lists accepts the offset 0 and nothing
            // else: mPan + 0 is mPan, mPan + 1 is none.
            r.from[i] = (short) i;
            // The cast is needed because i + 1 is computed as an int.
            r.to[i] = (short) (i + 1);
        }
        // The order of the runs does not affect the result, since each step only lowers a start or
        // raises an end.
        for (const auto& run : runs)
        {
            // Taken as a number because it serves both as the loop's start and as the value stored
            // for each row of the run.
            const int first = indexOf (run.first);
            // Visits every row of the run, not just the first, so an offset may also be taken from
            // the middle of it. A run reaching past row 467 would index outside the arrays, which
            // a constant evaluation rejects, so such an entry in the list stops the build.
            for (int i = first; i < first + run.count; ++i)
            {
                // Keeps the smaller start, so a short run listed after a longer one around it does
                // not narrow the reach.
                r.from[i] = (short) (first < r.from[i] ? first : r.from[i]);
                // Keeps the larger end, likewise. For fxEqFreq3 (85) the start values 85 and 86
                // become 83 and 91, which allows offsets from -2 to 5.
                r.to[i] = (short) (first + run.count > r.to[i] ? first + run.count : r.to[i]);
            }
        }
        // Returned by value into the constant below; with the current list the runs do not
        // overlap, so each row's reach is one run or the row alone.
        return r;
    }

    // Being constexpr, the table is computed during compilation and can be read in constant
    // expressions, which operator+ needs to work on constants. Being inline, it is one object
    // however many sources include the header.
    inline constexpr Reach reach = makeReach();

    /** Stops a constant evaluation of an offset that leaves its runs. */
    inline void offsetLeavesItsRun() noexcept {}
} // namespace detail

/** A range of consecutive rows, to walk with a range-for. */
class Range
{
public:
    // Holds just what a range-for uses: reading, stepping and comparing. It lacks the member types
    // and the postfix step of a standard iterator, so standard algorithms are not meant to take
    // it.
    struct Iterator
    {
        // The row's index as a plain number, not a QNGRow, because the end position may be 468,
        // which names no row.
        int index;
        // Casts without a check, relying on the Range constructor to have admitted only rows. It
        // must not be applied to end(), whose index lies one past the last row.
        constexpr QNGRow operator*() const noexcept { return static_cast<QNGRow> (index); }
        // Steps by index alone and so crosses from one run into the next; operator+ would give
        // none at that border.
        constexpr Iterator& operator++() noexcept
        {
            // There is no upper limit here; the loop ends by comparing with end().
            ++index;
            return *this;
        }
        // Compares the index, the only member. A range-for asks for !=, which the language derives
        // from this operator. Iterators of different ranges compare equal when they stand on the
        // same index.
        constexpr bool operator== (const Iterator&) const noexcept = default;
    };

    /** Rows first to last, both included; empty when last is before first or either is none. */
    constexpr Range (QNGRow first, QNGRow last) noexcept
        : from (indexOf (first)), to (isRow (first) && isRow (last) && indexOf (last) >= indexOf (first) ? indexOf (last) + 1 : indexOf (first))
    {
    }

    // Equals end() for an empty range, so a range-for over it never reads a row.
    constexpr Iterator begin() const noexcept { return { from }; }
    // One past the last row, as the constructor stored it.
    constexpr Iterator end() const noexcept { return { to }; }
    // Never negative, because the constructor sets to equal to from for every invalid pair.
    // hostRange() gives 326 - 0 = 326 rows.
    constexpr int size() const noexcept { return to - from; }

private:
    // Half-open indices: from is included, to is not. Each is computed from the constructor's
    // arguments and not from the other, so their order of initialisation does not matter. An empty
    // range keeps the index of its first row in both, or -1 when that row is none.
    int from, to;
};

/** Every row of the table, in index order. */
constexpr Range all() noexcept
{
    // The last row is count - 1, since a Range includes both its ends: 0 to 467, mMic1Vol to
    // sModSustain, 468 rows.
    return { fromIndex (0), fromIndex (count - 1) };
}

/** The rows that may become host parameters: those before numHostParams. */
constexpr Range hostRange() noexcept
{
    // The marker numHostParams is itself a row, at index 326, and is left out by the - 1: the
    // range runs from 0 to 325, mReleaseTime. Because the limit is read from the enumerator,
    // moving the marker in the list moves this range, and a row placed before it becomes part of
    // the range.
    return { fromIndex (0), fromIndex (indexOf (QNGRow::numHostParams) - 1) };
}
} // namespace QNGRows

/** Writes a row's short name ("none" for no row). */
std::ostream& operator<< (std::ostream& out, QNGRow row);

/** The row offset places after row (before, for a negative offset), within the
    runs that hold row; none when that leaves them (QNG_PARAMETER_ROW_RUNS). */
constexpr QNGRow operator+ (QNGRow row, int offset) noexcept
{
    using namespace QNGRows;
    // Only used as a subscript after the next test has passed.
    const int i = indexOf (row);
    // Must come before the lookup, since none would read element -1 of the reach table. It also
    // makes none carry through a chain of offsets: none + 1 is still none, and this path is
    // allowed in constant expressions.
    if (! isRow (row))
        return QNGRow::none;
    // Kept as a plain int until it has been checked, because the sum may lie outside the table or
    // in a neighbouring run.
    const int target = i + offset;
    // The reach lies within the table, so this one test covers the table's bounds too. sChordRoot1
    // + 24 is 351, sDtChordR, and passes; sChordRoot1 + 25 is 352, which is sChordType1, a valid
    // row but of another run, and is refused.
    if (target < detail::reach.from[i] || target >= detail::reach.to[i])
    {
        // The called function is empty and not constexpr, and that is its whole effect. Only an
        // evaluation that must be constant, such as a constexpr variable or a template argument,
        // is rejected; in ordinary code the same expression compiles, even with a literal offset,
        // and gives none at run time. Making the function constexpr would silently drop the
        // compile-time check.
        detail::offsetLeavesItsRun(); // not a constant expression: an offset that leaves its run does not compile
        return QNGRow::none;
    }
    // No further check is needed: the target was found inside the row's reach, so it names a row.
    return static_cast<QNGRow> (target);
}

/** The row offset places before row, within its runs. */
constexpr QNGRow operator- (QNGRow row, int offset) noexcept
{
    // Goes through operator+ so that both directions obey the same limits. sChordRoot3 (329) - 2
    // is sChordRoot1 (327), while - 3 would land on numHostParams (326), outside the run, and
    // gives none.
    return row + (-offset);
}

/** How many places b stands after a (the position of a row in a run that starts at a). */
constexpr int operator- (QNGRow b, QNGRow a) noexcept
{
    // A difference of indices only: neither the runs nor none are checked, and the result is
    // negative when b stands before a. fxEqFreq3 - fxEqFreq1 is 85 - 83 = 2, the band's offset,
    // and adding it back to fxEqFreq1 gives fxEqFreq3. For rows of different runs the number is
    // still returned, but a + (b - a) is then none. The caller should therefore know that both
    // rows share a run, or ask inOneRun first.
    return QNGRows::indexOf (b) - QNGRows::indexOf (a);
}
