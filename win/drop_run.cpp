// Running the converter and the chart command.
#include "drop_run.hpp"

#include "platform_windows.hpp"
#include "quote_argument.hpp"

#include <algorithm>
#include <vector>

namespace fdswave::drop {

namespace {

// What a pipe holds now, without its CRs and its last line end.
std::string waiting_text(HANDLE pipe) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) {
        return "";
    }
    std::string bytes(std::min(waiting, MOST_OUTPUT_SHOWN), '\0');
    DWORD got = 0;
    if (!ReadFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        return "";
    }
    bytes.resize(got);
    std::string text = without_returns(bytes);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The job of every program this one starts: the system ends them when its
// last handle closes, which is when this program ends, however it ends
// (its window closed, the Task Manager). Null where no such job can be made;
// the programs then run on their own, as before.
HANDLE own_job() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr) {
            return HANDLE(nullptr);
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

} // namespace

bool read_start(HANDLE file, DWORD most, std::string& bytes) {
    LARGE_INTEGER start{};
    bytes.assign(most, '\0');
    DWORD got = 0;
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), most, &got, nullptr)) {
        bytes.clear();
        return false;
    }
    bytes.resize(got);
    return true;
}

bool delete_on_close(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

bool rename_to(HANDLE file, const std::wstring& target, bool replace) {
    const std::size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

bool make_scratch(const std::wstring& folder, Scratch& scratch, DWORD& error) {
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const std::wstring path = folder + L"fdswave-" + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(serial++) + L".tmp";
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        &inherited, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            if (!delete_on_close(handle, true)) {
                error = GetLastError();
                CloseHandle(handle);
                DeleteFileW(path.c_str());
                return false;
            }
            scratch.path = path;
            scratch.handle.reset(handle);
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

std::string without_returns(std::string_view text) {
    std::string lines;
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

bool run(const std::wstring& program, const std::wstring& input, HANDLE output, DWORD& status,
         DWORD& error, std::string& errors) {
    std::wstring command_line =
        fdswave::quote_argument<wchar_t>(program) + L" " + fdswave::quote_argument<wchar_t>(input);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    // The converter's own error line (a table that could not be written)
    // comes back through a pipe, to be shown with its file; the pipe holds
    // that one line whole, so the converter never waits for it to be read.
    Handle error_reader;
    Handle error_writer;
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (CreatePipe(&reader, &writer, &inherited, MOST_OUTPUT_SHOWN)) {
        error_reader.reset(reader);
        error_writer.reset(writer);
        (void)SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
        startup.hStdError = writer;
    }
    PROCESS_INFORMATION process{};
    // The application is named in full: neither the current folder nor PATH
    // is searched, so no other fdswave.exe can run. A path past MAX_PATH
    // is tried as it is (where the system allows long paths) and then in
    // its \\?\ form. A start that fails for another reason than a missing
    // file is tried twice more: it may have been short of a resource.
    // It starts suspended, and runs once it is in the job.
    bool started = false;
    const std::wstring long_form = fdswave::platform::openable_path(program.c_str());
    for (int tries = 0; !started && tries < 3; ++tries) {
        for (const std::wstring& application : {program, long_form}) {
            started =
                CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &process) != 0;
            error = started ? 0 : GetLastError();
            if (started || application.size() < MAX_PATH) {
                break;
            }
        }
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            break;
        }
    }
    if (!started) {
        return false;
    }
    const HANDLE job = own_job();
    if (job != nullptr) {
        (void)AssignProcessToJobObject(job, process.hProcess);
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    if (!GetExitCodeProcess(process.hProcess, &status)) {
        status = 2; // unknown: no success
    }
    CloseHandle(process.hProcess);
    error_writer.reset();
    errors = error_reader.valid() ? waiting_text(error_reader.get()) : "";
    return true;
}

} // namespace fdswave::drop
