// The current graphics context: the context of the draw event, print page or PDF page being drawn. Drawing code
// that takes no context draws into it; whoever sets it restores the previous one afterwards.
#pragma once

struct GfxContext;

extern GfxContext* CurrentContext;

// Sets CurrentContext for a scope and restores the previous one at its end.
class CurrentContextScope {
public:
    explicit CurrentContextScope(GfxContext* ctx) : saved_(CurrentContext) { CurrentContext = ctx; }
    ~CurrentContextScope() { CurrentContext = saved_; }
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

private:
    GfxContext* saved_;
};
