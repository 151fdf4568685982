// Writes the triode stages' state snapshot documents:
//   orvo-ampstates <folder>
// One document per stage variant and rate class; a document whose text is
// unchanged is left untouched.

#include "circuit/QNAmpStateGenerator.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvo-ampstates <folder>\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }
    int written = 0;
    for (const auto& variant : QNAmpStateGenerator::variants())
        for (int rate : QNAmpStateGenerator::rates())
        {
            const auto text = QNAmpStateGenerator::generate (variant, rate);
            const auto file = folder.getChildFile (QNAmpStateGenerator::fileName (variant, rate));
            if (file.existsAsFile() && file.loadFileAsString() == text)
                continue;
            const auto temp = file.getSiblingFile (file.getFileName() + ".tmp");
            if (! temp.replaceWithText (text, false, false, nullptr) || ! temp.moveFileTo (file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            ++written;
        }
    std::cout << written << " documents written\n";
    return 0;
}
