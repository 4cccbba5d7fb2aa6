/*
 * Converts between the replication layer's session and player data and the flat records the game
 * uses. Session settings travel as named text attributes, and the Head, Middle and Tail tables tie
 * each name to a record field so that reading and writing share one list. The password, saved ID
 * and advertising name fall between the tables and are handled by hand. Reading overwrites only
 * what the description supplies, so a caller that wants defaults must call Reset on the record
 * first.
 */
#include "netbridge/Bridge/SessionInfo.h"

#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Replica/SessionDescription.h"
#include "replication/Transport/StationURL.h"

#include <cstring>
#include <string>

namespace GameNet {

using namespace Replication;

namespace {

// A bounded copy that always terminates: at most capacity - 1 characters.
void CopyText(WChar* to, uint32 capacity, const WChar* from) {
    // A null source gives an empty text. The capacity counts the terminator and must be at least
    // 1: with 20, up to 19 characters are copied.
    uint32 i = 0;
    for (; from && from[i] && i + 1 < capacity; ++i) to[i] = from[i];
    to[i] = 0;
}

// Leading digits with an optional sign; 0 when the text starts otherwise.
int32 ToInteger(const WChar* text) {
    uint32 i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
    // Unsigned arithmetic makes an overlong number wrap instead of overflowing a signed type.
    // "-12" gives v = 12 and then 0 - 12, which is -12; "12ab" stops at the letter and gives 12.
    uint32 v = 0;
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10u + static_cast<uint32>(text[i] - u'0');
    return static_cast<int32>(negative ? 0u - v : v);
}

// Only the exact text "0" is false.
int32 ToFlag(const WChar* text) { return !(text[0] == u'0' && text[1] == 0); }

// Upper-case letters count as no digit, which matches the lower-case digits
// WriteSessionDescription produces.
int32 HexDigit(WChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

constexpr std::size_t ValueBuffer = 128;

// Ties an attribute name to an int32 field through a member pointer. The flag chooses ToFlag over
// ToInteger on reading; writing ignores it and puts out the decimal value.
struct Attribute {
    const char16_t* key;
    int32 FNetSessionInfo::*field;
    bool flag;
};
// The integer and flag attributes, in the order they are read and written.
constexpr Attribute Head[] = {{u"SessionMaxPlayers", &FNetSessionInfo::MaxPlayers, false},
                              {u"SessionNumPlayers", &FNetSessionInfo::NumPlayers, false},
                              {u"SessionPrivate", &FNetSessionInfo::Private, true}};
constexpr Attribute Middle[] = {{u"SessionMission", &FNetSessionInfo::Mission, false},
                                {u"SessionDifficulty", &FNetSessionInfo::Difficulty, false},
                                {u"SessionSkills", &FNetSessionInfo::Skills, false},
                                {u"SessionMode", &FNetSessionInfo::Mode, false},
                                {u"SessionPrefLanguage", &FNetSessionInfo::PrefLanguage, false},
                                {u"SessionVoiceOnly", &FNetSessionInfo::VoiceOnly, true},
                                {u"SessionFriendlyFire", &FNetSessionInfo::FriendlyFire, true},
                                {u"SessionSaved", &FNetSessionInfo::Saved, true}};
constexpr Attribute Tail[] = {{u"SessionOnline", &FNetSessionInfo::Online, true},
                              {u"SessionLobbyServerID", &FNetSessionInfo::LobbyServerID, false},
                              {u"SessionLobbyID", &FNetSessionInfo::LobbyID, false},
                              {u"SessionRoomID", &FNetSessionInfo::RoomID, false}};

template <std::size_t N>
void ReadAll(const SessionDescription& d, FNetSessionInfo& r, const Attribute (&list)[N]) {
    // A missing attribute leaves its field as it was.
    WChar value[ValueBuffer];
    for (const Attribute& a : list)
        if (d.GetAttribute(a.key, value, ValueBuffer)) r.*a.field = a.flag ? ToFlag(value) : ToInteger(value);
}

std::u16string Decimal(int32 v) {
    const std::string text = std::to_string(v);
    // std::to_string yields only digits and a minus sign, so widening char by char is exact.
    return std::u16string(text.begin(), text.end());
}

template <std::size_t N>
void WriteAll(const FNetSessionInfo& r, SessionDescription& d, const Attribute (&list)[N]) {
    for (const Attribute& a : list) d.SetAttribute(a.key, Decimal(r.*a.field).c_str());
}

}  // namespace

void FNetSessionInfo::Reset() {
    // Clearing the raw bytes works only while the record holds plain data; a member with a
    // constructor, such as a string, would be corrupted.
    std::memset(this, 0, sizeof(*this));
    SessionID = 0xFFFFFFFFu;
    Version = 5;
    MaxPlayers = 2;
    NumPlayers = 1;
    // These start at -1 because 0 is a value an attribute can carry.
    Mission = Difficulty = Skills = Mode = PrefLanguage = VoiceOnly = -1;
}

void FNetPlayerInfo::Reset() {
    std::memset(this, 0, sizeof(*this));
    Ping = -1;
}

void CopyPlayerInfo(const PlayerInformation* object, FNetPlayerInfo& info) {
    // A null object leaves info as it is, so a caller must not take the call itself as proof that
    // info was filled.
    if (!object) return;
    const PlayerReplicatedData& d = object->m_repData;
    CopyText(info.Name, 20, d.m_szName.CStr());
    info.Ready = d.m_bReady;
    info.HasVoice = d.m_bHasVoice;
    info.Host = d.m_bHost;
    info.Ping = d.m_iPing;
    info.ID = d.m_byID;
    info.LaunchGame = d.m_bLaunchGame;
    info.InvertLook = d.m_bCtrlInvertLook;
    info.AimingSensitivity = d.m_byCtrlAimingSensitivity;
    info.WideScreen = d.m_wideScreen;
    // The size comes from the destination, so m_arrLoadOut must be at least as large as LoadOut.
    std::memcpy(info.LoadOut, d.m_arrLoadOut, sizeof(info.LoadOut));
    info.ViewportWidth = d.m_iViewportResX;
    info.ViewportHeight = d.m_iViewportResY;
    info.ShaderPreCaching = d.m_iShaderPreCaching;
}

void ReadSessionDescription(const SessionDescription& d, FNetSessionInfo& r) {
    const StationURL url(d.GetStationURL());
    WChar address[512] = {};
    // Without an address parameter in the URL, r.Address keeps its earlier text.
    if (url.GetParamValue(u"address", address, 512).IsSuccess()) CopyText(r.Address, 512, address);
    r.Port = url.GetPort();
    r.SessionID = d.sessionID;
    r.Version = d.version;
    CopyText(r.Name, 20, d.GetSessionName());
    CopyText(r.URL, 512, d.GetStationURL());

    WChar value[ValueBuffer];
    ReadAll(d, r, Head);
    if (d.GetAttribute(u"SessionPassword", value, ValueBuffer)) CopyText(r.Password, 16, value);
    // Must run before the saved ID is read, because this table fills r.Saved, which the next test
    // depends on.
    ReadAll(d, r, Middle);
    if (r.Saved && d.GetAttribute(u"SessionSavedId", value, ValueBuffer)) {
        // Two digits a byte, high first; an odd last digit, and anything
        // after a character that is no lower-case hexadecimal digit, is left out.
        for (uint32 i = 0; i < FNetSessionInfo::SavedIdSize; ++i) {
            const int32 high = HexDigit(value[2 * i]);
            // The second digit is looked at only when the first is valid, so a text that ends
            // early is not read past its terminator.
            const int32 low = high < 0 ? -1 : HexDigit(value[2 * i + 1]);
            if (low < 0) break;
            // "3f" gives 3 << 4 | 15, which is 63.
            r.SavedId[i] = static_cast<uint8>(high << 4 | low);
        }
    }
    // The advertising name goes through a 19-character room.
    if (d.GetAttribute(u"SessionPendrelName", value, ValueBuffer)) CopyText(r.AdvertisingName, 19, value);
    ReadAll(d, r, Tail);
}

// Writes back only the attributes. The address, port, session ID, version and session name, which
// ReadSessionDescription takes from the URL and the description itself, are not set here.
void WriteSessionDescription(const FNetSessionInfo& r, SessionDescription& d) {
    WriteAll(r, d, Head);
    d.SetAttribute(u"SessionPassword", r.Password);
    WriteAll(r, d, Middle);
    // The saved ID is published only for a session marked as saved whose ID has at least one
    // non-zero byte; otherwise the attribute is not touched.
    bool anySaved = false;
    for (uint8 b : r.SavedId) anySaved = anySaved || b != 0;
    if (r.Saved && anySaved) {
        static constexpr char16_t Digits[] = u"0123456789abcdef";
        WChar text[2 * FNetSessionInfo::SavedIdSize + 1];
        for (uint32 i = 0; i < FNetSessionInfo::SavedIdSize; ++i) {
            // High digit first, as the reader expects: 63 becomes "3f".
            text[2 * i] = Digits[r.SavedId[i] >> 4];
            text[2 * i + 1] = Digits[r.SavedId[i] & 15];
        }
        text[2 * FNetSessionInfo::SavedIdSize] = 0;
        d.SetAttribute(u"SessionSavedId", text);
    }
    d.SetAttribute(u"SessionPendrelName", r.AdvertisingName);
    WriteAll(r, d, Tail);
}

}  // namespace GameNet
