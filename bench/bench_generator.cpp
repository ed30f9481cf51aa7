// Generation speed: the run into an in-memory list with the program's own
// generator, and pwgen making a comparable list, timed in the same process.
#include "PasswordList.h"
#include "generator.h"

#include <benchmark/benchmark.h>

#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

extern char **environ;

namespace {

TPassSettings AllClasses(const benchmark::State &state) {
    TPassSettings settings;
    settings.Char1 = settings.Char2 = settings.Char3 = settings.Char4 = true;
    settings.LengthKind = 0;
    settings.PasswordLengthFixed = std::int32_t(state.range(1));
    settings.Output = std::int32_t(state.range(0));
    return settings;
}

// Into a plain QStringList, one QString per password, for comparison. It runs
// first: its time depends much on whether the heap already holds free pages.
void BM_CreatePasswordsIntoQStringList(benchmark::State &state) {
    const TPassSettings settings = AllClasses(state);
    for (auto _ : state) {
        QStringList list;
        TStringListDestination destination(list);
        CreatePasswords(settings, destination);
        benchmark::DoNotOptimize(list.constData());
        state.PauseTiming();
        list = QStringList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreatePasswordsIntoQStringList)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Into the program's own password list, a new one each time, as the window's
// first generation meets it.
void BM_CreatePasswords(benchmark::State &state) {
    const TPassSettings settings = AllClasses(state);
    for (auto _ : state) {
        auto list = std::make_unique<TPasswordList>();
        CreatePasswords(settings, *list);
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset(); // freeing the list is not part of the run
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreatePasswords)
    ->Args({50000, 128})
    ->Args({99999, 999})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `pwgen -s -y LENGTH COUNT > /dev/null`, for comparison.
void BM_Pwgen(benchmark::State &state) {
    const QString pwgen = QStandardPaths::findExecutable(QStringLiteral("pwgen"));
    if (pwgen.isEmpty()) {
        state.SkipWithError("pwgen is not installed (apt-get install pwgen)");
        return;
    }
    const std::string program = pwgen.toStdString();
    const std::string length = std::to_string(state.range(1));
    const std::string count = std::to_string(state.range(0));
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char *argv[] = {const_cast<char *>(program.c_str()),
                        const_cast<char *>("-s"),
                        const_cast<char *>("-y"),
                        const_cast<char *>(length.c_str()),
                        const_cast<char *>(count.c_str()),
                        nullptr};
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("pwgen failed");
            return;
        }
    }
}
BENCHMARK(BM_Pwgen)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Prints the speed-up over pwgen once both cases have run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // A case's single run, or the median of its repetitions.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = seconds_.find("BM_CreatePasswords/50000/128/real_time");
        const auto pwgen = seconds_.find("BM_Pwgen/50000/128/iterations:3/real_time");
        if (ours != seconds_.end() && pwgen != seconds_.end() && ours->second > 0)
            std::printf("speed-up over pwgen -s -y 128 50000: %.0fx\n",
                        pwgen->second / ours->second);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
