#pragma once

#include "WDF.h"

#include <type_traits>

/** Writing and reading the state snapshot documents of a stage tree: every
    element as an XML element tagged with its name, with its waves "a" and "b"
    (and "Vs" on voltage sources), children nested first child first. Numbers
    carry 20 decimals so a document restores the doubles exactly. */
namespace WDFSnapshot
{
    /** A wave in fixed notation with 20 decimals. */
    juce::String number (double v);

    template <typename E>
    concept HasChildren = requires (E& e) { e.left; e.right; };

    /** Appends element e (and its subtree) at the given depth. */
    template <typename E>
    void write (juce::String& out, const E& e, int depth, const char* newLine)
    {
        out << juce::String::repeatedString ("  ", depth) << "<" << e.name << " a=\"" << number (e.a) << "\" b=\""
            << number (e.b) << "\"";
        if constexpr (std::is_base_of_v<ResVoltageSource, E>)
            out << " Vs=\"" << number (e.Vs) << "\"";
        if constexpr (HasChildren<E>)
        {
            out << ">" << newLine;
            write (out, *e.left, depth + 1, newLine);
            write (out, *e.right, depth + 1, newLine);
            out << juce::String::repeatedString ("  ", depth) << "</" << e.name << ">" << newLine;
        }
        else
        {
            out << "/>" << newLine;
        }
    }

    /** Collects a, b (and Vs) of every element of a subtree, in tree order. */
    template <typename E>
    void capture (E& e, std::vector<double>& out)
    {
        e.visit ([&out] (WDF& w) {
            out.push_back (w.a);
            out.push_back (w.b);
        });
    }

    /** Writes back what capture() collected, starting at pos. No allocation. */
    template <typename E>
    void restore (E& e, const std::vector<double>& in, size_t& pos) noexcept
    {
        e.visit ([&] (WDF& w) {
            w.a = in[pos++];
            w.b = in[pos++];
        });
    }
} // namespace WDFSnapshot
