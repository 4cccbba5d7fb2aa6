// The outcomes a call between stations can end with. They travel in
// RMC_RESPONSE and CALL_OUTCOME messages, so their values are wire values.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {
namespace CallOutcome {
constexpr uint32 Success = 0x00060001u;
// Stays at the receiving station; never sent back to the caller.
constexpr uint32 CallPostponed = 0x00060002u;
constexpr uint32 UnknownOutcome = 0x80010001u;
constexpr uint32 ErrorAccessDenied = 0x80010006u;
constexpr uint32 ErrorInvalidParameters = 0x8001000Au;
constexpr uint32 ErrorStationNotReached = 0x80060001u;
constexpr uint32 ErrorTargetStationDisconnect = 0x80060002u;
constexpr uint32 ErrorLocalStationLeaving = 0x80060003u;
constexpr uint32 ErrorObjectNotFound = 0x80060004u;
constexpr uint32 ErrorInvalidRole = 0x80060005u;
constexpr uint32 ErrorCallTimeout = 0x80060006u;
constexpr uint32 ErrorRMCDispatchFailed = 0x80060007u;
constexpr uint32 ErrorMigrationInProgress = 0x80060008u;
constexpr uint32 ErrorNoAuthority = 0x80060009u;

constexpr bool IsFailure(uint32 outcome) { return (outcome & 0x80000000u) != 0; }
}  // namespace CallOutcome
}  // namespace Replication
