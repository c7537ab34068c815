// The POSIX implementation of the platform layer: Linux, the BSDs, macOS, and the
// browser build's emulated POSIX.
#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fdswave::platform {

std::FILE* open_input(const Name& name) {
    const char* path =
        name.native != nullptr ? static_cast<const char*>(name.native) : name.utf8.c_str();
    std::FILE* stream = std::fopen(path, "rb");
    // POSIX lets a directory be opened for reading; it is still no file. The
    // opened stream is asked, not the path, which may name another file by now.
    struct stat status {};
    if (stream != nullptr && ::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        (void)std::fclose(stream);
        return nullptr;
    }
    return stream;
}

std::FILE* create_output(const Name& name) {
    const char* path =
        name.native != nullptr ? static_cast<const char*>(name.native) : name.utf8.c_str();
    // O_EXCL: made here or not at all, even when another program makes the
    // same name at the same moment.
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        (void)::close(descriptor);
        (void)::unlink(path);
    }
    return stream;
}

bool remove_output(const Name& name) {
    const char* path =
        name.native != nullptr ? static_cast<const char*>(name.native) : name.utf8.c_str();
    return ::unlink(path) == 0;
}

int seek_forward(std::FILE* stream, std::uint64_t distance) {
    static_assert(sizeof(off_t) >= 8, "build with 64-bit file offsets (_FILE_OFFSET_BITS=64)");
    return ::fseeko(stream, static_cast<off_t>(distance), SEEK_CUR);
}

// Loading a large file costs mostly the first touches of fresh memory, so on
// Linux a large store is an anonymous mapping that asks for 2 MiB pages: one
// fault where 4 KiB pages would take 512.
#if defined(__linux__)
namespace {
constexpr std::size_t HUGE_PAGE_SIZE = std::size_t{2} << 20;

bool mapped(std::size_t size) {
    return size >= HUGE_PAGE_SIZE;
}
} // namespace

unsigned char* obtain_zeroed(std::size_t size) {
    if (!mapped(size)) {
        return static_cast<unsigned char*>(std::calloc(size, 1));
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return nullptr;
    }
    (void)::madvise(block, size, MADV_HUGEPAGE); // a hint; 4 KiB pages work too
    return static_cast<unsigned char*>(block);
}

void release(unsigned char* block, std::size_t size) {
    if (!mapped(size)) {
        std::free(block);
    } else if (block != nullptr) {
        (void)::munmap(block, size);
    }
}
#elif defined(__EMSCRIPTEN__)
// The browser build's calloc clears every byte, which touches every page of a
// store as large as the data chunk claims, before a read finds that the file
// holds far less. Its memory past the heap's break is zeros (the page hands a
// module zeroed memory, and it grows with zeros) and the allocator never gives
// memory back below the break: so only the part of a store below the old
// break is cleared here, and the rest stays reserved, untouched, until the
// samples are read into it.
unsigned char* obtain_zeroed(std::size_t size) {
    const auto fresh = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    if (block != nullptr && start < fresh) {
        std::memset(block, 0, std::min(size, static_cast<std::size_t>(fresh - start)));
    }
    return block;
}

void release(unsigned char* block, std::size_t /*size*/) {
    std::free(block);
}
#else
unsigned char* obtain_zeroed(std::size_t size) {
    return static_cast<unsigned char*>(std::calloc(size, 1));
}

void release(unsigned char* block, std::size_t /*size*/) {
    std::free(block);
}
#endif

namespace {

// Straight to the descriptor, so that the text arrives whole whatever the
// parent handed over: a non-blocking pipe that is full is waited for, and a
// write cut short by a signal goes on where it stopped.
bool write_whole(int descriptor, std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{descriptor, POLLOUT, 0};
            if (::poll(&writable, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else {
            if (written == 0) {
                errno = EIO; // nothing taken and no reason given
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool write_standard_output(std::string_view text) {
    return write_whole(STDOUT_FILENO, text);
}

bool write_standard_error(std::string_view text) {
    return write_whole(STDERR_FILENO, text);
}

CommandShell command_shell() {
    return CommandShell::posix;
}

bool write_standard_output_binary(std::string_view bytes) {
    return write_whole(STDOUT_FILENO, bytes); // lines end in LF here
}

} // namespace fdswave::platform
