// The drop program's paths and its quoting, run under Wine (or Windows): the
// literal path and the identity of a file, and every quoted word against the
// system's own split of a command line.
#include "drop_paths.hpp"
#include "platform_windows.hpp"
#include "quote_argument.hpp"
#include "windows_test_folders.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fdswave::drop {
namespace {

using platform::utf8;
using windows_test::InFolder;
using windows_test::temporary_folder;

// The literal form keeps what the full path functions would strip or read as
// a device: a trailing dot or space, NUL; only "." and ".." are steps, and not
// past the root.
TEST(DropPaths, LiteralPath) {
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
TEST(DropPaths, LiteralPathOpensTheFileNamedAndIdentityFollowsIt) {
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
TEST(DropQuoting, EveryWordComesBackFromCommandLineToArgvW) {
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
} // namespace fdswave::drop
