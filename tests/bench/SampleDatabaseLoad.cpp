// Loading the default sample databases (common + bridge pickup, streaming with
// 16384-frame heads) with a cold and a warm page cache, next to reading the same
// packed files with cat (apart, and in turn pair by pair for the ratio), and the
// pool's memory count next to the process's actual growth.
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>

#include "ORVODatabaseGenerator.h"
#include "QNDBWriter.h"
#include "QNSamplePool.h"
#include "support/BenchDatabase.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
juce::File databaseFolder() { return benchDatabaseFolder (); }

juce::Array<juce::File> databaseFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (auto name : { "ORVOCm_1.pack", "ORVOBg_1.pack", "ORVOCm_DBConfig.cf", "ORVOBg_DBConfig.cf" })
        files.add (folder.getChildFile (name));
    return files;
}

/** Drops the files' pages from the page cache (no privileges needed for clean pages). */
void evict (const juce::File& folder)
{
    for (auto& f : databaseFiles (folder))
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd >= 0)
        {
            ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close (fd);
        }
    }
}

/** Processor time of the calling thread so far, in milliseconds. */
double threadCpuMs()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec / 1e6;
}

/** Processor time of the waited-for child processes so far (the shell and cat), in milliseconds. */
double childrenCpuMs()
{
    rusage r {};
    ::getrusage (RUSAGE_CHILDREN, &r);
    auto ms = [] (const timeval& v) { return (double) v.tv_sec * 1e3 + (double) v.tv_usec / 1e3; };
    return ms (r.ru_utime) + ms (r.ru_stime);
}

double residentMB()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / 1048576.0;
}

void load (benchmark::State& state, bool cold)
{
    const auto folder = databaseFolder();
    auto* pool = QNSamplePool::getInstance();
    QNSamplePool::LoadContext context;
    context.instDir = folder.getFullPathName();
    double memory = 0.0, growth = 0.0;
    int code = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (cold)
            evict (folder);
        const double before = residentMB();
        state.ResumeTiming();

        code += pool->addDB (QNDBWriter::configFile (folder, "ORVOCm").getFullPathName(), "ORVOCm", 16384, context);
        code += pool->addDB (QNDBWriter::configFile (folder, "ORVOBg").getFullPathName(), "ORVOBg", 16384, context);

        state.PauseTiming();
        memory = QNSamplePool::getMemoryUsage();
        growth = residentMB() - before;
        pool->removeDB ("ORVOBg");
        pool->removeDB ("ORVOCm");
        state.ResumeTiming();
    }
    state.counters["code"] = code;
    state.counters["poolMB"] = memory;
    state.counters["rssGrowthMB"] = growth;
    state.counters["poolVsRss%"] = growth > 0.0 ? 100.0 * (memory - growth) / growth : 0.0;
}

void catFiles (benchmark::State& state, bool cold)
{
    const auto folder = databaseFolder();
    juce::String command = "cat";
    for (auto& f : databaseFiles (folder))
        command << " '" << f.getFullPathName() << "'";
    command << " > /dev/null";
    for (auto _ : state)
    {
        state.PauseTiming();
        if (cold)
            evict (folder);
        state.ResumeTiming();
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("cat failed");
    }
}

/** The load and cat in turn, pair by pair, so that the machine's drift moves both alike: loadVsCat%
    is the median over the pairs of cat's time over the load's (the load's share of cat's speed). */
void loadThenCat (benchmark::State& state, bool cold)
{
    const auto folder = databaseFolder();
    auto* pool = QNSamplePool::getInstance();
    QNSamplePool::LoadContext context;
    context.instDir = folder.getFullPathName();
    juce::String command = "cat";
    for (auto& f : databaseFiles (folder))
        command << " '" << f.getFullPathName() << "'";
    command << " > /dev/null";
    auto since = [] (std::chrono::steady_clock::time_point t)
    { return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t).count(); };

    std::vector<double> ratios, loads, cats, loadCpu, catCpu;
    int code = 0;
    for (auto _ : state)
    {
        if (cold)
            evict (folder);
        auto t = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        code += pool->addDB (QNDBWriter::configFile (folder, "ORVOCm").getFullPathName(), "ORVOCm", 16384, context);
        code += pool->addDB (QNDBWriter::configFile (folder, "ORVOBg").getFullPathName(), "ORVOBg", 16384, context);
        loads.push_back (since (t));
        loadCpu.push_back (threadCpuMs() - cpu);
        pool->removeDB ("ORVOBg");
        pool->removeDB ("ORVOCm");

        if (cold)
            evict (folder);
        t = std::chrono::steady_clock::now();
        const double childCpu = childrenCpuMs();
        if (std::system (command.toRawUTF8()) != 0)
            state.SkipWithError ("cat failed");
        cats.push_back (since (t));
        catCpu.push_back (childrenCpuMs() - childCpu);
        ratios.push_back (100.0 * cats.back() / loads.back());
    }
    auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["code"] = code;
    state.counters["loadMs"] = median (loads);
    state.counters["catMs"] = median (cats);
    state.counters["loadVsCat%"] = median (ratios);
    // Processor times (the loading thread's, and the shell's with cat's): steadier than the wall times
    // on a busy machine.
    state.counters["loadCpuMs"] = median (loadCpu);
    state.counters["catCpuMs"] = median (catCpu);
}

void BM_LoadThenCatCold (benchmark::State& s) { loadThenCat (s, true); }
void BM_LoadThenCatWarm (benchmark::State& s) { loadThenCat (s, false); }
BENCHMARK (BM_LoadThenCatCold)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_LoadThenCatWarm)->Unit (benchmark::kMillisecond)->Iterations (7);

void BM_LoadCold (benchmark::State& s) { load (s, true); }
void BM_LoadWarm (benchmark::State& s) { load (s, false); }
void BM_CatCold (benchmark::State& s) { catFiles (s, true); }
void BM_CatWarm (benchmark::State& s) { catFiles (s, false); }

BENCHMARK (BM_LoadCold)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_LoadWarm)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CatCold)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CatWarm)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
