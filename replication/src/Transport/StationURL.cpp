#include "replication/Transport/StationURL.h"

#include "replication/Core/SocketAddress.h"
#include "replication/Core/TextFormat.h"

#include <cstring>

namespace Replication {

namespace {

bool IsSchemeCharacter(WChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_';
}

// Position of the first ":/", or null.
const WChar* FindSchemeEnd(const WChar* text) {
    for (const WChar* p = text; p && *p; ++p)
        if (p[0] == u':' && p[1] == u'/') return p;
    return nullptr;
}

// Length of a readable scheme (1..63 characters of the scheme set), or 0.
std::size_t SchemeLength(const WChar* text) {
    const WChar* end = FindSchemeEnd(text);
    if (!end || end == text) return 0;
    const std::size_t n = static_cast<std::size_t>(end - text);
    if (n >= StationURL::SchemeCapacity) return 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!IsSchemeCharacter(text[i])) return 0;
    return n;
}

bool SameText(const WChar* a, std::size_t n, const WChar* b) {
    for (std::size_t i = 0; i < n; ++i)
        if (!b[i] || a[i] != b[i]) return false;
    return b[n] == 0;
}

struct Param {
    const WChar* key;
    std::size_t keyLength;
    const WChar* value;
    std::size_t valueLength;
    uint32 section;
    bool HasKey(const WChar* k) const { return SameText(key, keyLength, k); }
};

// Walks the parameters of a URL text in order. A second "#" ends the list,
// whether it follows a hash parameter directly or after a ";".
class ParamWalker {
public:
    enum Step { Found, End, Broken };

    explicit ParamWalker(const WChar* text) : m_next(nullptr), m_section(StationURL::MainSection) {
        const WChar* schemeEnd = FindSchemeEnd(text);
        if (schemeEnd) m_next = schemeEnd + 2;
    }

    Step Next(Param& out) {
        const WChar* p = m_next;
        m_next = nullptr;
        if (!p) return End;
        while (*p == u'#') {
            if (m_section == StationURL::HashSection) return End;
            m_section = StationURL::HashSection;
            ++p;
        }
        if (!*p) return End;
        const WChar* end = p;
        while (*end && *end != u';' && *end != u'#') ++end;
        if (!Parse(p, end, out)) return Broken;
        out.section = m_section;
        if (*end == u';') {
            m_next = end + 1;
        } else if (*end == u'#') {
            if (m_section == StationURL::MainSection) {
                m_section = StationURL::HashSection;
                m_next = end + 1;
            }
        }
        return Found;
    }

private:
    static bool Parse(const WChar* begin, const WChar* end, Param& out) {
        const WChar* equals = nullptr;
        for (const WChar* q = begin; q < end; ++q) {
            if (q[0] == u':' && q + 1 < end && q[1] == u'/') return false;
            if (*q == u'=') {
                if (equals) return false;   // a second "=" in the value
                equals = q;
            }
        }
        if (!equals || equals == begin || equals + 1 == end) return false;
        out.key = begin;
        out.keyLength = static_cast<std::size_t>(equals - begin);
        out.value = equals + 1;
        out.valueLength = static_cast<std::size_t>(end - equals - 1);
        return true;
    }

    const WChar* m_next;
    uint32 m_section;
};

// The rebuilt text, bounded by the rebuild scratch.
class TextWriter {
public:
    void Put(const WChar* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Put(text[i]);
    }
    void Put(const WChar* text) { Put(text, TextLength(text)); }
    void Put(WChar c) {
        if (m_length + 1 < StationURL::TextCapacity) m_text[m_length++] = c;
        else m_overflow = true;
    }
    bool Overflowed() const { return m_overflow; }
    String Take() {
        m_text[m_length] = 0;
        return String(m_text);
    }

private:
    WChar m_text[StationURL::TextCapacity];
    std::size_t m_length = 0;
    bool m_overflow = false;
};

// A key or value that would change the URL's structure. There is no
// escaping, so such a text (which may come from outside) must not be spliced
// into the URL.
bool IsPlainToken(const WChar* text) {
    if (!text || !*text) return false;
    for (const WChar* p = text; *p; ++p) {
        if (*p == u';' || *p == u'#' || *p == u'=') return false;
        if (p[0] == u':' && p[1] == u'/') return false;
    }
    return true;
}

bool FindParam(const WChar* text, const WChar* key, uint32 section, Param& found) {
    ParamWalker walker(text);
    Param p;
    while (walker.Next(p) == ParamWalker::Found)
        if (p.section == section && p.HasKey(key)) {
            found = p;
            return true;
        }
    return false;
}

// Decimal from the leading characters, accumulated modulo 2^32.
int32 ParseInteger(const WChar* text) {
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) ++text;
    bool negative = false;
    if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
    uint32 value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10u + static_cast<uint32>(*text - u'0');
    if (negative) value = 0u - value;
    return static_cast<int32>(value);
}

// Strict dotted-quad text: four decimal numbers 0..255, nothing else.
bool ParseStrictDotted(const WChar* text, uint32& hostOrder) {
    uint32 result = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *text++ != u'.') return false;
        uint32 octet = 0;
        int digits = 0;
        for (; *text >= u'0' && *text <= u'9'; ++text) {
            if (++digits > 3) return false;
            octet = octet * 10 + static_cast<uint32>(*text - u'0');
        }
        if (digits == 0 || octet > 255) return false;
        result = result << 8 | octet;
    }
    if (*text) return false;
    hostOrder = result;
    return true;
}

}  // namespace

StationURL::StationURL() : m_text(u"rudp:/") {}
StationURL::StationURL(const WChar* text) : m_text(text) {}
StationURL::StationURL(const String& text) : m_text(text) {}

StationURL& StationURL::operator=(const WChar* text) {
    m_text = text;
    return *this;
}

StationURL& StationURL::operator=(const String& text) {
    m_text = text;
    return *this;
}

bool StationURL::operator==(const StationURL& other) const {
    if (m_text.IsNull() || other.m_text.IsNull()) return m_text.IsNull() == other.m_text.IsNull();
    return CompareText(m_text.CStr(), other.m_text.CStr()) == 0;
}

bool StationURL::IsValid() const {
    if (m_text.IsNull() || SchemeLength(m_text.CStr()) == 0) return false;
    ParamWalker walker(m_text.CStr());
    Param p;
    ParamWalker::Step step;
    while ((step = walker.Next(p)) == ParamWalker::Found) {}
    return step == ParamWalker::End;
}

Result StationURL::GetScheme(WChar* buffer, std::size_t capacity) const {
    if (m_text.IsNull()) return REPL_RESULT(ResultCode::NoContent);
    if (!buffer) return REPL_RESULT(ResultCode::InvalidArgument);
    const std::size_t n = SchemeLength(m_text.CStr());
    if (n == 0) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (capacity < n + 1) return REPL_RESULT(ResultCode::DoesNotFit);
    CopyText(buffer, capacity, m_text.CStr(), n);
    return REPL_RESULT(ResultCode::Success);
}

uint32 StationURL::GetTransportType() const {
    WChar scheme[128];
    if (!GetScheme(scheme, 128)) return UnknownTransport;
    if (CompareText(scheme, u"rudp") == 0) return RUDP;
    if (CompareText(scheme, u"rudps") == 0) return RUDPS;
    return UnknownTransport;
}

void StationURL::SetTransportType(uint32 type) {
    if (type != RUDP && type != RUDPS) return;
    StationURL rebuilt(type == RUDP ? u"rudp:/" : u"rudps:/");
    if (!m_text.IsNull()) {
        ParamWalker walker(m_text.CStr());
        Param p;
        WChar key[TextCapacity], value[TextCapacity];
        while (walker.Next(p) == ParamWalker::Found) {
            if (p.section != MainSection) continue;
            CopyText(key, TextCapacity, p.key, p.keyLength);
            CopyText(value, TextCapacity, p.value, p.valueLength);
            if (!rebuilt.AddParam(key, value, MainSection)) return;   // too long: unchanged
        }
    }
    m_text = rebuilt.m_text;
}

Result StationURL::GetParamValue(const WChar* key, WChar* buffer, std::size_t capacity, uint32 section) const {
    if (!IsValid()) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (!key || !buffer) return REPL_RESULT(ResultCode::InvalidArgument);
    Param p;
    if (!FindParam(m_text.CStr(), key, section, p)) return REPL_RESULT(ResultCode::URLParameterMissing);
    if (capacity < p.valueLength + 1) return REPL_RESULT(ResultCode::DoesNotFit);
    CopyText(buffer, capacity, p.value, p.valueLength);
    return REPL_RESULT(ResultCode::Success);
}

int32 StationURL::GetParamAsInteger(const WChar* key) const {
    WChar value[ValueCapacity];
    if (!GetParamValue(key, value, ValueCapacity, MainSection)) return 0;
    return ParseInteger(value);
}

bool StationURL::GetParamAsBytes(const WChar* key, uint8* bytes, std::size_t capacity) const {
    WChar value[BytesValueCapacity];
    if (!GetParamValue(key, value, BytesValueCapacity, MainSection)) return false;
    if (capacity < TextLength(value) / 2) return false;
    return HexToBytes(value, bytes, capacity);
}

Result StationURL::SetParamValue(const WChar* key, const WChar* value, uint32 section) {
    if (!IsValid()) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (!key || !value) return REPL_RESULT(ResultCode::InvalidArgument);
    Param p;
    if (!FindParam(m_text.CStr(), key, section, p)) return AddParam(key, value, section);
    return Rebuild(Edit::Set, key, value, section);
}

Result StationURL::SetParamAsInteger(const WChar* key, int32 value) {
    WChar text[ValueCapacity];
    FormatText(text, ValueCapacity, u"%d", static_cast<int>(value));
    return SetParamValue(key, text, MainSection);
}

Result StationURL::SetParamAsBytes(const WChar* key, const uint8* bytes, uint32 length) {
    if (length > MaxParamBytes) return REPL_RESULT(ResultCode::DoesNotFit);
    WChar text[BytesValueCapacity];
    if (!BytesToHex(bytes, length, text, BytesValueCapacity)) return REPL_RESULT(ResultCode::InvalidArgument);
    return SetParamValue(key, text, MainSection);
}

Result StationURL::AddParam(const WChar* key, const WChar* value, uint32 section) {
    return Rebuild(Edit::Add, key, value, section);
}

Result StationURL::RemoveParam(const WChar* key, uint32 section) {
    return Rebuild(Edit::Remove, key, nullptr, section);
}

Result StationURL::Rebuild(Edit edit, const WChar* key, const WChar* value, uint32 section) {
    if (!IsValid()) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (!key || (edit != Edit::Remove && !value)) return REPL_RESULT(ResultCode::InvalidArgument);
    if (edit != Edit::Remove && (!IsPlainToken(key) || !IsPlainToken(value)))
        return REPL_RESULT(ResultCode::InvalidArgument);
    WChar scheme[SchemeCapacity];
    if (!GetScheme(scheme, SchemeCapacity)) return REPL_RESULT(ResultCode::URLSchemeMismatch);

    TextWriter out;
    out.Put(scheme);
    out.Put(u":/");
    bool wroteAny = false, wroteHash = false, added = false, matched = false;
    auto writeParam = [&](uint32 inSection, const WChar* k, std::size_t kn, const WChar* v, std::size_t vn) {
        if (inSection == HashSection && !wroteHash) {
            out.Put(u'#');
            wroteHash = true;
        } else if (wroteAny) {
            out.Put(u';');
        }
        out.Put(k, kn);
        out.Put(u'=');
        out.Put(v, vn);
        wroteAny = true;
    };

    ParamWalker walker(m_text.CStr());
    Param p;
    while (walker.Next(p) == ParamWalker::Found) {
        if (edit == Edit::Add && section == MainSection && p.section == HashSection && !added) {
            writeParam(MainSection, key, TextLength(key), value, TextLength(value));
            added = true;
        }
        const bool match = p.section == section && p.HasKey(key);
        matched = matched || match;
        if (match && edit == Edit::Remove) continue;
        if (match && edit == Edit::Set) writeParam(p.section, p.key, p.keyLength, value, TextLength(value));
        else writeParam(p.section, p.key, p.keyLength, p.value, p.valueLength);
    }
    if (edit == Edit::Add && !added) writeParam(section == HashSection ? HashSection : MainSection, key,
                                                TextLength(key), value, TextLength(value));
    if (edit != Edit::Add && !matched) return REPL_RESULT(ResultCode::URLParameterMissing);
    if (out.Overflowed()) return REPL_RESULT(ResultCode::DoesNotFit);
    m_text = out.Take();
    return REPL_RESULT(ResultCode::Success);
}

uint32 StationURL::GetParamCount(uint32 section) const {
    if (!IsValid()) return 0;
    ParamWalker walker(m_text.CStr());
    Param p;
    uint32 n = 0;
    while (walker.Next(p) == ParamWalker::Found)
        if (p.section == section) ++n;
    return n;
}

Result StationURL::GetParamName(uint32 index, WChar* buffer, std::size_t capacity, uint32 section) const {
    if (!IsValid()) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (!buffer) return REPL_RESULT(ResultCode::InvalidArgument);
    ParamWalker walker(m_text.CStr());
    Param p;
    uint32 n = 0;
    while (walker.Next(p) == ParamWalker::Found) {
        if (p.section != section) continue;
        if (n++ != index) continue;
        if (capacity < p.keyLength + 1) return REPL_RESULT(ResultCode::DoesNotFit);
        CopyText(buffer, capacity, p.key, p.keyLength);
        return REPL_RESULT(ResultCode::Success);
    }
    return REPL_RESULT(ResultCode::IndexOutOfRange);
}

String StationURL::GetAddress() const {
    WChar value[ValueCapacity];
    if (!GetParamValue(u"address", value, ValueCapacity, MainSection)) return String();
    return String(value);
}

Result StationURL::SetAddress(const String& address) { return SetParamValue(u"address", address.Text(), MainSection); }

bool StationURL::SameAddressAndPort(const StationURL& other) const {
    return GetAddress() == other.GetAddress() && GetPort() == other.GetPort();
}

bool StationURL::ToSocketAddress(SocketAddress& address) const {
    const String text = GetAddress();
    SocketAddress resolved;
    if (!resolved.SetAddress(text.Text())) return false;
    resolved.SetPort(GetPort());
    address = resolved;
    return true;
}

bool StationURL::ToPeerSocketAddress(SocketAddress& address) const {
    const String text = GetAddress();
    uint32 host = 0;
    if (!ParseStrictDotted(text.Text(), host)) return false;
    const uint32 first = host >> 24;
    // 0/8 is "this network", 224/4 multicast, 240/4 reserved and the limited
    // broadcast address.
    if (first == 0 || first >= 224) return false;
    SocketAddress parsed;
    parsed.SetAddress(host);
    parsed.SetPort(GetPort());
    address = parsed;
    return true;
}

bool StationURL::FromSocketAddress(const SocketAddress& address) {
    WChar text[ValueCapacity];
    if (!address.GetAddressText(text, ValueCapacity)) return false;
    if (!SetAddress(String(text))) return false;
    return static_cast<bool>(SetPort(address.GetPort()));
}

}  // namespace Replication
