// The text address of a station: a scheme, ":/", ";"-separated key=value
// parameters and an optional "#" section. No parsed form is kept: every
// query walks the text and every edit rebuilds it.
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/String.h"

namespace Replication {

class SocketAddress;

class StationURL {
public:
    enum Section : uint32 { MainSection = 0, HashSection = 1 };
    enum TransportType : uint32 { UnknownTransport = 0, RUDP = 1, RUDPS = 2 };
    // Scratch limits, in characters with the terminating NUL.
    static constexpr std::size_t SchemeCapacity = 64;
    static constexpr std::size_t ValueCapacity = 128;
    static constexpr std::size_t BytesValueCapacity = 256;
    static constexpr std::size_t TextCapacity = 1024;
    static constexpr uint32 MaxParamBytes = 127;
    static constexpr uint32 PublicAddressFlag = 2;

    StationURL();
    StationURL(const WChar* text);
    StationURL(const String& text);
    StationURL(const StationURL& other) = default;
    StationURL& operator=(const StationURL& other) = default;
    StationURL& operator=(const WChar* text);
    StationURL& operator=(const String& text);

    const WChar* GetURL() const { return m_text.CStr(); }
    bool operator==(const StationURL& other) const;
    bool operator!=(const StationURL& other) const { return !(*this == other); }
    bool IsValid() const;

    Result GetScheme(WChar* buffer, std::size_t capacity) const;
    uint32 GetTransportType() const;
    void SetTransportType(uint32 type);

    Result GetParamValue(const WChar* key, WChar* buffer, std::size_t capacity, uint32 section = MainSection) const;
    int32 GetParamAsInteger(const WChar* key) const;
    bool GetParamAsBytes(const WChar* key, uint8* bytes, std::size_t capacity) const;
    Result SetParamValue(const WChar* key, const WChar* value, uint32 section = MainSection);
    Result SetParamAsInteger(const WChar* key, int32 value);
    Result SetParamAsBytes(const WChar* key, const uint8* bytes, uint32 length);
    Result AddParam(const WChar* key, const WChar* value, uint32 section = MainSection);
    Result RemoveParam(const WChar* key, uint32 section = MainSection);
    uint32 GetParamCount(uint32 section = MainSection) const;
    Result GetParamName(uint32 index, WChar* buffer, std::size_t capacity, uint32 section = MainSection) const;

    String GetAddress() const;
    Result SetAddress(const String& address);
    uint16 GetPort() const { return static_cast<uint16>(GetParamAsInteger(u"port")); }
    Result SetPort(uint16 port) { return SetParamAsInteger(u"port", port); }
    int32 GetStream() const { return GetParamAsInteger(u"stream"); }
    Result SetStream(int32 stream) { return SetParamAsInteger(u"stream", stream); }
    uint8 GetSID() const { return static_cast<uint8>(GetParamAsInteger(u"sid")); }
    Result SetSID(uint8 sid) { return SetParamAsInteger(u"sid", sid); }
    int32 GetPID() const { return GetParamAsInteger(u"PID"); }
    Result SetPID(int32 v) { return SetParamAsInteger(u"PID", v); }
    int32 GetCID() const { return GetParamAsInteger(u"CID"); }
    Result SetCID(int32 v) { return SetParamAsInteger(u"CID", v); }
    int32 GetRVCID() const { return GetParamAsInteger(u"RVCID"); }
    Result SetRVCID(int32 v) { return SetParamAsInteger(u"RVCID", v); }
    int32 GetType() const { return GetParamAsInteger(u"type"); }
    Result SetType(int32 v) { return SetParamAsInteger(u"type", v); }
    bool IsTypeFlag2Set() const { return (GetType() & PublicAddressFlag) != 0; }

    bool SameAddressAndPort(const StationURL& other) const;
    // For the station's own URLs: a dotted address, the broadcast text or a
    // host name looked up by the system.
    bool ToSocketAddress(SocketAddress& address) const;
    // For URLs that came from a peer: a dotted unicast address only. Names
    // are never looked up (a peer must not make us block or query on its
    // behalf) and broadcast, multicast and unspecified addresses are refused,
    // so a peer cannot direct our packets at a whole network.
    bool ToPeerSocketAddress(SocketAddress& address) const;
    bool FromSocketAddress(const SocketAddress& address);

private:
    enum class Edit { Add, Set, Remove };
    Result Rebuild(Edit edit, const WChar* key, const WChar* value, uint32 section);

    String m_text;
};

}  // namespace Replication
