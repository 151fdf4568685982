// Fills a table cache folder with the circuit-level amplifier's tube tables at
// the given sample rates, as a plug-in instance would build them on first use.
// The test suites run with such a folder prepared once per build, so that no
// test process spends its life solving the same tables in the background.
//
//   orvo-tables FOLDER RATE [RATE ...]

#include "QNZuvazaAmpDouble.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: orvo-tables FOLDER RATE [RATE ...]" << std::endl;
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }
    std::vector<float> rates;
    for (int i = 2; i < argc; ++i)
    {
        const auto rate = juce::String (argv[i]).getIntValue();
        if (rate < 8000 || rate > 384000)
        {
            std::cerr << "not a sample rate: " << argv[i] << std::endl;
            return 2;
        }
        rates.push_back ((float) rate);
    }

    auto cache = std::make_shared<QNTriodeTableCache> (folder);
    // A model requests its tables when it is built and again at each new rate;
    // it is kept until they are written, since a table no model holds is dropped.
    QNZuvazaAmpDouble model (cache);
    if (! cache->waitUntilIdle (30 * 60 * 1000))
        return 1;
    for (auto rate : rates)
    {
        model.setSampleRate (rate);
        if (! cache->waitUntilIdle (30 * 60 * 1000))
            return 1;
    }
    const auto c = cache->counters();
    std::cout << "tables: " << c.loaded << " loaded, " << c.built << " built, " << c.written << " written" << std::endl;
    return c.built == c.written ? 0 : 1;
}
