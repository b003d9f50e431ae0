// List refresh flags: what the edits of one user operation leave for its end to bring up to date.
#pragma once

#include <cstdint>

constexpr uint16_t kRefreshMoved = 0x0001;     // a position code changed, or an interruption point moved
constexpr uint16_t kRefreshAttach = 0x0002;    // parts of a page are to be attached to their heads again
constexpr uint16_t kRefreshCreated = 0x0004;   // references were created for placed symbols
constexpr uint16_t kRefreshDeleted = 0x0008;   // references were deleted with their symbols
constexpr uint16_t kRefreshRelinkAll = 0x0010; // every interruption point is to be relinked

// Zero at start-up; cleared at the start and end of every sync sequence.
extern uint16_t RefreshFlags;
inline uint16_t& ListRefreshFlags = RefreshFlags;
// Cleared before a drag or a nudge, so that the open list windows are refreshed from what the move itself leaves.
inline void ListRefreshFlagsClear() {
    RefreshFlags = 0;
}
