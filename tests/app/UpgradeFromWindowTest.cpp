/*
 * Drives the upgrade dialog end to end against a fake instrument. FirmwareFromWindow writes a
 * 2,500-byte file, picks it through the scripted chooser and answers every message box with OK
 * while recording it; each test then starts a download and checks bars, status lines, messages and
 * the bytes the instrument received. Hold points in the fake instrument pause the worker at named
 * protocol steps so the window can be inspected mid-run; release() lets it go on. The tests also
 * cover a second start, a bad port name, closing during a run, a help dialog opened mid-run and a
 * run that outlives its window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

#include "AppResources.h"
#include "HelpDialog.h"
#include "RunGuard.h"
#include "TestDialog.h"
#include "UiScript.h"

namespace {

namespace ids = otdr::ids;
using otdr::ProgressBarId;
using otdr::StatusLineId;

constexpr int kFileSize = 2500;
// The status texts carry the byte count, so they must change together with kFileSize.
const QString kTransfer = "Transfer File...      File Size: 2500 bytes";
const QString kFlash = "Program Flash...      File Size: 2500 bytes";
const QString kFlashOk = "Program Flash Ok!      File Size: 2500 bytes";

// A snapshot of one progress bar's maximum and value plus its status label, compared as a whole so
// a failed EXPECT_EQ prints all three through operator<<.
struct BarAndLine {
    int maximum;
    int position;
    QString status;
};

bool operator==(const BarAndLine& a, const BarAndLine& b) {
    return a.maximum == b.maximum && a.position == b.position && a.status == b.status;
}

std::ostream& operator<<(std::ostream& out, const BarAndLine& s) {
    return out << "0.." << s.maximum << " at " << s.position << ", \"" << s.status.toStdString()
               << "\"";
}

// A dialog with a 2,500-byte firmware file chosen and a tape of the
// messages its workers show, each answered with OK.
class FirmwareFromWindow : public testing::Test {
  protected:
    // The fake instrument reports these flash progress values in turn; the checkpoints below show
    // the bar following each value, including the drop from 10 to 5, before 100 completes the run.
    explicit FirmwareFromWindow(std::vector<std::uint8_t> progress = {10, 5, 5, 100})
        : t(std::move(progress)) {}

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        QFile file(directory.filePath("firmware.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // i * 7 truncated to a char gives a varying pattern, so a dropped or misplaced byte shows
        // up in the received-stream comparison.
        for (int i = 0; i < kFileSize; ++i) image.push_back(static_cast<char>(i * 7));
        file.write(image);
        file.close();
        // The chooser hands out this path once; clicking Browse consumes it, and later downloads
        // use the chosen file.
        t.chooser->answers = {file.fileName()};
        t.control<QPushButton>(ids::kBrowse)->click();
        // Started before any test body runs, so every message box that appears during the test is
        // answered and recorded.
        keepAnswering();
    }

    // Each step, once it has answered a box, queues a fresh copy of itself, so the script answers
    // any number of boxes and never finishes; with no box in front it returns false and is
    // retried.
    void keepAnswering() {
        script.then([this] {
            if (!answerMessage(shown)()) return false;
            keepAnswering();
            return true;
        });
    }

    void download() { t.control<QPushButton>(ids::kFirmwareDownload)->click(); }

    // Gives up after 5 s and returns false, so callers ASSERT on it rather than hang.
    bool waitForRunsToEnd() {
        return QTest::qWaitFor([this] { return t.dialog->runningUpgrades() == 0; }, 5000);
    }

    BarAndLine firmware() const {
        auto* bar = t.control<QProgressBar>(ids::kFirmwareProgress);
        return {bar->maximum(), bar->value(), t.control<QLabel>(ids::kFirmwareStatus)->text()};
    }

    BarAndLine language() const {
        auto* bar = t.control<QProgressBar>(ids::kLanguageProgress);
        return {bar->maximum(), bar->value(), t.control<QLabel>(ids::kLanguageStatus)->text()};
    }

    // Every worker message expected here has no icon, exactly one button and the dialog as its
    // owner.
    ShownMessage message(const char* caption, const char* text) const {
        return {QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::NoIcon, 1,
                t.dialog.get()};
    }

    QTemporaryDir directory;
    QByteArray image;
    TestDialog t;
    UiScript script;
    std::vector<ShownMessage> shown;
};

TEST_F(FirmwareFromWindow, BarAndStatusReachTheWindowInOrder) {
    // Left by an earlier run.
    t.dialog->setStatusText(StatusLineId::Firmware, "earlier firmware text");
    t.dialog->setStatusText(StatusLineId::Language, "earlier language text");
    t.dialog->setProgressRange32(ProgressBarId::Firmware, 5000);
    t.dialog->setProgressPosition(ProgressBarId::Firmware, 4000);
    t.dialog->setProgressPosition(ProgressBarId::Language, 70);

    struct Checkpoint {
        const char* point;
        BarAndLine firmware;
    };
    // At the port open only the firmware bar position has been reset, with the old 0..5000 range
    // and text kept. The size echo brings kTransfer; the first data block sets the range to the
    // file size, 2500; each 1,000 further bytes move the bar by 1,000; flash switches to 0..100
    // and follows the reported 10, 5, 5.
    const Checkpoint checkpoints[] = {
        {"open", {5000, 0, "earlier firmware text"}},
        {"echo", {5000, 0, kTransfer}},
        {"data:1", {2500, 0, kTransfer}},
        {"data:1001", {2500, 1000, kTransfer}},
        {"data:2001", {2500, 2000, kTransfer}},
        {"flash:0", {100, 0, kFlash}},
        {"flash:1", {100, 10, kFlash}},
        {"flash:2", {100, 5, kFlash}},
        {"flash:3", {100, 5, kFlash}},
    };
    // All hold points are armed before the click; a point set later could already have been passed
    // by the worker thread.
    for (const Checkpoint& c : checkpoints) t.instrument.holdAt(c.point);

    download();
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(c.point);
        ASSERT_TRUE(t.instrument.waitUntilHeldAt(c.point));
        EXPECT_EQ(firmware(), c.firmware);
        // The language bar, left at 70 with text before the download, reads 0..100 at 0 with an
        // empty status at every checkpoint of the firmware run.
        EXPECT_EQ(language(), (BarAndLine{100, 0, ""}));
        // Lets the worker run on to the next armed point; the loop then waits there.
        t.instrument.release();
    }
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(firmware(), (BarAndLine{100, 100, kFlashOk}));
    EXPECT_TRUE(shown.empty());

    // The stream is an 8-character prefix, a 4-byte field and then the image: 12 bytes ahead of
    // the file, the same count checked as 12u + kFileSize in the other tests.
    const QByteArray expected = QByteArray("mivokart") + QByteArray::fromHex("000009c4") + image;
    const std::vector<std::uint8_t> received = t.instrument.received();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(received.data()),
                         static_cast<qsizetype>(received.size())),
              expected);
}

// With no file chosen the worker still counts as running while its warning is open, and it touches
// neither the port nor the status line.
TEST(FirmwareWithoutFile, WorkerWaitsUntilItsWarningIsDismissed) {
    TestDialog t;
    t.dialog->setStatusText(StatusLineId::Firmware, "earlier firmware text");
    std::vector<ShownMessage> shown;
    int runningWhileShown = -1;
    UiScript script;
    // The check runs while the box is still open, so it catches runningUpgrades as it is then, not
    // after the worker ends.
    script.then(answerMessage(shown, [&] { runningWhileShown = t.dialog->runningUpgrades(); }));

    t.control<QPushButton>(ids::kFirmwareDownload)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.dialog->runningUpgrades() == 0; }, 5000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (ShownMessage{"Warning", "Please Select a bin file!", QMessageBox::NoIcon,
                                      1, t.dialog.get()}));
    EXPECT_EQ(runningWhileShown, 1);
    EXPECT_EQ(t.control<QLabel>(ids::kFirmwareStatus)->text(), "earlier firmware text");
    EXPECT_EQ(t.instrument.opens(), 0);
    EXPECT_TRUE(t.dialog->isVisible());
}

TEST_F(FirmwareFromWindow, SecondStartIsRefusedAndLeavesTheRunAlone) {
    t.instrument.holdAt("flash:2");
    download();
    ASSERT_TRUE(t.instrument.waitUntilHeldAt("flash:2"));
    const BarAndLine during = firmware();

    download();
    // Waits for both the refusal message and the first run still being counted, showing the second
    // click started nothing of its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shown.empty() && t.dialog->runningUpgrades() == 1; }, 5000));
    EXPECT_EQ(shown[0], message(otdr::RunGuard::kBusyCaption, otdr::RunGuard::kBusyText));
    EXPECT_EQ(firmware(), during);
    EXPECT_EQ(t.instrument.opens(), 1);

    t.instrument.release();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(firmware(), (BarAndLine{100, 100, kFlashOk}));
    // The held run still sends every byte once released; the refusal did not disturb it.
    EXPECT_EQ(t.instrument.received().size(), 12u + kFileSize);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FirmwareFromWindow, UnusablePortNameIsRefusedBeforeThePortIsTouched) {
    // A name typed into the editable port list; the run must reject it before any open, which
    // leaves opens() at 0.
    t.control<QComboBox>(ids::kPortList)->lineEdit()->setText("USB0");
    download();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(t.instrument.opens(), 0);
    // The port's refusal, then the firmware worker's own word on the port.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Com Initialization");
    EXPECT_TRUE(shown[0].text.startsWith("No COM port selected!"));
    EXPECT_EQ(shown[1], message("Error", "Com Port Init Error!"));
}

// Each of the three ways to close must show the busy message and keep the dialog open while a run
// is held; after the run ends, Exit closes it.
TEST_F(FirmwareFromWindow, ClosingIsRefusedWhileARunIsActive) {
    t.instrument.holdAt("flash:1");
    download();
    ASSERT_TRUE(t.instrument.waitUntilHeldAt("flash:1"));

    struct CloseCase {
        const char* how;
        std::function<void()> close;
    };
    const CloseCase ways[] = {
        {"Exit", [&] { t.control<QPushButton>(ids::kCancel)->click(); }},
        {"Escape", [&] { QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Escape); }},
        {"window close", [&] { t.dialog->close(); }},
    };
    for (const CloseCase& way : ways) {
        SCOPED_TRACE(way.how);
        // Cleared for each way so that each one is shown to produce exactly one message.
        shown.clear();
        way.close();
        EXPECT_TRUE(t.dialog->isVisible());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], message(otdr::RunGuard::kBusyCaption, otdr::kCloseWhileRunningText));
    }

    t.instrument.release();
    ASSERT_TRUE(waitForRunsToEnd());
    t.control<QPushButton>(ids::kCancel)->click();
    EXPECT_FALSE(t.dialog->isVisible());
}

// Return in the path edit opens the help dialog in a modal loop. The first step releases the held
// run once help is in front; the second waits, with help still open, until no run is left and then
// reads the bar, showing that worker updates reach the window under a nested modal loop.
TEST_F(FirmwareFromWindow, BarKeepsMovingWhileHelpIsOpen) {
    t.instrument.holdAt("flash:0");
    download();
    ASSERT_TRUE(t.instrument.waitUntilHeldAt("flash:0"));

    BarAndLine seenInHelp{};
    UiScript help;
    help.then([&] {
        if (!frontModal<otdr::HelpDialog>()) return false;
        t.instrument.release();
        return true;
    });
    help.then([&] {
        auto* dialog = frontModal<otdr::HelpDialog>();
        if (!dialog || t.dialog->runningUpgrades() > 0) return false;
        seenInHelp = firmware();
        dialog->close();
        return true;
    });
    // Closes help after 5 s in case a step never acts, so the modal loop cannot hold the test
    // forever.
    QTimer::singleShot(5000, [] {
        if (auto* dialog = frontModal<otdr::HelpDialog>()) dialog->close();
    });
    t.control<QLineEdit>(ids::kPathEdit)->setFocus();
    // keyClick returns only after the help dialog's modal loop ends, so seenInHelp has been filled
    // by the time it is checked.
    QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(seenInHelp, (BarAndLine{100, 100, kFlashOk}));
}

TEST_F(FirmwareFromWindow, RunOutlivingTheWindowTouchesNothing) {
    t.instrument.holdAt("flash:1");
    download();
    ASSERT_TRUE(t.instrument.waitUntilHeldAt("flash:1"));
    // Destroys the window while the run is held; the shared slot in t keeps what the run uses
    // alive, and the destructor's wait falls back to the slot's busy flag once the dialog is gone.
    t.dialog.reset();
    t.instrument.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.slot->busy(); }, 5000));
    EXPECT_EQ(t.instrument.received().size(), 12u + kFileSize);
}

TEST(UpgradeButtons, EachRunsItsOwnRoutineOnAThreadOfItsOwn) {
    std::thread::id ranOn;
    otdr::UpgradeRoutines routines;
    // Only the language routine is set; the firmware one stays empty.
    routines.language = [&](otdr::WorkerHost& host, otdr::SerialDriver&) {
        ranOn = std::this_thread::get_id();
        host.setStatusText(StatusLineId::Language, "language routine ran");
        return 0;
    };
    TestDialog t({100}, routines);

    // With no firmware routine the click starts nothing, so the count stays 0 at once.
    t.control<QPushButton>(ids::kFirmwareDownload)->click();  // no routine: nothing starts
    EXPECT_EQ(t.dialog->runningUpgrades(), 0);

    t.control<QPushButton>(ids::kLanguageDownload)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.dialog->runningUpgrades() == 0; }, 5000));
    EXPECT_EQ(t.control<QLabel>(ids::kLanguageStatus)->text(), "language routine ran");
    // The routine ran off the test's thread, and its status text still reached the label.
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

}  // namespace
