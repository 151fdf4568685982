#pragma once

// What the state-document fuzz target does with one input: the document goes
// through the guard and is applied to a parameter table of its own, its chord
// bank read by the chord-bank reader, as the plug-in applies a host's state.
// Every row must then hold a finite value inside its range, and the state the
// table saves must load back to the same values. With ORVO_FUZZ_EXPLAIN set,
// a row outside its range is named on standard error before the trap.

#include "FuzzFileReaders.h"
#include "product/LocalParameters.h"
#include "product/QNGStrumFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzing
{
/** Every row at its default, as the plug-in's start-up leaves the table
    before a host restores a state. */
inline void applyDefaults (QNGParameterList& list)
{
    for (int i = 0; i < QNGParameterList::numParameters; ++i)
        list.setParameter (i, list.getParam (i)->defaultValue);
    list.forgetHeldChanges();
}

inline std::vector<float> rowValues (QNGParameterList& list)
{
    std::vector<float> values;
    for (int i = 0; i < QNGParameterList::numParameters; ++i)
    {
        const float v = list.getParameter (i);
        auto* p = list.getParam (i);
        if (! std::isfinite (v))
            __builtin_trap();
        // Toggles read back 1, 0 or -1; two rows store other units; the host marker holds nothing.
        if (p->kind != QNParam::kindBool && i != QNGRow::velSensitivity && i != QNGRow::sMuteDepth
            && i != QNGRow::numHostParams && (v < p->min || v > std::max (p->min, p->max)))
        {
            if (std::getenv ("ORVO_FUZZ_EXPLAIN") != nullptr)
                std::fprintf (stderr, "row %d (%s) holds %g outside %g..%g\n", i, p->name.toRawUTF8(), (double) v,
                              (double) p->min, (double) p->max);
            __builtin_trap();
        }
        values.push_back (v);
    }
    return values;
}

inline void stateDocument (const uint8_t* data, size_t size)
{
    scratch();
    auto parsed = QNGuardedXml::parse (data, size, QNGuardedXml::Kind::state);
    if (parsed.root == nullptr)
    {
        if (parsed.error.isEmpty())
            __builtin_trap(); // a refusal always has a reason
        return;
    }

    QNGParameterList list { nullptr, nullptr, nullptr };
    applyDefaults (list);
    list.stateLinks.loadChords = [] (juce::XmlElement& element)
    {
        QNGStrumFiles::ChordBank bank;
        return QNGStrumFiles::readChords (element, bank);
    };
    if (! list.loadState (*parsed.root))
        return;

    const auto loaded = rowValues (list);
    const auto saved = list.saveState();
    if (! list.loadState (*saved) || rowValues (list) != loaded)
        __builtin_trap();
}
} // namespace fuzzing
