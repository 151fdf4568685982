// Renders a standard MIDI file with Debian's fluidsynth library, as its own
// command-line renderer does (the player timed by the synthesiser's samples,
// fixed blocks, reverb and chorus off, one core), and counts the voices it
// renders: at the end of every block the synthesiser's active voices.
//   fluid-peer-bench [--raw OUTPUT] SOUNDFONT POLYPHONY BLOCKFRAMES MIDIFILE
// 48 kHz. The raw output, when named, is 32-bit float stereo, interleaved.
// Prints "voices mean <voices sounding, averaged over the frames> peak <most
// at a block's end> blocks <blocks rendered>".
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    const char* rawPath = nullptr;
    if (argc > 2 && std::strcmp (argv[1], "--raw") == 0)
    {
        rawPath = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: fluid-peer-bench [--raw OUTPUT] SOUNDFONT POLYPHONY BLOCKFRAMES MIDIFILE\n");
        return 2;
    }
    const char* soundfont = argv[1];
    const int polyphony = std::atoi (argv[2]);
    const int block = std::atoi (argv[3]);
    const char* midiPath = argv[4];
    if (polyphony < 1 || block < 1 || block > 8192)
    {
        std::fprintf (stderr, "bad polyphony or block length\n");
        return 2;
    }

    fluid_set_log_function (FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function (FLUID_INFO, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum (settings, "synth.sample-rate", 48000.0);
    fluid_settings_setint (settings, "synth.polyphony", polyphony);
    fluid_settings_setint (settings, "synth.reverb.active", 0);
    fluid_settings_setint (settings, "synth.chorus.active", 0);
    fluid_settings_setint (settings, "synth.cpu-cores", 1);
    fluid_settings_setstr (settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth (settings);
    if (synth == nullptr || fluid_synth_sfload (synth, soundfont, 1) == FLUID_FAILED)
    {
        std::fprintf (stderr, "cannot load %s\n", soundfont);
        return 1;
    }
    fluid_player_t* player = new_fluid_player (synth);
    if (player == nullptr || fluid_player_add (player, midiPath) != FLUID_OK || fluid_player_play (player) != FLUID_OK)
    {
        std::fprintf (stderr, "cannot play %s\n", midiPath);
        return 1;
    }

    std::FILE* out = rawPath != nullptr ? std::fopen (rawPath, "wb") : nullptr;
    if (rawPath != nullptr && out == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", rawPath);
        return 1;
    }
    std::vector<float> left ((size_t) block), right ((size_t) block), interleaved ((size_t) block * 2);
    long long blocks = 0, voiceFrames = 0;
    int peak = 0;
    while (fluid_player_get_status (player) == FLUID_PLAYER_PLAYING)
    {
        if (fluid_synth_write_float (synth, block, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK)
        {
            std::fprintf (stderr, "render failed\n");
            return 1;
        }
        const int voices = fluid_synth_get_active_voice_count (synth);
        voiceFrames += (long long) voices * block;
        peak = std::max (peak, voices);
        ++blocks;
        if (out != nullptr)
        {
            for (int i = 0; i < block; ++i)
            {
                interleaved[(size_t) (2 * i)] = left[(size_t) i];
                interleaved[(size_t) (2 * i + 1)] = right[(size_t) i];
            }
            if (std::fwrite (interleaved.data(), sizeof (float), interleaved.size(), out) != interleaved.size())
            {
                std::fprintf (stderr, "cannot write %s\n", rawPath);
                return 1;
            }
        }
    }
    if (out != nullptr && std::fclose (out) != 0)
    {
        std::fprintf (stderr, "cannot write %s\n", rawPath);
        return 1;
    }
    std::printf ("voices mean %.2f peak %d blocks %lld\n", blocks > 0 ? (double) voiceFrames / ((double) blocks * block) : 0.0,
                 peak, blocks);
    delete_fluid_player (player);
    delete_fluid_synth (synth);
    delete_fluid_settings (settings);
    return 0;
}
