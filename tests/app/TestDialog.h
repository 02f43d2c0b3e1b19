#pragma once

#include <QString>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "FakeInstrument.h"
#include "FileChooser.h"
#include "RunGuard.h"
#include "TemplateBuilder.h"
#include "UpgradeDialog.h"
#include "UpgradeRoutines.h"

// Answers the file chooser in the user's place, in order; an empty answer,
// or none left, cancels.
class ScriptedChooser final : public otdr::FileChooser {
  public:
    std::optional<QString> chooseFirmwareFile(QWidget*, const QString& startPath) override {
        startPaths.push_back(startPath);
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }

    std::deque<QString> answers;
    std::vector<QString> startPaths;
};

// The main dialog, shown, wired to a fake instrument and a scripted chooser.
struct TestDialog {
    explicit TestDialog(std::vector<std::uint8_t> progress = {100},
                        otdr::UpgradeRoutines routines = otdr::shippedUpgradeRoutines(),
                        otdr::PortDiscovery discovery = {})
        : instrument(std::move(progress)) {
        auto scripted = std::make_unique<ScriptedChooser>();
        chooser = scripted.get();
        dialog = std::make_unique<otdr::UpgradeDialog>(instrument.driver(), std::move(routines),
                                                       std::move(scripted), std::move(discovery));
        slot = dialog->runSlot();
        dialog->show();
        dialog->activateWindow();
        windowActive = QTest::qWaitForWindowActive(dialog.get());
    }

    // The instrument must outlive every run that uses it.
    ~TestDialog() {
        instrument.stopHolding();
        (void)QTest::qWaitFor(
            [this] { return dialog ? dialog->runningUpgrades() == 0 : !slot->busy(); },
            5000);
    }

    template <typename Widget>
    Widget* control(int id) const {
        return otdr::findControl<Widget>(*dialog, id);
    }

    FakeInstrument instrument;
    ScriptedChooser* chooser = nullptr;
    std::unique_ptr<otdr::UpgradeDialog> dialog;
    // Outlives the window while a run still holds it.
    std::shared_ptr<const otdr::RunSlot> slot;
    bool windowActive = false;
};
