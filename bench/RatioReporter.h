#pragma once

// A display reporter that leaves the output to the one that Google
// Benchmark's own flags choose (--benchmark_format, colours, tabular
// counters) and afterwards prints ratios between cases: on standard output
// under the console format, on standard error under the others, so that a
// JSON or CSV report stays machine-readable.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TBenchRatio {
    std::string text;      // what the ratio means, printed before it
    std::string numerator; // run names, as the report prints them
    std::string denominator;
    bool inverse = false; // print denominator / numerator ("speed-up")
};

class TRatioReporter final : public benchmark::BenchmarkReporter {
public:
    explicit TRatioReporter(std::vector<TBenchRatio> ratios)
        : inner_(benchmark::CreateDefaultDisplayReporter()), ratios_(std::move(ratios)) {}

    bool ReportContext(const Context &context) override { return inner_->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override {
        // A case's single run, or the median of its repetitions when there
        // is one.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles_[name] = run.GetAdjustedRealTime();
        }
        inner_->ReportRuns(runs);
    }

    void Finalize() override {
        inner_->Finalize();
        const bool console = dynamic_cast<benchmark::ConsoleReporter *>(inner_.get()) != nullptr;
        std::fflush(stdout);
        for (const TBenchRatio &ratio : ratios_) {
            const double top = Seconds(ratio.numerator);
            const double bottom = Seconds(ratio.denominator);
            if (top <= 0 || bottom <= 0)
                continue;
            std::fprintf(console ? stdout : stderr, "%s: %.2f\n", ratio.text.c_str(),
                         ratio.inverse ? bottom / top : top / bottom);
        }
    }

private:
    double Seconds(const std::string &name) const {
        if (const auto it = medians_.find(name); it != medians_.end())
            return it->second;
        if (const auto it = singles_.find(name); it != singles_.end())
            return it->second;
        return 0;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::vector<TBenchRatio> ratios_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

// Runs the benchmarks that the command line selects with the reporter above.
inline int RunBenchmarksWithRatios(int argc, char **argv, std::vector<TBenchRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
