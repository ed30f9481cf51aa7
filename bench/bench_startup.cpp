// Start-up: from starting the program to the first paint of its main window,
// and what it then holds in memory, against an empty Qt window built the
// same way (bench_empty_window), in the same run. Each start is a new
// process on an X server (the one in DISPLAY, or an Xvfb that the benchmark
// starts); the first paint is the first damage the X server reports on the
// window that is mapped. Prints the ratio of the medians.
// Google Benchmark's own flags apply (--benchmark_repetitions and so on).
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string programDir;     // where this benchmark lies: the programs are beside it
std::string sortenaProgram; // the program, copied into a folder of its own
pid_t xvfb = 0;

struct TX {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    std::uint8_t damageEvent = 0;
} x;

bool ConnectToX() {
    x.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x.connection))
        return false;
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
    const xcb_query_extension_reply_t *damage =
        xcb_get_extension_data(x.connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return false;
    x.damageEvent = damage->first_event;
    xcb_discard_reply(x.connection, xcb_damage_query_version(x.connection, XCB_DAMAGE_MAJOR_VERSION,
                                                             XCB_DAMAGE_MINOR_VERSION)
                                        .sequence);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.connection, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.connection);
    return true;
}

// An Xvfb of our own where no display is given.
bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string fd = std::to_string(fds[1]);
    xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0)
        return false;
    char display[24];
    std::snprintf(display, sizeof display, ":%d", std::atoi(number));
    setenv("DISPLAY", display, 1);
    return true;
}

double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Starts `program` and gives the seconds to the first paint of its mapped
// window, or a negative number on failure; leaves it running in `pid`.
double StartAndWaitForPaint(const std::string &program, pid_t &pid) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    std::set<xcb_window_t> mapped;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    pollfd fd{xcb_get_file_descriptor(x.connection), POLLIN, 0};
    while (Clock::now() < deadline) {
        xcb_generic_event_t *event = xcb_poll_for_event(x.connection);
        if (!event) {
            poll(&fd, 1, 10);
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched for damage from its creation, so that no paint is
            // missed.
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            xcb_damage_create(x.connection, xcb_generate_id(x.connection), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x.connection);
        } else if (type == XCB_MAP_NOTIFY) {
            mapped.insert(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
        } else if (type == x.damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (mapped.count(damage->drawable)) {
                std::free(event);
                return std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        std::free(event);
    }
    return -1;
}

void Stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Drops what is left of its windows' events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(x.connection))
        std::free(event);
}

void RunStartup(benchmark::State &state, const std::string &program) {
    if (!x.connection) {
        state.SkipWithError("no X server with the Damage extension");
        return;
    }
    double resident = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        const double seconds = StartAndWaitForPaint(program, pid);
        if (seconds < 0) {
            Stop(pid);
            state.SkipWithError("the window did not paint");
            return;
        }
        state.SetIterationTime(seconds);
        usleep(200000); // settled after the first paint
        resident += ResidentMegabytes(pid);
        Stop(pid);
    }
    state.counters["resident_MB"] = resident / double(state.iterations());
}

void BM_StartEmptyWindow(benchmark::State &state) {
    RunStartup(state, programDir + "/bench_empty_window");
}
void BM_StartSortena(benchmark::State &state) {
    RunStartup(state, sortenaProgram);
}
BENCHMARK(BM_StartEmptyWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StartSortena)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        programDir = std::string(self).substr(0, std::string(self).rfind('/'));
    // The program in a folder of its own, with its default settings.
    char folder[] = "/tmp/sortena-startup-XXXXXX";
    if (mkdtemp(folder)) {
        sortenaProgram = std::string(folder) + "/sortena";
        const std::string copy = "cp '" + programDir + "/../sortena' '" + sortenaProgram + "'";
        if (std::system(copy.c_str()) != 0)
            sortenaProgram.clear();
    }
    if (!std::getenv("DISPLAY") && !StartXvfb())
        std::fprintf(stderr, "no X server: start-up is not measured\n");
    if (!ConnectToX())
        x.connection = nullptr;
    const int status =
        RunBenchmarksWithRatios(argc, argv,
                                {{"start to first paint, BM_StartSortena / BM_StartEmptyWindow",
                                  "BM_StartSortena/iterations:10/manual_time",
                                  "BM_StartEmptyWindow/iterations:10/manual_time"}});
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (!sortenaProgram.empty()) {
        unlink(sortenaProgram.c_str());
        unlink((std::string(folder) + "/sortena.ini").c_str());
        rmdir(folder);
    }
    return status;
}
