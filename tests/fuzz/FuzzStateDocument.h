#pragma once

// What the state-document fuzz target does with one input: the document goes
// through the guard and is applied to a parameter table of its own, its chord
// bank read by the chord-bank reader, as the plug-in applies a host's state.
// Every row must then hold a finite value inside its range, and the state the
// table saves must load back to the same values. A document the text view
// reads must leave the same state read that way, and the text written
// straight from the table must be the text of its saved tree. With ORVO_FUZZ_EXPLAIN set,
// a row outside its range is named on standard error before the trap.

#include "FuzzFileReaders.h"
#include "product/LocalParameters.h"
#include "product/QNGStrumFiles.h"
#include "QNReverbV1.h"
#include "params/QNXmlText.h"
#include "params/QNXmlTextWriter.h"
#include "params/QNXmlView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing
{
/** Every row at its default, as the plug-in's start-up leaves the table
    before a host restores a state. */
inline void applyDefaults (QNGParameterList& list)
{
    for (auto i : QNGRows::all())
        list.setParameter (i, list.getParam (i)->defaultValue);
    list.forgetHeldChanges();
}

inline std::vector<float> rowValues (QNGParameterList& list)
{
    std::vector<float> values;
    for (auto i : QNGRows::all())
    {
        const float v = list.getParameter (i);
        auto* p = list.getParam (i);
        if (! std::isfinite (v))
            __builtin_trap();
        // Toggles read back 1, 0 or -1; two rows store other units; the host marker holds nothing;
        // the reverb's response row also holds the user's response, one past the host's choices.
        const float top = i == QNGRow::fxReverbIRType ? (float) QNReverbV1::userIndex : std::max (p->min, p->max);
        if (p->kind != QNParam::kindBool && i != QNGRow::velSensitivity && i != QNGRow::sMuteDepth
            && i != QNGRow::numHostParams && (v < p->min || v > top))
        {
            if (std::getenv ("ORVO_FUZZ_EXPLAIN") != nullptr)
                std::fprintf (stderr, "row %d (%s) holds %g outside %g..%g\n", QNGRows::indexOf (i), p->name.toRawUTF8(), (double) v,
                              (double) p->min, (double) top);
            __builtin_trap();
        }
        values.push_back (v);
    }
    return values;
}

/** A table at its defaults whose chord bank goes to the chord-bank reader. */
inline void prepareTable (QNGParameterList& list)
{
    applyDefaults (list);
    list.stateLinks.applyChords = [] (const QNGStrumFiles::ChordBank&) { return juce::String(); };
}

/** The saved state as text, written straight to text; it must be the text
    of the tree the table saves. */
inline std::string savedText (QNGParameterList& list)
{
    std::string text;
    QNXmlTextWriter writer (text);
    writer.header();
    list.saveState (writer, {});
    std::string throughTree;
    QNXmlText::write (*list.saveState(), throughTree);
    if (text != throughTree)
        __builtin_trap();
    return text;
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
    prepareTable (list);
    const bool took = list.loadState (*parsed.root);

    // A plain document read from its text must leave what the tree leaves.
    QNXmlView view;
    const auto* text = reinterpret_cast<const char*> (data);
    if (view.parse (text, size))
    {
        QNGParameterList fromText { nullptr, nullptr, nullptr };
        prepareTable (fromText);
        if (fromText.loadState (*view.getDocumentElement()) != took || savedText (fromText) != savedText (list))
            __builtin_trap();
    }
    if (! took)
        return;

    const auto loaded = rowValues (list);
    const auto saved = list.saveState();
    if (! list.loadState (*saved) || rowValues (list) != loaded)
        __builtin_trap();
}
} // namespace fuzzing
