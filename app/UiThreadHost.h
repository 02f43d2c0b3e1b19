#pragma once

#include <QObject>
#include <QPointer>

#include "ForwardingHost.h"

namespace otdr {

// What a worker thread holds of the window: each call is carried out by the
// window's thread, in order, while the worker waits; it also gets through
// while a nested modal loop runs there. Once the window is gone every call
// does nothing and the readers answer "no selection" and an empty path.
class UiThreadHost final : public ForwardingHost {
  public:
    // window is the QObject side of windowHost; create on the window's thread.
    UiThreadHost(QObject& window, WorkerHost& windowHost)
        : window_(&window), windowHost_(windowHost) {}

  private:
    void forward(const Call& call) override;

    // Only read on the window's thread.
    QPointer<QObject> window_;
    WorkerHost& windowHost_;
};

}  // namespace otdr
