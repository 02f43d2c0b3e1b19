#pragma once

namespace otdr {

// The program's look: the classic three-dimensional controls, with progress
// bars filled block by block. Call once the application object exists.
void applyClassicLook();

}  // namespace otdr
