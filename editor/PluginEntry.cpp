#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGAudioThreadBlocks.h"
#include "QNGStateDocument.h"
#include "QNDSHelper.h"
#include "QNVoiceStats.h"
#include "QNZuvazaAmpDouble.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif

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
// lookup tables counts too, and so do the user reverb responses that loaded
// states named, until the message thread has installed them.
extern "C" __attribute__ ((visibility ("default"))) int NorvikOrvoLoadsRunning()
{
    const int tables = QNZuvazaAmpDouble::modelsSelected() > 0 ? QNTriodeTableCache::cachesBusy() : 0;
    return OrvoAudioProcessor::loadsRunning() + tables + QNGStateDocument::responseReadsWaiting();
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

// For the same tools: how much the instances of this process have rendered
// (QNVoiceStats): out[0] the voice-frames, out[1] the most voices sounding at
// the end of a block, out[2] the voices stolen for new notes.
extern "C" __attribute__ ((visibility ("default"))) void NorvikOrvoVoiceStats (long long* out)
{
    out[0] = QNVoiceStats::voiceFrames.load();
    out[1] = QNVoiceStats::peak.load();
    out[2] = QNVoiceStats::steals.load();
}

#if ! defined (__SANITIZE_THREAD__)
// The bundle's own allocations (kept out of its exported symbols by
// cmake/PluginExports.map: the host's stay its own). A small
// request on one of the plug-in's audio threads takes a block of
// QNGAudioThreadBlocks: JUCE's VST3 wrapper copies each input bus's channel
// map there before every block. Everything else goes to the C library, or,
// under the address sanitizer, to the process's own operator new and delete
// (the sanitizer's, or a test program's counting ones): the sanitizer checks
// that memory comes back to the kind of call that made it, and memory made by
// the C++ library and freed in the bundle (or the other way round) must pass
// that check. The thread-sanitizer build keeps the standard ones: no test
// counts allocations there.
namespace
{
#if defined (__SANITIZE_ADDRESS__)
/** The process's definition of an allocation function, by its mangled name
    (the bundle's own are local, so the search finds the next one); null when
    there is none other than the bundle's own. */
void* processFunction (std::atomic<void*>& slot, const char* name, void* own) noexcept
{
    void* f = slot.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = dlsym (RTLD_DEFAULT, name);
        slot.store (f, std::memory_order_release);
    }
    return f == own ? nullptr : f;
}

void* allocateInProcess (std::size_t size, bool array)
{
    static std::atomic<void*> single { nullptr }, many { nullptr };
    using New = void* (*) (std::size_t);
    const auto own = array ? static_cast<New> (&::operator new[]) : static_cast<New> (&::operator new);
    if (auto f = (New) processFunction (array ? many : single, array ? "_Znam" : "_Znwm", (void*) own))
        return f (size);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void freeInProcess (void* p, bool array) noexcept
{
    static std::atomic<void*> single { nullptr }, many { nullptr };
    using Delete = void (*) (void*);
    const auto own = array ? static_cast<Delete> (&::operator delete[]) : static_cast<Delete> (&::operator delete);
    if (auto f = (Delete) processFunction (array ? many : single, array ? "_ZdaPv" : "_ZdlPv", (void*) own))
        f (p);
    else
        std::free (p);
}
#else
void* allocateInProcess (std::size_t size, bool)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void freeInProcess (void* p, bool) noexcept
{
    std::free (p);
}
#endif

void* allocateInBundle (std::size_t size, bool array)
{
    if (void* p = QNGAudioThreadBlocks::take (size))
        return p;
    return allocateInProcess (size, array);
}

void freeInBundle (void* p, bool array) noexcept
{
    if (p != nullptr && ! QNGAudioThreadBlocks::giveBack (p))
        freeInProcess (p, array);
}
} // namespace

void* operator new (std::size_t size) { return allocateInBundle (size, false); }
void* operator new[] (std::size_t size) { return allocateInBundle (size, true); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateInBundle (size, false); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocateInBundle (size, true); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { freeInBundle (p, false); }
void operator delete[] (void* p) noexcept { freeInBundle (p, true); }
void operator delete (void* p, std::size_t) noexcept { freeInBundle (p, false); }
void operator delete[] (void* p, std::size_t) noexcept { freeInBundle (p, true); }
void operator delete (void* p, const std::nothrow_t&) noexcept { freeInBundle (p, false); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { freeInBundle (p, true); }
#endif
