// A small LV2 host that times one plugin: 48 kHz, fixed blocks, -12 dBFS
// noise on every audio input, controls at their defaults. It offers what the
// guitar simulators packaged in Debian require: URID map/unmap, a worker (run
// in the same thread, its replies delivered after the block), bounded block
// lengths and the block-length options.
//   lv2-peer-bench URI [block frames] [seconds]
// Prints "<URI> <processor microseconds per block>" (thread CPU time of the
// timed blocks alone, after one second of warm-up).
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> uris;

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID urid)
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

struct Worker
{
    const LV2_Worker_Interface* iface = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<std::vector<char>> replies;
};
Worker worker;

LV2_Worker_Status respond (LV2_Worker_Respond_Handle, uint32_t size, const void* data)
{
    worker.replies.emplace_back ((const char*) data, (const char*) data + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle, uint32_t size, const void* data)
{
    if (worker.iface == nullptr || worker.iface->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    return worker.iface->work (worker.handle, respond, nullptr, size, data);
}

void deliverReplies()
{
    if (worker.iface == nullptr)
        return;
    for (auto& r : worker.replies)
        if (worker.iface->work_response != nullptr)
            worker.iface->work_response (worker.handle, (uint32_t) r.size(), r.data());
    worker.replies.clear();
    if (worker.iface->end_run != nullptr)
        worker.iface->end_run (worker.handle);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s URI [block frames] [seconds]\n", argv[0]);
        return 2;
    }
    const char* uri = argv[1];
    const int block = argc > 2 ? std::atoi (argv[2]) : 256;
    const double seconds = argc > 3 ? std::atof (argv[3]) : 10.0;
    const double rate = 48000.0;
    if (block < 1 || ! (seconds > 0.0))
        return 2;

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uriNode = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "no plugin %s\n", uri);
        return 1;
    }

    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUri };
    LV2_Worker_Schedule sched { nullptr, schedule };
    int32_t blockLength = block;
    float sampleRate = (float) rate;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), mapUri (nullptr, LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), mapUri (nullptr, LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), mapUri (nullptr, LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, "http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), mapUri (nullptr, LV2_ATOM__Float), &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &map }, unmapFeature { LV2_URID__unmap, &unmap },
        schedFeature { LV2_WORKER__schedule, &sched }, boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        fixedFeature { LV2_BUF_SIZE__fixedBlockLength, nullptr }, powerFeature { LV2_BUF_SIZE__powerOf2BlockLength, nullptr },
        optionsFeature { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &schedFeature, &boundedFeature, &fixedFeature,
                                      &powerFeature, &optionsFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rate, features);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "cannot instantiate %s\n", uri);
        return 1;
    }
    worker.handle = lilv_instance_get_handle (instance);
    worker.iface = (const LV2_Worker_Interface*) lilv_instance_get_extension_data (instance, LV2_WORKER__interface);

    LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* cv = lilv_new_uri (world, LV2_CORE__CVPort);
    LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> mins (numPorts), maxes (numPorts), controls (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxes.data(), controls.data());
    std::vector<std::vector<float>> audioBuffers;
    std::vector<std::vector<float>*> inputs;
    std::vector<std::vector<uint64_t>> atomBuffers;
    audioBuffers.reserve (numPorts);
    atomBuffers.reserve (numPorts);
    const LV2_URID sequenceType = mapUri (nullptr, LV2_ATOM__Sequence), chunkType = mapUri (nullptr, LV2_ATOM__Chunk);
    std::vector<std::pair<LV2_Atom_Sequence*, bool>> sequences;
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        if (lilv_port_is_a (plugin, port, control))
        {
            if (std::isnan (controls[i]))
                controls[i] = std::isnan (mins[i]) ? 0.0f : mins[i];
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
        else if (lilv_port_is_a (plugin, port, audio) || lilv_port_is_a (plugin, port, cv))
        {
            audioBuffers.emplace_back ((size_t) block, 0.0f);
            if (lilv_port_is_a (plugin, port, input))
                inputs.push_back (&audioBuffers.back());
            lilv_instance_connect_port (instance, i, audioBuffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            atomBuffers.emplace_back (1024, 0);
            auto* seq = (LV2_Atom_Sequence*) atomBuffers.back().data();
            sequences.push_back ({ seq, lilv_port_is_a (plugin, port, input) });
            lilv_instance_connect_port (instance, i, seq);
        }
        else
            lilv_instance_connect_port (instance, i, nullptr);
    }

    std::mt19937 random (11);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    std::vector<float> noise ((size_t) rate);
    for (auto& v : noise)
        v = dist (random);
    size_t position = 0;
    auto runBlock = [&]
    {
        for (auto* in : inputs)
            for (int k = 0; k < block; ++k)
            {
                (*in)[(size_t) k] = noise[position];
                position = (position + 1) % noise.size();
            }
        for (auto& [seq, isInput] : sequences)
        {
            seq->atom.type = isInput ? sequenceType : chunkType;
            seq->atom.size = isInput ? (uint32_t) sizeof (LV2_Atom_Sequence_Body) : (uint32_t) (1024 * 8 - sizeof (LV2_Atom));
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        lilv_instance_run (instance, (uint32_t) block);
        deliverReplies();
    };

    lilv_instance_activate (instance);
    const int warm = (int) (rate / block);
    for (int b = 0; b < warm; ++b)
        runBlock();
    const int blocks = (int) (seconds * rate / block);
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
        runBlock();
    const double spent = threadSeconds() - start;
    std::printf ("%s %.3f\n", uri, 1.0e6 * spent / blocks);

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    for (auto* n : { audio, cv, control, input, atomPort, uriNode })
        lilv_node_free (n);
    lilv_world_free (world);
    return 0;
}
