// The voice glue: the loudness its volume option gives, the noise a player
// who speaks up makes in the lock-step game, the partner's host taken from
// a station URL, and the host's and the client's voice start and stop as
// the manager sees them.
#include "Bridge/BridgeHostDouble.h"
#include "Voice/FakeDirectPlay.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Bridge/VoiceChatGlue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace GameNet;
using voicetest::FFakeDirectPlay;

// One posted event, copied out of its raw payload so that it can be checked after the callback has
// returned.
struct Posted {
    uint8 kind;
    float loudness;
    float location[3];
};

// The order of the members matters. The glue is built from the manager, the host and the list of
// posted events, and the manager from the fake, so each must be declared before its user. They are
// destroyed in reverse, with the glue first.
struct VoiceGlueTest : ::testing::Test {
    FFakeDirectPlay directPlay;
    PCVoiceManager manager{directPlay};
    BridgeTest::BridgeHostDouble host;
    std::vector<Posted> posted;
    // Stands in for the game's event queue. It reads the loudness from byte 4 and three floats of
    // location from byte 12 of the payload, so a change to that layout must be followed here.
    // Returning true tells the glue that the event was taken.
    FVoiceChatGlue glue{&host, manager, [this](uint8 kind, const void* payload) {
                            Posted p{kind, 0, {}};
                            std::memcpy(&p.loudness, static_cast<const uint8*>(payload) + 4, 4);
                            std::memcpy(p.location, static_cast<const uint8*>(payload) + 12, 12);
                            posted.push_back(p);
                            return true;
                        }};
};

TEST_F(VoiceGlueTest, TheVolumeOptionSetsTheLoudnessFactorAndAVolumeOutsideZeroToOneLeavesIt) {
    struct Case {
        float volume;
        // Low volumes are scaled evenly: 0.5 gives about 0.545 and 0.25 half of that. The same
        // product would give about 0.655 for 0.6, where 0.61 is expected, so another rule applies
        // by then.
        float factor;
    } cases[] = {{1.0f, 0.75f}, {0.6f, 0.61f}, {0.5f, 0.5f * 1.8181818f * 0.6f}, {0.25f, 0.25f * 1.8181818f * 0.6f},
                 {0.0f, 0.0f}, {-0.1f, 0.0f}, {1.5f, 0.0f}};
    // All cases run on one glue, so their order matters. The last two volumes are out of range and
    // expect 0 only because the case before them left 0; after the first case they would expect
    // 0.75.
    for (const Case& c : cases) {
        glue.SetVoiceNoise(true, c.volume);
        EXPECT_NEAR(glue.GetLoudnessFactor(), c.factor, 1e-6f) << c.volume;
    }
    // Switching the noise off still takes the volume over, so the factor rises from 0 back to
    // 0.75.
    glue.SetVoiceNoise(false, 1.0f);
    EXPECT_FALSE(glue.IsNoiseEnabled());
    EXPECT_FLOAT_EQ(glue.GetLoudnessFactor(), 0.75f);
}

TEST_F(VoiceGlueTest, SpeakingUpMakesANoiseAtTheLivingPawnAtMostOncePerHoldOff) {
    host.pawnAlive = true;
    host.pawnLocation[0] = 10;
    host.pawnLocation[1] = -20;
    host.pawnLocation[2] = 30;
    glue.SetVoiceNoise(true, 1.0f);
    // A level of 40 times the factor of 0.75 for full volume gives the loudness of 30 expected
    // below.
    glue.OnInputLevel(40, 0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, SyncNoise);
    EXPECT_FLOAT_EQ(posted[0].loudness, 30.0f);
    EXPECT_FLOAT_EQ(posted[0].location[1], -20.0f);
    // Two ticks of hold-off: the levels in between are ignored.
    glue.OnInputLevel(90, 0);
    glue.Tick();
    glue.OnInputLevel(90, 0);
    glue.Tick();
    // Both ticks have passed, so this level counts again, and 30 is just enough. The two posts
    // come from 40 and 30, and neither 90 made a noise.
    glue.OnInputLevel(30, 0);
    EXPECT_EQ(posted.size(), 2u);

    struct Case {
        const char* what;
        bool enabled, alive;
        DWORD level;
        bool posts;
    } cases[] = {
        {"below the threshold", true, true, 29, false},
        {"at the threshold", true, true, 30, true},
        {"noise switched off", false, true, 80, false},
        {"a dead pawn", true, false, 80, false},
    };
    // The two ticks at the start of each case use up the hold-off left by the one before. Without
    // them the level would be ignored and every case would seem to post nothing.
    for (const Case& c : cases) {
        posted.clear();
        glue.Tick();
        glue.Tick();
        glue.SetVoiceNoise(c.enabled, 1.0f);
        host.pawnAlive = c.alive;
        glue.OnInputLevel(c.level, 0);
        EXPECT_EQ(posted.size(), c.posts ? 1u : 0u) << c.what;
        // Every level that is not ignored starts the hold-off.
        EXPECT_EQ(glue.GetHoldOff(), FVoiceChatGlue::HoldOffTicks) << c.what;
    }
}

TEST(VoiceGlueURL, ThePartnersHostIsTheTextBetweenAddressAndPort) {
    struct Case {
        const char16_t* url;
        const char16_t* host;
    } cases[] = {
        {u"prudp:/address=192.168.0.7;port=9103;sid=1", u"192.168.0.7"},
        {u"prudp:/port=9103;address=192.168.0.7", u""},
        {u"prudp:/address=partner.lan", u""},
        {u"", u""},
    };
    // The address must be followed by the port. With the port in front, or with none at all, the
    // result is empty even though the address can be read.
    for (const Case& c : cases) EXPECT_EQ(FVoiceChatGlue::HostFromStationURL(c.url), std::u16string(c.host));
    // A name one character over the limit is refused whole. Cutting it short would give the name
    // of some other host.
    const std::u16string longName(FVoiceChatGlue::MaxHostName + 1, u'a');
    EXPECT_EQ(FVoiceChatGlue::HostFromStationURL(u"prudp:/address=" + longName + u";port=1"), u"");
}

TEST(VoiceGlueToken, TheTokenMessageIsReadOnlyWholeAndOfItsKind) {
    const std::vector<uint8> token = FVoiceChatGlue::MakePartnerToken();
    const std::vector<uint8> message = FVoiceChatGlue::WriteTokenMessage(token);
    std::vector<uint8> read;
    ASSERT_TRUE(FVoiceChatGlue::ReadTokenMessage(message.data(), message.size(), read));
    EXPECT_EQ(read, token);
    std::vector<uint8> otherKind = message;
    // The kind is the first byte, so this message differs from a good one in nothing else.
    otherKind[0] = 2;
    std::vector<uint8> longer = message;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"another kind", otherKind},
        {"cut short", std::vector<uint8>(message.begin(), message.end() - 1)},
        {"one byte more", longer},
        {"the kind alone", {FVoiceChatGlue::TokenMessageKind}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: a failed read must leave the caller's token as it was and not clear
        // or partly fill it.
        std::vector<uint8> kept{7};
        EXPECT_FALSE(FVoiceChatGlue::ReadTokenMessage(c.bytes.data(), c.bytes.size(), kept)) << c.what;
        EXPECT_EQ(kept, std::vector<uint8>{7}) << c.what;
    }
}

TEST(VoiceGlueSession, TheClientConnectsVoiceOnceThePeerIsConnectedAndStopsByResettingItsPeer) {
    FFakeDirectPlay directPlay;
    FVoiceChatGlue* glue = UnZanthe::CreateVoiceChat(directPlay, nullptr);
    ASSERT_NE(glue, nullptr);
    // There is one voice chat for the process, and creating it again hands back the existing one.
    EXPECT_EQ(UnZanthe::CreateVoiceChat(directPlay, nullptr), glue);
    // Joining only notes the host and the id and answers Ok. The connection itself is made by a
    // later TickVoice, so Ok does not mean the partner was reached.
    EXPECT_EQ(UnZanthe::JoinVoice(u"prudp:/address=10.0.0.2;port=9103", 4), plat::dplay::Ok);
    EXPECT_EQ(glue->GetVoiceId(), 4);
    // The host would turn a partner without its token away: nothing is asked
    // of it until the token has come.
    UnZanthe::TickVoice();
    EXPECT_TRUE(directPlay.Components.empty());
    EXPECT_NE(GetVoiceManager()->GetState(), DirectPlayManager::STATE_Connecting);
    // Started means that voice has been asked for, not that it is connected; IsActive turns true
    // only at the very end.
    EXPECT_TRUE(UnZanthe::IsVoiceStarted());
    glue->SetPartnerToken(FVoiceChatGlue::MakePartnerToken());
    UnZanthe::TickVoice();
    EXPECT_EQ(directPlay.Components, (std::vector<std::u16string>{u"hostname=10.0.0.2"}));
    EXPECT_EQ(GetVoiceManager()->GetState(), DirectPlayManager::STATE_Connecting);

    // Connecting has two stages. The peer's completion only leads to the voice connection, and the
    // glue becomes active after the voice result that follows.
    plat::dplay::ConnectComplete done{77, plat::dplay::Ok, nullptr, 0};
    directPlay.Deliver(plat::dplay::MSG_CONNECT_COMPLETE, &done);
    UnZanthe::TickVoice();
    EXPECT_EQ(GetVoiceManager()->GetState(), DirectPlayManager::STATE_VoiceConnecting);
    EXPECT_EQ(directPlay.Config.Flags, 0xCu);
    EXPECT_FALSE(glue->IsActive());
    plat::dplay::VoiceResult connected{plat::dplay::Ok};
    directPlay.Deliver(plat::dplay::DVMSG_CONNECTRESULT, &connected);
    UnZanthe::TickVoice();
    EXPECT_TRUE(glue->IsActive());
    EXPECT_EQ(directPlay.Transmits, (std::vector<std::vector<DWORD>>{{0}}));

    // The voice chat uses the local fake, so it must be destroyed before the fake goes out of
    // scope.
    UnZanthe::DestroyVoiceChat();
    EXPECT_EQ(UnZanthe::GetVoiceChat(), nullptr);
    EXPECT_EQ(GetVoiceManager(), nullptr);
    // Connected without hosting: the peer is reset, then closed with the manager.
    EXPECT_EQ(directPlay.Calls, (std::vector<std::string>{"Disconnect", "Close", "Close"}));
    EXPECT_EQ(UnZanthe::JoinVoice(u"prudp:/address=10.0.0.2;port=9103", 4), plat::dplay::Fail);
}

TEST(VoiceGlueSession, TheHostHostsATwoPlayerSessionWithItsVoiceAndStopsByTerminatingIt) {
    FFakeDirectPlay directPlay;
    ASSERT_NE(UnZanthe::CreateVoiceChat(directPlay, nullptr), nullptr);
    const plat::dplay::GUID speech{6, 10, 0, {0}};
    EXPECT_EQ(UnZanthe::HostVoice(u"Session", 1, speech), plat::dplay::Ok);
    EXPECT_EQ(directPlay.HostedPlayers, 2u);
    EXPECT_TRUE(GetVoiceManager()->IsHostingVoice());
    UnZanthe::DestroyVoiceChat();
    // The voice session is ended before the peer session that carries it, and the peer is closed
    // last.
    EXPECT_EQ(directPlay.Calls,
              (std::vector<std::string>{"StartSession", "Disconnect", "StopSession", "Terminate", "Close"}));
    // A URL without a host joins nothing.
    ASSERT_NE(UnZanthe::CreateVoiceChat(directPlay, nullptr), nullptr);
    // The address is missing, so no host name can be taken from the URL and the join fails even
    // with a voice chat in place.
    EXPECT_EQ(UnZanthe::JoinVoice(u"prudp:/port=9103", 4), plat::dplay::Fail);
    UnZanthe::DestroyVoiceChat();
}

}  // namespace
