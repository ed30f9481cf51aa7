// Generation speed: the run into an in-memory list with the program's own
// generator, the keystream that such a run consumes, and pwgen making a
// comparable list, timed in the same process; and the command-line program
// against pwgen, each as a whole process.
// Passphrases against passwords of 16, in the same process and as whole
// processes. Class rules against the same runs without them.
#include "AllClasses.h"
#include "RatioReporter.h"
#include "engine/ClassRule.h"
#include "engine/DefaultWords.h"
#include "engine/Passphrase.h"
#include "engine/UniqueDestination.h"
#include "engine/generator.h"
#include "engine/passes/BlockPasses.h"
#include "storage/PasswordList.h"
#include "support/StringListDestination.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    ->Args({50000, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Passphrases of the built-in word list into the program's own password
// list, a new one each time: COUNT of WORDS words, against as many
// passwords of 16 characters above, which they must not take longer than.
void BM_CreatePassphrases(benchmark::State &state) {
    const TWordList words = DefaultWords(TWordCase::Lower);
    const TPassphraseSettings settings{std::int32_t(state.range(1)), "-"};
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        auto list = std::make_unique<TPasswordList>();
        CreatePassphrases(settings, words, qsizetype(state.range(0)), *list);
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreatePassphrases)->Args({50000, 6})->Unit(benchmark::kMillisecond)->UseRealTime();

// 50,000 eight-digit codes into the program's own list, a new one each
// time, without (0) and with (1) a list without repeats in front of it,
// its table and key made in the run as sortena-cli --unique makes them:
// about ten repeats drawn again.
void BM_CreateCodes(benchmark::State &state) {
    TPassSettings settings;
    settings.Char1 = settings.Char2 = settings.Char4 = false;
    settings.Char3 = true;
    settings.LengthKind = 0;
    settings.PasswordLengthFixed = 8;
    settings.Output = 50000;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        auto list = std::make_unique<TPasswordList>();
        if (state.range(0) != 0) {
            TUniqueDestination unique(*list, settings.Output);
            CreatePasswords(settings, unique);
        } else {
            CreatePasswords(settings, *list);
        }
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.Output);
}
BENCHMARK(BM_CreateCodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same under the every-class rule: with all four classes, where nearly
// every password of 128 holds them at once; and the hardest case, 8
// characters with every lowercase letter but one left out, where about nine
// passwords in ten are drawn again.
void BM_CreatePasswordsEveryClass(benchmark::State &state) {
    TPassSettings settings = AllClasses(state);
    if (state.range(2) != 0)
        settings.ExclusionChar = QStringLiteral("bcdefghijklmnopqrstuvwxyz");
    for (auto _ : state) {
        auto list = std::make_unique<TPasswordList>();
        CreatePasswords(settings, *list, EveryChosenClass(settings));
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreatePasswordsEveryClass)
    ->Args({50000, 128, 0})
    ->Args({50000, 8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Class rules of --at-least, each against the same run without its rule:
// every setting the option takes must make 50000 passwords within 10 times
// the time without it. From the rule most drawn passwords hold, drawn again
// where they break it, to rules that one drawn password in thousands holds,
// whose class counts are drawn directly; the hardest found by a sweep over
// lengths of 8 to 128 and rules of up to all their characters comes last.
struct TRuleCase {
    const char *classes;
    const char *excluded;
    // A fixed length, or with `end` above zero the lengths from `length` up
    // to `end`, both included (-r).
    std::int32_t length;
    std::int32_t end;
    TClassRule rule;
};
const TRuleCase kRuleCases[] = {
    // Two digits and a symbol of 8 (held by 55 drawn passwords in 100, so
    // drawn again).
    {"luds", "", 8, 0, {{0, 0, 2, 1}}},
    // Seven digits of 8 (one in about 2,600).
    {"luds", "", 8, 0, {{0, 0, 7, 0}}},
    // Forty of three classes in 128.
    {"luds", "", 128, 0, {{40, 40, 40, 0}}},
    // Every class of 8 with all lowercase letters but one left out.
    {"luds", "bcdefghijklmnopqrstuvwxyz", 8, 0, {{1, 1, 1, 1}}},
    // The hardest found: four digits in 8 to 11 characters (held by one
    // drawn password in nine to one in four, so drawn directly at every
    // length); then three lowercase letters and two symbols of 12 (held by
    // just under half, drawn directly), and two lowercase letters, four
    // digits and four symbols of 16 (held by about one in four, drawn
    // directly).
    {"luds", "", 8, 11, {{0, 0, 4, 0}}},
    {"luds", "", 12, 0, {{3, 0, 0, 2}}},
    {"luds", "", 16, 0, {{2, 0, 4, 4}}},
};

void BM_CreatePasswordsAtLeast(benchmark::State &state) {
    const TRuleCase &rule = kRuleCases[state.range(0)];
    TPassSettings settings;
    settings.Char1 = std::strchr(rule.classes, 'l') != nullptr;
    settings.Char2 = std::strchr(rule.classes, 'u') != nullptr;
    settings.Char3 = std::strchr(rule.classes, 'd') != nullptr;
    settings.Char4 = std::strchr(rule.classes, 's') != nullptr;
    settings.ExclusionChar = QString::fromLatin1(rule.excluded);
    settings.LengthKind = rule.end > 0 ? 1 : 0;
    settings.PasswordLengthFixed = rule.length;
    settings.PasswordLengthStart = rule.length;
    settings.PasswordLengthEnd = rule.end + 1;
    settings.Output = 50000;
    const TClassRule applied = state.range(1) != 0 ? rule.rule : TClassRule{};
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        auto list = std::make_unique<TPasswordList>();
        CreatePasswords(settings, *list, applied);
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.Output);
}
BENCHMARK(BM_CreatePasswordsAtLeast)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same where the processor has no AVX2: the run looks the passes up as
// it goes instead of working out each block's passes ahead.
void BM_CreatePasswordsWithoutBlockPasses(benchmark::State &state) {
    passes::TBlockPasses::SetEnabledForTesting(false);
    BM_CreatePasswords(state);
    passes::TBlockPasses::SetEnabledForTesting(true);
}
BENCHMARK(BM_CreatePasswordsWithoutBlockPasses)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Random bytes that a run with all four classes and no exclusions consumes
// per character: one for the class draw, then a position draw whose raw
// bytes are rejected with probability (256 mod n) / 256 for a class of n
// characters, each class a quarter of the time.
constexpr double BytesPerCharacter() {
    double position = 0;
    for (const double n : {26.0, 26.0, 10.0, 32.0}) {
        const double rejected = double(256 % int(n));
        position += 256.0 / (256.0 - rejected) / 4.0;
    }
    return 1.0 + position;
}

// The keystream alone: as many bytes as BM_CreatePasswords with the same
// arguments consumes on average, made as the generator makes them (libsodium's
// ChaCha20 in blocks of 4 KiB, each under the key that the block before
// gave). The floor under the run's time.
void BM_Keystream(benchmark::State &state) {
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium could not be initialised");
        return;
    }
    using runtime::TChaChaRandom;
    const double bytes = double(state.range(0)) * double(state.range(1)) * BytesPerCharacter();
    const auto blocks = std::uint64_t(bytes / TChaChaRandom::kUsableBytes) + 1;
    unsigned char key[TChaChaRandom::kKeyBytes];
    randombytes_buf(key, sizeof key);
    alignas(64) unsigned char buffer[TChaChaRandom::kBufferBytes] = {};
    for (auto _ : state) {
        for (std::uint64_t block = 0; block < blocks; ++block) {
            runtime::MakeKeystreamBlock(buffer, key);
            benchmark::DoNotOptimize(buffer);
        }
    }
    sodium_memzero(key, sizeof key);
    sodium_memzero(buffer, sizeof buffer);
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(blocks * TChaChaRandom::kUsableBytes));
}
BENCHMARK(BM_Keystream)->Args({50000, 128})->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `arguments` (the program first) with its output to the null device
// (/dev/null, NUL on Windows); false where it cannot be started or fails.
bool RunToNull(const std::vector<std::string> &arguments) {
    QStringList rest;
    for (auto argument = arguments.begin() + 1; argument != arguments.end(); ++argument)
        rest << QString::fromStdString(*argument);
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromStdString(arguments.front()), rest);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// `pwgen -s -y LENGTH COUNT > /dev/null`, for comparison.
void BM_Pwgen(benchmark::State &state) {
    const QString pwgen = QStandardPaths::findExecutable(QStringLiteral("pwgen"));
    if (pwgen.isEmpty()) {
        state.SkipWithError("pwgen is not installed (apt-get install pwgen)");
        return;
    }
    const std::vector<std::string> arguments = {pwgen.toStdString(), "-s", "-y",
                                                std::to_string(state.range(1)),
                                                std::to_string(state.range(0))};
    for (auto _ : state) {
        if (!RunToNull(arguments)) {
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

// The same list from the command-line program as a whole process:
// `sortena-cli -n COUNT -l LENGTH > /dev/null`, with every class and no
// exclusions whatever the settings beside it say; and ten million of 8 and
// of 128, where what each password costs outweighs the start (on Windows
// too, beside the same run on Linux).
void BM_SortenaCli(benchmark::State &state) {
    const std::vector<std::string> arguments = {SORTENA_CLI,
                                                "-n",
                                                std::to_string(state.range(0)),
                                                "-l",
                                                std::to_string(state.range(1)),
                                                "-c",
                                                "luds",
                                                "-x",
                                                ""};
    for (auto _ : state) {
        if (!RunToNull(arguments)) {
            state.SkipWithError("sortena-cli failed");
            return;
        }
    }
}
BENCHMARK(BM_SortenaCli)
    ->Args({50000, 128})
    ->Args({10000000, 8})
    ->Args({10000000, 128})
    ->Args({50000, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same for passphrases: `sortena-cli -n COUNT -w WORDS > /dev/null`,
// the built-in list made ready at each start.
void BM_SortenaCliPassphrases(benchmark::State &state) {
    const std::vector<std::string> arguments = {SORTENA_CLI, "-n", std::to_string(state.range(0)),
                                                "-w", std::to_string(state.range(1))};
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        if (!RunToNull(arguments)) {
            state.SkipWithError("sortena-cli failed");
            return;
        }
    }
}
BENCHMARK(BM_SortenaCliPassphrases)->Args({50000, 6})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same codes from the command-line program as a whole process:
// `sortena-cli -c d -l 8 -n 50000 > /dev/null`, without (0) and with (1)
// --unique.
void BM_SortenaCliCodes(benchmark::State &state) {
    std::vector<std::string> arguments = {SORTENA_CLI, "-c", "d",  "-x",   "",
                                          "-l",        "8",  "-n", "50000"};
    if (state.range(0) != 0)
        arguments.emplace_back("--unique");
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        if (!RunToNull(arguments)) {
            state.SkipWithError("sortena-cli failed");
            return;
        }
    }
}
BENCHMARK(BM_SortenaCliCodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up per call, as scripts that make one password per account pay it:
// 200 calls of `sortena-cli -n 1 -l 16` against 200 of `pwgen -s 16 1`.
constexpr int kCalls = 200;

// Times kCalls runs of `arguments` (the program first).
void TimeCalls(benchmark::State &state, const std::vector<std::string> &arguments) {
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            if (!RunToNull(arguments)) {
                state.SkipWithError((arguments[0] + " failed").c_str());
                return;
            }
        }
    }
}

void BM_SortenaCliCalls(benchmark::State &state) {
    TimeCalls(state, {SORTENA_CLI, "-n", "1", "-l", "16"});
}
BENCHMARK(BM_SortenaCliCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PwgenCalls(benchmark::State &state) {
    const QString pwgen = QStandardPaths::findExecutable(QStringLiteral("pwgen"));
    if (pwgen.isEmpty()) {
        state.SkipWithError("pwgen is not installed (apt-get install pwgen)");
        return;
    }
    TimeCalls(state, {pwgen.toStdString(), "-s", "16", "1"});
}
BENCHMARK(BM_PwgenCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv); // for QProcess
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_CreatePasswords/50000/128 / BM_Keystream/50000/128",
          "BM_CreatePasswords/50000/128/real_time", "BM_Keystream/50000/128/real_time"},
         {"every class / as drawn, 50000 x 128",
          "BM_CreatePasswordsEveryClass/50000/128/0/real_time",
          "BM_CreatePasswords/50000/128/real_time"},
         {"--at-least, two digits and a symbol of luds, 8 / without it",
          "BM_CreatePasswordsAtLeast/0/1/real_time", "BM_CreatePasswordsAtLeast/0/0/real_time"},
         {"--at-least, seven digits of luds, 8 (1 in 2,600) / without it",
          "BM_CreatePasswordsAtLeast/1/1/real_time", "BM_CreatePasswordsAtLeast/1/0/real_time"},
         {"--at-least, forty each of l, u and d, 128 / without it",
          "BM_CreatePasswordsAtLeast/2/1/real_time", "BM_CreatePasswordsAtLeast/2/0/real_time"},
         {"--at-least, every class, 8, one lowercase letter left / without it",
          "BM_CreatePasswordsAtLeast/3/1/real_time", "BM_CreatePasswordsAtLeast/3/0/real_time"},
         {"--at-least, the hardest found: d4 of luds, -r 8-11 / without it",
          "BM_CreatePasswordsAtLeast/4/1/real_time", "BM_CreatePasswordsAtLeast/4/0/real_time"},
         {"--at-least, l3,s2 of luds, 12 / without it", "BM_CreatePasswordsAtLeast/5/1/real_time",
          "BM_CreatePasswordsAtLeast/5/0/real_time"},
         {"--at-least, l2,d4,s4 of luds, 16 / without it",
          "BM_CreatePasswordsAtLeast/6/1/real_time", "BM_CreatePasswordsAtLeast/6/0/real_time"},
         {"BM_CreatePasswordsWithoutBlockPasses/50000/128 / BM_Keystream/50000/128",
          "BM_CreatePasswordsWithoutBlockPasses/50000/128/real_time",
          "BM_Keystream/50000/128/real_time"},
         {"speed-up over pwgen -s -y 128 50000", "BM_CreatePasswords/50000/128/real_time",
          "BM_Pwgen/50000/128/iterations:3/real_time", true},
         {"sortena-cli speed-up over pwgen -s -y 128 50000, whole processes",
          "BM_SortenaCli/50000/128/real_time", "BM_Pwgen/50000/128/iterations:3/real_time", true},
         {"50000 passphrases of 6 words / 50000 passwords of 16",
          "BM_CreatePassphrases/50000/6/real_time", "BM_CreatePasswords/50000/16/real_time"},
         {"the same with sortena-cli, whole processes",
          "BM_SortenaCliPassphrases/50000/6/real_time", "BM_SortenaCli/50000/16/real_time"},
         {"50000 codes of 8 digits, without repeats / as drawn", "BM_CreateCodes/1/real_time",
          "BM_CreateCodes/0/real_time"},
         {"the same with sortena-cli --unique, whole processes", "BM_SortenaCliCodes/1/real_time",
          "BM_SortenaCliCodes/0/real_time"},
         {"sortena-cli per call / pwgen per call (200 calls of one password of 16)",
          "BM_SortenaCliCalls/real_time", "BM_PwgenCalls/real_time"}});
}
