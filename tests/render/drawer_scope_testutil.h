// The composite drawers installed for a scope, for tests that draw symbols, lists, rails and logos.
#pragma once

#include "render/renderer.h"

// Installs the composite drawers for the lifetime of the scope and puts the renderer's previous drawers and steps
// back afterwards, so that tests running later in the same process see the renderer as they left it.
class CompositeDrawerScope {
public:
    CompositeDrawerScope();
    ~CompositeDrawerScope();
    CompositeDrawerScope(const CompositeDrawerScope&) = delete;
    CompositeDrawerScope& operator=(const CompositeDrawerScope&) = delete;

private:
    ObjectItemDrawer saved_[256];
    RenderRecordProc watermark_;
    RenderRecordProc destination_;
};
