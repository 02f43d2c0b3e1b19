#include <gtest/gtest.h>

#include <set>

#include "DialogResources.h"

namespace {

bool inside(const otdr::DluRect& r, otdr::DluSize size) {
    return r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 &&
           r.left + r.width <= size.width && r.top + r.height <= size.height;
}

// A control outside its dialog or two controls sharing an id would only
// show up on one platform's screen; both front ends build from this data.
TEST(DialogResources, ControlsFitTheirDialogAndIdsAreUnique) {
    for (const otdr::DialogTemplate* t :
         {&otdr::mainDialogTemplate(), &otdr::helpDialogTemplate(), &otdr::aboutDialogTemplate()}) {
        SCOPED_TRACE(t->id);
        std::set<int> seen;
        for (const otdr::ControlTemplate& control : t->controls) {
            SCOPED_TRACE(control.text);
            // The combo boxes' dropped lists may reach past the dialog.
            if (control.kind != otdr::ControlKind::ComboBox) {
                EXPECT_TRUE(inside(control.rect, t->size));
            }
            if (control.id != otdr::kNoControlId) {
                EXPECT_TRUE(seen.insert(control.id).second);
            }
        }
    }
}

TEST(DialogResources, OnlyTheDialogsOffTheMainOneHaveAWindowMenu) {
    EXPECT_FALSE(otdr::mainDialogTemplate().flags & otdr::kWindowMenu);
    EXPECT_TRUE(otdr::helpDialogTemplate().flags & otdr::kWindowMenu);
    EXPECT_TRUE(otdr::aboutDialogTemplate().flags & otdr::kWindowMenu);
    EXPECT_STREQ(otdr::faceName(otdr::mainDialogTemplate().font.face), "宋体");
    EXPECT_STREQ(otdr::faceName(otdr::helpDialogTemplate().font.face), "System");
}

}  // namespace
