// fdswave-drop: the program that WAV files are dropped on in Explorer. Each
// dropped file is converted by fdswave.exe, the one beside this program, to a
// file of the same name with the extension .mml beside it; a file that is
// refused shows its report, what it means and how to fix it, and writes
// nothing. The names arrive as UTF-16 words and go to the converter as one
// quoted word each, so no shell ever reads them: ^ & % ! , ; = mean nothing
// here.
//
// Nothing of the user's is lost: a .mml is replaced only by a whole table and
// only when it holds one table itself, no dropped file is ever written, and the
// temporary file that the converter fills is deleted by the system whenever
// this program ends before it takes the .mml's name.
//
// A converted file gets the reading of fdswave-chart.exe, beside this program:
// how many of the 64 steps its table uses, with a sox line that raises a quiet
// sound to full scale, and, when it holds many cycles, that the table squeezes
// them all, the pitch of one, and a sox line that cuts one of them into a new
// file beside it: the chart's own words and lines, as the library made them
// for every front. Fixes and those lines name the file by its own name and the
// new file by a name that no file in its folder has (NAME-cycle.wav, else
// NAME-cycle-2.wav, ...), quoted for the cmd prompt, and refuse to replace
// one that appears before they are typed. The converter and the chart command
// end with this program, as when its window is closed.
//
// The drop program's parts: the window's text (drop_window), running the
// converter and the chart command (drop_run), the targets and their identity
// (drop_targets, drop_paths), the messages that explain (drop_messages) and
// the chart's reading (drop_reading); this file is the order of a drop.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "drop_messages.hpp"
#include "drop_paths.hpp"
#include "drop_reading.hpp"
#include "drop_run.hpp"
#include "drop_targets.hpp"
#include "drop_window.hpp"
#include "platform_windows.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Dropped names are used as they come: [a].wav is never expanded.
extern "C" {
int _dowildcard = 0; // NOLINT: the MinGW runtime's switch for wildcard expansion
}

namespace {

using namespace fdswave::drop;

// The chart of a long wave is a few tens of kilobytes.
constexpr DWORD MOST_CHART_READ = 1 << 20;
// The longest name of one file or folder, in UTF-16 units (NTFS, FAT, exFAT).
constexpr std::size_t LONGEST_NAME = 255;

// skipped: not a WAV file, among others dropped (a whole folder's files);
// repeated: a file dropped before in the same drop.
enum class Outcome { converted, refused, not_started, skipped, repeated };

// One dropped file on its way to its table, as the steps of a drop learn it.
struct Dropped {
    std::wstring input; // its \\?\ path
    std::wstring name;  // its name, and the folder that holds it (with its "\")
    std::wstring folder;
    std::string shown;       // "NAME" in "FOLDER", as the window names it
    std::wstring table_file; // NAME.mml, and its path
    std::wstring table;
    std::string shown_table; // "NAME.mml"
    FileIdentity folder_identity;
    bool folder_known = false;
    FileIdentity table_identity;
    bool table_exists = false;
    // How the window ends a sentence of why it was not converted:
    // "; "NAME.mml" stays as it was" or ", nothing written".
    std::string kept;
};

class Dropper {
public:
    // `several`: more than one file was dropped, as when a whole folder is
    // selected; then the files that are not WAV files are only listed.
    Dropper(std::wstring converter, std::wstring chart, std::vector<FileIdentity> inputs,
            bool several)
        : converter_(std::move(converter)), chart_(std::move(chart)), inputs_(std::move(inputs)),
          several_(several) {}

    // The names of the files that were not WAV files, in order.
    const std::vector<std::string>& skipped() const { return skipped_; }

    // The steps of one dropped file, each of which may refuse it (and say
    // why): the file itself, its table's name, whether this drop took it
    // before, the table's place, then the converter and the save.
    Outcome convert(const std::wstring& word) {
        Dropped file;
        if (!locate(word, file)) {
            return Outcome::refused;
        }
        if (several_ && !has_wave_extension(file.name) && !starts_as_wave(file.input)) {
            skipped_.push_back(quoted(file.name));
            return Outcome::skipped;
        }
        if (!name_table(file)) {
            return Outcome::refused;
        }
        if (repeated(file.input, file.shown)) {
            return Outcome::repeated;
        }
        if (!table_free(file)) {
            return Outcome::refused;
        }
        return convert_to_table(file);
    }

private:
    // The dropped `word` as a file that is there and can be read: not empty,
    // not a folder, not gone, not held open by another program.
    static bool locate(const std::wstring& word, Dropped& file) {
        if (word.empty()) {
            say("An empty name was given: there is no file to convert.\n");
            return false;
        }
        file.input = fdswave::drop::literal_path(word);
        if (file.input.empty()) {
            say(quoted(word) +
                " not converted: the current folder, from which its name is read, "
                "is unknown: " +
                reason(GetLastError()) + ".\n");
            return false;
        }
        file.name = name_of(file.input);
        file.folder = folder_of(file.input);
        const DWORD attributes = GetFileAttributesW(file.input.c_str());
        const DWORD attributes_error = GetLastError();
        if (file.name.empty() ||
            (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
            say(quoted(shown_folder(file.input)) +
                " not converted: it is a folder, not a WAV file. Drop the WAV files in it.\n");
            return false;
        }
        file.shown = quoted(file.name) + " in " + quoted(shown_folder(file.folder));
        if (attributes == INVALID_FILE_ATTRIBUTES && (attributes_error == ERROR_FILE_NOT_FOUND ||
                                                      attributes_error == ERROR_PATH_NOT_FOUND)) {
            say(file.shown + " not converted: there is no file of that name there: it was moved, "
                             "renamed or deleted since it was dropped. Find it in Explorer, then "
                             "drop it again.\n");
            return false;
        }
        if (held_open(file.input)) {
            say(file.shown + " not converted: it is open in another program, which keeps it from "
                             "being read. Close it there, then drop it again.\n");
            return false;
        }
        return true;
    }

    // The name of the file's table, NAME.mml: not its own name, not too
    // long, not one that Windows keeps for a device.
    static bool name_table(Dropped& file) {
        file.table_file = table_name(file.name);
        file.table = file.folder + file.table_file;
        file.shown_table = quoted(file.table_file);
        const std::string& shown = file.shown;
        if (same_name(file.table_file, file.name)) {
            say(shown + " not converted: its table would take its own name and replace it. If it "
                        "is a WAV file, rename it to end in .wav, then drop it again.\n");
            return false;
        }
        if (file.table_file.size() > LONGEST_NAME) {
            say(shown + " not converted: the name of its table would be " +
                std::to_string(file.table_file.size()) +
                " characters long, and a name has at most " + std::to_string(LONGEST_NAME) +
                ". Give the file a shorter name, then drop it again.\n");
            return false;
        }
        const std::wstring device = reserved_device(file.table_file);
        if (!device.empty()) {
            say(shown + " not converted: Windows keeps the name " +
                fdswave::platform::utf8(device) +
                " for a device, whatever follows it, so ordinary programs could not open its "
                "table " +
                file.shown_table + " (nor this file). Rename the WAV file, such as to " +
                quoted(unreserved_name(file.name)) + ", then drop it again.\n");
            return false;
        }
        return true;
    }

    // The table's place, by identity: not a table that this drop wrote for
    // another file, nor a file dropped with it.
    bool table_free(Dropped& file) const {
        file.folder_known = fdswave::drop::file_identity(file.folder.c_str(), file.folder_identity);
        file.table_exists = fdswave::drop::file_identity(file.table.c_str(), file.table_identity);
        if (const Claim* claim =
                claim_on(claimed_, file.folder, file.table_file, file.folder_known,
                         file.folder_identity, file.table_exists, file.table_identity)) {
            say(file.shown + " not converted: " + file.shown_table + " is the table of " +
                quoted(claim->source) +
                ", converted before it. Rename one of the two, then drop it again.\n");
            return false;
        }
        if (file.table_exists) {
            for (const FileIdentity& dropped : inputs_) {
                if (dropped == file.table_identity) {
                    say(file.shown + " not converted: its table would replace " + file.shown_table +
                        ", which was dropped with it, and no dropped file is ever replaced. Select "
                        "the WAV files alone (sort the folder by Type in Explorer), then drop them "
                        "again.\n");
                    return false;
                }
            }
        }
        file.kept =
            file.table_exists ? "; " + file.shown_table + " stays as it was" : ", nothing written";
        return true;
    }

    // The converter run on the file into a temporary file beside it; a whole
    // table there is saved as the file's table, and the chart's reading told.
    Outcome convert_to_table(const Dropped& file) {
        Scratch scratch;
        DWORD error = 0;
        if (!make_scratch(file.folder, scratch, error)) {
            say(file.shown + " not converted: no file can be written in its folder: " +
                reason(error) + "." + unwritable_fix(error) + "\n");
            return Outcome::refused;
        }
        DWORD status = 0;
        std::string errors;
        if (!run(converter_, file.input, scratch.handle.get(), status, error, errors)) {
            say("fdswave.exe could not be started from " +
                quoted(shown_folder(folder_of(converter_))) + ": " + reason(error) + "." +
                not_started_fix(error) + "\n");
            return Outcome::not_started;
        }
        std::string output;
        (void)read_start(scratch.handle.get(), MOST_OUTPUT_SHOWN, output);
        if (status != 0 || !is_one_table(output)) {
            say_not_converted(file.shown, file.folder, file.name, file.kept, status, output,
                              errors);
            return Outcome::refused;
        }
        if (!save_table(file, scratch)) {
            return Outcome::refused;
        }
        claim(file);
        say(quoted(file.name) + " converted to " + file.shown_table + " in " +
            quoted(shown_folder(file.folder)) +
            (file.table_exists ? ", replacing its older table" : "") + ".\n");
        say_reading(file.input, file.folder, file.name, file.shown_table);
        return Outcome::converted;
    }

    // The whole table in `scratch` given the table's name, in one step; an
    // older table is replaced only when it holds one table itself.
    static bool save_table(const Dropped& file, Scratch& scratch) {
        // Checked last, right before it would be replaced.
        if (file.table_exists && !replaceable(file.shown, file.table, file.shown_table)) {
            return false;
        }
        // On disk before it takes the name, so that a crash leaves the old
        // table or the new one, never an empty file.
        if (!FlushFileBuffers(scratch.handle.get()) ||
            !delete_on_close(scratch.handle.get(), false)) {
            say(file.shown + " not converted: its table could not be saved in its folder: " +
                reason(GetLastError()) + file.kept + ".\n");
            return false;
        }
        if (!rename_to(scratch.handle.get(), file.table, file.table_exists)) {
            const DWORD error = GetLastError();
            if (!delete_on_close(scratch.handle.get(), true)) {
                scratch.handle.reset();
                DeleteFileW(scratch.path.c_str());
            }
            say(file.shown + " not converted: " + file.shown_table +
                " could not be replaced: " + reason(error) +
                (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                     ? " (another program may have it open)"
                     : "") +
                file.kept + ".\n");
            return false;
        }
        scratch.handle.reset();
        return true;
    }

    // Notes the table just saved, so that no later file of this drop
    // replaces it.
    void claim(const Dropped& file) {
        Claim claim;
        claim.folder = file.folder_identity;
        claim.folder_known = file.folder_known;
        claim.folder_path = file.folder;
        claim.name = file.table_file;
        claim.table_known = fdswave::drop::file_identity(file.table.c_str(), claim.table);
        claim.source = file.name;
        claimed_.push_back(claim);
    }

    // After `name` (the path `input`) converted: the chart command's reading
    // of it, from the form it holds for programs. How many of the 64 steps its
    // table uses, and when the sound is quiet the line that raises it to full
    // scale; when it holds many cycles, that its table squeezes them, with the
    // pitch of one and the sox line that cuts one into a new file beside it.
    // The words and lines are the library's, as the chart and the page show
    // them; the lines name new files that were free in its folder when the
    // chart ran. Says nothing when the chart command is missing or gives no
    // reading.
    void say_reading(const std::wstring& input, const std::wstring& folder,
                     const std::wstring& name, const std::string& shown_table) const {
        Scratch scratch;
        DWORD error = 0;
        DWORD status = 0;
        std::string errors; // the chart command's own refusal, which the converter said first
        if (GetFileAttributesW(fdswave::platform::openable_path(chart_.c_str()).c_str()) ==
                INVALID_FILE_ATTRIBUTES ||
            !make_scratch(folder, scratch, error) ||
            !run(chart_, input, scratch.handle.get(), status, error, errors) || status != 0) {
            return;
        }
        std::string svg;
        (void)read_start(scratch.handle.get(), MOST_CHART_READ, svg);
        Reading reading;
        if (!reading_of(svg, reading)) {
            return;
        }
        say_levels(name, shown_table, reading);
        if (reading.cycles == 0) {
            return;
        }
        say(quoted(name) + " holds about " + std::to_string(reading.cycles) + " cycles of about " +
            std::to_string(reading.period) +
            " samples each, not one: its table squeezes all of them into its 64 entries. " +
            shown_table + " was written all the same, as asked.\n" + "One cycle is " +
            reading.pitch_words + ".\n" + one_cycle_lines(reading) + percent_note(name));
    }

    // The lines that make a file of one cycle, as the chart gives them: the
    // cut of one cycle as it stands (with sox); or, of a chart that makes one
    // cycle of the whole note itself, its line, then the exact cut.
    static std::string one_cycle_lines(const Reading& reading) {
        const std::string cycle = quoted(fdswave::platform::wide(reading.cycle_name));
        const std::string raised = reading.cut_raises ? " at full scale" : "";
        if (reading.cycle_line.empty()) {
            return "To make a file of one cycle beside it" + raised +
                   ", type this at a cmd prompt in its folder (with sox for Windows), then drop " +
                   cycle + " here:\n" + reading.cut_line + "\n";
        }
        return "To make a file of one cycle of the whole note beside it, type this at a cmd "
               "prompt in its folder, with the folder of fdswave-drop.exe on its search path "
               "(README.txt, \"Running fdswave.exe at the prompt\"), then drop " +
               cycle + " here:\n" + reading.cycle_line + "\n" +
               "Or cut one cycle out as it stands" + raised + " into " +
               quoted(fdswave::platform::wide(reading.cut_name)) + " (with sox for Windows):\n" +
               reading.cut_line + "\n";
    }

    // How many of the 64 steps the table uses; for a quiet sound, why, and
    // (for one cycle; the cut says it for many) the line that raises it.
    static void say_levels(const std::wstring& name, const std::string& shown_table,
                           const Reading& reading) {
        const std::string steps = shown_table + " uses " + reading.steps_words;
        if (!reading.quiet) {
            say(steps + ".\n");
            return;
        }
        say(steps + ": the loudest sample of " + quoted(name) + " is at " +
            std::to_string(peak_percent(reading)) + " % of full scale.\n");
        if (reading.cycles != 0) {
            return;
        }
        say("To raise it to full scale into a new file beside it, type this at a cmd prompt in its "
            "folder (with sox for Windows), then drop " +
            quoted(fdswave::platform::wide(reading.full_name)) + " here:\n" + reading.raise_line +
            "\n" + percent_note(name));
    }

    // True, said, when the file at `input` was dropped before in this drop
    // (by the same path or another); else notes it, as `shown`.
    bool repeated(const std::wstring& input, const std::string& shown) {
        FileIdentity identity;
        if (!fdswave::drop::file_identity(input.c_str(), identity)) {
            return false;
        }
        for (const auto& [earlier, earlier_shown] : seen_) {
            if (earlier == identity) {
                say(shown + " is the same file as " + earlier_shown +
                    ", dropped twice: it is taken once, and the line for it above says how "
                    "that went. Nothing more to do.\n");
                return true;
            }
        }
        seen_.emplace_back(identity, shown);
        return false;
    }

    std::wstring converter_;
    std::wstring chart_;
    std::vector<FileIdentity> inputs_; // every dropped file that exists
    std::vector<Claim> claimed_;
    bool several_ = false;
    std::vector<std::string> skipped_;
    std::vector<std::pair<FileIdentity, std::string>> seen_; // each file tried, as shown
};

int drop(int argc, wchar_t** argv) {
    if (argc < 2) {
        say("Drop one or more WAV files on fdswave-drop.exe: each is converted to a file of the "
            "same name with the extension .mml beside it.\n");
        return 1;
    }
    const std::wstring own = fdswave::platform::module_path();
    if (own.empty()) {
        say("fdswave-drop.exe cannot tell its own folder: " + reason(GetLastError()) +
            ". No file converted.\n");
        return 1;
    }
    // Every dropped file, by identity: none of them is ever replaced, whatever
    // its name, and by whichever path it was given.
    std::vector<FileIdentity> inputs;
    for (int i = 1; i < argc; ++i) {
        FileIdentity identity;
        const std::wstring path = fdswave::drop::literal_path(argv[i]);
        if (!path.empty() && fdswave::drop::file_identity(path.c_str(), identity)) {
            inputs.push_back(identity);
        }
    }
    Dropper dropper(folder_of(own) + L"fdswave.exe", folder_of(own) + L"fdswave-chart.exe",
                    std::move(inputs), argc > 2);
    int files = argc - 1;
    int converted = 0;
    std::vector<std::string> refused;
    bool started = true;
    for (int i = 1; i < argc; ++i) {
        const Outcome outcome = dropper.convert(argv[i]);
        if (outcome == Outcome::converted) {
            ++converted;
        } else if (outcome == Outcome::repeated) {
            --files; // one file, counted once
        } else if (outcome == Outcome::refused) {
            refused.push_back(shown_file(argv[i]));
        } else if (outcome == Outcome::not_started) {
            started = false;
            break; // it would fail the same way for every other file
        }
    }
    say_summary(dropper.skipped(), started && files > 1 ? refused : std::vector<std::string>());
    say(std::to_string(converted) + " of " + std::to_string(files) +
        (files == 1 ? " file" : " files") + " converted.\n");
    return converted == files ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int status = drop(argc, argv);
    if (console_is_own()) {
        wait_for_key();
    }
    return status;
}
