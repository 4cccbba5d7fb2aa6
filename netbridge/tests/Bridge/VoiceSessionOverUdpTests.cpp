// Stations over loopback UDP, each with its voice manager and glue on the
// UDP peer: the host admits only the partner who brings its token, once
// admitted each station's speech plays at the other in order, and between
// two processes over a link that loses frames by a seeded rule the host
// plays the partner's speech in order with the lost frames concealed. The
// pumps and waits are bounds; the verdicts are what arrived.
#include "netbridge/Bridge/VoiceChatGlue.h"
#include "platform/dplay/PeerPacket.h"
#include "platform/dplay/UdpDirectPlay.h"
#include "platform/dplay/VoiceFrame.h"
#include "platform/net/UdpSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using namespace GameNet;
using plat::dplay::UdpDirectPlay;

const plat::dplay::GUID App{0x47485633, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

struct FConnectOutcome : FVoiceChatListener {
    bool connected = false;
    plat::dplay::HRESULT failure = plat::dplay::Ok;
    void OnConnected(const void*, DWORD) override { connected = true; }
    bool terminated = false;
    void OnConnectFailed(plat::dplay::HRESULT result, const void*, DWORD) override { failure = result; }
    void OnSessionTerminated(plat::dplay::HRESULT, const void*, DWORD) override { terminated = true; }
};

struct Station {
    UdpDirectPlay directPlay;
    PCVoiceManager manager{directPlay};
    FVoiceChatGlue glue{nullptr, manager, nullptr};
    FConnectOutcome outcome;
    explicit Station(uint32_t seed) : directPlay(seed) {
        manager.AddListener(&glue);
        manager.AddListener(&outcome);
    }
    ~Station() {
        manager.RemoveListener(&glue);
        manager.RemoveListener(&outcome);
        manager.Close();
    }
    void Pump() {
        directPlay.Pump(2);
        manager.Work(nullptr);
    }
};

bool PumpUntil(Station& a, Station& b, const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
        a.Pump();
        b.Pump();
    }
    return done();
}

void Host(Station& host, const std::vector<uint8>& token) {
    host.glue.SetPartnerToken(token);
    ASSERT_EQ(host.manager.Init(App, 0), plat::dplay::Ok);
    ASSERT_EQ(host.manager.Host(u"Session", 2, nullptr, nullptr, 0), plat::dplay::Ok);
    ASSERT_EQ(host.manager.HostVoice(nullptr, 0, 0xFFFFFFFFu, plat::dplay::GUID{}, nullptr), plat::dplay::Ok);
    ASSERT_NE(host.directPlay.LocalPort(), 0);
}

void Join(Station& client, const Station& host, const std::vector<uint8>& token) {
    ASSERT_EQ(client.manager.Init(App, host.directPlay.LocalPort()), plat::dplay::Ok);
    client.manager.SetConnectData(token.empty() ? nullptr : token.data(), static_cast<DWORD>(token.size()));
    ASSERT_EQ(client.manager.ConnectTo(u"127.0.0.1"), plat::dplay::Ok);
}

// Every sequence from the sender, from the first, once and in order.
void ExpectInOrderFrom(const std::vector<plat::dplay::PlayedVoiceFrame>& played, uint32_t sender) {
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].Sender, sender);
        EXPECT_EQ(played[i].Sequence, i);
        EXPECT_FALSE(played[i].Concealed);
    }
}

TEST(VoiceSessionOverUdp, OnlyThePartnerWithTheHostsTokenIsAdmitted) {
    const std::vector<uint8> token = FVoiceChatGlue::MakePartnerToken();
    ASSERT_EQ(token.size(), 16u);
    EXPECT_NE(FVoiceChatGlue::MakePartnerToken(), token);
    std::vector<uint8> other = token;
    other[7] ^= 1;
    const std::vector<uint8> prefix(token.begin(), token.end() - 1);
    std::vector<uint8> longer = token;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8> hostToken;
        std::vector<uint8> brought;
        bool admitted;
    } cases[] = {
        {"the host's token", token, token, true},
        {"another token", token, other, false},
        {"the token cut short", token, prefix, false},
        {"the token with more after it", token, longer, false},
        {"no token", token, {}, false},
        {"a host that was given none", {}, {}, false},
    };
    for (const Case& c : cases) {
        Station host(1), client(2);
        Host(host, c.hostToken);
        Join(client, host, c.brought);
        ASSERT_TRUE(PumpUntil(host, client, [&] { return client.outcome.connected || client.outcome.failure != 0; }))
            << c.what;
        EXPECT_EQ(client.outcome.connected, c.admitted) << c.what;
        if (!c.admitted) {
            EXPECT_EQ(client.outcome.failure, plat::dplay::HostRejectedConnection) << c.what;
            EXPECT_FALSE(client.manager.IsConnected()) << c.what;
            continue;
        }
        // Admitted, both glues start their voice and each speaks to the other.
        ASSERT_TRUE(PumpUntil(host, client, [&] {
            return host.directPlay.Played().size() >= 20 && client.directPlay.Played().size() >= 20;
        })) << c.what;
        EXPECT_TRUE(host.glue.IsActive());
        EXPECT_TRUE(client.glue.IsActive());
        ExpectInOrderFrom(host.directPlay.Played(), 2);
        ExpectInOrderFrom(client.directPlay.Played(), 1);
        EXPECT_EQ(host.directPlay.RefusedDatagrams(), 0u);
    }
}

TEST(VoiceSessionOverUdp, AThirdStationIsTurnedAwayOnceThePartnerIsIn) {
    const std::vector<uint8> token = FVoiceChatGlue::MakePartnerToken();
    Station host(1), partner(2), third(3);
    Host(host, token);
    Join(partner, host, token);
    ASSERT_TRUE(PumpUntil(host, partner, [&] { return partner.outcome.connected; }));
    // Even with the token: the session has room for one partner.
    Join(third, host, token);
    ASSERT_TRUE(PumpUntil(host, third, [&] { return third.outcome.failure != 0 || third.outcome.connected; }));
    EXPECT_EQ(third.outcome.failure, plat::dplay::HostRejectedConnection);
    EXPECT_FALSE(third.outcome.connected);
}

// The lossy link: the partner's frame of a sequence is dropped by a seeded
// rule, never the first nor the last few (the ordering gives a missing
// frame up only once later ones wait behind it).
constexpr uint32_t LinkFrames = 150;
bool Dropped(uint32_t sequence) {
    if (sequence == 0 || sequence + 4 >= LinkFrames) return false;
    return ((sequence * 2654435761u) ^ 0x5EEDu) % 100 < 15;
}

// The partner: joins through the link with the token, speaks LinkFrames
// frames, ends the session. Its exit status says how far it got.
int Partner(uint16_t linkPort, const std::vector<uint8>& token) {
    Station client(2);
    if (client.manager.Init(App, linkPort) != plat::dplay::Ok) return 2;
    client.manager.SetConnectData(token.data(), static_cast<DWORD>(token.size()));
    if (client.manager.ConnectTo(u"127.0.0.1") != plat::dplay::Ok) return 3;
    for (int i = 0; i < 20000 && client.directPlay.SentVoiceFrames() < LinkFrames; ++i) client.Pump();
    if (!client.outcome.connected) return 4;
    if (client.directPlay.SentVoiceFrames() < LinkFrames) return 5;
    client.manager.Terminate();
    return 0;
}

TEST(VoiceSessionOverUdp, AcrossTwoProcessesThePartnersFramesPlayInOrderWithTheLostOnesConcealed) {
    using namespace plat::net;
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    const std::vector<uint8> token = FVoiceChatGlue::MakePartnerToken();
    Station host(1);
    Host(host, token);
    SocketHandle link = OpenUdp(nullptr);
    ASSERT_NE(link, InvalidSocket);
    ASSERT_TRUE(Bind(link, loopback, 0));
    uint16_t linkPort = 0;
    ASSERT_TRUE(GetLocalAddress(link, nullptr, &linkPort));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(Partner(linkPort, token));

    // The link forwards between the host and the partner, dropping the
    // partner's frames the rule names.
    uint16_t partnerPort = 0;
    for (int i = 0; i < 20000 && !host.outcome.terminated; ++i) {
        host.Pump();
        PollEntry entry{link, true, false, false, false};
        if (Poll(&entry, 1, 2) <= 0) continue;
        uint8_t bytes[plat::dplay::MaxPeerPacketBytes];
        size_t received = 0;
        uint32_t from = 0;
        uint16_t fromPort = 0;
        while (ReceiveFrom(link, bytes, sizeof(bytes), &received, &from, &fromPort, nullptr) == IoStatus::Done) {
            const bool fromHost = fromPort == host.directPlay.LocalPort();
            if (!fromHost) partnerPort = fromPort;
            if (!partnerPort) continue;
            static plat::dplay::PeerPacket packet;
            static plat::voice::Frame frame;
            if (!fromHost && plat::dplay::ReadPeerPacket(bytes, received, packet) == plat::dplay::PeerPacketError::None &&
                packet.Kind == plat::dplay::PeerKind::Voice &&
                plat::voice::ReadFrame(packet.Data, packet.Length, frame) == plat::voice::FrameError::None &&
                Dropped(frame.Sequence))
                continue;
            size_t sent = 0;
            SendTo(link, bytes, received, loopback, fromHost ? partnerPort : host.directPlay.LocalPort(), &sent, nullptr);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    Close(link);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(host.outcome.terminated);

    const std::vector<plat::dplay::PlayedVoiceFrame>& played = host.directPlay.Played();
    ASSERT_EQ(played.size(), LinkFrames);
    std::set<uint32_t> concealed, dropped;
    for (uint32_t s = 0; s < LinkFrames; ++s) {
        EXPECT_EQ(played[s].Sender, 2u);
        EXPECT_EQ(played[s].Sequence, s);
        if (played[s].Concealed) concealed.insert(s);
        if (Dropped(s)) dropped.insert(s);
    }
    EXPECT_EQ(concealed, dropped);
    EXPECT_GT(dropped.size(), 10u);
}

}  // namespace
