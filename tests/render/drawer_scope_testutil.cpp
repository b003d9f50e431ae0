// The composite drawers installed for a scope.
#include "drawer_scope_testutil.h"

#include "render/composite_drawing.h"

// The constructor copies the 256 drawer slots and both step pointers before
// CompositeDrawersInstall runs, and the destructor writes them back, so nested scopes must end in
// reverse order.
CompositeDrawerScope::CompositeDrawerScope() {
    for (int k = 0; k < 256; ++k)
        saved_[k] = RenderGetItemDrawer(uint8_t(k));
    watermark_ = RenderDrawWatermark;
    destination_ = RenderAddPageDestination;
    CompositeDrawersInstall();
}

CompositeDrawerScope::~CompositeDrawerScope() {
    for (int k = 0; k < 256; ++k)
        RenderSetItemDrawer(uint8_t(k), saved_[k]);
    RenderDrawWatermark = watermark_;
    RenderAddPageDestination = destination_;
}
