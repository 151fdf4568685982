#pragma once

#include "support/PresetTrees.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace presettrees
{
inline juce::StringArray texts (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (auto& i : items)
        a.add (i);
    return a;
}

/** A test over a preset folder of its own, "tree" in the emptied test root. */
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        // Modification times are shown in local time: the tests' is UTC.
        setenv ("TZ", "UTC", 1);
        tzset();
        tree = TempRoot::get().getChildFile ("tree");
        tree.createDirectory();
    }

    // What a test left in the tree (names JUCE cannot copy among them) is
    // gone before the next suite of the process walks the root.
    void TearDown() override { TempRoot::clear(); }

    /** The full path of a place below the tree. */
    juce::String at (const juce::String& relative) const { return tree.getChildFile (relative).getFullPathName(); }

    juce::File tree;
};
} // namespace presettrees
