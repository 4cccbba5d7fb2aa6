// A session's record and its description's text attributes, both ways:
// the defaults, which texts count as true, the saved-game ID in hex, the
// bounded texts, and a value the description refuses.
#include "netbridge/Bridge/SessionInfo.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Replica/SessionDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GameNet;
using Replication::SessionDescription;

// Returns "<absent>" for a missing attribute, which keeps it apart from one that is present but
// empty.
std::u16string Attr(const SessionDescription& d, const char16_t* key) {
    char16_t buffer[256];
    return d.GetAttribute(key, buffer, 256) ? std::u16string(buffer) : u"<absent>";
}

// Starts from a fresh record, so a field whose attribute is missing shows its default, not a value
// left from an earlier read.
FNetSessionInfo Read(const SessionDescription& d) {
    FNetSessionInfo r;
    ReadSessionDescription(d, r);
    return r;
}

TEST(SessionInfoTest, ARecordResetsToItsDefaults) {
    FNetSessionInfo r;
    r.MaxPlayers = 7;
    r.Name[0] = u'x';
    r.Reset();
    EXPECT_EQ(r.MaxPlayers, 2);
    EXPECT_EQ(r.NumPlayers, 1);
    EXPECT_EQ(r.VoiceOnly, -1);
    for (int32 v : {r.Mission, r.Difficulty, r.Skills, r.Mode, r.PrefLanguage}) EXPECT_EQ(v, -1);
    EXPECT_EQ(r.SessionID, 0xFFFFFFFFu);
    EXPECT_EQ(r.Version, 5u);
    EXPECT_EQ(r.Name[0], 0);
    EXPECT_EQ(r.Private + r.FriendlyFire + r.Saved + r.Online + r.RoomID + r.LobbyID + r.LobbyServerID, 0);
    // A newly made player record has its defaults without a call to Reset.
    FNetPlayerInfo p;
    EXPECT_EQ(p.Ping, -1);
    EXPECT_EQ(p.Ready, 0);
}

TEST(SessionInfoTest, TheSettingsTravelAsAttributesAndReadBack) {
    FNetSessionInfo r;
    r.MaxPlayers = 2;
    r.NumPlayers = 2;
    r.Private = 1;
    r.Mission = 4;
    r.Difficulty = 2;
    r.Mode = 0;
    r.FriendlyFire = 1;
    r.Online = 1;
    r.LobbyID = 77;
    r.RoomID = -3;
    std::u16string pw = u"secret";
    // The copy brings no terminator; the zeros already in the fresh record end the text.
    std::copy(pw.begin(), pw.end(), r.Password);
    SessionDescription d;
    // The name, address, port, session ID and version are set on the description alone and never
    // in r. That they appear in the record read back shows they come from the description's own
    // fields and its station URL, not from the attributes written out of r.
    d.SetStationURL(u"rudp:/address=10.0.0.5;port=9103");
    d.SetSessionName(u"Night raid");
    d.sessionID = 12;
    // The value is 0x69000000: only the top byte is set, so a version cut to fewer bits would read
    // back as 0.
    d.version = 105u << 24;
    WriteSessionDescription(r, d);
    EXPECT_EQ(Attr(d, u"SessionMaxPlayers"), u"2");
    EXPECT_EQ(Attr(d, u"SessionPrivate"), u"1");
    EXPECT_EQ(Attr(d, u"SessionRoomID"), u"-3");
    EXPECT_EQ(Attr(d, u"SessionPassword"), u"secret");
    // The record is not marked as saved, so no ID attribute is written at all.
    EXPECT_EQ(Attr(d, u"SessionSavedId"), u"<absent>");
    const FNetSessionInfo back = Read(d);
    EXPECT_EQ(back.NumPlayers, 2);
    EXPECT_EQ(back.Mission, 4);
    EXPECT_EQ(back.Mode, 0);
    // Never set in r, so the default of -1 survives the round trip.
    EXPECT_EQ(back.Skills, -1);
    EXPECT_EQ(back.FriendlyFire, 1);
    EXPECT_EQ(back.Online, 1);
    EXPECT_EQ(back.LobbyID, 77);
    EXPECT_EQ(back.RoomID, -3);
    EXPECT_EQ(std::u16string(back.Password), u"secret");
    EXPECT_EQ(std::u16string(back.Name), u"Night raid");
    EXPECT_EQ(std::u16string(back.Address), u"10.0.0.5");
    EXPECT_EQ(back.Port, 9103u);
    EXPECT_EQ(back.SessionID, 12u);
    EXPECT_EQ(back.Version, 105u << 24);
}

// The same text is read once as a flag and once as a number, and the two rules part ways. "00" is
// the number 0 but a true flag, because only the exact text "0" is false. An empty text and "x9"
// have no leading digits and give the number 0, yet both are true flags, while "12ab" stops at the
// letter and gives 12.
TEST(SessionInfoTest, FlagsAreTrueUnlessExactlyZeroAndIntegersReadTheirLeadingDigits) {
    struct Case {
        const char16_t* text;
        int32 flag;
        int32 number;
    } cases[] = {{u"0", 0, 0}, {u"00", 1, 0}, {u"1", 1, 1}, {u"", 1, 0}, {u"12ab", 1, 12}, {u"-4", 1, -4}, {u"x9", 1, 0}};
    for (const Case& c : cases) {
        SessionDescription d;
        d.SetAttribute(u"SessionPrivate", c.text);
        d.SetAttribute(u"SessionMission", c.text);
        const FNetSessionInfo r = Read(d);
        EXPECT_EQ(r.Private, c.flag) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(r.Mission, c.number);
    }
}

TEST(SessionInfoTest, TheSavedIdTravelsAsLowerCaseHexOnlyForASavedGame) {
    FNetSessionInfo r;
    r.Saved = 1;
    SessionDescription none;
    // The record is marked as saved but its ID is all zero, and such an ID is not written.
    WriteSessionDescription(r, none);
    EXPECT_EQ(Attr(none, u"SessionSavedId"), u"<absent>");
    r.SavedId[0] = 0x01;
    r.SavedId[1] = 0xAB;
    r.SavedId[19] = 0xF0;
    SessionDescription d;
    WriteSessionDescription(r, d);
    const std::u16string hex = Attr(d, u"SessionSavedId");
    // Two digits for each of 20 bytes. Byte 1, 0xAB, becomes digits 2 and 3, and byte 19, 0xF0,
    // becomes the last two, at 38.
    ASSERT_EQ(hex.size(), 40u);
    EXPECT_EQ(hex.substr(0, 4), u"01ab");
    EXPECT_EQ(hex.substr(38), u"f0");
    const FNetSessionInfo back = Read(d);
    EXPECT_EQ(back.SavedId[1], 0xAB);
    EXPECT_EQ(back.SavedId[19], 0xF0);
    // Without the saved flag the ID is not read.
    d.SetAttribute(u"SessionSaved", u"0");
    // The hex text is still in the description; only the flag changed, and that alone keeps the ID
    // from being read.
    EXPECT_EQ(Read(d).SavedId[1], 0);
    // A short text fills the leading bytes; an odd last digit, and anything
    // from a character that is no hex digit on, is left out.
    d.SetAttribute(u"SessionSaved", u"1");
    // "0a" and "0b" fill bytes 0 and 1, the lone "7" is dropped, and byte 2 stays 0.
    d.SetAttribute(u"SessionSavedId", u"0a0b7");
    FNetSessionInfo some = Read(d);
    EXPECT_EQ(some.SavedId[0], 0x0A);
    EXPECT_EQ(some.SavedId[1], 0x0B);
    EXPECT_EQ(some.SavedId[2], 0);
    // Reading stops at the first Z for good: the "0c" after it is neither stored at its own place,
    // byte 2, nor moved up to byte 1.
    d.SetAttribute(u"SessionSavedId", u"0aZZ0c");
    some = Read(d);
    EXPECT_EQ(some.SavedId[0], 0x0A);
    EXPECT_EQ(some.SavedId[1], 0);
    EXPECT_EQ(some.SavedId[2], 0);
}

// Each text has its own limit. Of 20 password letters 15 are kept, of 19 advertising letters 18,
// and of the 29 characters of the session name 19.
TEST(SessionInfoTest, TextsAreCutToTheirRoomsAndRefusedValuesLeaveTheirAttributes) {
    SessionDescription d;
    d.SetAttribute(u"SessionPassword", u"abcdefghijklmnopqrst");
    d.SetAttribute(u"SessionPendrelName", u"ABCDEFGHIJKLMNOPQRS");
    d.SetSessionName(u"a name far longer than twenty");
    const FNetSessionInfo r = Read(d);
    EXPECT_EQ(std::u16string(r.Password), u"abcdefghijklmno");
    EXPECT_EQ(std::u16string(r.AdvertisingName), u"ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(std::u16string(r.Name), u"a name far longer t");

    FNetSessionInfo w;
    // The description refuses a text with "|" in it. The old password then stays in place, and the
    // refusal does not keep the mission from being written.
    const std::u16string bad = u"pass|word";
    std::copy(bad.begin(), bad.end(), w.Password);
    w.Mission = 3;
    SessionDescription e;
    e.SetAttribute(u"SessionPassword", u"old");
    WriteSessionDescription(w, e);
    EXPECT_EQ(Attr(e, u"SessionPassword"), u"old");
    EXPECT_EQ(Attr(e, u"SessionMission"), u"3");
}

TEST(SessionInfoTest, APlayersRecordComesFromItsObject) {
    // The object is built directly with a handle and belongs to no store, since copying the record
    // needs only its data.
    PlayerInformation object(Replication::ROHandle(25, 1));
    object.m_repData.m_szName = "A player with a long name";
    object.m_repData.m_bHost = true;
    object.m_repData.m_iPing = 30;
    object.m_repData.m_arrLoadOut[16] = 9;
    object.m_repData.m_iViewportResY = 600;
    FNetPlayerInfo info;
    CopyPlayerInfo(&object, info);
    // The name is cut to 19 characters, the same length as a session's name.
    EXPECT_EQ(std::u16string(info.Name), u"A player with a lon");
    EXPECT_EQ(info.Host, 1);
    EXPECT_EQ(info.Ping, 30);
    EXPECT_EQ(info.LoadOut[16], 9);
    EXPECT_EQ(info.ViewportHeight, 600);
    FNetPlayerInfo untouched;
    // A null object is accepted and leaves the record with its defaults.
    CopyPlayerInfo(nullptr, untouched);
    EXPECT_EQ(untouched.Ping, -1);
}

}  // namespace
