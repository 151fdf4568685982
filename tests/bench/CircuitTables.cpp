// Triode tables and stages.
//
//   BM_BuildChannel1Tables / BM_BuildChannel23Tables: every table one channel
//     needs at one rate, solved on one core ("ns_per_point").
//   BM_WarmCacheLoad: a fresh cache loading and validating the six files.
//   BM_EightInstancesShareTables: table bytes held by eight stages against one,
//     and the resident-memory growth of each case.
//   BM_Cycle<Stage>/direct and /table: ns per sample of one stage's cycle().
//
// Tables are written below a temporary folder, never into the user's cache.

#include <benchmark/benchmark.h>

#include "circuit/Ch1V1a.h"
#include "circuit/Ch1V2a.h"
#include "circuit/Ch3V2a.h"
#include "circuit/QNTriodeTableCache.h"

#include <fstream>
#include <set>

using namespace MesaDouble3CH;

namespace
{
// The stages, the table requests and the test tone all use this one rate, so the files written for
// the load test also serve the cycle tests.
constexpr float rate = 44100.0f;

// What one table needs to be solved. The job holds its own copy of the port resistances but only
// points at the ranges, which belong to the stage class.
struct TableJob
{
    const char* file;
    std::vector<double> ports;
    const std::vector<wdf_variables_ranges_of_triodecc>* ranges;
};

std::vector<TableJob> channel1()
{
    // Each temporary stage exists only to work out its port resistances at the bench rate. They
    // are copied into the job before the temporary is destroyed.
    return { { Ch1V1aCln::tableFileName(), Ch1V1aCln (rate).portResistances(), &Ch1V1aCln::wvrs_() },
             { Ch1V1aPsh::tableFileName(), Ch1V1aPsh (rate).portResistances(), &Ch1V1aPsh::wvrs_() },
             { Ch1V2aCln::tableFileName(), Ch1V2aCln (rate).portResistances(), &Ch1V2aCln::wvrs_() },
             { Ch1V2aPsh::tableFileName(), Ch1V2aPsh (rate).portResistances(), &Ch1V2aPsh::wvrs_() } };
}

std::vector<TableJob> channel23()
{
    return { { Ch3V1a::tableFileName(), Ch3V1a (rate).portResistances(), &Ch3V1a::wvrsForNonRawMode_() },
             { Ch3V2a::tableFileName(), Ch3V2a (rate).portResistances(), &Ch3V2a::wvrs_() } };
}

long long pointsOf (const std::vector<TableJob>& jobs)
{
    long long n = 0;
    for (auto& j : jobs)
        for (auto& r : *j.ranges)
            n += QNTriodeRegionAxes (r).points();
    return n;
}

void buildTables (benchmark::State& state, const std::vector<TableJob>& jobs)
{
    // Counted before the timed loop, so walking the axes adds nothing to the solving time.
    const auto points = pointsOf (jobs);
    for (auto _ : state)
        for (auto& j : jobs)
        {
            // A new solver for each table in each iteration, so its construction is part of the
            // measured time.
            triodecc_ip_solver solver (&params_triodek_model::array_params_triodek_struct[0], j.ports, "bench");
            juce::MemoryBlock bytes;
            solver.export_table (*j.ranges, bytes);
            benchmark::DoNotOptimize (bytes.getData());
        }
    state.counters["points"] = (double) points;
    // The rate is points * 1e-9 * iterations over the time, and kInvert turns it round into
    // nanoseconds per point. One iteration of 1,000,000 points in 2 s gives 0.001 / 2 = 0.0005,
    // inverted 2,000 ns.
    state.counters["ns_per_point"] = benchmark::Counter ((double) points * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildChannel1Tables (benchmark::State& state) { buildTables (state, channel1()); }
void BM_BuildChannel23Tables (benchmark::State& state) { buildTables (state, channel23()); }

juce::File benchFolder()
{
    // Static, so the clock is read on the first call only. Later calls return the same folder,
    // which is how main can delete what the benchmarks wrote.
    static const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("orvo-bench-tables-" + juce::String (juce::Time::currentTimeMillis()));
    return f;
}

std::vector<QNTriodeTableCache::Request> allRequests()
{
    std::vector<QNTriodeTableCache::Request> r;
    for (auto& jobs : { channel1(), channel23() })
        for (auto& j : jobs)
            r.push_back ({ j.file, (int) rate, j.ports, *j.ranges });
    return r;
}

/** Writes the six files once per run. */
void ensureFiles()
{
    // Stays set for the life of the process: whichever benchmark needs the files first pays for
    // building them, outside its timed loop.
    static bool done = false;
    if (done)
        return;
    QNTriodeTableCache cache (benchFolder());
    std::vector<std::shared_ptr<QNTriodeTableHandle>> held;
    for (auto& r : allRequests())
        held.push_back (cache.request (r));
    // The wait comes before the flag is set and before the handles and the cache go out of scope.
    cache.waitUntilIdle (-1);
    done = true;
}

void BM_WarmCacheLoad (benchmark::State& state)
{
    ensureFiles();
    const auto requests = allRequests();
    for (auto _ : state)
    {
        // A cache object per iteration on the same folder, so each iteration asks for its tables
        // through a cache that has not served a request yet. Its destruction at the end of the
        // body is timed too.
        QNTriodeTableCache cache (benchFolder());
        std::vector<std::shared_ptr<QNTriodeTableHandle>> held;
        for (auto& r : requests)
            held.push_back (cache.request (r));
        cache.waitUntilIdle (-1);
        // All six requests must have been met by loading. With fewer, the time would include
        // solving and say nothing about a warm start, so the run is reported as an error.
        if (cache.counters().loaded != (int) requests.size())
            state.SkipWithError ("a file was rebuilt");
    }
}

// The second field of statm is the resident set in pages, counted here as 4,096 bytes each. Where
// the file can't be read both values stay 0, and so does the growth.
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return (double) resident * 4096.0;
}

void BM_EightInstancesShareTables (benchmark::State& state)
{
    ensureFiles();
    const int instances = (int) state.range (0);
    for (auto _ : state)
    {
        // Taken before the cache and the stages exist, so the growth covers the stages themselves
        // as well as their tables.
        const double before = residentBytes();
        QNTriodeTableCache cache (benchFolder());
        std::vector<std::unique_ptr<Ch1V2aPsh>> stages;
        std::set<const interpolator3d_node*> tables;
        for (int n = 0; n < instances; ++n)
        {
            stages.push_back (std::make_unique<Ch1V2aPsh> (rate));
            requestStageTable (cache, *stages.back(), Ch1V2aPsh::tableFileName(), Ch1V2aPsh::wvrs_());
        }
        cache.waitUntilIdle (-1);
        size_t bytes = 0;
        // A table counts once however many stages point at it: with eight stages on one pointer,
        // only the first insert succeeds and the total equals that of one stage. The null test
        // keeps a stage without a table from being dereferenced.
        for (auto& s : stages)
            if (tables.insert (s->getSolver().table()).second && s->getSolver().table() != nullptr)
                bytes += s->getSolver().table()->valueBytes();
        state.counters["table_bytes"] = (double) bytes;
        state.counters["rss_growth"] = residentBytes() - before;
    }
}

template <typename Stage>
void cycleStage (benchmark::State& state, const char* file, const std::vector<wdf_variables_ranges_of_triodecc>& ranges)
{
    Stage stage (rate);
    // Declared outside the branch so that the cache lives through the timed loop. With argument 0
    // it stays null and no table is requested for the stage.
    std::unique_ptr<QNTriodeTableCache> cache;
    if (state.range (0) == 1)
    {
        ensureFiles();
        cache = std::make_unique<QNTriodeTableCache> (benchFolder());
        requestStageTable (*cache, stage, file, ranges);
        cache->waitUntilIdle (-1);
    }
    std::vector<float> input (512);
    // 441 Hz at 44,100 Hz is a period of 100 samples, so 512 samples hold 5.12 periods. The stage
    // keeps running from one pass to the next, and its input steps from about 0.32 back to 0 at
    // each restart.
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5f * (float) std::sin ((double) n * 2.0 * juce::MathConstants<double>::pi * 441.0 / rate);
    // Summing the outputs and handing the sum to DoNotOptimize keeps the compiler from dropping
    // the work.
    double out = 0.0;
    for (auto _ : state)
        for (float x : input)
        {
            stage.setInput (x);
            stage.cycle();
            out += stage.output();
        }
    benchmark::DoNotOptimize (out);
    state.SetItemsProcessed (state.iterations() * (long long) input.size());
    state.counters["ns_per_sample"] = benchmark::Counter ((double) input.size() * 1e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CycleCh1V1aCln (benchmark::State& s) { cycleStage<Ch1V1aCln> (s, Ch1V1aCln::tableFileName(), Ch1V1aCln::wvrs_()); }
void BM_CycleCh1V1aPsh (benchmark::State& s) { cycleStage<Ch1V1aPsh> (s, Ch1V1aPsh::tableFileName(), Ch1V1aPsh::wvrs_()); }
void BM_CycleCh1V2aCln (benchmark::State& s) { cycleStage<Ch1V2aCln> (s, Ch1V2aCln::tableFileName(), Ch1V2aCln::wvrs_()); }
void BM_CycleCh1V2aPsh (benchmark::State& s) { cycleStage<Ch1V2aPsh> (s, Ch1V2aPsh::tableFileName(), Ch1V2aPsh::wvrs_()); }
// The same ranges as in channel23(), so this request describes the table that ensureFiles() wrote.
void BM_CycleCh3V1a (benchmark::State& s) { cycleStage<Ch3V1a> (s, Ch3V1a::tableFileName(), Ch3V1a::wvrsForNonRawMode_()); }
void BM_CycleCh3V2a (benchmark::State& s) { cycleStage<Ch3V2a> (s, Ch3V2a::tableFileName(), Ch3V2a::wvrs_()); }
} // namespace

BENCHMARK (BM_BuildChannel1Tables)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_BuildChannel23Tables)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_WarmCacheLoad)->Iterations (3)->Unit (benchmark::kMillisecond);
// One stage, then eight: equal table_bytes in the two runs means that the eight share one table.
BENCHMARK (BM_EightInstancesShareTables)->Arg (1)->Arg (8)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CycleCh1V1aCln)->ArgName ("table")->Arg (0)->Arg (1);
BENCHMARK (BM_CycleCh1V1aPsh)->ArgName ("table")->Arg (0)->Arg (1);
BENCHMARK (BM_CycleCh1V2aCln)->ArgName ("table")->Arg (0)->Arg (1);
BENCHMARK (BM_CycleCh1V2aPsh)->ArgName ("table")->Arg (0)->Arg (1);
BENCHMARK (BM_CycleCh3V1a)->ArgName ("table")->Arg (0)->Arg (1);
BENCHMARK (BM_CycleCh3V2a)->ArgName ("table")->Arg (0)->Arg (1);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the benchmarks, when their local caches are gone. If none of them wrote a table,
    // there is no folder to remove.
    benchFolder().deleteRecursively();
    return 0;
}
