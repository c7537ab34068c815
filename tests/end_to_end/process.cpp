#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fdswave::test {

namespace {

void write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return; // the reader went away; what it read is what counts
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

RunResult run_program(const std::string& runner, const std::string& program,
                      const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> words;
    if (!runner.empty()) {
        words.push_back(runner);
    }
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    if (!options.no_word_zero) {
        for (auto& w : words) {
            argv.push_back(w.data());
        }
    }
    argv.push_back(nullptr);

    int out_pipe[2];
    int err_pipe[2];
    int in_pipe[2] = {-1, -1};
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 ||
        (options.stdin_data && ::pipe(in_pipe) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    if (options.stdout_reader_gone) {
        ::close(out_pipe[0]); // before the program starts, so it never has a reader
        out_pipe[0] = -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (options.stdin_data) {
            ::dup2(in_pipe[0], 0);
        } else {
            const int null_fd = ::open("/dev/null", O_RDONLY);
            ::dup2(null_fd, 0);
        }
        if (options.stdout_path) {
            const int fd = ::open(options.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
        } else {
            ::dup2(out_pipe[1], 1);
        }
        ::dup2(err_pipe[1], 2);
        for (int fd :
             {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
            if (fd > 2) {
                ::close(fd);
            }
        }
        if (options.close_stdout) {
            ::close(1);
        }
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) {
            ::_exit(126);
        }
        for (const auto& [name, value] : options.env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (options.address_space_limit != 0) {
            const rlimit limit{options.address_space_limit, options.address_space_limit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(126);
            }
        }
        // The parent may ignore SIGPIPE, and an ignored signal survives exec.
        (void)std::signal(SIGPIPE, SIG_DFL);
        // execv, not execvp: a file the kernel cannot run must fail here, not be
        // handed to the shell as a script.
        const std::string& file = runner.empty() ? program : runner;
        ::execv(file.c_str(), argv.data());
        const std::string message = "cannot run " + file + ": " + std::strerror(errno) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (options.stdin_data) {
        ::close(in_pipe[0]);
        // Written before reading: the inputs are small enough for the pipe, and a
        // program that stops reading early just closes its end.
        (void)std::signal(SIGPIPE, SIG_IGN);
        write_all(in_pipe[1], *options.stdin_data);
        ::close(in_pipe[1]);
    }

    // Read until the program has exited and its pipes are drained. Helper
    // processes of a runner (Wine's services) may inherit the pipes and keep
    // them open, so the end of the output is not waited for.
    RunResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int fd : {out_pipe[0], err_pipe[0]}) {
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
    int status = 0;
    bool exited = false;
    for (;;) {
        if (!exited) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            exited = done == pid || (done < 0 && errno != EINTR);
        }
        bool any_data = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                any_data = true;
            } else if (n == 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[0].fd < 0 && fds[1].fd < 0 && !exited) {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            exited = true;
        }
        if (exited && !any_data) {
            break;
        }
        if (!any_data) {
            (void)::poll(fds, 2, 10);
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) {
            ::close(p.fd);
        }
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace fdswave::test
