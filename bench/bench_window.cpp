// The generate command through the real window on the offscreen platform:
// all four classes, fixed length 128, 50000 passwords, from the click until
// the list holds every entry and has processed its pending events; saving
// that list to a file (the dialog answered at once); and the generator alone
// into the program's list, timed in the same run, after the window so that
// it does not raise the peak that the window's memory figure starts from.
// Google Benchmark's own flags apply (--benchmark_format, --benchmark_out,
// --benchmark_repetitions).
#include "AllClasses.h"
#include "RatioReporter.h"
#include "engine/generator.h"
#include "storage/PasswordList.h"
#include "toolkit/CheckListBox.h"
#include "toolkit/Controls.h"
#include "toolkit/LabeledEdit.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SaveDialog.h"
#include "toolkit/SpinEdit.h"
#include "window/MainForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRuns = 15;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ProcessPendingEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Message boxes return at once and remember their icon.
struct TSilentBoxes final : toolkit::TMessageBoxes {
    void Show(QWidget *, const QString &, toolkit::TMessageIcon icon) override { last = icon; }
    toolkit::TMessageIcon last = toolkit::TMessageIcon::Information;
};

// The window under test, set up by main before the cases run.
struct TFixture {
    QTemporaryDir dir;
    TSilentBoxes boxes;
    QString listPath;
    std::unique_ptr<TMain> window;
    double peakBefore = 0;
};
TFixture *fixture = nullptr;

// A click on the generate button until the list is filled and idle.
void BM_WindowGenerate(benchmark::State &state) {
    TMain &window = *fixture->window;
    window.Length1->SetValue(int(state.range(1)));
    window.OutputCount->SetValue(int(state.range(0)));
    ProcessPendingEvents();
    for (auto _ : state) {
        QTest::mouseClick(window.PassCreate, Qt::LeftButton);
        ProcessPendingEvents();
        if (window.Passwords().rowCount() != state.range(0)) {
            state.SkipWithError("the list does not hold every entry");
            return;
        }
    }
    state.counters["peak_rise_MB"] = PeakMegabytes() - fixture->peakBefore;
}
BENCHMARK(BM_WindowGenerate)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kRuns);

// A click on the save button with the list that the last case left, until
// the success box.
void BM_WindowSave(benchmark::State &state) {
    TMain &window = *fixture->window;
    if (window.Passwords().rowCount() != state.range(0)) {
        state.SkipWithError("run BM_WindowGenerate first: the list is not filled");
        return;
    }
    for (auto _ : state) {
        fixture->boxes.last = toolkit::TMessageIcon::Warning;
        window.ListSave->click();
        if (fixture->boxes.last != toolkit::TMessageIcon::Information ||
            QFileInfo(fixture->listPath).size() != state.range(0) * (state.range(1) + 2)) {
            state.SkipWithError("the list was not saved");
            return;
        }
    }
}
BENCHMARK(BM_WindowSave)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kRuns);

// The generator alone into a new password list, as the window's run is.
void BM_GeneratorAlone(benchmark::State &state) {
    const TPassSettings settings = AllClasses(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TPasswordList>();
        state.ResumeTiming();
        CreatePasswords(settings, *list);
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GeneratorAlone)
    ->Args({50000, 128})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kRuns);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TFixture state;
    fixture = &state;
    TMainOptions options;
    options.settingsPath = state.dir.filePath(QStringLiteral("sortena.ini"));
    options.messageBoxes = &state.boxes;
    state.listPath = state.dir.filePath(QStringLiteral("list.txt"));
    options.saveDialogRunner = [&](toolkit::TSaveDialog &dialog) {
        dialog.FileName = state.listPath;
        return true;
    };
    state.window = std::make_unique<TMain>(options);
    TMain &window = *state.window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        window.UseChar->SetChecked(i, true);
    window.PassLength1->setChecked(true);
    ProcessPendingEvents();
    state.peakBefore = PeakMegabytes();

    const std::string iterations = "/iterations:" + std::to_string(kRuns) + "/real_time";
    const int status = RunBenchmarksWithRatios(
        argc, argv,
        {{"window / generator (BM_WindowGenerate / BM_GeneratorAlone)",
          "BM_WindowGenerate/50000/128" + iterations, "BM_GeneratorAlone/50000/128" + iterations}});
    state.window.reset();
    return status;
}
