// A small LV2 host that times one plugin, or a chain of them: 48 kHz, fixed
// blocks, controls at their defaults. The input is -12 dBFS noise on every
// audio input of the first plugin, or a file of 32-bit float mono samples at
// 48 kHz (played from its start, and again from its start when it ends); each
// later plugin of a chain takes the outputs of the one before (input i from
// output i, the last output where there are fewer). It offers what the guitar
// simulators packaged in Debian require: URID map/unmap, a worker (run in the
// same thread, its replies delivered after the block), bounded block lengths
// and the block-length options.
//   lv2-peer-bench URI[+URI...] [block frames] [seconds] [input file]
// Prints "<URIs> <microseconds per block> <process microseconds per block>":
// the CPU time of the timed blocks alone, after one second of warm-up, first
// of this thread, then of the whole process (a plugin may run part of its work,
// a convolution's later partitions for one, on threads of its own).
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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

/** One plugin's worker: its jobs run at once, its replies wait for the block's end. */
struct Worker
{
    const LV2_Worker_Interface* iface = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<std::vector<char>> replies;
};

LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    static_cast<Worker*> (handle)->replies.emplace_back ((const char*) data, (const char*) data + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*> (handle);
    if (worker->iface == nullptr || worker->iface->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    return worker->iface->work (worker->handle, respond, worker, size, data);
}

void deliverReplies (Worker& worker)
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

double processSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

constexpr size_t atomBytes = 1024 * 8;

/** One instantiated plugin with its ports connected to buffers of its own. */
struct Plugin
{
    LilvInstance* instance = nullptr;
    Worker worker;
    LV2_Worker_Schedule sched { nullptr, schedule };
    std::vector<float> controls;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<std::pair<LV2_Atom_Sequence*, bool>> sequences;
};

/** Instantiates `uri` and connects its ports; nullptr (and a line on stderr) when it cannot. */
std::unique_ptr<Plugin> instantiate (LilvWorld* world, const char* uri, double rate, int block,
                                     const LV2_Feature* const* shared)
{
    LilvNode* uriNode = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "no plugin %s\n", uri);
        return nullptr;
    }

    auto p = std::make_unique<Plugin>();
    p->sched.handle = &p->worker;
    const LV2_Feature schedFeature { LV2_WORKER__schedule, &p->sched };
    std::vector<const LV2_Feature*> features { &schedFeature };
    for (auto* f = shared; *f != nullptr; ++f)
        features.push_back (*f);
    features.push_back (nullptr);

    p->instance = lilv_plugin_instantiate (plugin, rate, features.data());
    if (p->instance == nullptr)
    {
        std::fprintf (stderr, "cannot instantiate %s\n", uri);
        return nullptr;
    }
    p->worker.handle = lilv_instance_get_handle (p->instance);
    p->worker.iface = (const LV2_Worker_Interface*) lilv_instance_get_extension_data (p->instance, LV2_WORKER__interface);

    LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* cv = lilv_new_uri (world, LV2_CORE__CVPort);
    LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> mins (numPorts), maxes (numPorts);
    p->controls.resize (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxes.data(), p->controls.data());
    // Buffers are reserved up front: ports hold pointers into them.
    p->inputs.reserve (numPorts);
    p->outputs.reserve (numPorts);
    p->atoms.reserve (numPorts);
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, input);
        if (lilv_port_is_a (plugin, port, control))
        {
            if (std::isnan (p->controls[i]))
                p->controls[i] = std::isnan (mins[i]) ? 0.0f : mins[i];
            lilv_instance_connect_port (p->instance, i, &p->controls[i]);
        }
        else if (lilv_port_is_a (plugin, port, audio) || lilv_port_is_a (plugin, port, cv))
        {
            auto& buffers = isInput ? p->inputs : p->outputs;
            buffers.emplace_back ((size_t) block, 0.0f);
            lilv_instance_connect_port (p->instance, i, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            p->atoms.emplace_back (atomBytes / sizeof (uint64_t), 0);
            auto* seq = (LV2_Atom_Sequence*) p->atoms.back().data();
            p->sequences.push_back ({ seq, isInput });
            lilv_instance_connect_port (p->instance, i, seq);
        }
        else
            lilv_instance_connect_port (p->instance, i, nullptr);
    }
    for (auto* n : { audio, cv, control, input, atomPort })
        lilv_node_free (n);
    return p;
}

/** The source of the first plugin's inputs: a file's samples, else noise. */
std::vector<float> source (const char* path, double rate)
{
    std::vector<float> samples;
    if (path != nullptr)
    {
        if (FILE* f = std::fopen (path, "rb"))
        {
            float buffer[4096];
            for (size_t n; (n = std::fread (buffer, sizeof (float), 4096, f)) > 0;)
                samples.insert (samples.end(), buffer, buffer + n);
            std::fclose (f);
        }
        return samples;
    }
    std::mt19937 random (11);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    samples.resize ((size_t) rate);
    for (auto& v : samples)
        v = dist (random);
    return samples;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s URI[+URI...] [block frames] [seconds] [input file]\n", argv[0]);
        return 2;
    }
    const std::string chain = argv[1];
    const int block = argc > 2 ? std::atoi (argv[2]) : 256;
    const double seconds = argc > 3 ? std::atof (argv[3]) : 10.0;
    const double rate = 48000.0;
    if (block < 1 || ! (seconds > 0.0))
        return 2;
    const auto input = source (argc > 4 ? argv[4] : nullptr, rate);
    if (input.empty())
    {
        std::fprintf (stderr, "no samples in %s\n", argv[4]);
        return 1;
    }

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);

    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUri };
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
        boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr }, fixedFeature { LV2_BUF_SIZE__fixedBlockLength, nullptr },
        powerFeature { LV2_BUF_SIZE__powerOf2BlockLength, nullptr }, optionsFeature { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature* shared[] = { &mapFeature, &unmapFeature, &boundedFeature, &fixedFeature, &powerFeature, &optionsFeature, nullptr };

    std::vector<std::unique_ptr<Plugin>> plugins;
    for (size_t from = 0; from <= chain.size();)
    {
        const size_t to = std::min (chain.find ('+', from), chain.size());
        auto p = instantiate (world, chain.substr (from, to - from).c_str(), rate, block, shared);
        if (p == nullptr)
            return 1;
        plugins.push_back (std::move (p));
        from = to + 1;
    }

    const LV2_URID sequenceType = mapUri (nullptr, LV2_ATOM__Sequence), chunkType = mapUri (nullptr, LV2_ATOM__Chunk);
    size_t position = 0;
    auto runBlock = [&]
    {
        for (auto& in : plugins.front()->inputs)
            for (int k = 0; k < block; ++k)
            {
                in[(size_t) k] = input[position];
                position = (position + 1) % input.size();
            }
        for (size_t n = 0; n < plugins.size(); ++n)
        {
            auto& p = *plugins[n];
            if (n > 0 && ! plugins[n - 1]->outputs.empty())
            {
                const auto& before = plugins[n - 1]->outputs;
                for (size_t i = 0; i < p.inputs.size(); ++i)
                    std::copy (before[std::min (i, before.size() - 1)].begin(), before[std::min (i, before.size() - 1)].end(),
                               p.inputs[i].begin());
            }
            for (auto& [seq, isInput] : p.sequences)
            {
                seq->atom.type = isInput ? sequenceType : chunkType;
                seq->atom.size = isInput ? (uint32_t) sizeof (LV2_Atom_Sequence_Body) : (uint32_t) (atomBytes - sizeof (LV2_Atom));
                seq->body.unit = 0;
                seq->body.pad = 0;
            }
            lilv_instance_run (p.instance, (uint32_t) block);
            deliverReplies (p.worker);
        }
    };

    for (auto& p : plugins)
        lilv_instance_activate (p->instance);
    const int warm = (int) (rate / block);
    for (int b = 0; b < warm; ++b)
        runBlock();
    const int blocks = (int) (seconds * rate / block);
    const double start = threadSeconds(), processStart = processSeconds();
    for (int b = 0; b < blocks; ++b)
        runBlock();
    const double spent = threadSeconds() - start, processSpent = processSeconds() - processStart;
    std::printf ("%s %.3f %.3f\n", chain.c_str(), 1.0e6 * spent / blocks, 1.0e6 * processSpent / blocks);

    for (auto& p : plugins)
    {
        lilv_instance_deactivate (p->instance);
        lilv_instance_free (p->instance);
    }
    lilv_world_free (world);
    return 0;
}
