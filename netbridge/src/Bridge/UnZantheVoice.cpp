#include "netbridge/Bridge/UnZanthe.h"

#include "BridgeGlobals.h"
#include "netbridge/Bridge/VoiceChatGlue.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"

#include <memory>

namespace GameNet {

namespace {

// The game's identity for the voice session; both partners use it.
const plat::dplay::GUID VoiceApplication = {0x47485633, 0x564F, 0x4943, {0x45, 0x43, 0x48, 0x41, 0x54, 0x00, 0x00, 0x03}};

struct VoiceChat {
    std::unique_ptr<FVoiceChatGlue> glue;
    plat::dplay::IFactory* factory = nullptr;
    // The host: hosting voice, and the partner station its token went to.
    bool hosting = false;
    uint32 tokenSentTo = 0;
    // The partner: the host's token as it came over the session, and the
    // host's address while the join waits for that token.
    std::vector<uint8> receivedToken;
    bool joinPending = false;
    std::u16string joinHost;
};

VoiceChat& Voice() {
    static VoiceChat voice;
    return voice;
}

// The session has room for one partner: the host tells its token to the
// one other station, never while there is none or more than one.
void OfferTokenToPartner() {
    VoiceChat& v = Voice();
    Replication::ReplicaProtocol* protocol = BridgeProtocol();
    if (!v.hosting || !v.glue || !protocol || !UnZanthe::IsSessionMaster()) return;
    const std::vector<uint32> others = protocol->GetOtherStations();
    if (others.size() != 1 || others[0] == v.tokenSentTo) return;
    const std::vector<uint8> message = FVoiceChatGlue::WriteTokenMessage(v.glue->GetPartnerToken());
    if (protocol->SendStationData(Replication::ROHandle(others[0]), message.data(), static_cast<uint32>(message.size())))
        v.tokenSentTo = others[0];
}

// A partner connects only with the host's token: without one the host
// would turn it away, so the join waits until the token has come.
plat::dplay::HRESULT ConnectWhenTokenHere() {
    VoiceChat& v = Voice();
    PCVoiceManager* manager = GetVoiceManager();
    if (!v.joinPending || !manager || !v.glue) return plat::dplay::Ok;
    if (v.glue->GetPartnerToken().empty() && !v.receivedToken.empty()) v.glue->SetPartnerToken(v.receivedToken);
    const std::vector<uint8>& token = v.glue->GetPartnerToken();
    if (token.empty()) return plat::dplay::Ok;
    v.joinPending = false;
    manager->SetConnectData(token.data(), static_cast<DWORD>(token.size()));
    return manager->ConnectTo(v.joinHost.c_str());
}

}  // namespace

void InstallVoiceTokenHandler(Replication::ReplicaProtocol& protocol) {
    Voice().receivedToken.clear();
    protocol.SetStationDataHandler([&protocol](Replication::ROHandle source, const uint8* data, uint32 size) {
        // Only the session's master hands out the token, and never to itself.
        const Replication::Session* session = Replication::Session::GetInstance(protocol.GetStore());
        if (!session || session->GetMasterStation() != source || UnZanthe::IsSessionMaster()) return;
        std::vector<uint8> token;
        if (!FVoiceChatGlue::ReadTokenMessage(data, size, token)) return;
        VoiceChat& v = Voice();
        v.receivedToken = token;
        if (v.glue) v.glue->SetPartnerToken(token);
    });
}

FVoiceChatGlue* UnZanthe::CreateVoiceChat(plat::dplay::IFactory& factory, NetBridgeHost* engine) {
    VoiceChat& v = Voice();
    if (v.glue) return v.glue.get();
    PCVoiceManager* manager = CreateVoiceManager(factory);
    v.glue = std::make_unique<FVoiceChatGlue>(engine, *manager, &UnZanthe::PostSyncEvent);
    v.factory = &factory;
    if (!v.receivedToken.empty()) v.glue->SetPartnerToken(v.receivedToken);
    manager->AddListener(v.glue.get());
    v.glue->SetVoiceNoise(false, 1.0f);
    return v.glue.get();
}

FVoiceChatGlue* UnZanthe::GetVoiceChat() { return Voice().glue.get(); }

void UnZanthe::DisconnectVoice() {
    VoiceChat& v = Voice();
    v.hosting = v.joinPending = false;
    v.tokenSentTo = 0;
    PCVoiceManager* manager = GetVoiceManager();
    if (!manager) return;
    // Also a voice session still connecting: the peer session goes after it.
    if (manager->HasVoice()) manager->ReleaseVoice();
    if (manager->IsConnected() && manager->IsSessionActive()) {
        manager->Terminate();
        manager->Close();
    } else if (manager->IsConnected()) {
        manager->Reset();
    } else {
        manager->Close();
    }
}

void UnZanthe::DestroyVoiceChat() {
    VoiceChat& v = Voice();
    if (!v.glue) return;
    if (PCVoiceManager* manager = GetVoiceManager()) manager->RemoveListener(v.glue.get());
    DisconnectVoice();
    DestroyVoiceManager();
    v.glue.reset();
    v.factory = nullptr;
}

int32 UnZanthe::CheckVoiceSetup(bool allowWizard) {
    PCVoiceManager* manager = GetVoiceManager();
    FVoiceChatGlue* glue = GetVoiceChat();
    return manager && glue ? manager->TestAudioSetup(glue->GetWindow(), allowWizard ? 1 : 0) : plat::dplay::Fail;
}

int32 UnZanthe::HostVoice(const char16_t* sessionName, int32 voiceId, const plat::dplay::GUID& compression) {
    PCVoiceManager* manager = GetVoiceManager();
    FVoiceChatGlue* glue = GetVoiceChat();
    if (!manager || !glue) return plat::dplay::Fail;
    glue->SetVoiceId(voiceId);
    plat::dplay::HRESULT result = manager->Init(VoiceApplication, DirectPlayManager::VoicePort);
    if (plat::dplay::Failed(result)) return result;
    result = manager->Host(sessionName, 2, nullptr, nullptr, 0);
    if (plat::dplay::Failed(result)) return result;
    // A fresh token each hosting: a partner of an earlier session is no key.
    glue->SetPartnerToken(FVoiceChatGlue::MakePartnerToken());
    result = manager->HostVoice(glue->GetWindow(), 0, 0xFFFFFFFFu, compression, nullptr);
    if (plat::dplay::Failed(result)) return result;
    Voice().hosting = true;
    Voice().tokenSentTo = 0;
    OfferTokenToPartner();
    return result;
}

int32 UnZanthe::JoinVoice(const std::u16string& url, int32 voiceId) {
    PCVoiceManager* manager = GetVoiceManager();
    FVoiceChatGlue* glue = GetVoiceChat();
    if (!manager || !glue) return plat::dplay::Fail;
    glue->SetVoiceId(voiceId);
    const std::u16string host = FVoiceChatGlue::HostFromStationURL(url);
    if (host.empty()) return plat::dplay::Fail;
    const plat::dplay::HRESULT result = manager->Init(VoiceApplication, DirectPlayManager::VoicePort);
    if (plat::dplay::Failed(result)) return result;
    Voice().joinHost = host;
    Voice().joinPending = true;
    return ConnectWhenTokenHere();
}

bool UnZanthe::IsVoiceStarted() {
    const VoiceChat& v = Voice();
    const PCVoiceManager* manager = GetVoiceManager();
    return v.glue && (v.hosting || v.joinPending || (manager && manager->IsConnected()));
}

void UnZanthe::TickVoice() {
    VoiceChat& v = Voice();
    if (!v.glue) return;
    // What the peer's objects received is handled before the glue's poll
    // delivers it.
    if (v.factory) v.factory->Pump(0);
    OfferTokenToPartner();
    ConnectWhenTokenHere();
    v.glue->Tick();
}

void UnZanthe::SetVoiceNoise(bool enabled, float volume) {
    if (FVoiceChatGlue* glue = GetVoiceChat()) glue->SetVoiceNoise(enabled, volume);
}

}  // namespace GameNet
