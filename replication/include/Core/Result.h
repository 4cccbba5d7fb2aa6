// Result codes of the layer and the Result value (code, origin, line).
#pragma once

#include "replication/Core/Types.h"

#include <concepts>

namespace Replication {

class String;

namespace ResultCode {
constexpr uint32 Success = 0x00010001u;
constexpr uint32 Failure = 0x80010001u;
constexpr uint32 UnknownMethod = 0x80010002u;
constexpr uint32 CallCancelledStationGone = 0x80010004u;
constexpr uint32 AccessDenied = 0x80010006u;
constexpr uint32 IndexOutOfRange = 0x80010008u;
constexpr uint32 InvalidArgument = 0x8001000Au;
constexpr uint32 StateNotReached = 0x8001000Bu;
constexpr uint32 NoContent = 0x8001000Cu;
constexpr uint32 AlreadySet = 0x8001000Eu;
constexpr uint32 DoesNotFit = 0x8001000Fu;
constexpr uint32 EndPointWrongState = 0x80050002u;
constexpr uint32 InvalidStationURL = 0x80050003u;
constexpr uint32 URLParameterMissing = 0x80050004u;
constexpr uint32 URLSchemeMismatch = 0x80050005u;
constexpr uint32 TransportOperationFailed = 0x80050007u;
constexpr uint32 TransportStateTimeout = 0x80050008u;
constexpr uint32 FacadeNotInitialized = 0xE0100000u;

// Core errors (facility 0); the warning form is 0xA0000000 + number.
constexpr uint32 InsufficientMemory = 0xE0000000u;
constexpr uint32 IllegalMemoryAccess = 0xE0000001u;
constexpr uint32 SystemFunctionError = 0xE0000002u;
constexpr uint32 IndexOutOfBound = 0xE0000003u;
constexpr uint32 DuplicatedKey = 0xE0000004u;
constexpr uint32 ItemInUse = 0xE0000005u;
constexpr uint32 ItemNotFound = 0xE0000006u;
constexpr uint32 AccessBeyondEnd = 0xE0000007u;
constexpr uint32 ObjectNotInitialized = 0xE0000008u;
constexpr uint32 NotImplemented = 0xE0000009u;
constexpr uint32 OutOfIDs = 0xE000000Au;
constexpr uint32 InternalException = 0xE000000Bu;
constexpr uint32 Timeout = 0xE000000Cu;
constexpr uint32 InvalidOperation = 0xE000000Eu;
constexpr uint32 MultipleInstances = 0xE000000Fu;
constexpr uint32 ParameterOutOfRange = 0xE0000012u;
constexpr uint32 AssertionFailed = 0xE0000013u;
constexpr uint32 Deadlock = 0xE0000014u;
constexpr uint32 NotInitialized = 0xE0000015u;
constexpr uint32 InvalidParameter = 0xE0000016u;
constexpr uint32 IOError = 0xE0000017u;
constexpr uint32 ExtractionOverflow = 0xE0000019u;
constexpr uint32 InvalidWait = 0xE000001Au;
constexpr uint32 AccessDeniedError = 0xE000001Bu;
constexpr uint32 OperationDenied = 0xE000001Cu;
constexpr uint32 DuplicatedKeyWarning = 0xA0000004u;
constexpr uint32 ItemNotFoundWarning = 0xA0000006u;

constexpr uint32 Facility(uint32 code) { return (code >> 16) & 0x0FFFu; }
constexpr uint32 Number(uint32 code) { return code & 0xFFFFu; }
constexpr bool HasLayerText(uint32 code) { return (code & 0x20000000u) != 0; }
}  // namespace ResultCode

// The object layer's codes (facility 3).
namespace ROCodes {
constexpr uint32 InvalidOnReplica = 0xE0030000u;
constexpr uint32 InvalidOnMaster = 0xE0030001u;
// "Replicated object cannot emmigrate": to itself, or nowhere to go.
constexpr uint32 CannotEmigrate = 0xE0030006u;
constexpr uint32 MethodIncorrectlyDefined = 0xA0030003u;
constexpr uint32 InvalidConstruction = 0xE0030007u;
constexpr uint32 AlreadyPublished = 0xE0030008u;
constexpr uint32 NotInSession = 0xE0030015u;
constexpr uint32 ObjectNotFound = 0xA0030004u;
constexpr uint32 MismatchedTypes = 0xE003000Cu;
constexpr uint32 WellKnownAlreadyCreated = 0xE003000Du;
constexpr uint32 TransportNotFound = 0xE0030019u;
// "Some well known handles are not initialized ".
constexpr uint32 WellKnownNotInitialized = 0xE003000Au;
// "Invalid well known handle creation": a join while in a session.
constexpr uint32 InvalidWellKnownCreation = 0xE003000Bu;
constexpr uint32 JoinDenied = 0xE0030011u;
constexpr uint32 JoinFailed = 0xE0030012u;
constexpr uint32 AlreadyInSession = 0xE0030018u;
}  // namespace ROCodes

class Result {
public:
    Result() : m_code(ResultCode::Failure), m_origin(REPL_SOURCE_FILE), m_line(__LINE__) {}
    Result(uint32 code) : m_code(code), m_origin(REPL_SOURCE_FILE), m_line(__LINE__) {}
    Result(uint32 code, const WChar* origin, int32 line) : m_code(code), m_origin(origin), m_line(line) {}
    template <std::same_as<bool> B>
    Result(B value)
        : m_code(value ? ResultCode::Success : ResultCode::Failure), m_origin(REPL_SOURCE_FILE), m_line(__LINE__) {}

    bool IsSuccess() const { return static_cast<int32>(m_code) >= 0; }
    explicit operator bool() const { return IsSuccess(); }
    bool operator==(uint32 code) const { return m_code == code; }
    template <std::same_as<bool> B>
    bool operator==(B value) const { return IsSuccess() == value; }

    uint32 GetCode() const { return m_code; }
    const WChar* GetOrigin() const { return m_origin; }
    int32 GetLine() const { return m_line; }

    // "ReturnCode 0x%x, origin %s, line %d", or "ReturnCode 0x%x" without origin.
    void ToString(String& out) const;
    String ToString() const;

private:
    uint32 m_code;
    const WChar* m_origin;
    int32 m_line;
};

#define REPL_RESULT(code) ::Replication::Result((code), REPL_SOURCE_FILE, __LINE__)

// The texts of one facility; registers itself in the facility table
// (facilities 0 to 3) while it lives.
class ErrorMessageTable {
public:
    static constexpr uint32 FacilityCount = 4;
    ErrorMessageTable(const WChar* const* texts, uint32 count, uint32 facility);
    ~ErrorMessageTable();
    ErrorMessageTable(const ErrorMessageTable&) = delete;
    ErrorMessageTable& operator=(const ErrorMessageTable&) = delete;

    // The text of a number, or null when the table has none.
    const WChar* GetText(uint32 number) const;
    uint32 GetFacility() const { return m_facility; }
    static const ErrorMessageTable* GetRegistered(uint32 facility);

    // The core texts (facility 0) and the replicated-object texts (facility 3).
    static const WChar* const* CoreTexts(uint32& count);
    static const WChar* const* ReplicatedObjectTexts(uint32& count);

private:
    const WChar* const* m_texts;
    uint32 m_count;
    uint32 m_facility;
};

}  // namespace Replication
