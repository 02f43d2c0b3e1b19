/*
 * Runs firmware and language upgrades end to end, from the real window through the POSIX serial
 * driver to a simulated instrument, reached through the OTDR_UPGRADE_COM2 variable, a typed device
 * path or a port found by discovery. The fixture starts the instrument, points COM2 at its device
 * path, then builds and shows the dialog with COM2 chosen. Each test clicks a Download button,
 * waits until runningUpgrades() reaches 0, and checks the progress bar's values, the status labels
 * and the bytes the instrument received.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>

#include "AppResources.h"
#include "FakeTtySystem.h"
#include "LanguageCatalogue.h"
#include "PortListingPosix.h"
#include "PosixSerialDriver.h"
#include "SimulatedInstrument.h"
#include "TestDialog.h"
#include "UiScript.h"

namespace {

namespace ids = otdr::ids;

// What the bar showed, value by value, while its range stayed the same.
struct BarTrace {
    // Each change is stored with the bar's maximum at that moment, so values from the streaming
    // range and from the flash range can be told apart.
    std::vector<std::pair<int, int>> values;  // range maximum, value

    void watch(QProgressBar* bar) {
        QObject::connect(bar, &QProgressBar::valueChanged,
                         [this, bar](int value) { values.emplace_back(bar->maximum(), value); });
    }
    std::vector<int> valuesWithMaximum(int maximum) const {
        std::vector<int> out;
        for (const auto& [max, value] : values) {
            if (max == maximum) out.push_back(value);
        }
        return out;
    }
};

// The real window and the real serial driver, with COM2 mapped to the
// simulated instrument.
class SimulatorFromWindow : public testing::Test {
  protected:
    void open(const otdr::sim::Script& script, otdr::PortDiscovery discovery = {}) {
        // setenv overwrites any earlier mapping; the variable stays in the process environment
        // until a test unsets it or a later open sets it again.
        instrument = std::make_unique<otdr::sim::SimulatedInstrument>(script);
        ASSERT_FALSE(instrument->devicePath().empty());
        ::setenv("OTDR_UPGRADE_COM2", instrument->devicePath().c_str(), 1);
        auto chooser = std::make_unique<ScriptedChooser>();
        // The raw pointer is kept before the chooser is moved into the dialog, so tests can still
        // set its answers.
        chooser_ = chooser.get();
        dialog = std::make_unique<otdr::UpgradeDialog>(std::make_shared<otdr::PosixSerialDriver>(),
                                                       otdr::shippedUpgradeRoutines(),
                                                       std::move(chooser), std::move(discovery));
        dialog->show();
        // Index 1 is COM2, the entry mapped to the instrument.
        control<QComboBox>(ids::kPortList)->setCurrentIndex(1);
    }

    void TearDown() override {
        // A run still going after an early failed assertion is waited on for up to 10 s before the
        // members are destroyed; they go in reverse order, the dialog before the instrument.
        if (dialog) {
            (void)QTest::qWaitFor([this] { return dialog->runningUpgrades() == 0; }, 10000);
        }
    }

    template <typename Widget>
    Widget* control(int id) const {
        return otdr::findControl<Widget>(*dialog, id);
    }

    void chooseFile(const QString& path) {
        chooser_->answers = {path};
        control<QPushButton>(ids::kBrowse)->click();
    }

    bool waitForRunToEnd() {
        // Unlike TearDown, this wait's result is asserted, and it allows up to 20 s.
        return QTest::qWaitFor([this] { return dialog->runningUpgrades() == 0; }, 20000);
    }

    std::unique_ptr<otdr::sim::SimulatedInstrument> instrument;
    std::unique_ptr<otdr::UpgradeDialog> dialog;
    ScriptedChooser* chooser_ = nullptr;
};

TEST_F(SimulatorFromWindow, FirmwareUpgrade) {
    otdr::sim::Script script;
    script.progress = {{20}, {60}, {100}};
    open(script);
    QTemporaryDir directory;
    QFile file(directory.filePath("firmware.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray image(2500, '\x42');
    file.write(image);
    file.close();
    chooseFile(file.fileName());

    control<QLabel>(ids::kLanguageStatus)->setText("earlier language text");
    BarTrace bar;
    bar.watch(control<QProgressBar>(ids::kFirmwareProgress));
    control<QPushButton>(ids::kFirmwareDownload)->click();
    ASSERT_TRUE(waitForRunToEnd());

    // Streaming moves in 1000-byte steps against the file's size, so the 2500-byte file shows 1000
    // and 2000 before the range becomes 100.
    EXPECT_EQ(bar.valuesWithMaximum(2500), (std::vector<int>{1000, 2000}));
    // The flash range takes the bar's 2,000 down to 100 before the worker sets 0.
    EXPECT_EQ(bar.valuesWithMaximum(100), (std::vector<int>{100, 0, 20, 60, 100}));
    EXPECT_EQ(control<QLabel>(ids::kFirmwareStatus)->text(),
              "Program Flash Ok!      File Size: 2500 bytes");
    // Starting the firmware run cleared the language status text set before it.
    EXPECT_EQ(control<QLabel>(ids::kLanguageStatus)->text(), "");
    ASSERT_EQ(instrument->sessions().size(), 1u);
    // The instrument got exactly the file's 2500 bytes, in one session.
    EXPECT_EQ(instrument->sessions()[0].stream.size(), 2500u);
}

TEST_F(SimulatorFromWindow, LanguageUpgradeOfTheSelectedPair) {
    otdr::sim::Script script;
    script.packVersion = 101;
    open(script);
    control<QComboBox>(ids::kLanguageList)->setCurrentIndex(2);  // English & Portuguese
    control<QLabel>(ids::kFirmwareStatus)->setText("earlier firmware text");
    BarTrace bar;
    bar.watch(control<QProgressBar>(ids::kLanguageProgress));

    control<QPushButton>(ids::kLanguageDownload)->click();
    ASSERT_TRUE(waitForRunToEnd());

    std::vector<int> streamed;
    // The pack streams in 64 steps of 1024 bytes against a maximum of 65536; positions 1 to 63 are
    // the values that change the bar.
    for (int i = 1; i < 64; ++i) streamed.push_back(i * 1024);
    streamed.push_back(0);  // the worker's reset before the flash range
    // 0 was the first of the 64 stream positions too, where the bar already stood.
    EXPECT_EQ(bar.valuesWithMaximum(65536), streamed);
    EXPECT_EQ(control<QLabel>(ids::kLanguageStatus)->text(), "Program Flash Ok!");
    EXPECT_EQ(control<QLabel>(ids::kFirmwareStatus)->text(), "");

    otdr::LanguagePackImage expected;
    // The expected image is rebuilt from the chosen pair, index 2, and the instrument's pack
    // version 101, and must match the stream byte for byte.
    ASSERT_FALSE(otdr::assembleLanguagePack(2, 101, expected).refusal);
    ASSERT_EQ(instrument->sessions().size(), 1u);
    EXPECT_EQ(instrument->sessions()[0].stream,
              std::vector<std::uint8_t>(expected.bytes().begin(), expected.bytes().end()));
}

TEST_F(SimulatorFromWindow, LanguageUpgradeThroughATypedDevicePath) {
    otdr::sim::Script script;
    script.packVersion = 100;
    open(script);
    // COM2 would reach the instrument too; the typed path must be what counts.
    ::unsetenv("OTDR_UPGRADE_COM2");
    control<QComboBox>(ids::kPortList)
        ->lineEdit()
        ->setText(QString::fromStdString(" " + instrument->devicePath() + " "));

    control<QPushButton>(ids::kLanguageDownload)->click();
    ASSERT_TRUE(waitForRunToEnd());

    EXPECT_EQ(control<QLabel>(ids::kLanguageStatus)->text(), "Program Flash Ok!");
    ASSERT_EQ(instrument->sessions().size(), 1u);
    EXPECT_EQ(instrument->sessions()[0].stream.size(), 65536u);
}

TEST_F(SimulatorFromWindow, LanguageUpgradeThroughAnAddedPort) {
    // The instrument stands behind a USB adapter that the port list found.
    FakeTtySystem system;
    otdr::sim::Script script;
    script.packVersion = 102;
    // Discovery reads the fake sysfs and /dev trees, so a tty added after the window opens appears
    // on the next drop-down.
    open(script, [&system] { return otdr::presentSerialPorts(system.classTty(), system.dev()); });
    ::unsetenv("OTDR_UPGRADE_COM2");
    system.addUsbDevice("usb1/1-1", "FT232R USB UART", "FTDI");
    system.addTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio", std::nullopt, true,
                  instrument->devicePath());
    auto* ports = control<QComboBox>(ids::kPortList);
    QTest::keyClick(ports, Qt::Key_Down, Qt::AltModifier);
    ports->hidePopup();
    // Four fixed entries plus the adapter, which sits at index 4 and is labelled with its USB
    // product name.
    ASSERT_EQ(ports->count(), 5);
    ports->setCurrentIndex(4);
    EXPECT_EQ(ports->currentText().toStdString(),
              (system.dev() / "ttyUSB0").string() + " \u2013 FT232R USB UART");

    control<QPushButton>(ids::kLanguageDownload)->click();
    ASSERT_TRUE(waitForRunToEnd());

    EXPECT_EQ(control<QLabel>(ids::kLanguageStatus)->text(), "Program Flash Ok!");
    ASSERT_EQ(instrument->sessions().size(), 1u);
    EXPECT_EQ(instrument->sessions()[0].stream.size(), 65536u);
}

}  // namespace
