#include "QNGAmpPedalHandlers.h"

#include "LocalParameters.h"
#include "QNGRowHandler.h"
#include "QNZuvazaAmpModule.h"

#include <span>

namespace
{
using R = QNGRow;
using Pedals = QNZuvazaPedalModule;
using SetUp = QNGAmpPedalHandlers::SetUp;

/** The rows of one three-channel model that its channel rule reads and writes. */
struct ChannelRows
{
    int model;
    QNGRow channel, ch1Mode, pedalEnabled, pedalType;
};

constexpr ChannelRows tripleRows { QNGAmpPedalHandlers::tripleModel, R::ampTripleChannelIndex, R::ampTripleCh1Mode,
                                   R::ampTriplePreODEnabled, R::ampTriplePreODType };
constexpr ChannelRows doubleRows { QNGAmpPedalHandlers::doubleModel, R::ampDoubleChannelIndex, R::ampDoubleCh1Mode,
                                   R::ampDoublePreODEnabled, R::ampDoublePreODType };

int stored (QNGParameterList& params, QNGRow row) { return (int) params.getParameter (row); }
bool storedFlag (QNGParameterList& params, QNGRow row) { return params.getParameter (row) > 0.5f; }
int storedModel (QNGParameterList& params) { return stored (params, R::ampTypeIndex); }

/** The store of a row without its handler. Every row written here is one
    that the host does not see, so there is no host value to keep in step. */
void write (QNGParameterList& params, QNGRow row, float value)
{
    if (auto* p = params.getParam (row))
        p->storeValue (value);
}

SetUp ruleFor (QNGParameterList& params, const ChannelRows& rows)
{
    const int c = stored (params, rows.channel);
    // Modes are stored per channel from channel 1's row downwards.
    const int m = c >= 0 && c <= 2 ? stored (params, rows.ch1Mode - c) : 0;
    return QNGAmpPedalHandlers::channelRule (rows.model == QNGAmpPedalHandlers::doubleModel, c, m);
}

/** One setting of the pedal a channel's set-up switches on: its row and the
    pedal slot's parameter, which get the same value. */
struct PedalSetting
{
    QNGRow row;
    Pedals::ParamIndex param;
    float value;
};

/** The pedal a set-up switches on: its type in the slot and its settings. */
struct PedalSetUp
{
    int type;
    std::span<const PedalSetting> settings;
};

constexpr PedalSetting ts808Settings[] = { { R::pedal808Tone, Pedals::TS808Tone, 5.0f },
                                           { R::pedal808Drive, Pedals::TS808Drive, 10.0f },
                                           { R::pedal808Level, Pedals::TS808Level, 5.0f } };
constexpr PedalSetting hm2Settings[] = { { R::pedalHm2Dist, Pedals::HM2Dist, 10.0f },
                                         { R::pedalHm2Level, Pedals::HM2Level, 5.0f },
                                         { R::pedalHm2Bass, Pedals::HM2Bass, 0.0f },
                                         { R::pedalHm2Treble, Pedals::HM2Treble, 0.0f } };

/** The pedal of the set-ups that switch one on (TS808, HM2). */
PedalSetUp pedalOf (SetUp setUp) noexcept
{
    return setUp == SetUp::ts808 ? PedalSetUp { 2, ts808Settings } : PedalSetUp { 3, hm2Settings };
}

void writeChannelRows (QNGParameterList& params, const ChannelRows& rows)
{
    const auto setUp = ruleFor (params, rows);
    if (setUp == SetUp::nothing)
        return;
    if (setUp == SetUp::off)
    {
        write (params, rows.pedalEnabled, 0.0f);
        return;
    }
    const auto pedal = pedalOf (setUp);
    for (const auto& s : pedal.settings)
        write (params, s.row, s.value);
    write (params, rows.pedalEnabled, 1.0f);
    write (params, rows.pedalType, (float) pedal.type);
}

void applyChannelRule (QNGParameterList& params, QNZuvazaAmpModule& stage, const ChannelRows& rows) noexcept
{
    auto& slot = stage.pedalModule;
    const auto setUp = ruleFor (params, rows);
    if (setUp == SetUp::nothing)
        return;
    slot.setEnabled (setUp != SetUp::off);
    if (setUp == SetUp::off)
        return;
    const auto pedal = pedalOf (setUp);
    slot.selectPedal (pedal.type);
    for (const auto& s : pedal.settings)
        slot.setParam (s.param, s.value);
}

/** The rows model t's set-up writes (calling thread). */
void writeModelRows (QNGParameterList& params, int model)
{
    switch (model)
    {
        case QNGAmpPedalHandlers::tweedModel:
            write (params, R::pedalDeluxDrive, 5.0f);
            write (params, R::pedalDeluxLevel, 5.0f);
            break;
        case QNGAmpPedalHandlers::jazzModel: write (params, R::ampJc120PreODEnabled, 0.0f); break;
        case QNGAmpPedalHandlers::leadModel:
            write (params, R::pedal808Tone, 5.0f);
            write (params, R::pedal808Drive, 10.0f);
            write (params, R::pedal808Level, 7.5f);
            break;
        case QNGAmpPedalHandlers::tripleModel: writeChannelRows (params, tripleRows); break;
        case QNGAmpPedalHandlers::doubleModel: writeChannelRows (params, doubleRows); break;
        default: break;
    }
}
} // namespace

QNGAmpPedalHandlers::SetUp QNGAmpPedalHandlers::channelRule (bool mesaDouble, int channel, int mode) noexcept
{
    if (channel == 0)
        return mode == 0 ? SetUp::ts808 : mode == 1 ? SetUp::off : mesaDouble ? SetUp::ts808 : SetUp::off;

    if (channel == 1 || channel == 2)
    {
        switch (mode)
        {
            case 0: return SetUp::bossHm2;
            case 1: return SetUp::ts808;
            case 2: return SetUp::off;
            default: return (channel == 1 && ! mesaDouble) ? SetUp::nothing : SetUp::off;
        }
    }
    return SetUp::nothing;
}

float QNGAmpPedalHandlers::champValue (float knob) noexcept
{
    return (knob + (-1.0f)) / 9.0f * 10.0f;
}

void QNGAmpPedalHandlers::modelChosen (QNGParameterList& params, QNZuvazaAmpModule& stage, int model) noexcept
{
    auto& slot = stage.pedalModule;
    switch (model)
    {
        case tweedModel:
            slot.setEnabled (storedFlag (params, R::amp57DPreODEnabled));
            slot.selectPedal (0);
            slot.setParam (Pedals::DeluxDrive, 5.0f);
            slot.setParam (Pedals::DeluxLevel, 5.0f);
            break;
        case twangModel:
            slot.setEnabled (storedFlag (params, R::amp65TPreODEnabled));
            slot.selectPedal (1);
            slot.setParam (Pedals::ChampDrive, champValue (params.getParameter (R::amp65TPreODDrive)));
            slot.setParam (Pedals::ChampLevel, champValue (params.getParameter (R::amp65TPreODLevel)));
            break;
        case jazzModel: slot.setEnabled (false); break;
        case leadModel:
            slot.setEnabled (storedFlag (params, R::ampRock800PreODEnabled));
            slot.selectPedal (2);
            slot.setParam (Pedals::TS808Tone, 5.0f);
            slot.setParam (Pedals::TS808Drive, 10.0f);
            slot.setParam (Pedals::TS808Level, 7.5f);
            break;
        case tripleModel: tripleChannelChanged (params, stage); break;
        case doubleModel: doubleChannelChanged (params, stage); break;
        default: break;
    }
}

void QNGAmpPedalHandlers::tripleChannelChanged (QNGParameterList& params, QNZuvazaAmpModule& stage) noexcept
{
    applyChannelRule (params, stage, tripleRows);
}

void QNGAmpPedalHandlers::doubleChannelChanged (QNGParameterList& params, QNZuvazaAmpModule& stage) noexcept
{
    applyChannelRule (params, stage, doubleRows);
}

namespace
{
/** A "65 Twang" pre-overdrive knob drives the Champ whatever the model. */
template <Pedals::ParamIndex control>
void champKnob (QNGAmpRows& a, QNGRow r, int)
{
    a.stage.pedalModule.setParam (control, QNGAmpPedalHandlers::champValue (a.params.getParameter (r)));
}

/** A pre-overdrive switch acts on the slot while its model is chosen. */
template <int model>
void slotSwitch (QNGAmpRows& a, QNGRow r, int)
{
    if (storedModel (a.params) == model)
        a.stage.pedalModule.setEnabled (storedFlag (a.params, r));
}
} // namespace

std::span<const QNGRowHandler<QNGAmpRows>> QNGAmpPedalHandlers::handlerTable()
{
    using U = QNGRowUse;

    static constexpr QNGRowHandler<QNGAmpRows> table[] = {
        { R::amp65TPreODDrive, U::numberIn (1, 10), &champKnob<Pedals::ChampDrive> },
        { R::amp65TPreODLevel, U::numberIn (1, 10), &champKnob<Pedals::ChampLevel> },
        { R::amp57DPreODEnabled, U::onOff(), &slotSwitch<tweedModel> },
        { R::amp65TPreODEnabled, U::onOff(), &slotSwitch<twangModel> },
        { R::ampTriplePreODEnabled, U::onOff(), &slotSwitch<tripleModel> },
        // The "Lead 800"'s switch also switches its post EQ, whatever the model.
        { R::ampRock800PreODEnabled, U::onOff(),
          [] (QNGAmpRows& a, QNGRow r, int)
          {
              const bool on = storedFlag (a.params, r);
              if (storedModel (a.params) == leadModel)
                  a.stage.pedalModule.setEnabled (on);
              a.stage.ampJCM800.setParam (QNZuvazaAmpJCM800::PostEQEnabled, on ? 1.0f : 0.0f);
          } },
        { R::ampTriplePreODType, U::wholeIn (2, 3),
          [] (QNGAmpRows& a, QNGRow r, int)
          {
              if (storedModel (a.params) == tripleModel)
                  a.stage.pedalModule.selectPedal (stored (a.params, r));
          } },
    };
    return table;
}

void QNGAmpPedalHandlers::registerHandlers (QNGAmpRows& rows)
{
    auto* list = &rows.params;

    // The model choice: its engine work (the stage's switch, then modelChosen)
    // is the stage's row handler; the rows its set-up writes follow here.
    list->setRowLinks (R::ampTypeIndex, [list] (QNGRow r) { writeModelRows (*list, stored (*list, r)); });

    // The channel and mode rows of the three-channel models write their
    // rule's rows while their model is chosen.
    for (const auto* channelRows : { &tripleRows, &doubleRows })
        for (QNGRow row : { channelRows->channel, channelRows->ch1Mode, channelRows->ch1Mode - 1, channelRows->ch1Mode - 2 })
            list->setRowLinks (row, [list, channelRows] (QNGRow) {
                if (storedModel (*list) == channelRows->model)
                    writeChannelRows (*list, *channelRows);
            });

    // The "65 Twang"'s pre-overdrive knobs show their Champ values in the pedal rows.
    for (auto [row, pedalRow] : { std::pair { R::amp65TPreODDrive, R::pedalChampDrive },
                                  std::pair { R::amp65TPreODLevel, R::pedalChampLevel } })
        list->setRowLinks (row, [list, pedalRow] (QNGRow r) { write (*list, pedalRow, champValue (list->getParameter (r))); });

    registerRowHandlers (rows.params, rows, handlerTable());
}
