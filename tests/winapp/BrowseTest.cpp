/*
 * Drives the running program's main dialog through the system open-file chooser. SetUp starts the
 * program, finds its main dialog and writes a small file with a non-ASCII name beside the
 * executable. The test checks the chooser's owner, its filter and its hidden read-only box. It
 * then checks that a confirmed choice lands in the path box, and that cancelling a second chooser,
 * which offers the earlier file, leaves the box unchanged.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "DesktopDriver.h"
#include "DialogResources.h"

namespace {

namespace ids = otdr::ids;

// Control ids of the system's open-file dialog.
constexpr int kFileTypeList = 0x470;
constexpr int kReadOnlyCheck = 0x410;

class Browse : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.started());
        dialog = program.mainDialog();
        ASSERT_NE(dialog, nullptr);
        // The non-ASCII name checks that the path passes through the chooser and the path box in
        // wide characters without change.
        file = program.path().parent_path() / L"firmware 版本.bin";
        std::ofstream(file, std::ios::binary) << "firmware";
    }

    desktop::ProgramRun program;
    HWND dialog = nullptr;
    std::filesystem::path file;
};

TEST_F(Browse, ConfirmedChoiceFillsThePathBoxAndStartsTheNextChoice) {
    desktop::click(dialog, ids::kBrowse);
    HWND chooser = desktop::waitForOpenFileDialog(program.processId());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(::GetWindow(chooser, GW_OWNER), dialog);
    EXPECT_EQ(desktop::windowText(::GetDlgItem(chooser, kFileTypeList)), L"Bin File(*.bin)");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(chooser, kReadOnlyCheck)));
    ASSERT_TRUE(desktop::chooseFile(chooser, file.wstring()));
    EXPECT_TRUE(desktop::waitFor([&] {
        return desktop::windowText(::GetDlgItem(dialog, ids::kPathEdit)) == file.wstring();
    }));

    // Cancelled: the box keeps the earlier choice, which the chooser offered.
    desktop::click(dialog, ids::kBrowse);
    chooser = desktop::waitForOpenFileDialog(program.processId());
    ASSERT_NE(chooser, nullptr);
    // rfind at 0 checks that the file name field starts with the earlier file's name.
    EXPECT_EQ(desktop::fileNameField(chooser).rfind(L"firmware 版本.bin"), 0u);
    desktop::click(chooser, IDCANCEL);
    // The chooser must be gone before the box is read, so the check sees the state after the
    // cancel.
    ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(chooser); }));
    EXPECT_EQ(desktop::windowText(::GetDlgItem(dialog, ids::kPathEdit)), file.wstring());
}

}  // namespace
