// The Windows implementation of the platform layer on its own, run under Wine
// (or Windows): its text conversions, the paths that open at any length, the
// console's text, and the drop program's quoting against the system's own
// split of a command line.
#include "platform_windows.hpp"
#include "quote_argument.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fdswave::platform {
namespace {

// The UTF-8 of U+FFFD, which a lone surrogate becomes.
const std::string REPLACEMENT = "\xEF\xBF\xBD";

TEST(WindowsText, Utf8AndBackWithLoneSurrogates) {
    const struct {
        std::wstring utf16;
        std::string utf8;
        std::wstring back; // the UTF-16 that the UTF-8 gives back
    } cases[] = {
        {L"", "", L""},
        {L"lead.wav", "lead.wav", L"lead.wav"},
        {L"\u00E9t\u00E9 \u30EA\u30FC\u30C9.wav",
         "\xC3\xA9t\xC3\xA9 \xE3\x83\xAA\xE3\x83\xBC\xE3\x83\x89.wav",
         L"\u00E9t\u00E9 \u30EA\u30FC\u30C9.wav"},
        // U+1F3B5 as a surrogate pair: one character of four bytes.
        {L"\xD83C\xDFB5.wav", "\xF0\x9F\x8E\xB5.wav", L"\xD83C\xDFB5.wav"},
        // Lone surrogates, high and low, at the start, inside and at the end,
        // and a pair in the wrong order: each becomes U+FFFD.
        {L"\xD800", REPLACEMENT, L"\xFFFD"},
        {L"a\xDC00z", "a" + REPLACEMENT + "z", L"a\xFFFDz"},
        {L"name\xD83C", "name" + REPLACEMENT, L"name\xFFFD"},
        {L"\xDFB5\xD83C", REPLACEMENT + REPLACEMENT, L"\xFFFD\xFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8(c.utf16), c.utf8);
        EXPECT_EQ(wide(utf8(c.utf16)), c.back);
    }
}

// Bytes that are no UTF-8 become U+FFFD too, rather than vanishing.
TEST(WindowsText, WideOfBytesThatAreNoUtf8) {
    EXPECT_EQ(wide("a\xFFz"), L"a\xFFFDz");
    EXPECT_EQ(wide("cut \xE3\x83"), L"cut \xFFFD");
}

// A console gets CR LF line ends and UTF-16.
TEST(WindowsText, ConsoleText) {
    const struct {
        std::string text;
        std::wstring shown;
    } cases[] = {
        {"", L""},
        {"\n", L"\r\n"},
        {"LINE_NO: 54\n*** Can't open file: \xE3\x83\xAA.wav\n\n",
         L"LINE_NO: 54\r\n*** Can't open file: \u30EA.wav\r\n\r\n"},
        {"@FM00 = { 32 34\n          63 }\n", L"@FM00 = { 32 34\r\n          63 }\r\n"},
        {"no line end", L"no line end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(console_text(c.text), c.shown);
    }
}

// A path of `length` characters: `start` and then as many a's as it takes.
std::wstring path_of_length(const std::wstring& start, std::size_t length) {
    return start + std::wstring(length - start.size(), L'a');
}

// MAX_PATH (260) counts the terminating NUL: 259 characters is the longest path
// of the ordinary form, which keeps its form; from 260 on the full path gets
// the \\?\ prefix, a server's path \\?\UNC\.
TEST(WindowsPath, LongPathFormAt259To261) {
    for (const std::size_t length : {std::size_t{259}, std::size_t{260}, std::size_t{261}}) {
        SCOPED_TRACE(length);
        const std::wstring local = path_of_length(L"C:\\waves\\", length);
        const std::wstring unc = path_of_length(L"\\\\server\\share\\waves\\", length);
        ASSERT_EQ(full_path(local.c_str()), local);
        ASSERT_EQ(full_path(unc.c_str()), unc);
        if (length < 260) {
            EXPECT_EQ(openable_path(local.c_str()), local);
            EXPECT_EQ(openable_path(unc.c_str()), unc);
        } else {
            EXPECT_EQ(openable_path(local.c_str()), L"\\\\?\\" + local);
            EXPECT_EQ(openable_path(unc.c_str()), L"\\\\?\\UNC\\" + unc.substr(2));
        }
    }
}

// The prefixed form takes "." and ".." literally and knows no slash: past the
// limit a name is resolved first. A name already in a prefixed form stays.
TEST(WindowsPath, LongPathFormResolvedAndPrefixedKept) {
    const std::wstring tail(300, L'b');
    EXPECT_EQ(openable_path((L"C:/waves/./x/../" + tail).c_str()), L"\\\\?\\C:\\waves\\" + tail);
    EXPECT_EQ(openable_path((L"//server/share/x/../" + tail).c_str()),
              L"\\\\?\\UNC\\server\\share\\" + tail);
    // Below the limit the name is handed on as given, slashes and all.
    EXPECT_EQ(openable_path(L"C:/waves/./x/../a.wav"), L"C:/waves/./x/../a.wav");
    for (const std::wstring& prefixed :
         {L"\\\\?\\C:\\waves\\..\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail,
          std::wstring(L"\\\\.\\pipe\\fdswave")}) {
        EXPECT_EQ(openable_path(prefixed.c_str()), prefixed);
    }
}

// The folder that the process runs in, for the length of one test.
class InFolder {
public:
    explicit InFolder(const std::wstring& folder) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        previous_.resize(needed);
        previous_.resize(GetCurrentDirectoryW(needed, previous_.data()));
        changed_ = SetCurrentDirectoryW(folder.c_str()) != 0;
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder() { (void)SetCurrentDirectoryW(previous_.c_str()); }
    bool changed() const { return changed_; }

private:
    std::wstring previous_;
    bool changed_ = false;
};

std::wstring temporary_folder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, length);
    if (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// Relative names are completed from the current folder, and "." and ".."
// resolved; a name that starts at the root takes the current drive.
TEST(WindowsPath, FullPathOfRelativeNames) {
    const std::wstring folder = temporary_folder();
    ASSERT_GT(folder.size(), 3U);
    const InFolder in_folder(folder);
    ASSERT_TRUE(in_folder.changed());
    const std::wstring drive = folder.substr(0, 2);
    const std::wstring parent = folder.substr(0, folder.find_last_of(L'\\'));
    const struct {
        std::wstring name;
        std::wstring full;
    } cases[] = {
        {L"lead.wav", folder + L"\\lead.wav"},
        {L".\\lead.wav", folder + L"\\lead.wav"},
        {L"sub/../lead.wav", folder + L"\\lead.wav"},
        {L"..\\lead.wav", parent + L"\\lead.wav"},
        {L"\\lead.wav", drive + L"\\lead.wav"},
        {L"sub\\my lead.wav", folder + L"\\sub\\my lead.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.name));
        EXPECT_EQ(full_path(c.name.c_str()), c.full);
    }
    EXPECT_EQ(full_path(L""), L""); // no name: no path
}

// A relative name whose full path passes the limit opens through the long-path
// form, though the folder's name alone is short.
TEST(WindowsPath, RelativeNamePastTheLimitOpens) {
    const std::wstring folder = temporary_folder() + L"\\fdswave-platform-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64());
    const std::wstring name(200, L'c');
    const std::wstring file = name + L"\\" + name + L".wav";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder + L"\\" + name).c_str(), nullptr));
    const std::wstring whole = L"\\\\?\\" + folder + L"\\" + file;
    const HANDLE made = CreateFileW(whole.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(made, "RIFF", 4, &written, nullptr));
    CloseHandle(made);
    {
        const InFolder in_folder(folder);
        ASSERT_TRUE(in_folder.changed());
        EXPECT_EQ(openable_path(file.c_str()), whole);
        Name input;
        input.native = file.c_str();
        std::FILE* stream = open_input(input);
        ASSERT_NE(stream, nullptr);
        char bytes[5] = {};
        EXPECT_EQ(std::fread(bytes, 1, 4, stream), 4U);
        EXPECT_STREQ(bytes, "RIFF");
        (void)std::fclose(stream);
        // A folder is no input, at any length.
        input.native = name.c_str();
        EXPECT_EQ(open_input(input), nullptr);
    }
    EXPECT_TRUE(DeleteFileW(whole.c_str()));
    EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + folder + L"\\" + name).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

// The literal form keeps what the full path functions would strip or read as
// a device: a trailing dot or space, NUL; only "." and ".." are steps, and not
// past the root.
TEST(WindowsPath, LiteralPath) {
    const struct {
        std::wstring given;
        std::wstring literal;
    } cases[] = {
        {L"", L""},
        {L"C:\\waves\\song.wav.", L"\\\\?\\C:\\waves\\song.wav."},
        {L"C:/waves/./x/../song.wav ", L"\\\\?\\C:\\waves\\song.wav "},
        {L"C:\\..\\..\\a.wav", L"\\\\?\\C:\\a.wav"},
        {L"\\\\server\\share\\a\\nul.wav", L"\\\\?\\UNC\\server\\share\\a\\nul.wav"},
        {L"\\\\?\\C:\\x\\..\\y.", L"\\\\?\\C:\\x\\..\\y."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.given));
        EXPECT_EQ(literal_path(c.given), c.literal);
    }
    const std::wstring folder = temporary_folder();
    const InFolder in_folder(folder);
    ASSERT_TRUE(in_folder.changed());
    EXPECT_EQ(literal_path(L"sub\\song.wav."), L"\\\\?\\" + folder + L"\\sub\\song.wav.");
    EXPECT_EQ(literal_path(L"\\song.wav"), L"\\\\?\\" + folder.substr(0, 2) + L"\\song.wav");
}

// A file that the literal path names, and its identity: the same by any path
// to it, another for another file.
TEST(WindowsPath, LiteralPathOpensTheFileNamedAndIdentityFollowsIt) {
    const std::wstring folder = temporary_folder() + L"\\fdswave-identity-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const auto make = [](const std::wstring& path, const char* bytes) {
        const HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(made, bytes, 4, &written, nullptr));
        CloseHandle(made);
    };
    const std::wstring plain = L"\\\\?\\" + folder + L"\\song.wav";
    const std::wstring dotted = plain + L".";
    make(plain, "PLAI");
    make(dotted, "DOTS");
    {
        const InFolder in_folder(folder);
        ASSERT_TRUE(in_folder.changed());
        std::FILE* stream = _wfopen(literal_path(L"song.wav.").c_str(), L"rb");
        ASSERT_NE(stream, nullptr);
        char bytes[5] = {};
        EXPECT_EQ(std::fread(bytes, 1, 4, stream), 4U);
        EXPECT_STREQ(bytes, "DOTS");
        (void)std::fclose(stream);

        FileIdentity by_name;
        FileIdentity by_other_path;
        FileIdentity of_dotted;
        ASSERT_TRUE(file_identity(L"song.wav", by_name));
        ASSERT_TRUE(file_identity(
            (L"..\\" + folder.substr(folder.find_last_of(L'\\') + 1) + L"\\.\\song.wav").c_str(),
            by_other_path));
        ASSERT_TRUE(file_identity(dotted.c_str(), of_dotted));
        EXPECT_TRUE(by_name == by_other_path);
        EXPECT_FALSE(by_name == of_dotted);
        FileIdentity missing;
        EXPECT_FALSE(file_identity(L"missing.wav", missing));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_TRUE(DeleteFileW(plain.c_str()));
    EXPECT_TRUE(DeleteFileW(dotted.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

// The test program's own file, as a full path.
TEST(WindowsPath, ModulePath) {
    const std::wstring path = module_path();
    ASSERT_GT(path.size(), 3U);
    EXPECT_EQ(path.substr(path.size() - 27), L"\\platform_windows_tests.exe");
    EXPECT_EQ(full_path(path.c_str()), path);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The words that the system's CommandLineToArgvW finds in `line`.
std::vector<std::wstring> system_split(const std::wstring& line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    if (words != nullptr) {
        out.assign(words, words + count);
        LocalFree(words);
    }
    return out;
}

// Every word that the drop program may hand the converter comes back whole
// from the system's own split of the command line.
TEST(QuoteArgumentOnWindows, EveryWordComesBackFromCommandLineToArgvW) {
    const std::vector<std::wstring> words = {L"C:\\R&B\\a^b;c,d=e%OS%!.wav",
                                             L"C:\\with space\\a.wav",
                                             L"C:\\R&B\\a^b.wav",
                                             L"a b",
                                             L"",
                                             L"\\",
                                             L"\\\\",
                                             L"a\\",
                                             L"a b\\",
                                             L"a b\\\\",
                                             L"C:\\dir with space\\",
                                             L"\"",
                                             L"\\\"",
                                             L"\\\\\"",
                                             L"a\"b",
                                             L"a\\\"b",
                                             L"a\"b c",
                                             L"\"\"",
                                             L"x\\\\\\\"y z",
                                             L"  ",
                                             L"tab\tword",
                                             L"\\\\?\\C:\\x y\\z.wav",
                                             L"\u30EA\u30FC\u30C9 \xD83C\xDFB5.wav"};
    std::wstring line = L"fdswave.exe";
    for (const auto& word : words) {
        line += L' ' + quote_argument<wchar_t>(word);
    }
    const std::vector<std::wstring> split = system_split(line);
    ASSERT_EQ(split.size(), words.size() + 1) << utf8(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(split[i + 1], words[i]) << utf8(line);
    }
    // Each word alone too, as the drop program hands one name per run.
    for (const auto& word : words) {
        const std::vector<std::wstring> one =
            system_split(L"fdswave.exe " + quote_argument<wchar_t>(word));
        ASSERT_EQ(one.size(), 2U) << utf8(word);
        EXPECT_EQ(one[1], word) << utf8(word);
    }
}

} // namespace
} // namespace fdswave::platform
