/*
 * Drives scripted UI steps from a 5 ms timer, which keeps firing inside any nested modal event
 * loop. answerMessage turns the front message box into a recorded ShownMessage and then presses
 * OK.
 */
#include "UiScript.h"

#include <QAbstractButton>

UiScript::UiScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
}

void UiScript::then(Step step) { steps_.push_back(std::move(step)); }

void UiScript::tick() {
    if (steps_.empty()) return;
    // A step that returns false stays at the front and is tried again on the next tick, so steps
    // act strictly in order and none is skipped while its window is not yet up.
    if (steps_.front()()) steps_.pop_front();
}

// The returned step holds a reference to shown, so the vector must outlive the script that runs
// the step.
UiScript::Step answerMessage(std::vector<ShownMessage>& shown, std::function<void()> check) {
    return [&shown, check] {
        QMessageBox* box = frontModal<QMessageBox>();
        if (!box) return false;
        shown.push_back({box->windowTitle(), box->text(), box->icon(),
                         static_cast<int>(box->buttons().size()), box->parentWidget()});
        if (check) check();
        box->button(QMessageBox::Ok)->click();
        return true;
    };
}

bool operator==(const ShownMessage& a, const ShownMessage& b) {
    return a.caption == b.caption && a.text == b.text && a.icon == b.icon &&
           a.buttons == b.buttons && a.owner == b.owner;
}

std::ostream& operator<<(std::ostream& out, const ShownMessage& message) {
    return out << "\"" << message.caption.toStdString() << "\": \"" << message.text.toStdString()
               << "\" (" << message.buttons << " buttons, icon " << message.icon << ")";
}
