// Synthesises the product's sample databases (ORVOBg, ORVONk, ORVOCm) into a
// folder, or a database of pure sines for pitch checks.

#include "ORVODatabaseGenerator.h"

#include <malloc.h>

#include <iostream>
#include <vector>

int main (int argc, char** argv)
{
    // Every take is a few megabytes of fresh buffers: kept in the heap and reused, rather than
    // mapped and faulted in anew for each take (a quarter of the generation's time otherwise).
    mallopt (M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // Freed memory at the top of the heap is returned to the system only beyond this size, so the
    // buffers of one take stay mapped for the next.
    mallopt (M_TRIM_THRESHOLD, 512 * 1024 * 1024);

    juce::File out;
    bool tiny = false;
    // Values that no option can produce mark "not given", so the chosen set keeps its own figure.
    // Fret 0 is a valid choice, hence -1 here.
    int lastFret = -1;
    double scale = -1.0;
    int threads = 0;
    std::vector<int> strings;
    juce::String sines;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // An option that needs a value but comes last fails its i + 1 < argc test and falls
        // through to the usage message.
        if (arg == "--out" && i + 1 < argc)
            out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else if (arg == "--tiny")
            tiny = true;
        else if (arg == "--last-fret" && i + 1 < argc)
            lastFret = juce::jlimit (0, 22, juce::String (argv[++i]).getIntValue());
        else if (arg == "--scale" && i + 1 < argc)
            scale = juce::jlimit (0.01, 4.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--strings" && i + 1 < argc)
        {
            // Entries other than a single digit from 0 to 5 are dropped without a message:
            // "0,7,12, 3" gives strings 0 and 3. A repeated --strings adds to the list, and a list
            // left empty keeps the set's own strings.
            for (auto& t : juce::StringArray::fromTokens (juce::String (argv[++i]), ",", {}))
                if (t.trim().containsOnly ("012345") && t.trim().length() == 1)
                    strings.push_back (t.trim().getIntValue());
        }
        else if (arg == "--threads" && i + 1 < argc)
            threads = juce::jlimit (1, 256, juce::String (argv[++i]).getIntValue());
        else if (arg == "--sines" && i + 1 < argc)
            sines = argv[++i];
        else
        {
            std::cerr << "usage: orvo-dbgen --out FOLDER [--tiny] [--last-fret N] [--strings 0,1,..] [--scale X] [--threads N] [--sines DBNAME]" << std::endl;
            return 2;
        }
    }
    if (out == juce::File())
    {
        std::cerr << "usage: orvo-dbgen --out FOLDER [--tiny] [--last-fret N] [--strings 0,1,..] [--scale X] [--threads N] [--sines DBNAME]" << std::endl;
        return 2;
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::String error;
    // Sines take only the folder and the database name; --tiny, --last-fret, --strings, --scale
    // and --threads have no effect on this branch.
    if (sines.isNotEmpty())
    {
        std::vector<int> notes;
        // Both ends are included, which makes 47 notes.
        for (int n = 40; n <= 86; ++n)
            notes.push_back (n);
        error = ORVODatabaseGenerator::generateSines (out, sines.toStdString(), notes, 2.0);
    }
    else
    {
        auto options = tiny ? ORVODatabaseGenerator::tinySet() : ORVODatabaseGenerator::defaultSet();
        if (lastFret >= 0)
            options.lastFret = lastFret;
        if (scale > 0.0)
            options.lengthScale = scale;
        if (! strings.empty())
            options.strings = strings;
        // Unlike the options above, this is set even when --threads was not given, and then passes
        // 0.
        options.threads = threads;
        error = ORVODatabaseGenerator::generate (out, options);
    }
    if (error.isNotEmpty())
    {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }
    std::cout << "wrote sample databases to " << out.getFullPathName() << " in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 1) << " s" << std::endl;
    return 0;
}
