#pragma once

#include <QFont>

#include "DialogTemplate.h"

namespace otdr {

// The font a template asks for, on this platform: the Song face becomes a
// CJK font from the distribution, the system face the desktop's UI font.
QFont fontFor(const DialogFont& font);

}  // namespace otdr
