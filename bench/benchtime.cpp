// Times two commands in alternation, each run with standard output sent to
// /dev/null, and prints the median wall time of each, their ratio and the
// first command's peak resident memory.
//
//   benchtime RUNS WARMUP -- COMMAND_A ... -- COMMAND_B ...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long max_rss_kib;
};

// The words in argv must end with a null pointer, because execvp reads up to it. The time runs
// from before fork until wait4 returns, so process start and exit count in it.
Sample run_once(std::vector<char*>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    // A command that cannot be started leaves the child through _exit(127), so it fails here like
    // one that returns nonzero or dies by a signal. Ending the program keeps failed runs out of
    // the medians.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "benchtime: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// Taken by value because sorting reorders it, and must not be empty, which main ensures by
// requiring one run. Four values give the mean of the sorted values[1] and values[2].
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    // Six words can still lack the second separator, as in benchtime 5 1 -- a b; the empty b is
    // caught after the split.
    if (argc < 6 || std::string(argv[3]) != "--") {
        std::fprintf(stderr, "usage: benchtime RUNS WARMUP -- COMMAND_A ... -- COMMAND_B ...\n");
        return 2;
    }
    // atoi turns text that is no number into 0, which is refused for RUNS but means no warm-up for
    // WARMUP.
    const int runs = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    std::vector<char*> a;
    std::vector<char*> b;
    std::vector<char*>* current = &a;
    for (int i = 4; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            current = &b;
            continue;
        }
        current->push_back(argv[i]);
    }
    if (a.empty() || b.empty() || runs < 1) {
        std::fprintf(stderr, "benchtime: two commands and at least one run are needed\n");
        return 2;
    }
    // The terminators come after the emptiness test, which they would defeat.
    a.push_back(nullptr);
    b.push_back(nullptr);
    for (int i = 0; i < warmup; ++i) {
        run_once(a);
        run_once(b);
    }
    std::vector<double> times_a;
    std::vector<double> times_b;
    long peak_a = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample sa = run_once(a);
        const Sample sb = run_once(b);
        times_a.push_back(sa.seconds);
        times_b.push_back(sb.seconds);
        peak_a = std::max(peak_a, sa.max_rss_kib);
    }
    const double ma = median(times_a);
    const double mb = median(times_b);
    std::printf("median %.6f s vs %.6f s  ratio %.3f  peak RSS %ld KiB  (%d runs each)\n", ma, mb,
                ma / mb, peak_a, runs);
    return 0;
}
