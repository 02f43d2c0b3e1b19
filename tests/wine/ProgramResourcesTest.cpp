/*
 * Checks each shipped program from outside, the way Windows reads it. The version API yields the
 * fixed version numbers and the English string table, and the program loaded as a resource-only
 * image yields its manifest text. The parameterized test runs once per entry of kPrograms, each
 * entry pairing a build path with the file name that OriginalFilename must equal. Every check is a
 * plain comparison or a substring search in that text.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

// What Windows and a technician's Properties box read from each shipped
// program: its version resource and its manifest.
namespace {

// Searched for as a literal substring, so the manifest must spell the tag exactly this way, down
// to the quotes and the closing slash.
constexpr const char* kWindows10And11 =
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>";

struct Program {
    const char* name;
    const char* path;
    const char* fileName;
};

const Program kPrograms[] = {
    {"Window", OTDR_UPGRADE_EXE, "otdr-upgrade.exe"},
    {"CommandLine", OTDR_UPGRADE_CLI_EXE, "otdr-upgrade-cli.exe"},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.fileName; }

std::string manifestOf(const char* path) {
    // Loaded as data and image resource, the executable is only mapped, never run. A load failure
    // yields an empty text, on which every find in the test fails.
    HMODULE exe = ::LoadLibraryExA(path, nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe) return {};
    std::string text;
    // Id 1 of type 24 (RT_MANIFEST) is the one Windows applies to a process.
    if (HRSRC found = ::FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(exe, found)));
        text.assign(bytes, ::SizeofResource(exe, found));
    }
    ::FreeLibrary(exe);
    return text;
}

std::string versionString(const std::vector<char>& version, const char* name) {
    const std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
    char* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(version.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return "(missing)";
    // The reported length counts the closing NUL, so one is dropped: "1.60" arrives with length 5.
    return std::string(value, length > 0 ? length - 1 : 0);
}

class ProgramResources : public testing::TestWithParam<Program> {};

TEST_P(ProgramResources, NameVersion160AndWindows10And11Manifest) {
    const Program program = GetParam();
    DWORD ignored = 0;
    std::vector<char> version(::GetFileVersionInfoSizeA(program.path, &ignored));
    ASSERT_FALSE(version.empty()) << program.path << " has no version resource";
    ASSERT_TRUE(::GetFileVersionInfoA(program.path, 0, static_cast<DWORD>(version.size()),
                                      version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG puts 1 in the high word and 60 in the low one, so both fields read as major 1,
    // minor 60.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(60, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(60, 1));
    EXPECT_EQ(versionString(version, "ProductName"), "OTDR Software and Language Upgrade Tool");
    EXPECT_EQ(versionString(version, "ProductVersion"), "1.60");
    EXPECT_EQ(versionString(version, "FileVersion"), "1.60");
    EXPECT_EQ(versionString(version, "OriginalFilename"), program.fileName);

    const std::string manifest = manifestOf(program.path);
    EXPECT_NE(manifest.find(kWindows10And11), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("version=\"1.60.0.0\""), std::string::npos);
}

// The third argument names each instance after Program::name, e.g.
// Shipped/ProgramResources.NameVersion160AndWindows10And11Manifest/Window.
INSTANTIATE_TEST_SUITE_P(Shipped, ProgramResources, testing::ValuesIn(kPrograms),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
