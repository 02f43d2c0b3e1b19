#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

// Plays the user's part inside whatever modal loop is running: every few
// milliseconds the next step looks for its window and, once found, acts and
// is done. A step that would open another modal window must post that
// action, so the script keeps running inside the new window's loop.
class UiScript {
  public:
    using Step = std::function<bool()>;  // true once it has acted

    UiScript();
    void then(Step step);
    bool finished() const { return steps_.empty(); }

  private:
    void tick();

    QTimer timer_;
    std::deque<Step> steps_;
};

struct ShownMessage {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QWidget* owner = nullptr;
};

bool operator==(const ShownMessage& a, const ShownMessage& b);
std::ostream& operator<<(std::ostream& out, const ShownMessage& message);

// The modal window in front, if it is a T.
template <typename T>
T* frontModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? qobject_cast<T*>(modal) : nullptr;
}

// Answers the next message box with OK after noting what it showed; check,
// if given, runs while the box is still open.
UiScript::Step answerMessage(std::vector<ShownMessage>& shown,
                             std::function<void()> check = nullptr);
