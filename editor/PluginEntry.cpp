#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGAudioThreadBlocks.h"
#include "QNDSHelper.h"
#include "QNZuvazaAmpDouble.h"

#include <cstdlib>
#include <new>

// The factory function JUCE's VST3 wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    OrvoAudioProcessor::setEditorMaker (&OrvoAudioProcessorEditor::make);
    return new OrvoAudioProcessor();
}

// For tools that load the bundle into their own process (render and test
// hosts): how many database loads are running, so they can wait for the
// samples instead of guessing how long a load takes. While an instance was
// prepared with the circuit-level amplifier selected, the building of its
// lookup tables counts too.
extern "C" __attribute__ ((visibility ("default"))) int NorvikOrvoLoadsRunning()
{
    const int tables = QNZuvazaAmpDouble::modelsSelected() > 0 ? QNTriodeTableCache::cachesBusy() : 0;
    return OrvoAudioProcessor::loadsRunning() + tables;
}

// For the same tools: how many times an offline render stopped waiting for
// sample data (a voice's streamed data: the disk thread had ended or hung; a
// block's database load: it made no progress) and played on without it. A
// render during which this rose is missing audio.
extern "C" __attribute__ ((visibility ("default"))) int NorvikOrvoOfflineDataTimeouts()
{
    return QNDSHelper::offlineTimeouts_.load();
}

// For the same tools: how many MIDI events the instances of this process
// dropped (more at one frame than a block takes, with the carry to the next
// block full as well). A render during which this rose is missing notes.
extern "C" __attribute__ ((visibility ("default"))) long long NorvikOrvoDroppedEvents()
{
    return (long long) OrvoAudioProcessor::droppedEventsTotal.load();
}

#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
// The bundle's own allocations (kept out of its exported symbols by
// cmake/PluginExports.map: the host's stay its own). A small
// request on one of the plug-in's audio threads takes a block of
// QNGAudioThreadBlocks: JUCE's VST3 wrapper copies each input bus's channel
// map there before every block. Everything else goes to the C library.
namespace
{
void* allocateInBundle (std::size_t size)
{
    if (void* p = QNGAudioThreadBlocks::take (size))
        return p;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void freeInBundle (void* p) noexcept
{
    if (! QNGAudioThreadBlocks::giveBack (p))
        std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocateInBundle (size); }
void* operator new[] (std::size_t size) { return allocateInBundle (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateInBundle (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateInBundle (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { freeInBundle (p); }
void operator delete[] (void* p) noexcept { freeInBundle (p); }
void operator delete (void* p, std::size_t) noexcept { freeInBundle (p); }
void operator delete[] (void* p, std::size_t) noexcept { freeInBundle (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { freeInBundle (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { freeInBundle (p); }
#endif
