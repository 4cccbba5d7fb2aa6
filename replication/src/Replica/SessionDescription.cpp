/*
 * Holds what one session tells about itself (names, station URL, version numbers and a set of
 * attributes) and turns it into message bytes and back. The attributes travel as one text of
 * key=value| pieces, which GetAttributesText builds and SetAttributesText takes apart, so the
 * character rules in SetAttribute are what keeps that text readable. Write and Read must handle
 * the fields in the same order. The setters only store; Commit is the step that runs the change
 * callback.
 */
#include "replication/Replica/SessionDescription.h"

#include "replication/Core/Message.h"
#include "replication/Core/TextFormat.h"

#include <vector>

namespace Replication {

namespace {

String OrEmpty(const WChar* text) { return String(text ? text : u""); }

bool Contains(const WChar* text, WChar c) {
    for (; *text; ++text)
        if (*text == c) return true;
    return false;
}

// Copies at most capacity - 1 characters and then ends the buffer, so capacity must be at least 1.
// A null text gives an empty result; with capacity 4, "abcdef" becomes "abc".
void CopyCut(const WChar* text, WChar* buffer, std::size_t capacity) {
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i) buffer[i] = text[i];
    buffer[i] = 0;
}

}  // namespace

SessionDescription::SessionDescription()
    : version(0), sessionID(0), m_layerVersion(0), m_layerBuild(0), m_owner(nullptr) {}

void SessionDescription::SetDiscoveryMethod(const WChar* text) { m_discoveryMethod = OrEmpty(text); }
void SessionDescription::SetSecondText(const WChar* text) { m_secondText = OrEmpty(text); }
void SessionDescription::SetApplicationName(const WChar* text) { m_applicationName = OrEmpty(text); }
void SessionDescription::SetSessionName(const WChar* text) { m_sessionName = OrEmpty(text); }
void SessionDescription::SetStationURL(const WChar* text) { m_stationURL = OrEmpty(text); }

void SessionDescription::SetLayerVersion(uint32 layerVersion, uint32 build) {
    m_layerVersion = layerVersion;
    m_layerBuild = build;
}

bool SessionDescription::SetAttribute(const WChar* key, const WChar* value) {
    if (!key || !value) return false;
    // A key ends at the first '=' and a value at the next '|', so neither may hold its own end
    // mark. The other way round is fine: key a with value b=c is written as a=b=c| and reads back
    // the same.
    if (Contains(key, u'=') || Contains(value, u'|') || TextLength(value) > MaxAttributeCharacters ||
        TextLength(key) > MaxAttributeCharacters)
        return false;
    m_attributes[String(key)] = String(value);
    return true;
}

bool SessionDescription::GetAttribute(const WChar* key, WChar* buffer, std::size_t capacity) const {
    if (!key || !buffer || capacity == 0) return false;
    const auto it = m_attributes.find(String(key));
    if (it == m_attributes.end()) return false;
    CopyCut(it->second.Text(), buffer, capacity);
    return true;
}

String SessionDescription::GetAttributesText() const {
    String text(u"");
    for (const auto& [key, value] : m_attributes) text = text + key.Text() + u"=" + value.Text() + u"|";
    return text;
}

bool SessionDescription::GetAttributesText(WChar* buffer, std::size_t capacity) const {
    if (!buffer || capacity == 0) return true;
    CopyCut(GetAttributesText().Text(), buffer, capacity);
    return true;
}

bool SessionDescription::SetAttributesText(const WChar* text) {
    m_attributes.clear();
    if (!text) return true;
    // Each piece is copied into a scratch of its own, bounded by the
    // limits plus one so that a longer one is still seen as too long.
    constexpr std::size_t room = MaxAttributeCharacters + 2;
    while (*text) {
        const WChar* equals = text;
        while (*equals && *equals != u'=') ++equals;
        // A piece without its '=' or closing '|' ends the parse and is dropped: a=1|b=2 gives only
        // a. That also drops a last pair cut short by the length limit in Write.
        if (!*equals) break;
        const WChar* bar = equals + 1;
        while (*bar && *bar != u'|') ++bar;
        if (!*bar) break;
        const std::size_t keyLength = static_cast<std::size_t>(equals - text);
        const std::size_t valueLength = static_cast<std::size_t>(bar - equals - 1);
        if (keyLength < room && valueLength < room) {
            WChar key[room], value[room];
            // The capacity is the piece's length plus one for the end mark, so CopyCut stops just
            // before the '=' or '|'. For ab=1| the lengths are 2 and 1.
            CopyCut(text, key, keyLength + 1);
            CopyCut(equals + 1, value, valueLength + 1);
            SetAttribute(key, value);
        }
        text = bar + 1;
    }
    return true;
}

bool SessionDescription::Write(Message& message) const {
    message.AddByte(FormatVersion);
    // After a string fails, the later ones are skipped but the numbers still go in, so a false
    // result leaves a partly filled message.
    bool ok = message.AddString(m_applicationName) && message.AddString(m_sessionName);
    message.AddUInt32(m_layerVersion).AddUInt32(m_layerBuild).AddUInt32(version).AddUInt32(sessionID);
    ok = ok && message.AddString(m_discoveryMethod) && message.AddString(m_secondText) && message.AddString(m_stationURL);
    const String attributes = GetAttributesText().Left(AttributesTextCapacity - 1);
    return ok && message.AddCString(attributes.Text(), AttributesTextCapacity);
}

bool SessionDescription::Read(Message& message) {
    uint8 format = 0;
    if (!message.ExtractByte(format) || format != FormatVersion) return false;
    // Everything is read before anything changes, so a short message leaves
    // the description as it was.
    SessionDescription read(*this);
    String attributes(static_cast<const WChar*>(nullptr));
    if (!message.ExtractString(read.m_applicationName) || !message.ExtractString(read.m_sessionName) ||
        !message.ExtractUInt32(read.m_layerVersion) || !message.ExtractUInt32(read.m_layerBuild) ||
        !message.ExtractUInt32(read.version) || !message.ExtractUInt32(read.sessionID) ||
        !message.ExtractString(read.m_discoveryMethod) || !message.ExtractString(read.m_secondText) ||
        !message.ExtractString(read.m_stationURL) || !message.ExtractString(attributes))
        return false;
    // A null text keeps the attributes copied from this description; any other text replaces the
    // whole set.
    if (!attributes.IsNull()) read.SetAttributesText(attributes.Left(AttributesTextCapacity - 1).CStr());
    *this = read;
    return true;
}

bool SessionDescription::Commit() {
    if (!m_owner || !m_owner->advertising) return false;
    if (m_changed) m_changed();
    return true;
}

bool SessionDescription::IsCompatibleWith(const SessionDescription& found) const {
    // Only the upper 16 bits of the build count: 0x00020001 and 0x00020005 match, 0x00030001 does
    // not. The layer version plays no part.
    return m_applicationName == found.m_applicationName && (m_layerBuild >> 16) == (found.m_layerBuild >> 16);
}

}  // namespace Replication
