// How long cataloguing a CD-ROM image of 15,000 files takes, the whole
// program as a user runs it (keys from a pipe: add the disk in drive A,
// save, quit), next to `isoinfo -l` listing the same image, in the same run.
// The program runs on the test clock, so its start-up banner costs no
// wait; besides the wall time each run's processor time (user and system,
// of every process of the command) is taken, and the ratios of both are
// printed at the end. The image is made with genisoimage when
// the benchmark starts and deleted at its end; without genisoimage and
// isoinfo (Debian package genisoimage) it is skipped.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    scratch::Dir folder{"dkm-bench-cd"};
    std::string root = folder.path();
    std::string image;  // empty when it could not be made
    Scratch() {
        std::string tree = root + "/tree";
        for (int d = 0; d < 150; ++d) {
            std::string dir = tree + "/GROUP" + std::to_string(d / 10) + "/SET" + std::to_string(d);
            fs::create_directories(dir);
            for (int f = 0; f < 100; ++f) std::ofstream(dir + "/FILE" + std::to_string(f) + ".TXT") << "0123456789";
        }
        std::string iso = root + "/big.iso";
        std::string cmd = "genisoimage -quiet -o '" + iso + "' '" + tree + "' && command -v isoinfo";
        if (std::system(("{ " + cmd + "; } >/dev/null 2>&1").c_str()) == 0) image = iso;
        fs::remove_all(tree);
        // The sample configuration (every archive type opened) with room
        // for the files and directories of the disc.
        std::ifstream in(std::string(DKM_SOURCE_DIR) + "/samples/DISKOMAT.CNF", std::ios::binary);
        std::string conf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = conf.find("YYYYYYYYYN") + 10;  // the archive types, then maxfiles, maxdisks, maxsubdirs
        conf[at] = static_cast<char>(20000 & 0xFF), conf[at + 1] = static_cast<char>(20000 >> 8);
        conf[at + 4] = static_cast<char>(1000 & 0xFF), conf[at + 5] = static_cast<char>(1000 >> 8);
        std::ofstream(root + "/DISKOMAT.CNF", std::ios::binary) << conf;
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

struct Times {
    double wall = 0, cpu = 0;  // means per run, seconds
};
Times adding, isoinfo;

double children_cpu() {
    struct rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `command` once per iteration; the mean times go to `out`.
void timed(benchmark::State& state, const std::string& command, Times& out) {
    if (scratch().image.empty()) {
        state.SkipWithError("genisoimage or isoinfo not installed");
        return;
    }
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu_start = children_cpu();
        if (std::system(command.c_str()) != 0) state.SkipWithError("command failed");
        cpu += children_cpu() - cpu_start;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double runs = static_cast<double>(state.iterations());
    out = Times{wall / runs, cpu / runs};
    state.counters["cpu_ms"] = out.cpu * 1000;
}

// The program in the scratch directory with `keys` on its input (after the
// Enter at the database name and the one at "not found"), drive A the disc,
// on the test clock so that the start-up pause takes no time.
std::string session(const std::string& keys) {
    const Scratch& s = scratch();
    return "cd '" + s.root + "' && rm -f DISKOMAT.DIR && printf '\\r\\r" + keys +
           "' | DKMTESTCLOCK=1 DKMICNF=DISKOMAT.CNF DKMDRIVE_A='" +
           s.image + "' '" + DKM_BINARY_DIR + "/diskomat' >/dev/null 2>&1";
}

// A, SPACE, any other key; W and Enter save; Q and Y leave.
void BM_diskomat_adds_cd(benchmark::State& state) {
    timed(state, session("A qW\\rQY") + " && test -s DISKOMAT.DIR", adding);
}
void BM_isoinfo_l(benchmark::State& state) {
    timed(state, "isoinfo -l -i '" + scratch().image + "' >/dev/null 2>&1", isoinfo);
}

BENCHMARK(BM_diskomat_adds_cd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_isoinfo_l)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (adding.wall > 0 && isoinfo.wall > 0 && isoinfo.cpu > 0) {
        std::printf("diskomat adding the disc / isoinfo -l, wall time: %.1f\n", adding.wall / isoinfo.wall);
        std::printf("diskomat adding the disc / isoinfo -l, processor time: %.2f\n", adding.cpu / isoinfo.cpu);
    }
    return 0;
}
