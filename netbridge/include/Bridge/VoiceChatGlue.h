// The engine's side of voice chat between co-operative partners: the one
// listener the voice manager reports to, the start of the voice session on
// the host and on the client from the bridge's session record, and the game
// rule that makes a player who speaks up audible to the enemies on both
// stations (a noise event of the lock-step game at the player's pawn).
#pragma once

#include "game/Voice/PCVoiceManager.h"
#include "netbridge/Bridge/NetBridgeHost.h"

#include <functional>
#include <string>
#include <vector>

namespace GameNet {

using Replication::int32;

class FVoiceChatGlue : public FVoiceChatListener {
public:
    // Speech louder than this, at most once per hold-off, is a noise.
    static constexpr uint32 NoiseThreshold = 30;
    static constexpr int32 HoldOffTicks = 2;
    // The longest host name taken from a partner's station URL.
    static constexpr size_t MaxHostName = 255;
    typedef std::function<bool(uint8 kind, const void* payload)> FPostEvent;

    // Without an engine (host null) the glue finds no window and no pawn.
    FVoiceChatGlue(NetBridgeHost* host, PCVoiceManager& manager, FPostEvent post);

    // The host admits only the partner who brings the token it was given.
    UBOOL OnIncomingConnection(const void* data, DWORD size, const void** reply, DWORD* replySize) override;
    void OnConnected(const void* data, DWORD size) override;
    void OnVoiceConnected() override;
    void OnInputLevel(DWORD peak, INT volume) override;

    // Decrements the hold-off, then polls the manager once.
    void Tick();
    void SetVoiceNoise(bool enabled, float volume);
    bool IsActive() const { return m_active; }
    int32 GetVoiceId() const { return m_voiceId; }
    void SetVoiceId(int32 id) { m_voiceId = id; }
    void* GetWindow() const { return m_host ? m_host->GetViewportWindow() : nullptr; }
    float GetLoudnessFactor() const { return m_loudness; }
    bool IsNoiseEnabled() const { return m_noiseEnabled; }
    int32 GetHoldOff() const { return m_holdOff; }

    // The token the host admits its partner by, and the one the partner
    // hands over when it joins; the game's own session carries it from one
    // to the other. Without one no partner is admitted.
    void SetPartnerToken(const std::vector<uint8>& token) { m_token = token; }
    const std::vector<uint8>& GetPartnerToken() const { return m_token; }
    // A new token that nobody can guess.
    static constexpr size_t TokenSize = 16;
    static std::vector<uint8> MakePartnerToken();
    // The token as the host hands it to its partner over the game's session:
    // a kind byte, then the token. The reader takes exactly that and no
    // other size.
    static constexpr uint8 TokenMessageKind = 1;
    static std::vector<uint8> WriteTokenMessage(const std::vector<uint8>& token);
    static bool ReadTokenMessage(const uint8* data, size_t size, std::vector<uint8>& token);

    // The characters after "/address=" up to ";port"; empty when the URL
    // has no such part or the name is longer than MaxHostName.
    static std::u16string HostFromStationURL(const std::u16string& url);

private:
    NetBridgeHost* m_host;
    PCVoiceManager& m_manager;
    FPostEvent m_post;
    bool m_active = false;
    int32 m_voiceId = -1;
    int32 m_holdOff = 0;
    bool m_noiseEnabled = false;
    float m_loudness = 1.0f;
    std::vector<uint8> m_token;
};

}  // namespace GameNet
