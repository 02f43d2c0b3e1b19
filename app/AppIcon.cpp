#include "AppIcon.h"

#include <QString>

#include "AppResources.h"

// The pictures are compiled into this static library; a program that links
// it has to register them before the first look-up.
static void registerAppResources() { Q_INIT_RESOURCE(app); }

namespace otdr {

QIcon appIcon() {
    static const bool registered = (registerAppResources(), true);
    (void)registered;
    QIcon icon;
    icon.addFile(QString::fromUtf8(kAppIcon32));
    icon.addFile(QString::fromUtf8(kAppIcon16));
    return icon;
}

}  // namespace otdr
