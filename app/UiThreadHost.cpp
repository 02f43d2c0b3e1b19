#include "UiThreadHost.h"

#include <QCoreApplication>
#include <QThread>

namespace otdr {

void UiThreadHost::forward(const Call& call) {
    auto apply = [&] {
        if (window_) call(windowHost_);
    };
    // The application object outlives the window, so the call is delivered
    // (and the worker released) even when the window has gone meanwhile.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    if (QThread::currentThread() == application->thread()) {
        apply();
        return;
    }
    QMetaObject::invokeMethod(application, apply, Qt::BlockingQueuedConnection);
}

}  // namespace otdr
