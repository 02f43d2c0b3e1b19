/*
 * Runs the main dialog from an in-memory template and serves as the WorkerHost whose calls change
 * its bars, status lines and messages. On WM_INITDIALOG, procedure stores the MainWindow pointer
 * passed at creation in the dialog's user data, then routes later messages to handle. Each upgrade
 * is started on threads_ with a new SentHost for this window. A kWorkerCallMessage carries a
 * WorkerCall in lParam, which handle runs against this window on the dialog's thread. The port
 * list holds the fixed entries followed by discovered ports, rebuilt whenever the list drops down;
 * closing is refused while any worker runs.
 */
#include "MainWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "DialogRecord.h"
#include "DialogResources.h"
#include "ListField.h"
#include "RunGuard.h"
#include "SentHost.h"
#include "SmallDialogs.h"
#include "Utf16.h"

namespace otdr {
namespace {

// Loads the application icon at the size given by two system metrics, for example SM_CXICON and
// SM_CYICON for the large one; a null result is tolerated by the destructor.
HICON loadAppIcon(int metricWidth, int metricHeight) {
    return static_cast<HICON>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId), IMAGE_ICON,
        ::GetSystemMetrics(metricWidth), ::GetSystemMetrics(metricHeight), LR_DEFAULTCOLOR));
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<SerialDriver> driver, UpgradeRoutines routines,
                       PortDiscovery discovery)
    : largeIcon_(loadAppIcon(SM_CXICON, SM_CYICON)),
      smallIcon_(loadAppIcon(SM_CXSMICON, SM_CYSMICON)),
      addedPorts_(std::move(discovery)),
      routines_(std::move(routines)),
      threads_(std::move(driver)) {}

MainWindow::~MainWindow() {
    if (largeIcon_) ::DestroyIcon(largeIcon_);
    if (smallIcon_) ::DestroyIcon(smallIcon_);
}

// Blocks until the dialog ends; record must stay alive through the call because the template is
// read from its words.
void MainWindow::run() {
    // Wine, like newer Windows, gives a window without WS_SYSMENU no window
    // menu at all, and the About entry lives there; the close box that comes
    // with it is the Exit command.
    const DialogRecord record(mainDialogTemplate(), WS_SYSMENU);
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), record.get(), nullptr, procedure,
                              reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_INITDIALOG is the first message carrying lParam as this; any message before it finds no
    // pointer stored and gets FALSE.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<MainWindow*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        self->initialise();
        return TRUE;  // the first visible tab stop takes the focus
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->handle(message, wParam, lParam) : FALSE;
}

INT_PTR MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Running the call here applies the worker's change on the dialog's own thread.
        case kWorkerCallMessage:
            (*reinterpret_cast<const WorkerCall*>(lParam))(*this);
            return TRUE;
        case WM_COMMAND:
            // Dropping the port list down rescans the ports first, so newly attached ones appear.
            if (LOWORD(wParam) == ids::kPortList && HIWORD(wParam) == CBN_DROPDOWN) {
                refreshPortList();
                return TRUE;
            }
            return onCommand(LOWORD(wParam));
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command, so they are masked before the
            // comparison.
            if ((wParam & 0xFFF0) != kAboutCommand) return FALSE;
            showAbout(window_);
            return TRUE;
        case WM_PAINT:
            return paintMinimised();
        // A dialog procedure returns values through DWLP_MSGRESULT; the large icon is shown while
        // the minimised window is dragged.
        case WM_QUERYDRAGICON:
            ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(largeIcon_));
            return TRUE;
        default:
            return FALSE;
    }
}

void MainWindow::initialise() {
    // The lists must be filled before CB_SETCURSEL 0 selects their first entries below.
    fillLists();
    ::SetDlgItemTextW(window_, ids::kPathEdit, firmwarePath_.c_str());
    addAboutEntry();
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    ::SendDlgItemMessageW(window_, ids::kLanguageList, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(window_, ids::kPortList, CB_SETCURSEL, 0, 0);
}

void MainWindow::fillLists() {
    for (const char* entry : kPortEntries) {
        ::SendDlgItemMessageW(window_, ids::kPortList, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(utf16(entry).c_str()));
    }
    // Scans once before the first fill; the result of refresh matters only in refreshPortList.
    addedPorts_.refresh();
    addPortEntries();
    for (const char* entry : kLanguageEntries) {
        ::SendDlgItemMessageW(window_, ids::kLanguageList, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(utf16(entry).c_str()));
    }
}

// Appends the discovered port entries and widens the dropped list to fit the widest one, measured
// in the list's own font.
void MainWindow::addPortEntries() {
    HWND list = ::GetDlgItem(window_, ids::kPortList);
    HDC context = ::GetDC(list);
    // The list's font is selected into the context so measurements match what is drawn; it is
    // restored and the context released after the loop.
    HGDIOBJ previousFont =
        ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const std::string& entry : addedPorts_.entryTexts()) {
        const std::wstring text = utf16(entry);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SIZE size{};
        ::GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    ::SelectObject(context, previousFont);
    ::ReleaseDC(list, context);
    // The dropped list shows a long description whole; it is never narrower
    // than the field above it.
    const int margins = 4 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margins), 0);
}

// Returns at once when refresh returns false. Otherwise it deletes every entry after the fixed
// ones, from the end, and adds the new ones. For example, with 4 fixed entries and 7 in the list,
// positions 6, 5 and 4 are deleted. The selection is then moved to where positionAfterRefresh maps
// it.
void MainWindow::refreshPortList() {
    if (!addedPorts_.refresh()) return;
    // Captured before the list changes, since deleting entries may drop the selection and field
    // text.
    const int position = selectedPortPosition();
    const std::wstring fieldText = controlText(ids::kPortList);
    const auto fixedEntries = static_cast<LRESULT>(kPortEntries.size());
    for (LRESULT count = ::SendDlgItemMessageW(window_, ids::kPortList, CB_GETCOUNT, 0, 0);
         count > fixedEntries; --count) {
        ::SendDlgItemMessageW(window_, ids::kPortList, CB_DELETESTRING, count - 1, 0);
    }
    addPortEntries();
    const int after = addedPorts_.positionAfterRefresh(position);
    // A negative position means there is no entry to select; the saved field text is put back so a
    // typed name survives.
    if (after >= 0) {
        ::SendDlgItemMessageW(window_, ids::kPortList, CB_SETCURSEL, after, 0);
    } else {
        ::SetDlgItemTextW(window_, ids::kPortList, fieldText.c_str());
    }
}

void MainWindow::addAboutEntry() {
    HMENU menu = ::GetSystemMenu(window_, FALSE);
    const std::wstring text = utf16(kAboutEntryText);
    // With no window menu or an empty entry text, the menu is left as it is.
    if (!menu || text.empty()) return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kAboutCommand, text.c_str());
}

bool MainWindow::onCommand(int id) {
    switch (id) {
        case ids::kConfirm:
            showHelp(window_);
            return true;
        case ids::kCancel:
            close();
            return true;
        case ids::kBrowse:
            browse();
            return true;
        case ids::kFirmwareDownload:
            startUpgrade(routines_.firmware);
            return true;
        case ids::kLanguageDownload:
            startUpgrade(routines_.language);
            return true;
        default:
            return false;
    }
}

bool MainWindow::paintMinimised() {
    // While minimised, draws the large icon centred in the client area; otherwise returns false so
    // the dialog paints normally. A 36-pixel width and a 32-pixel icon give x = (36 - 32 + 1) / 2
    // = 2.
    if (!::IsIconic(window_)) return false;
    PAINTSTRUCT paint;
    HDC context = ::BeginPaint(window_, &paint);
    ::SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    ::GetClientRect(window_, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(context, x, y, largeIcon_);
    ::EndPaint(window_, &paint);
    return true;
}

void MainWindow::browse() {
    // A cancelled choice leaves the path and the field as they were.
    const std::optional<std::wstring> chosen = chooseFirmwareFile(window_, firmwarePath_);
    if (!chosen) return;
    firmwarePath_ = *chosen;
    ::SetDlgItemTextW(window_, ids::kPathEdit, firmwarePath_.c_str());
}

void MainWindow::startUpgrade(const WorkerRoutine& routine) {
    // An empty routine starts nothing.
    if (!routine) return;
    // Each worker receives a new SentHost on this window, owned through the unique_ptr handed to
    // threads_.
    threads_.start(routine, std::make_unique<SentHost>(window_));
}

void MainWindow::close() {
    // A running worker still sends to this window; it must outlive the run.
    if (threads_.running() > 0) {
        showMessage(kCloseWhileRunningText, RunGuard::kBusyCaption);
        return;
    }
    ::EndDialog(window_, IDCANCEL);
}

// The buffer holds length + 1 for the terminator and is then cut to the characters copied, so an
// empty control gives an empty string.
std::wstring MainWindow::controlText(int id) const {
    HWND control = ::GetDlgItem(window_, id);
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Returns -1 when nothing is selected. Otherwise it passes the position, the field text and the
// entry's text to selectedListPosition, which decides the result.
int MainWindow::selectedPosition(int listId) const {
    const auto position =
        static_cast<int>(::SendDlgItemMessageW(window_, listId, CB_GETCURSEL, 0, 0));
    if (position < 0) return -1;
    const auto length = ::SendDlgItemMessageW(window_, listId, CB_GETLBTEXTLEN, position, 0);
    std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
    entry.resize(static_cast<std::size_t>(::SendDlgItemMessageW(
        window_, listId, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(entry.data()))));
    return selectedListPosition(position, utf8(controlText(listId)), utf8(entry));
}

int MainWindow::selectedPortPosition() { return selectedPosition(ids::kPortList); }

int MainWindow::selectedLanguagePosition() { return selectedPosition(ids::kLanguageList); }

// The name depends on the field text as well as the position, so a typed name can be used; added
// ports come from the last scan.
std::string MainWindow::selectedPortName() {
    return portNameForField(selectedPortPosition(), utf8(controlText(ids::kPortList)),
                            TypedPortNames::ComNames, addedPorts_.ports());
}

std::string MainWindow::firmwarePath() { return utf8(firmwarePath_); }

// PBM_SETRANGE32 takes the lower bound (0 here) in wParam and the upper in lParam, so ranges above
// 65535 fit.
void MainWindow::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    ::SendDlgItemMessageW(window_, static_cast<int>(bar), PBM_SETRANGE32, 0,
                          static_cast<LPARAM>(upper));
}

// PBM_SETRANGE packs 0 and 100 into the low and high words of lParam.
void MainWindow::setProgressRange100(ProgressBarId bar) {
    ::SendDlgItemMessageW(window_, static_cast<int>(bar), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void MainWindow::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    ::SendDlgItemMessageW(window_, static_cast<int>(bar), PBM_SETPOS, position, 0);
}

// The worker's UTF-8 text is converted to UTF-16 for the control.
void MainWindow::setStatusText(StatusLineId line, const std::string& text) {
    ::SetDlgItemTextW(window_, static_cast<int>(line), utf16(text).c_str());
}

// MessageBoxW blocks until the message is dismissed, which gives the synchronous behaviour the
// host interface promises; MB_OK alone shows no icon.
void MainWindow::showMessage(const std::string& text, const std::string& caption) {
    ::MessageBoxW(window_, utf16(text).c_str(), utf16(caption).c_str(), MB_OK);
}

}  // namespace otdr
