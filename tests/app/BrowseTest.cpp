#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "AppResources.h"
#include "TestDialog.h"
#include "UiScript.h"

namespace {

namespace ids = otdr::ids;

TEST(Browse, ConfirmTakesTheWholePathAndCancelKeepsIt) {
    TestDialog t;
    // Longer than a fixed 260-character path buffer would hold.
    const QString longPath = "/srv/" + QString(300, QChar('d')) + "/firmware.bin";
    t.chooser->answers = {longPath, QString(), QStringLiteral("/tmp/second.bin")};
    auto* browse = t.control<QPushButton>(ids::kBrowse);
    auto* edit = t.control<QLineEdit>(ids::kPathEdit);

    browse->click();
    EXPECT_EQ(edit->text(), longPath);
    EXPECT_EQ(t.dialog->firmwarePath(), longPath.toStdString());

    browse->click();  // cancelled
    EXPECT_EQ(edit->text(), longPath);
    EXPECT_EQ(t.dialog->firmwarePath(), longPath.toStdString());

    browse->click();
    EXPECT_EQ(edit->text(), "/tmp/second.bin");

    const std::vector<QString> starts = {"", longPath, longPath};
    EXPECT_EQ(t.chooser->startPaths, starts);
}

struct FileDialogSeen {
    bool opened = false;
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    QStringList preselected;
};

// Notes how the platform dialog was set up, then types name (or cancels
// when name is empty).
UiScript::Step answerFileDialog(FileDialogSeen& seen, const QString& name) {
    return [&seen, name] {
        auto* dialog = frontModal<QFileDialog>();
        if (!dialog) return false;
        seen = {true, dialog->nameFilters(), dialog->defaultSuffix(), dialog->acceptMode(),
                dialog->selectedFiles()};
        if (name.isEmpty()) {
            dialog->reject();
            return true;
        }
        // Typed as a user would: selectFile() leaves the name field alone
        // whenever that field already has the focus, and whether it has
        // depends on how soon the window became active.
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameField) {
            ADD_FAILURE() << "the file dialog has no name field";
            dialog->reject();
            return true;
        }
        nameField->setText(name);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        return true;
    };
}

TEST(Browse, PlatformChooserOffersBinFilesFromThePreviousChoice) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString previous = directory.filePath("old.bin");
    otdr::DialogFileChooser chooser;

    FileDialogSeen seen;
    UiScript cancel;
    cancel.then(answerFileDialog(seen, QString()));
    EXPECT_EQ(chooser.chooseFirmwareFile(nullptr, previous), std::nullopt);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.filters, QStringList{"Bin File(*.bin)"});
    EXPECT_EQ(seen.suffix, "bin");
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.preselected, QStringList{previous});

    // A name typed without suffix gets ".bin"; it need not exist yet.
    UiScript confirm;
    confirm.then(answerFileDialog(seen, directory.filePath("new")));
    EXPECT_EQ(chooser.chooseFirmwareFile(nullptr, previous), directory.filePath("new.bin"));
}

}  // namespace
