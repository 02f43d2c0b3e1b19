/*
 * Opens the help and about boxes modally and closes each by button, Enter, Escape and the close
 * box, checking titles, buttons and contents from inside the modal loop. runAndClose queues one
 * UiScript step that waits until its dialog is the front modal, inspects it and then closes it the
 * chosen way. A 5 s timer owned by the dialog rejects it if it stays open, and that case counts as
 * a failure.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "AboutDialog.h"
#include "AppResources.h"
#include "HelpDialog.h"
#include "TemplateBuilder.h"
#include "UiScript.h"

namespace {

namespace ids = otdr::ids;

struct CloseCase {
    const char* how;
    std::function<void(QDialog&)> close;
};

const CloseCase kCloseCases[] = {
    {"button", [](QDialog& d) { otdr::findControl<QPushButton>(d, ids::kConfirm)->click(); }},
    {"Enter", [](QDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }},
    {"Escape", [](QDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }},
    {"close box", [](QDialog& d) { d.close(); }},
};

// Runs the dialog modally and closes it the given way from inside its loop;
// inspect runs first, while it is open. False if it never closed.
template <typename Dialog>
bool runAndClose(const CloseCase& way, const std::function<void(Dialog&)>& inspect) {
    Dialog dialog(nullptr);
    UiScript script;
    // Returns false while the dialog under test is not the front modal, so inspection and closing
    // happen only once exec() has shown it.
    script.then([&] {
        if (frontModal<Dialog>() != &dialog) return false;
        inspect(dialog);
        way.close(dialog);
        return true;
    });
    bool stuck = false;
    // The timer is parented to the dialog, so it is gone with it; if it fires, reject() still ends
    // exec() but stuck marks the run failed.
    QTimer::singleShot(5000, &dialog, [&] {
        stuck = true;
        dialog.reject();
    });
    dialog.exec();
    // Success needs both: the step ran, so inspection and the close happened, and the fallback
    // timer did not end the loop.
    return script.finished() && !stuck;
}

void inspectHelp(otdr::HelpDialog& help) {
    EXPECT_EQ(help.windowTitle(), "Vantrex Download Tool Help");
    EXPECT_TRUE(help.windowFlags() & Qt::WindowCloseButtonHint);
    auto* exit = otdr::findControl<QPushButton>(help, ids::kConfirm);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "Exit");
    EXPECT_TRUE(exit->isDefault());
    auto* box = otdr::findControl<QTextEdit>(help, ids::kHelpBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    // Typing into the read-only box must leave it empty, and the focus must still be on Exit
    // afterwards.
    QTest::keyClicks(box, "typed");
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(help.focusWidget(), exit);
}

void inspectAbout(otdr::AboutDialog& about) {
    EXPECT_EQ(about.windowTitle(), "关于 Download");
    auto* ok = otdr::findControl<QPushButton>(about, ids::kConfirm);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "确定");
    EXPECT_TRUE(ok->isDefault());
    QStringList texts;
    bool iconShown = false;
    // Only labels with text are collected, so exactly one text label is expected; the icon may be
    // any label that holds a pixmap.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
        if (!label->pixmap().isNull()) iconShown = true;
    }
    EXPECT_EQ(texts, QStringList{"Download 2.1 版"});
    EXPECT_TRUE(iconShown);
}

TEST(HelpDialog, OpensEmptyAndReadOnlyAndClosesEveryWayEveryTime) {
    // Every way is tried on two openings in a row, so a close that works on the first dialog but
    // not on a later one fails.
    for (int opening = 1; opening <= 2; ++opening) {
        for (const CloseCase& way : kCloseCases) {
            SCOPED_TRACE(testing::Message() << way.how << ", opening " << opening);
            EXPECT_TRUE(runAndClose<otdr::HelpDialog>(way, inspectHelp));
        }
    }
}

TEST(HelpDialog, EnterInTheTextBoxCloses) {
    // Enter pressed while the read-only text box has the focus must still close the dialog rather
    // than being taken by the box.
    const CloseCase enterInBox{"Enter in the box", [](QDialog& d) {
                                   QWidget* box = otdr::findControl<QTextEdit>(d, ids::kHelpBox);
                                   box->setFocus();
                                   QTest::keyClick(box, Qt::Key_Return);
                               }};
    EXPECT_TRUE(runAndClose<otdr::HelpDialog>(enterInBox, [](otdr::HelpDialog&) {}));
}

TEST(AboutDialog, ShowsIconAndVersionAndClosesEveryWay) {
    for (const CloseCase& way : kCloseCases) {
        SCOPED_TRACE(way.how);
        EXPECT_TRUE(runAndClose<otdr::AboutDialog>(way, inspectAbout));
    }
}

}  // namespace
