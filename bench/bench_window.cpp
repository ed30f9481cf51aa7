// The generate command through the real window on the offscreen platform:
// all four classes, fixed length 128, 50000 passwords, from the click until
// the list holds every entry and has processed its pending events. The
// generator alone into the program's list is timed in the same run, after,
// and saving the list to a file (the dialog answered at once).
#include "MainForm.h"
#include "PasswordList.h"
#include "generator.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/SaveDialog.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void ProcessPendingEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    TMainOptions options;
    options.settingsPath = dir.filePath(QStringLiteral("sortena.ini"));
    // Message boxes return at once; the save dialog accepts a file in the
    // temporary folder.
    struct TSilentBoxes final : platform::TMessageBoxes {
        void Show(QWidget *, const QString &, platform::TMessageIcon icon) override { last = icon; }
        platform::TMessageIcon last = platform::TMessageIcon::Information;
    } boxes;
    options.messageBoxes = &boxes;
    const QString listPath = dir.filePath(QStringLiteral("list.txt"));
    options.saveDialogRunner = [&](platform::TSaveDialog &dialog) {
        dialog.FileName = listPath;
        return true;
    };
    TMain window(options);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        window.UseChar->SetChecked(i, true);
    window.PassLength1->setChecked(true);
    window.Length1->SetValue(128);
    window.OutputCount->SetValue(50000);
    ProcessPendingEvents();

    const double peakBefore = PeakMegabytes();
    std::vector<double> clicks;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window.PassCreate, Qt::LeftButton);
        ProcessPendingEvents();
        clicks.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (window.Passwords().rowCount() != 50000) {
            std::fprintf(stderr, "the list holds %d entries\n", window.Passwords().rowCount());
            return 1;
        }
    }
    const double peakAfter = PeakMegabytes();

    // Saving the list, from the click on ListSave with the dialog answered
    // at once until the success box.
    std::vector<double> saves;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        window.ListSave->click();
        saves.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (boxes.last != platform::TMessageIcon::Information ||
            QFileInfo(listPath).size() != 50000 * 130) {
            std::fprintf(stderr, "the list was not saved\n");
            return 1;
        }
    }

    // The generator alone, after the window so that it does not raise the
    // peak that the window's figure starts from.
    TPassSettings settings;
    settings.Char1 = settings.Char2 = settings.Char3 = settings.Char4 = true;
    settings.LengthKind = 0;
    settings.PasswordLengthFixed = 128;
    settings.Output = 50000;
    std::vector<double> generator;
    for (int run = 0; run < kRuns; ++run) {
        auto list = std::make_unique<TPasswordList>();
        QElapsedTimer timer;
        timer.start();
        CreatePasswords(settings, *list);
        generator.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double windowMedian = Median(clicks);
    const double generatorMedian = Median(generator);
    std::printf("generate 50000 x 128 in the window, median of %d: %.1f ms\n", kRuns, windowMedian);
    std::printf("generator alone into the password list, median of %d: %.1f ms\n", kRuns,
                generatorMedian);
    std::printf("window / generator: %.2f\n", windowMedian / generatorMedian);
    std::printf("save 50000 x 128 to a file beside it, median of %d: %.1f ms\n", kRuns,
                Median(saves));
    std::printf("peak memory above the peak before the first click: %.1f MB\n",
                peakAfter - peakBefore);
    return 0;
}
