#include <gtest/gtest.h>

#include "EngineRig.h"
#include "QNChordV1.h"
#include "QNStrummer.h"
#include "QNUtility.h"

namespace
{
/** The stand-in control completed for generator notes: a string and fret
    become the sustain sample of that string at open string + fret. */
struct StrumAudioCtrl : QNGBasicCtrlModule
{
    void processCtrlMsg (QNCtrlMsg& msg) override
    {
        if (msg.type == QNCtrlMsg::noteOn && msg.ext.string >= 0 && msg.ext.string < 6)
        {
            auto& e = msg.ext;
            e.note = e.key = openStrings[e.string] + e.fret;
            if (e.group < 0)
                e.group = sustainBase - e.string;
            e.displayString = e.string;
            e.absoluteFret = e.fret;
        }
        msg.processed = true;
    }
};

} // namespace

TEST (StrumAudio, HeldChordStrumsInTimeAtTheHostTempo)
{
    // A sine database of its own: other tests clear the temporary root.
    const auto folder = TempRoot::get().getChildFile ("strum-sines");
    folder.createDirectory();
    ASSERT_EQ (ORVODatabaseGenerator::generateSines (folder, "S_sinesMem", { 40, 45, 57, 64, 69, 76 }, 1.5), "");
    QNSamplePool::LoadContext context;
    context.streaming = false;
    context.instDir = folder.getFullPathName();
    ASSERT_EQ (QNSamplePool::getInstance()->addDB (folder.getChildFile ("S_sinesMem_DBConfig.cf").getFullPathName(),
                                                   "S_sinesMem", 4096, context), 0);
    for (const double bpm : { 120.0, 90.0 })
    {
        // One 600 ms down stroke rendered through the engine at this host tempo.
        const auto render = [bpm] (const int (&frets)[6])
        {
            EngineRig rig (false);
            rig.inst.dbName = "S_sinesMem";
            StrumAudioCtrl ctrl;
            rig.inst.controlModule = &ctrl;
            const double beatsPerFrame = bpm / 60.0 / 44100.0;
            QNChordV1 chord;
            std::copy (std::begin (frets), std::end (frets), chord.frets);
            QNStrummer strummer (&rig.inst);
            strummer.currentChord = &chord;
            QNUtility::setRandomState (QNUtility::initialRandomState);
            rig.render (1024);
            strummer.start (QNStrummer::strumDown, false, 110, false, false, 600.0, bpm, &beatsPerFrame, 0.0);
            return rig.render (44100);
        };

        // The frets reach the sine database's notes 40 .. 76. String k is then
        // moved to another of its notes: the two renders are the same sample for
        // sample until string k sounds, which gives its onset to the frame.
        const int chord[6] = { 0, 0, 7, 9, 10, 12 };
        const int other[6] = { 5, 12, 14, 14, 5, 5 };
        const auto base = render (chord);
        EXPECT_NEAR (sineFrequency (base, 44100.0, 500, 4000), 82.41, 1.0) << "the lowest string sounds first";
        for (int k = 0; k < 6; ++k)
        {
            int moved[6];
            std::copy (std::begin (chord), std::end (chord), moved);
            moved[k] = other[k];
            const auto variant = render (moved);
            long onset = -1;
            for (size_t i = 0; i < base.size() && onset < 0; ++i)
                if (std::abs (base[i] - variant[i]) > 1.0e-6f)
                    onset = (long) i;
            // A string every 100 ms, whatever the tempo.
            EXPECT_NEAR ((double) onset, k * 4410.0, 3.0) << bpm << " BPM, string " << k;
        }
    }
    QNSamplePool::getInstance()->removeDB ("S_sinesMem");
}
