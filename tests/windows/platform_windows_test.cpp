// The Windows implementation of the platform layer on its own, run under Wine
// (or Windows): its text conversions, the paths that open at any length, the
// console's text.
#include "platform_windows.hpp"
#include "windows_test_folders.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fdswave::platform {
namespace {

using windows_test::InFolder;
using windows_test::temporary_folder;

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

// The test program's own file, as a full path.
TEST(WindowsPath, ModulePath) {
    const std::wstring path = module_path();
    ASSERT_GT(path.size(), 3U);
    EXPECT_EQ(path.substr(path.size() - 27), L"\\platform_windows_tests.exe");
    EXPECT_EQ(full_path(path.c_str()), path);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace fdswave::platform
