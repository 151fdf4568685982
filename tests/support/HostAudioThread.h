#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

/** An audio thread that plays a processor in 256-frame stereo blocks as a
    host does (under its callback lock; no block while it is suspended) from
    construction until stop() or destruction. events, when given, fills each
    block's MIDI from the block's number. */
class HostAudioThread
{
public:
    using Events = std::function<void (int block, juce::MidiBuffer&)>;

    explicit HostAudioThread (juce::AudioProcessor& p, Events events = nullptr)
        : thread ([this, &p, events = std::move (events)] {
              juce::AudioBuffer<float> buffer (2, 256);
              for (int n = 0; ! stopping.load(); ++n)
              {
                  juce::MidiBuffer midi;
                  if (events)
                      events (n, midi);
                  buffer.clear();
                  {
                      const juce::ScopedLock sl (p.getCallbackLock());
                      if (! p.isSuspended())
                          p.processBlock (buffer, midi);
                  }
                  ++played;
                  std::this_thread::yield();
              }
          })
    {
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    /** Blocks played so far. */
    int blocks() const { return played.load(); }

private:
    std::atomic<bool> stopping { false };
    std::atomic<int> played { 0 };
    std::thread thread;
};
