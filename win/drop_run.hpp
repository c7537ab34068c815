// Running the converter and the chart command: the file that their standard
// output fills, reading it back, and the job that ends them with this
// program.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace fdswave::drop {

// The converter's output is a few hundred bytes; more is not read back.
inline constexpr DWORD MOST_OUTPUT_SHOWN = 1 << 16;

// A handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// Up to `most` bytes of `file` from its start; false, with the system's error
// left as the last error, when it cannot be read.
bool read_start(HANDLE file, DWORD most, std::string& bytes);

// Whether the system deletes `file` once its last handle is closed.
bool delete_on_close(HANDLE file, bool deleted);

// Gives `file` the name `target` (a path in the same folder) through its own
// handle; a file of that name is replaced only when `replace` says so (one
// that appears meanwhile is not).
bool rename_to(HANDLE file, const std::wstring& target, bool replace);

// A new file of a name no other file has, in the folder of the table, which the
// converter's standard output fills. It is marked for deletion from the start,
// so that the system removes it whenever this program and the converter end
// without taking it; only a whole table is unmarked and takes the .mml's name,
// in one step (a rename within one folder). Its handle is inherited by the
// converter.
struct Scratch {
    std::wstring path;
    Handle handle;
};

bool make_scratch(const std::wstring& folder, Scratch& scratch, DWORD& error);

// The converter's output, for the window: its lines without their CRs (the
// console writer adds them back).
std::string without_returns(std::string_view text);

// Runs `program` (the converter or the chart command) on `input` with its
// standard output to `output`, and gives its exit status and what it said
// on standard error; false, with the system's error, when it could not be
// started. The program runs in a job that the system ends with this
// program, so that closing the window stops it too.
bool run(const std::wstring& program, const std::wstring& input, HANDLE output, DWORD& status,
         DWORD& error, std::string& errors);

} // namespace fdswave::drop
