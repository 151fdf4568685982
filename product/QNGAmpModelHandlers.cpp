/*
 * Connects the parameter rows of five amplifier models to the models themselves. Registration only
 * stores one small handler per row; when a row's engine work runs later, its handler reads the
 * stored value back from the parameter list and passes it to setParam of its model. Plain knobs
 * and switches all go through one shared template. The channel and mode rows of the three-channel
 * model are registered separately, because they may have to set up the pedal slot as well.
 */
#include "QNGAmpModelHandlers.h"

#include "LocalParameters.h"
#include "QNGAmpPedalHandlers.h"
#include "QNZuvazaAmpModule.h"

#include <optional>

namespace
{
using R = QNGRow;

/** A row the model reads as one of its parameters: a knob of the model's
    knob range unless it says otherwise (a switch or a whole number). */
template <typename Model>
struct Forward
{
    QNGRow row;
    // The index type belongs to the model, so pairing a row with another model's parameter does
    // not compile when that type is a scoped or distinct enum.
    typename Model::ParamIndex index;
    // Left empty, the row takes the knob range passed to forward; a switch such as Bright sets its
    // own use instead.
    std::optional<QNGRowUse> use = std::nullopt;
};

/** Registers row -> model.setParam (index, stored value) for each entry: a
    value the model holds inside its own range. knobs: the values the model's
    knobs take. */
template <typename Model>
void forward (QNGParameterList& params, Model& model, QNGRowUse knobs, std::initializer_list<Forward<Model>> rows)
{
    // Captured by value as a pointer, while the model is captured by reference to the amplifier
    // object itself, so both remain usable after this function has returned.
    auto* list = &params;
    // The entries live only until the call ends, so each handler keeps its own copy of the index;
    // row arrives again as the handler's argument.
    for (const auto& [row, index, use] : rows)
        params.setEngineHandler (
            row, use.value_or (knobs), [list, &model, index = index] (QNGRow r) { model.setParam (index, list->getParameter (r)); },
            QNGParameterList::gateNone);
}
} // namespace

// The handlers keep pointers and references to params and to the amplifiers inside stage, so both
// objects must stay in place for as long as a handler can run.
void QNGAmpModelHandlers::registerHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage)
{
    using T57 = QNZuvazaAmp57D;
    forward (params, stage.amp57D, QNGRowUse::numberIn (1, 12),
             { { R::amp57DTone, T57::Tone }, { R::amp57DGain, T57::Gain }, { R::amp57DMaster, T57::Master } });

    using Twin = QNZuvazaAmpTwinReverb;
    forward (params, stage.ampTwinReverb, QNGRowUse::numberIn (1, 10),
             { { R::amp65TVolume, Twin::Volume }, { R::amp65TTreble, Twin::Treble }, { R::amp65TMid, Twin::Mid },
               { R::amp65TBass, Twin::Bass }, { R::amp65TBright, Twin::Bright, QNGRowUse::onOff() }, { R::amp65TMaster, Twin::Master } });

    using JC = QNZuvazaAmpJC120;
    forward (params, stage.ampJC120, QNGRowUse::numberIn (0, 10),
             { { R::ampJc120Bright, JC::Bright, QNGRowUse::onOff() }, { R::ampJc120Volume, JC::Volume }, { R::ampJc120Treble, JC::Treble },
               { R::ampJc120Mid, JC::Mid }, { R::ampJc120Bass, JC::Bass }, { R::ampJc120Master, JC::Master },
               { R::ampJc120Distortion, JC::Distortion }, { R::ampJc120Speed, JC::Speed },
               { R::ampJc120Depth, JC::Depth }, { R::ampJc120Chorus, JC::Chorus, QNGRowUse::choice (2) } });

    using Lead = QNZuvazaAmpJCM800;
    forward (params, stage.ampJCM800, QNGRowUse::numberIn (0, 10),
             { { R::ampRock800Presence, Lead::Presence }, { R::ampRock800Bass, Lead::Bass },
               { R::ampRock800Mid, Lead::Mid }, { R::ampRock800Treble, Lead::Treble },
               { R::ampRock800Master, Lead::Master }, { R::ampRock800Preamp, Lead::Preamp } });

    using Tri = QNZuvazaAmpTriple;
    // Every channel's knob has its own parameter, so a knob reaches the model whichever channel is
    // selected at the time.
    forward (params, stage.ampTriple, QNGRowUse::numberIn (0, 10),
             { { R::ampTripleCh1Presence, Tri::Ch1Presence }, { R::ampTripleCh1Master, Tri::Ch1Master },
               { R::ampTripleCh1Gain, Tri::Ch1Gain },         { R::ampTripleCh1Bass, Tri::Ch1Bass },
               { R::ampTripleCh1Mid, Tri::Ch1Mid },           { R::ampTripleCh1Treble, Tri::Ch1Treble },
               { R::ampTripleCh2Presence, Tri::Ch2Presence }, { R::ampTripleCh2Master, Tri::Ch2Master },
               { R::ampTripleCh2Gain, Tri::Ch2Gain },         { R::ampTripleCh2Bass, Tri::Ch2Bass },
               { R::ampTripleCh2Mid, Tri::Ch2Mid },           { R::ampTripleCh2Treble, Tri::Ch2Treble },
               { R::ampTripleCh3Presence, Tri::Ch3Presence }, { R::ampTripleCh3Master, Tri::Ch3Master },
               { R::ampTripleCh3Gain, Tri::Ch3Gain },         { R::ampTripleCh3Bass, Tri::Ch3Bass },
               { R::ampTripleCh3Mid, Tri::Ch3Mid },           { R::ampTripleCh3Treble, Tri::Ch3Treble } });

    // Channel and voicings: the model holds a voicing inside its channel's
    // voicings; then, while this model is chosen, its pedal rule runs (also
    // when nothing changed).
    auto* list = &params;
    auto* amp = &stage;
    // These four rows share one handler body, since a change of either the channel or a mode can
    // alter which pedal the rule picks.
    for (auto [row, index] : { std::pair { R::ampTripleChannelIndex, Tri::ChannelIndex },
                               std::pair { R::ampTripleCh1Mode, Tri::Ch1Mode },
                               std::pair { R::ampTripleCh2Mode, Tri::Ch2Mode },
                               std::pair { R::ampTripleCh3Mode, Tri::Ch3Mode } })
        params.setEngineHandler (
            row, QNGRowUse::choice (3),
            [list, amp, index = index] (QNGRow r)
            {
                // The model is updated first. The pedal rule then takes channel and mode from the
                // stored rows, not from the model: channel 1 in mode 1, for example, switches the
                // slot on and selects pedal type 2.
                amp->ampTriple.setParam (index, list->getParameter (r));
                // With another model chosen, the new value is still kept in this amplifier but the
                // shared pedal slot is left alone.
                if ((int) list->getParameter (R::ampTypeIndex) == QNGAmpPedalHandlers::tripleModel)
                    QNGAmpPedalHandlers::tripleChannelChanged (*list, *amp);
            },
            QNGParameterList::gateNone);
}
