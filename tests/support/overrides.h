// Hook and global overrides for tests: the earlier value is put back when the scope ends, also when an assertion
// ends the test early, so that tests running later in the same process see the program as it was.
#pragma once

#include <functional>
#include <utility>

// Replaces a global variable (a hook, a table entry, a record) for the scope. Without a value the variable keeps
// its value and may be changed freely inside the scope.
template <typename T> class Override {
public:
    explicit Override(T& target) : target_(target), saved_(target) {}
    Override(T& target, T value) : target_(target), saved_(target) { target_ = std::move(value); }
    ~Override() { target_ = std::move(saved_); }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

    const T& Saved() const { return saved_; }

private:
    T& target_;
    T saved_;
};

// Runs an action when the scope ends: puts back a hook that only a setter reaches.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> action) : action_(std::move(action)) {}
    ~AtScopeEnd() {
        if (action_) action_();
    }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> action_;
};
