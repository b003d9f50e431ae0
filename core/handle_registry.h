// 32-bit handles for objects whose slot lies in stored bytes (a cached pattern in a style definition, a decoded
// picture in an extension record). A handle is never written out: where such bytes are stored, the slot is zero.
#pragma once

#include <cstdint>

using HandleReleaseProc = void (*)(void* object);

// Registers an object with the function that releases it; returns its handle (never 0), or 0 for no object.
uint32_t HandleRegister(void* object, HandleReleaseProc release);
// The object of a handle; none for 0 or an unknown handle.
void* HandleGet(uint32_t handle);
// Releases the object of a handle and forgets the handle; nothing for 0 or an unknown handle.
void HandleRelease(uint32_t handle);
