// Registry of 32-bit handles to in-memory objects.
#include "core/handle_registry.h"

#include <unordered_map>

namespace {
// Maps each handle to an object and its release function. HandleRegister hands out ascending
// numbers, HandleGet looks them up and HandleRelease ends them.
struct Registered {
    void* object;
    HandleReleaseProc release;
};
std::unordered_map<uint32_t, Registered>& Registry() {
    // Built at the first call, so it exists however early a handle is registered.
    static std::unordered_map<uint32_t, Registered> registry;
    return registry;
}
uint32_t nextHandle = 1;
} // namespace

uint32_t HandleRegister(void* object, HandleReleaseProc release) {
    if (!object) return 0;
    auto& registry = Registry();
    // After the counter wraps round, 0 and handles still in use are passed over.
    while (nextHandle == 0 || registry.count(nextHandle))
        ++nextHandle;
    uint32_t handle = nextHandle++;
    registry[handle] = {object, release};
    return handle;
}

void* HandleGet(uint32_t handle) {
    auto& registry = Registry();
    auto it = registry.find(handle);
    return it == registry.end() ? nullptr : it->second.object;
}

void HandleRelease(uint32_t handle) {
    auto& registry = Registry();
    auto it = registry.find(handle);
    if (it == registry.end()) return;
    Registered r = it->second;
    // The entry goes before the release function runs, so that function can use the registry
    // itself and no longer finds this handle.
    registry.erase(it);
    if (r.release) r.release(r.object);
}
