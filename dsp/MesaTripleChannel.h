#pragma once

#include "MesaTripleVoicing.h"

#include <atomic>
#include <memory>
#include <vector>

namespace GAMP_MESATRIPLE
{
    /** A channel of the head: its sub-paths behind a mode switch (settled
        crossfade), then the channel's master volume.

        Threading: selectMode(), setKnob() and setMaster() from one parameter
        thread at a time, while the audio thread processes: the mode switch
        takes its selection through an atomic, knobs reach the sub-paths as
        posted filter designs and ramp targets. The mode is an atomic so that
        any thread may read it. */
    class Channel : public AmpProcessor
    {
    public:
        Channel();
        ~Channel() override;

        /** Takes a mode value: NaN is ignored; others are held inside the
            channel's modes and truncated; the stored mode again does nothing,
            another one is stored and selected with the settled crossfade. */
        void selectMode (float value);
        /** The stored mode (the index of the sub-path selected last). */
        int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
        /** Number of modes (sub-paths). */
        int getNumModes() const noexcept { return (int) nodes.size(); }

        /** Sets a knob of every sub-path, in the channel's update order. */
        void setKnob (Knob k, float value);

        /** The sub-path of a mode (0 <= mode < getNumModes()). */
        Voicing& voicing (int m) noexcept { return *nodes[(size_t) m]; }

        /** The mode switch (node index = mode). */
        std::unique_ptr<SwitchableNodes> modeSwitch;
        /** The volume: -18 dB at 0, 0 dB at 5, +9 dB at 10, linear in dB between. */
        MasterControl master;

    protected:
        /** Builds the switch over the sub-paths in mode order and selects the initial mode at once.
            updateOrder lists the sub-paths in the order knob changes reach them. */
        void build (std::vector<Voicing*> modes, std::vector<Voicing*> updateOrder, int initialMode);

    private:
        std::vector<Voicing*> nodes, order;
        std::atomic<int> mode { 0 };
    };

    // Named sub-paths: each the generic sub-path built from its table.
    class Ch1ModulePushed : public Voicing { public: Ch1ModulePushed() : Voicing (VoicingId::ch1Pushed) {} };
    class Ch1ModuleClean : public Voicing { public: Ch1ModuleClean() : Voicing (VoicingId::ch1Clean) {} };
    class Ch2ModuleMod : public Voicing { public: Ch2ModuleMod() : Voicing (VoicingId::ch2Mod) {} };
    class Ch2ModuleVin : public Voicing { public: Ch2ModuleVin() : Voicing (VoicingId::ch2Vin) {} };
    class Ch2ModuleRaw : public Voicing { public: Ch2ModuleRaw() : Voicing (VoicingId::ch2Raw) {} };
    class Ch3ModuleMod : public Voicing { public: Ch3ModuleMod() : Voicing (VoicingId::ch3Mod) {} };
    class Ch3ModuleVin : public Voicing { public: Ch3ModuleVin() : Voicing (VoicingId::ch3Vin) {} };
    class Ch3ModuleRaw : public Voicing { public: Ch3ModuleRaw() : Voicing (VoicingId::ch3Raw) {} };

    /** Channel 1: Pushed (mode 0) and Clean (mode 1); Clean at construction, gain 3. */
    class Ch1Module : public Channel
    {
    public:
        Ch1Module();
        Ch1ModuleClean clean;
        Ch1ModulePushed pushed;
    };

    /** Channel 2: Mod (0), Vin (1), Raw (2); Raw at construction, gain 0. */
    class Ch2Module : public Channel
    {
    public:
        Ch2Module();
        Ch2ModuleMod mod;
        Ch2ModuleVin vin;
        Ch2ModuleRaw raw;
    };

    /** Channel 3: Mod (0), Vin (1), Raw (2); Mod at construction, gain 10. */
    class Ch3Module : public Channel
    {
    public:
        Ch3Module();
        Ch3ModuleRaw raw;
        Ch3ModuleVin vin;
        Ch3ModuleMod mod;
    };
} // namespace GAMP_MESATRIPLE
