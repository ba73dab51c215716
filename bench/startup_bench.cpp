// Process start to the main window's first paint, and to the end of `qvprt-cli --version`.
//
// By default the programs of this build, the window on Qt's offscreen platform. To compare
// another build of the same programs (the self-contained package's, say) on a real X server:
//   QVPRT_FIRST_PAINT=PROGRAM QVPRT_CLI=PROGRAM QVPRT_BENCH_PLATFORM=xcb bench_startup
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "offscreen_env.h"

namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Runs `args` with its standard output on a pipe; the time is from the spawn to the first byte
// written (`first_byte`) or to the end of the output.
void TimeProcess(benchmark::State& state, std::vector<std::string> args, bool first_byte) {
    qvprt::bench::OffscreenEnvironment env(FromEnvironment("QVPRT_BENCH_PLATFORM", "offscreen"));
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.pointers());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char buffer[256];
        ssize_t got = 0;
        ssize_t total = 0;
        while (spawned == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0) {
            total += got;
            if (first_byte) {
                break;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        close(fds[0]);
        int status = 0;
        if (spawned == 0) {
            waitpid(pid, &status, 0);
        }
        if (total == 0) {
            state.SkipWithError(first_byte ? "the window did not paint" : "no output");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_StartToFirstPaint(benchmark::State& state) {
    TimeProcess(state, {FromEnvironment("QVPRT_FIRST_PAINT", QVPRT_FIRST_PAINT)}, true);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CliVersion(benchmark::State& state) {
    TimeProcess(state, {FromEnvironment("QVPRT_CLI", QVPRT_CLI), "--version"}, false);
}
BENCHMARK(BM_CliVersion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
