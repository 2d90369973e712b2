// The DXF road: 100,000 LINEs through ConvertDXFToPart (reading, joining,
// writing), and 100,000 collinear dashes joined into one line.
//
// The conversion is measured against ezdxf reading the same drawing in the
// same run (python3 with ezdxf, timed by itself without its start-up, best of
// three): x_ezdxf is ezdxf's time over the median time of a conversion for
// the same bytes, i.e. how many times ezdxf's reading speed per MB the
// conversion reaches; x_ezdxf_cpu the same on processor time, which a loaded
// machine disturbs less. Without python3-ezdxf both are left out.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/geometry/JoinMaps.h"

namespace {

namespace fs = std::filesystem;

std::string LinesDxf(int n) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        // A grid of short lines: most lie on lines of their own.
        int row = i / 300, col = i % 300;
        t += "0\nLINE\n8\nCUT\n10\n" + std::to_string(col * 3) + "\n20\n" + std::to_string(row * 2) + "\n11\n" +
             std::to_string(col * 3 + 2) + "\n21\n" + std::to_string(row * 2 + (col % 3)) + "\n";
    }
    return t + "0\nENDSEC\n0\nEOF\n";
}

struct Seconds {
    double wall = -1, cpu = -1;
};

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The time ezdxf takes to read `path` (best of `runs`); negative when
// python3 or ezdxf is missing.
Seconds EzdxfRead(const std::string& path, int runs) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]), close(fds[1]);
        const char* script =
            "import sys, time\n"
            "import ezdxf\n"
            "wall = cpu = None\n"
            "for _ in range(int(sys.argv[2])):\n"
            "    w, c = time.perf_counter(), time.process_time()\n"
            "    ezdxf.readfile(sys.argv[1])\n"
            "    w, c = time.perf_counter() - w, time.process_time() - c\n"
            "    wall = w if wall is None else min(wall, w)\n"
            "    cpu = c if cpu is None else min(cpu, c)\n"
            "print(wall, cpu)\n";
        std::string count = std::to_string(runs);
        execl("/usr/bin/python3", "python3", "-c", script, path.c_str(), count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Seconds s;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lf %lf", &s.wall, &s.cpu) != 2)
        return {};
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ConvertLines(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("cadreader-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string text = LinesDxf(static_cast<int>(state.range(0)));
    std::string in = (dir / "lines.dxf").string(), out = (dir / "lines.prt").string();
    std::ofstream(in, std::ios::binary) << text;
    Seconds ezdxf = EzdxfRead(in, 3);
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        auto w = std::chrono::steady_clock::now();
        double c = CpuNow();
        benchmark::DoNotOptimize(ConvertDXFToPart(in.c_str(), out.c_str(), 0));
        cpus.push_back(CpuNow() - c);
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    if (ezdxf.wall > 0) {
        state.counters["ezdxf_MB/s"] = static_cast<double>(text.size()) / 1e6 / ezdxf.wall;
        state.counters["x_ezdxf"] = ezdxf.wall / Median(walls);
        state.counters["x_ezdxf_cpu"] = ezdxf.cpu / Median(cpus);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ConvertLines)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_JoinDashes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cadreader::CFuncLinesMap m;
        for (int i = 0; i < n; ++i) {
            // Touching dashes given in an order that joins from both sides.
            int k = (i * 7919) % n;
            pattern_space::pattern_line l;
            l.start = cadreader::ComparablePoint2d(static_cast<float>(k), 5);
            l.dx = 1, l.dy = 0;
            m.AddLine(l);
        }
        benchmark::DoNotOptimize(m.GetCount());
    }
}
BENCHMARK(BM_JoinDashes)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
