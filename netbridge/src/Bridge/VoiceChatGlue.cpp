/*
 * Runs the voice side of a two-player session from the voice manager's callbacks. A partner is let
 * in only when its connect data equals the token held here; the connection then starts voice, and
 * voice counts as active once its targets are set. Input levels loud enough become SyncNoise
 * events through the poster given at construction. Tick drives it all, since it both counts down
 * the hold-off and polls the manager.
 */
#include "netbridge/Bridge/VoiceChatGlue.h"

#include "netbridge/Bridge/SyncEventKinds.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace GameNet {

FVoiceChatGlue::FVoiceChatGlue(NetBridgeHost* host, PCVoiceManager& manager, FPostEvent post)
    : m_host(host), m_manager(manager), m_post(std::move(post)) {}

// With no token set every connection is refused, so the host needs its token before a partner
// tries.
UBOOL FVoiceChatGlue::OnIncomingConnection(const void* data, DWORD size, const void**, DWORD*) {
    // Compared whole, so a partial or longer token is no key either.
    if (m_token.empty() || !data || size != m_token.size()) return 0;
    return std::memcmp(data, m_token.data(), size) == 0 ? 1 : 0;
}

std::vector<uint8> FVoiceChatGlue::MakePartnerToken() {
    std::random_device source;
    std::vector<uint8> token(TokenSize);
    for (uint8& b : token) b = static_cast<uint8>(source());
    return token;
}

std::vector<uint8> FVoiceChatGlue::WriteTokenMessage(const std::vector<uint8>& token) {
    // Sized once and filled: growing a one-byte vector draws a false bounds warning from the game's compiler.
    std::vector<uint8> message(token.size() + 1);
    message[0] = TokenMessageKind;
    std::copy(token.begin(), token.end(), message.begin() + 1);
    return message;
}

// The size must match exactly, and token is left as it was when the message is refused.
bool FVoiceChatGlue::ReadTokenMessage(const uint8* data, size_t size, std::vector<uint8>& token) {
    if (!data || size != TokenSize + 1 || data[0] != TokenMessageKind) return false;
    token.assign(data + 1, data + size);
    return true;
}

void FVoiceChatGlue::OnConnected(const void*, DWORD) {
    // The voice threshold and sound set-up are the platform's defaults.
    m_manager.ConnectVoice(GetWindow(), 0, 0xFFFFFFFFu, nullptr);
}

void FVoiceChatGlue::OnVoiceConnected() {
    if (plat::dplay::Failed(m_manager.SetTargets(nullptr, 0))) return;
    m_active = true;
}

// The hold-off starts after each level that gets this far, posted or not, and later levels are
// dropped until Tick has counted it down.
void FVoiceChatGlue::OnInputLevel(DWORD peak, INT) {
    if (m_holdOff > 0) return;
    float location[3] = {};
    if (m_noiseEnabled && peak >= NoiseThreshold && m_host && m_host->GetLivingPlayerLocation(location)) {
        // Slot (filled by the poster), loudness, an ignored value, location.
        uint8 payload[24] = {};
        const float loudness = m_loudness * static_cast<float>(peak);
        std::memcpy(payload + 4, &loudness, 4);
        std::memcpy(payload + 12, location, 12);
        if (m_post) m_post(SyncNoise, payload);
    }
    m_holdOff = HoldOffTicks;
}

void FVoiceChatGlue::Tick() {
    if (m_holdOff > 0) --m_holdOff;
    m_manager.Poll(nullptr);
}

// The switch is stored before the range check, so a volume outside 0 to 1, or NaN, still turns
// noise on or off and keeps the old loudness.
void FVoiceChatGlue::SetVoiceNoise(bool enabled, float volume) {
    m_noiseEnabled = enabled;
    if (!(volume >= 0.0f && volume <= 1.0f)) return;
    // Two slopes: 0.5 gives about 0.545 and 1.0 gives 0.75.
    m_loudness = volume > 0.5f ? volume * 0.35f + 0.4f : volume * 1.8181818f * 0.6f;
}

std::u16string FVoiceChatGlue::HostFromStationURL(const std::u16string& url) {
    static const std::u16string Start = u"/address=";
    const size_t at = url.find(Start);
    if (at == std::u16string::npos) return std::u16string();
    const size_t from = at + Start.size();
    const size_t end = url.find(u";port", from);
    if (end == std::u16string::npos || end - from > MaxHostName) return std::u16string();
    return url.substr(from, end - from);
}

}  // namespace GameNet
