#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Bridge/VoiceChatGlue.h"

#include <memory>

namespace GameNet {

namespace {

// The game's identity for the voice session; both partners use it.
const plat::dplay::GUID VoiceApplication = {0x47485633, 0x564F, 0x4943, {0x45, 0x43, 0x48, 0x41, 0x54, 0x00, 0x00, 0x03}};

struct VoiceChat {
    std::unique_ptr<FVoiceChatGlue> glue;
};

VoiceChat& Voice() {
    static VoiceChat voice;
    return voice;
}

}  // namespace

FVoiceChatGlue* UnZanthe::CreateVoiceChat(plat::dplay::IFactory& factory, NetBridgeHost* engine) {
    VoiceChat& v = Voice();
    if (v.glue) return v.glue.get();
    PCVoiceManager* manager = CreateVoiceManager(factory);
    v.glue = std::make_unique<FVoiceChatGlue>(engine, *manager, &UnZanthe::PostSyncEvent);
    manager->AddListener(v.glue.get());
    v.glue->SetVoiceNoise(false, 1.0f);
    return v.glue.get();
}

FVoiceChatGlue* UnZanthe::GetVoiceChat() { return Voice().glue.get(); }

void UnZanthe::DisconnectVoice() {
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
    return manager->HostVoice(glue->GetWindow(), 0, 0xFFFFFFFFu, compression, nullptr);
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
    const std::vector<uint8>& token = glue->GetPartnerToken();
    manager->SetConnectData(token.empty() ? nullptr : token.data(), static_cast<DWORD>(token.size()));
    return manager->ConnectTo(host.c_str());
}

void UnZanthe::TickVoice() {
    if (FVoiceChatGlue* glue = GetVoiceChat()) glue->Tick();
}

void UnZanthe::SetVoiceNoise(bool enabled, float volume) {
    if (FVoiceChatGlue* glue = GetVoiceChat()) glue->SetVoiceNoise(enabled, volume);
}

}  // namespace GameNet
