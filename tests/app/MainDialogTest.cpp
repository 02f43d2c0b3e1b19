/*
 * Drives the main upgrade window through TestDialog and checks its template: title, buttons,
 * lists, tab order, default button, Enter and Escape handling, the context menu and the port list.
 * The port list keeps four fixed COM entries and adds the ports a PortDiscovery reports, read
 * again each time it drops down. Windows that open during a key press or command are handled by
 * UiScript steps queued beforehand, which find the front modal or popup and close it so the
 * triggering call can return.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "AboutDialog.h"
#include "AppResources.h"
#include "DialogUnits.h"
#include "HelpDialog.h"
#include "TestDialog.h"
#include "UiScript.h"

namespace {

namespace ids = otdr::ids;

// The control a widget belongs to: itself or the nearest ancestor with an id.
QString controlIdOf(QWidget* widget) {
    // Controls are named by their numeric id, so the walk climbs from an inner widget, such as a
    // combo box's line edit, to the first ancestor whose object name parses as an integer; "none"
    // if no ancestor has one.
    for (; widget; widget = widget->parentWidget()) {
        bool numeric = false;
        widget->objectName().toInt(&numeric);
        if (numeric) return widget->objectName();
    }
    return QStringLiteral("none");
}

UiScript::Step closeFront(bool& seen) {
    // Returns false while no visible modal exists; otherwise records whether it is the help box
    // and closes it whatever it is.
    return [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return false;
        seen = qobject_cast<otdr::HelpDialog*>(modal) != nullptr;
        modal->close();
        return true;
    };
}

struct ButtonCase {
    int id;
    const char* text;
    bool visible;
};

// Help carries the confirm id yet is hidden; it still becomes the default button when focus is
// outside a push button, as the last checks of the first test show.
const ButtonCase kButtons[] = {
    {ids::kConfirm, "Help", false},
    {ids::kCancel, "Exit", true},
    {ids::kFirmwareDownload, "Download", true},
    {ids::kBrowse, "...", true},
    {ids::kLanguageDownload, "Download", true},
};

TEST(MainDialog, StartsWithTheTemplateAndEmptyChoices) {
    TestDialog t;
    ASSERT_TRUE(t.windowActive);
    otdr::UpgradeDialog& dialog = *t.dialog;
    EXPECT_EQ(dialog.windowTitle(), "OTDR Software&Language Upgrade Tool(V1.60)");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // The expected size is the template's 366 × 142 dialog units mapped through the base units of
    // the dialog's own font.
    EXPECT_EQ(dialog.size(),
              otdr::DialogUnits::forFont(dialog.font()).toPixels(otdr::DluSize{366, 142}));

    for (const ButtonCase& b : kButtons) {
        SCOPED_TRACE(b.id);
        auto* button = t.control<QPushButton>(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.text);
        EXPECT_EQ(button->isVisible(), b.visible);
    }

    auto* path = t.control<QLineEdit>(ids::kPathEdit);
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_TRUE(path->isReadOnly());

    struct ListCase {
        int id;
        std::vector<QString> entries;
    };
    const ListCase lists[] = {
        {ids::kPortList, {"COM1", "COM2", "COM3", "COM4"}},
        {ids::kLanguageList,
         {"English & Simple Chinese", "English & Spanish", "English & Portuguese"}},
    };
    for (const ListCase& l : lists) {
        auto* list = t.control<QComboBox>(l.id);
        ASSERT_NE(list, nullptr);
        // Asserted before the loop so a list of the wrong length never indexes past l.entries.
        ASSERT_EQ(list->count(), static_cast<int>(l.entries.size()));
        for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->itemText(i), l.entries[i]);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_TRUE(list->isEditable());
    }
    EXPECT_EQ(dialog.selectedPortPosition(), 0);
    EXPECT_EQ(dialog.selectedLanguagePosition(), 0);
    EXPECT_TRUE(dialog.firmwarePath().empty());

    for (int id : {ids::kFirmwareStatus, ids::kLanguageStatus}) {
        ASSERT_NE(t.control<QLabel>(id), nullptr);
        EXPECT_TRUE(t.control<QLabel>(id)->text().isEmpty());
    }
    for (int id : {ids::kFirmwareProgress, ids::kLanguageProgress}) {
        auto* bar = t.control<QProgressBar>(id);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), 100);
    }
    EXPECT_EQ(dialog.findChildren<QGroupBox*>().size(), 2);
    // Checked through controlIdOf because the focus widget can be a child of the control rather
    // than the control itself.
    EXPECT_EQ(controlIdOf(dialog.focusWidget()), "2");

    // The focused push button is the default one; elsewhere it is "Help".
    EXPECT_TRUE(t.control<QPushButton>(ids::kCancel)->isDefault());
    path->setFocus();
    EXPECT_TRUE(t.control<QPushButton>(ids::kConfirm)->isDefault());
}

TEST(MainDialog, TabVisitsTheControlsInTemplateOrder) {
    TestDialog t;
    // The "..." button stands left of "Download" but comes after it.
    EXPECT_LT(t.control<QPushButton>(ids::kBrowse)->x(),
              t.control<QPushButton>(ids::kFirmwareDownload)->x());

    // Seven presses make a full cycle: the last one wraps back to id 2, the control that held
    // focus at the start.
    const QStringList expected = {"1002", "1003", "1004", "1006", "1007", "1008", "2"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Tab);
        visited << controlIdOf(t.dialog->focusWidget());
    }
    EXPECT_EQ(visited, expected);
}

TEST(MainDialog, TypingInAListLeavesItWithoutSelection) {
    TestDialog t;
    auto* ports = t.control<QComboBox>(ids::kPortList);
    ports->setCurrentIndex(2);
    EXPECT_EQ(t.dialog->selectedPortPosition(), 2);
    // Text that matches no entry deselects, giving position -1, without adding an entry; choosing
    // an index afterwards selects again.
    ports->lineEdit()->setText("COM9");
    EXPECT_EQ(t.dialog->selectedPortPosition(), -1);
    EXPECT_EQ(ports->count(), 4);
    ports->setCurrentIndex(1);
    EXPECT_EQ(t.dialog->selectedPortPosition(), 1);
}

TEST(MainDialog, PortFieldTakesATypedPortName) {
    struct TypedCase {
        const char* typed;
        const char* port;  // empty: the worker refuses to start
    };
    // Typed text is trimmed and COM names upper-cased; a COM name counts only when a device stands
    // for it (COM12 and COM0 give empty), and a device path must be absolute and contain no
    // spaces.
    const TypedCase cases[] = {
        {" com3 ", "COM3"},
        {"COM12", ""},  // no device stands for it here
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"COM2", "COM2"},  // typed, not chosen from the list
        {"", ""},
        {"   ", ""},
        {"USB0", ""},
        {"COM0", ""},
        {"dev/ttyUSB0", ""},
        {"/dev/tty USB0", ""},
    };
    TestDialog t;
    auto* ports = t.control<QComboBox>(ids::kPortList);
    EXPECT_EQ(t.dialog->selectedPortName(), "COM1");
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ports->lineEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(t.dialog->selectedPortName(), c.port);
    }
    ports->setCurrentIndex(3);
    EXPECT_EQ(t.dialog->selectedPortName(), "COM4");
    EXPECT_EQ(ports->count(), 4);
}

// The ports a test says are present, changed between drop-downs.
struct PresentPorts {
    std::vector<otdr::PresentPort> ports;
    // The lambda captures this, so PresentPorts must outlive the dialog, and edits to ports show
    // up on the next read.
    otdr::PortDiscovery discovery() {
        return [this] { return ports; };
    }
};

QStringList entries(const QComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.itemText(i);
    return texts;
}

void dropDown(QComboBox& list) {
    // Alt+Down opens the popup, which is what makes the list read the ports again; it is hidden at
    // once so no popup stays up.
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    list.hidePopup();
}

TEST(MainDialog, PortListAddsThePortsPresentBelowTheFixedFour) {
    PresentPorts present;
    present.ports = {{"/dev/ttyS0", ""},  // COM1 opens it already
                     {"/dev/ttyACM0", ""},
                     {"/dev/ttyUSB0", "FT232R USB UART"}};
    TestDialog t({100}, otdr::shippedUpgradeRoutines(), present.discovery());
    auto* ports = t.control<QComboBox>(ids::kPortList);
    // Present ports follow the fixed four; one with a description reads "path – description",
    // while the chosen port name stays the bare path.
    EXPECT_EQ(entries(*ports), (QStringList{"COM1", "COM2", "COM3", "COM4", "/dev/ttyACM0",
                                            "/dev/ttyUSB0 \u2013 FT232R USB UART"}));
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(t.dialog->selectedPortName(), "COM1");
    ports->setCurrentIndex(5);
    EXPECT_EQ(t.dialog->selectedPortPosition(), 5);
    EXPECT_EQ(t.dialog->selectedPortName(), "/dev/ttyUSB0");

    // The dropped list shows the longest entry whole, wider than the field.
    ports->showPopup();
    // The popup view must be wider than the longest entry's text, which is the USB adapter with
    // its description.
    EXPECT_GT(ports->view()->width(), ports->fontMetrics().horizontalAdvance(ports->itemText(5)));
    ports->hidePopup();
}

TEST(MainDialog, PortListIsReadAgainWhenItDropsDown) {
    PresentPorts present;
    present.ports = {{"/dev/ttyUSB0", "FT232R USB UART"}};
    TestDialog t({100}, otdr::shippedUpgradeRoutines(), present.discovery());
    auto* ports = t.control<QComboBox>(ids::kPortList);
    // Index 4 is the USB adapter, at first the only present port.
    ports->setCurrentIndex(4);

    // Plugged in: a port sorted before the chosen one, which stays chosen.
    present.ports.insert(present.ports.begin(), {"/dev/ttyACM0", ""});
    dropDown(*ports);
    EXPECT_EQ(entries(*ports), (QStringList{"COM1", "COM2", "COM3", "COM4", "/dev/ttyACM0",
                                            "/dev/ttyUSB0 \u2013 FT232R USB UART"}));
    // The new port sorts in front of the adapter and pushes it to index 5, yet the chosen port is
    // still the adapter.
    EXPECT_EQ(t.dialog->selectedPortName(), "/dev/ttyUSB0");

    // Pulled out: its text stays in the field, which names no port now.
    present.ports = {{"/dev/ttyACM0", ""}};
    dropDown(*ports);
    EXPECT_EQ(entries(*ports), (QStringList{"COM1", "COM2", "COM3", "COM4", "/dev/ttyACM0"}));
    EXPECT_EQ(ports->currentText(), "/dev/ttyUSB0 \u2013 FT232R USB UART");
    EXPECT_EQ(t.dialog->selectedPortPosition(), -1);
    EXPECT_EQ(t.dialog->selectedPortName(), "");

    // A typed name survives a change of the list.
    ports->lineEdit()->setText("/dev/ttyUSB3");
    present.ports.clear();
    dropDown(*ports);
    // Only the fixed four remain, yet the typed path is still the port name.
    EXPECT_EQ(ports->count(), 4);
    EXPECT_EQ(t.dialog->selectedPortName(), "/dev/ttyUSB3");
}

TEST(MainDialog, EnterOutsideAPushButtonOpensHelpAndTheDialogStays) {
    // Each of the three non-button controls is tried in a fresh dialog.
    for (int id : {ids::kPathEdit, ids::kPortList, ids::kLanguageList}) {
        SCOPED_TRACE(id);
        TestDialog t;
        QWidget* control = t.control<QWidget>(id);
        auto* list = qobject_cast<QComboBox*>(control);
        const int entries = list ? list->count() : 0;
        if (list) list->lineEdit()->setText("typed");  // Enter must not make it an entry
        control->setFocus();
        bool helpSeen = false;
        UiScript script;
        script.then(closeFront(helpSeen));
        // The queued step closes the help box, which lets this key press return before the checks.
        QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(helpSeen);
        EXPECT_TRUE(t.dialog->isVisible());
        if (list) {
            EXPECT_EQ(list->count(), entries);
        }
    }
}

TEST(MainDialog, ConfirmCommandOpensHelpInsteadOfEnding) {
    TestDialog t;
    bool helpSeen = false;
    UiScript script;
    script.then(closeFront(helpSeen));
    // accept() is the confirm command; instead of ending the dialog it opens help and the dialog
    // stays visible.
    t.dialog->accept();
    EXPECT_TRUE(helpSeen);
    EXPECT_TRUE(t.dialog->isVisible());
}

TEST(MainDialog, EnterOnAFocusedButtonPressesThatButton) {
    TestDialog t;
    auto* browse = t.control<QPushButton>(ids::kBrowse);
    browse->setFocus();
    QTest::keyClick(browse, Qt::Key_Return);
    // One recorded start path shows the browse button was pressed once; no help box or other modal
    // was left open.
    EXPECT_EQ(t.chooser->startPaths.size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(t.dialog->isVisible());
}

TEST(MainDialog, EscapeAndExitEndTheDialog) {
    struct EndCase {
        const char* how;
        std::function<void(TestDialog&)> end;
    };
    // Escape in the path box ends the dialog, unlike Enter there, which opens help.
    const EndCase cases[] = {
        {"Escape on Exit",
         [](TestDialog& t) { QTest::keyClick(t.dialog->focusWidget(), Qt::Key_Escape); }},
        {"Escape in the path box",
         [](TestDialog& t) {
             QTest::keyClick(t.control<QWidget>(ids::kPathEdit), Qt::Key_Escape);
         }},
        {"Exit", [](TestDialog& t) { t.control<QPushButton>(ids::kCancel)->click(); }},
        {"window close", [](TestDialog& t) { t.dialog->close(); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.how);
        TestDialog t;
        c.end(t);
        EXPECT_FALSE(t.dialog->isVisible());
        // Every one of the four ways ends the dialog with Rejected rather than Accepted.
        EXPECT_EQ(t.dialog->result(), QDialog::Rejected);
    }
}

TEST(MainDialog, ContextMenuLeadsToTheAboutBox) {
    TestDialog t;
    QString entry;
    bool aboutSeen = false;
    UiScript script;
    script.then([&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty()) return false;
        QAction* action = menu->actions().first();
        entry = action->text();
        // Chosen from the keyboard, posted: the About box opens inside the menu's loop.
        QMetaObject::invokeMethod(
            menu,
            [menu, action] {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        return true;
    });
    // Runs only after the first step has finished, and closes the About box once it is the front
    // modal.
    script.then([&] {
        auto* about = frontModal<otdr::AboutDialog>();
        if (!about) return false;
        aboutSeen = true;
        about->close();
        return true;
    });
    const QPoint inside(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, t.dialog->mapToGlobal(inside));
    QApplication::sendEvent(t.dialog.get(), &event);
    // Both queued steps get up to 5 s to run; the dialog itself must still be visible after the
    // About box closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 5000));
    EXPECT_EQ(entry, "关于 Download(&A)...");
    EXPECT_TRUE(aboutSeen);
    EXPECT_TRUE(t.dialog->isVisible());
}

}  // namespace
