// Preloaded into fdswave by the failure-injection tests. It makes the input
// misbehave the way a failing disk or an odd stream would:
//   FDSWAVE_FAIL_READ_AFTER=N   reads deliver nothing more after N bytes in all
//   FDSWAVE_FAIL_SEEK_CALL=K    the K-th seek call (from 1) is refused
// and makes writes to standard output behave as a slow, busy or broken
// reader would (FDSWAVE_STDOUT_WRITE):
//   one-byte   every write takes one byte
//   eintr      the first write is cut short by a signal before taking anything
//   eagain     writes fail with EAGAIN until poll has been asked for space
//   zero       writes take nothing and give no reason (they return 0)
//   enospc     writes fail with ENOSPC
//   poll-fails writes fail with EAGAIN and poll, asked for space, fails with
//              ENOMEM
//
// The build's 64-bit offsets would rename fseeko here; both names are defined
// on their own below.
#undef _FILE_OFFSET_BITS
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long long env_number(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoll(value, nullptr, 10) : -1;
}

unsigned long long bytes_delivered = 0;
long long seek_calls = 0;

template <typename Fn> Fn next_symbol(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

std::size_t limited_read(void* ptr, std::size_t size, std::size_t count, std::FILE* stream) {
    using Fread = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);
    static const Fread real_fread = next_symbol<Fread>("fread");
    const long long limit = env_number("FDSWAVE_FAIL_READ_AFTER");
    if (limit < 0 || size != 1) {
        return real_fread(ptr, size, count, stream);
    }
    const auto cap = static_cast<unsigned long long>(limit);
    const unsigned long long left = cap > bytes_delivered ? cap - bytes_delivered : 0;
    const std::size_t allowed = count < left ? count : static_cast<std::size_t>(left);
    const std::size_t got = allowed > 0 ? real_fread(ptr, 1, allowed, stream) : 0;
    bytes_delivered += got;
    if (got < count) {
        errno = EIO;
    }
    return got;
}

// Every seek call counts, whichever of fseek, fseeko and fseeko64 it is.
template <typename Offset>
int counted_seek(const char* name, std::FILE* stream, Offset offset, int whence) {
    using Seek = int (*)(std::FILE*, Offset, int);
    const Seek real_seek = next_symbol<Seek>(name);
    if (++seek_calls == env_number("FDSWAVE_FAIL_SEEK_CALL")) {
        errno = ESPIPE;
        return -1;
    }
    return real_seek(stream, offset, whence);
}

long long stdout_writes = 0;
long long unpolled_retries = 0;
bool polled = false;
long long failed_polls = 0;

bool stdout_mode_is(const char* mode) {
    const char* value = std::getenv("FDSWAVE_STDOUT_WRITE");
    return value != nullptr && std::strcmp(value, mode) == 0;
}

ssize_t fail_with(int error) {
    errno = error;
    return -1;
}

ssize_t misbehaving_write(int fd, const void* buffer, std::size_t count) {
    using Write = ssize_t (*)(int, const void*, std::size_t);
    static const Write real_write = next_symbol<Write>("write");
    if (fd != STDOUT_FILENO || std::getenv("FDSWAVE_STDOUT_WRITE") == nullptr) {
        return real_write(fd, buffer, count);
    }
    ++stdout_writes;
    if (stdout_mode_is("one-byte")) {
        return real_write(fd, buffer, count < 1 ? count : 1);
    }
    if (stdout_mode_is("eintr")) {
        return stdout_writes == 1 ? fail_with(EINTR) : real_write(fd, buffer, count);
    }
    if (stdout_mode_is("poll-fails")) {
        return fail_with(EAGAIN);
    }
    if (stdout_mode_is("eagain")) {
        if (polled) {
            return real_write(fd, buffer, count);
        }
        // A writer that retries without waiting would spin here for ever.
        if (++unpolled_retries > 1000) {
            static const char message[] = "inject: write retried 1000 times without poll\n";
            [[maybe_unused]] const ssize_t written =
                real_write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(3);
        }
        return fail_with(EAGAIN);
    }
    if (stdout_mode_is("zero")) {
        return 0;
    }
    if (stdout_mode_is("enospc")) {
        return fail_with(ENOSPC);
    }
    return real_write(fd, buffer, count);
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, std::size_t count) {
    return misbehaving_write(fd, buffer, count);
}

// Space on standard output comes once it has been asked for.
int poll(pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const Poll real_poll = next_symbol<Poll>("poll");
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].fd == STDOUT_FILENO && (fds[i].events & POLLOUT) != 0) {
            polled = true;
            if (stdout_mode_is("poll-fails")) {
                // A writer that takes the failure for space would ask for ever.
                if (++failed_polls > 1000) {
                    static const char message[] = "inject: poll failed 1000 times in a row\n";
                    [[maybe_unused]] const ssize_t written =
                        ::write(STDERR_FILENO, message, sizeof message - 1);
                    ::_exit(3);
                }
                return static_cast<int>(fail_with(ENOMEM));
            }
        }
    }
    return real_poll(fds, count, timeout);
}

std::size_t fread(void* ptr, std::size_t size, std::size_t count, std::FILE* stream) {
    return limited_read(ptr, size, count, stream);
}

// glibc's fortified fread, whose name is glibc's to give.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
std::size_t __fread_chk(void* ptr, std::size_t /*ptrlen*/, std::size_t size, std::size_t count,
                        std::FILE* stream) {
    return limited_read(ptr, size, count, stream);
}

int fseek(std::FILE* stream, long offset, int whence) {
    return counted_seek<long>("fseek", stream, offset, whence);
}

int fseeko(std::FILE* stream, off_t offset, int whence) {
    return counted_seek<off_t>("fseeko", stream, offset, whence);
}

int fseeko64(std::FILE* stream, off64_t offset, int whence) {
    return counted_seek<off64_t>("fseeko64", stream, offset, whence);
}

} // extern "C"
