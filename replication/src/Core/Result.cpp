// Result printing and the facility tables of error texts.
#include "replication/Core/Result.h"

#include "replication/Core/String.h"

#include <atomic>

namespace Replication {

namespace {

std::atomic<const ErrorMessageTable*> g_facilities[ErrorMessageTable::FacilityCount];

const WChar* const kCoreTexts[] = {
    u"Insufficient Memory",
    u"Illegal Memory Access",
    u"Win32 function returned an error",
    u"Index out of bound",
    u"Duplicated key within the collection",
    u"The item was in use, and could not be deleted",
    u"The item was not found",
    u"An access beyond the end of the collection has occured",
    u"Object not initialized",
    u"Feature not implemented",
    u"IDGenerator is out of ID",
    u"Internal Exception",
    u"Timeout occured",
    u"Child process could not be launched",
    u"Invalid operation",
    u"Multiple instances not allowed",
    u"Multiple exception handlers not allowed",
    nullptr,
    u"Parameter out of range",
    u"Assertion Failed",
    u"Deadlock detected",
    u"Zanthe has not been initialized",
    u"Invalid parameter",
    u"IO error",
    nullptr,
    u"Buffer extraction overflow",
    u"Invalid wait",
    u"Access denied",
    u"Operation denied",
};

const WChar* const kReplicatedObjectTexts[] = {
    u"Operation invalid on a replica",
    u"Operation invalid on a duplication master",
    u"Invalid property transition",
    u"Callback not defined",
    u"Replicated object not found",
    u"Method called with an invalid parameter",
    u"Replicated object cannot emmigrate",
    u"Invalid replicated object construction",
    u"Replicated object already published",
    u"Missing dataset callback",
    u"Some well known handles are not initialized ",
    u"Invalid well known handle creation",
    u"Mismatched replicated object types",
    u"Well known handle already created",
    u"Replicated object (generic) cannot publish",
    u"Station not found",
    u"Cluster redefinition",
    u"Cluster join denied",
    u"Cluster join failed (server did not respond)",
    u"Mismatched barrier ID",
    u"Barrier timeout",
    u"Cluster not initialized",
    u"Not a cluster master",
    u"Invalid state transition",
    u"Cluster already initialized",
    u"Transport not found",
};

}  // namespace

void Result::ToString(String& out) const {
    if (m_origin)
        out.Format(u"ReturnCode 0x%x, origin %s, line %d", m_code, m_origin, m_line);
    else
        out.Format(u"ReturnCode 0x%x", m_code);
}

String Result::ToString() const {
    String out;
    ToString(out);
    return out;
}

ErrorMessageTable::ErrorMessageTable(const WChar* const* texts, uint32 count, uint32 facility)
    : m_texts(texts), m_count(texts ? count : 0), m_facility(facility) {
    if (facility < FacilityCount) g_facilities[facility].store(this);
}

ErrorMessageTable::~ErrorMessageTable() {
    if (m_facility < FacilityCount) {
        const ErrorMessageTable* self = this;
        g_facilities[m_facility].compare_exchange_strong(self, nullptr);
    }
}

const WChar* ErrorMessageTable::GetText(uint32 number) const {
    return number < m_count ? m_texts[number] : nullptr;
}

const ErrorMessageTable* ErrorMessageTable::GetRegistered(uint32 facility) {
    return facility < FacilityCount ? g_facilities[facility].load() : nullptr;
}

const WChar* const* ErrorMessageTable::CoreTexts(uint32& count) {
    count = static_cast<uint32>(sizeof(kCoreTexts) / sizeof(kCoreTexts[0]));
    return kCoreTexts;
}

const WChar* const* ErrorMessageTable::ReplicatedObjectTexts(uint32& count) {
    count = static_cast<uint32>(sizeof(kReplicatedObjectTexts) / sizeof(kReplicatedObjectTexts[0]));
    return kReplicatedObjectTexts;
}

}  // namespace Replication
