// Preloaded into fdswave by the failure-injection tests. It makes the input
// misbehave the way a failing disk or an odd stream would:
//   FDSWAVE_FAIL_READ_AFTER=N   reads deliver nothing more after N bytes in all
//   FDSWAVE_FAIL_SEEK_CALL=K    the K-th seek call (from 1) is refused
//
// The build's 64-bit offsets would rename fseeko here; both names are defined
// on their own below.
#undef _FILE_OFFSET_BITS
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/types.h>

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

} // namespace

extern "C" {

std::size_t fread(void* ptr, std::size_t size, std::size_t count, std::FILE* stream) {
    return limited_read(ptr, size, count, stream);
}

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
