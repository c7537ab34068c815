// The messages that explain a refusal or a failure.
#include "drop_messages.hpp"

#include "drop_reports.hpp"
#include "drop_run.hpp"
#include "drop_targets.hpp"
#include "drop_window.hpp"
#include "platform_windows.hpp"
#include "user_words.hpp"

#include <vector>

namespace fdswave::drop {

// "the system's reason (error N)" for the last error.
std::string reason(DWORD error) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
    if (message != nullptr) {
        LocalFree(message);
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    std::string out = fdswave::platform::utf8(text);
    return (out.empty() ? "" : out + " ") + "(error " + std::to_string(error) + ")";
}

// What a report means and how to fix it, from the table of reports; false for
// a checkpoint it lacks.
bool report_help(std::string_view checkpoint, std::string& meaning, std::string& fix) {
    const std::string_view table = fdswave::drop::REPORTS_TSV;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        end = end == std::string_view::npos ? table.size() : end;
        std::string_view line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::vector<std::string_view> cells;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            cells.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        if (cells.size() == 4 && cells[0] == checkpoint) {
            meaning = cells[2];
            fix = cells[3];
            return true;
        }
    }
    return false;
}

// A fix of the table of reports for the file `name` in `folder`: its
// stand-ins input.wav, input-cycle.wav and input-full.wav as the file's own
// name and the new files' beside it, each the first of NAME-cycle.wav,
// NAME-cycle-2.wav, ... that is not in the folder now, quoted for the cmd
// prompt as the library quotes the chart's lines. In one pass, so that a name
// that holds "input.wav" stays as it is.
std::string fix_for(std::string_view fix, const std::wstring& folder, const std::wstring& name) {
    const std::string own = fdswave::platform::utf8(name);
    const fdswave::NameTaken taken = [&folder](const std::string& beside) {
        return GetFileAttributesW((folder + fdswave::platform::wide(beside)).c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    };
    const struct {
        std::string_view stand_in;
        std::string word;
    } names[] = {
        {"input-cycle.wav",
         fdswave::shell_word(fdswave::free_name(own, "cycle", taken), fdswave::Shell::cmd)},
        {"input-full.wav",
         fdswave::shell_word(fdswave::free_name(own, "full", taken), fdswave::Shell::cmd)},
        {"input.wav", fdswave::shell_word(own, fdswave::Shell::cmd)},
    };
    std::string out;
    for (std::size_t at = 0; at < fix.size();) {
        bool named = false;
        for (const auto& [stand_in, word] : names) {
            if (fix.substr(at, stand_in.size()) == stand_in) {
                out += word;
                at += stand_in.size();
                named = true;
                break;
            }
        }
        if (!named) {
            out += fix[at++];
        }
    }
    return out;
}

// The note that a name with % needs before it is typed at the cmd prompt.
std::string percent_note(const std::wstring& name) {
    return name.find(L'%') == std::wstring::npos
               ? ""
               : "The name holds a %, which the cmd prompt may read as part of a variable's "
                 "name: rename the file without it before you type a line that names it.\n";
}

// How to go on when no file can be written in a dropped file's folder, for the
// system's `error`.
std::string unwritable_fix(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return " Make room on that drive, then drop the file again.";
    }
    return " The table is written beside the WAV file: copy the WAV file to a folder of yours, "
           "such as Documents, and drop the copy.";
}

// How to go on when fdswave.exe could not be started, for the system's `error`.
std::string not_started_fix(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return " fdswave-drop.exe runs the fdswave.exe of its own folder, and that folder has "
               "none. Unpack the whole zip (right-click it, \"Extract All...\") and drop the "
               "files on the fdswave-drop.exe of the unpacked folder.";
    }
    return " Check that fdswave.exe is in that folder and that no security program keeps it "
           "from running, then drop the files again.";
}

void say_not_converted(const std::string& shown, const std::wstring& folder,
                       const std::wstring& name, const std::string& kept, DWORD status,
                       const std::string& output, const std::string& errors) {
    const std::string lines = without_returns(output);
    if (status == 1 && lines.rfind("LINE_NO: ", 0) == 0) {
        std::string report = lines;
        while (!report.empty() && report.back() == '\n') {
            report.pop_back();
        }
        std::string meaning;
        std::string fix;
        const std::size_t end = lines.find('\n');
        const std::string checkpoint = lines.substr(9, end == std::string::npos ? end : end - 9);
        const std::string help = report_help(checkpoint, meaning, fix)
                                     ? "What it means: " + meaning +
                                           "\nHow to fix it: " + fix_for(fix, folder, name) + "\n" +
                                           percent_note(name)
                                     : "";
        say(shown + " refused" + kept + ":\n" + report + "\n" + help + "\n");
    } else if (status == 1 && !errors.empty()) {
        say(shown + " not converted: fdswave.exe could not write its table to a new file in its " +
            "folder" + kept + ". It said: " + errors +
            "\nIf the drive is full, make room on it; then drop the file again.\n");
    } else if (status == 1) {
        // Exit status 1 with nothing said on standard error: ended from
        // outside, as TerminateProcess with status 1 does.
        say(shown +
            " not converted: fdswave.exe was ended before it finished (as the Task "
            "Manager's \"End task\" or taskkill /F end a program)" +
            kept + ". Drop the file again.\n");
    } else if (status == 0) {
        say(shown + " not converted: fdswave.exe ended without printing a whole table (" +
            std::to_string(output.size()) + " bytes; it may have been stopped)" + kept + ".\n");
    } else {
        say(shown + " not converted: fdswave.exe ended with status " + std::to_string(status) +
            kept + ".\n");
    }
}

} // namespace fdswave::drop
