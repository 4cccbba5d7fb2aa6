// PCVoiceManager: the voice chat itself over the manager's peer session:
// the voice server on the hosting machine, the voice client on both, and
// where the client transmits. One exists while voice chat is enabled.
#pragma once

#include "game/Voice/DirectPlayManager.h"

class PCVoiceManager : public DirectPlayManager
{
public:
	explicit PCVoiceManager(plat::dplay::IFactory& InFactory);
	~PCVoiceManager() override;

	const ANSICHAR* GetName() const override { return "PCVoiceManager"; }
	void Close() override;

	HRESULT HostVoice(void* Window, UBOOL InPushToTalk, DWORD Threshold, const plat::dplay::GUID& Compression,
		const plat::dplay::SoundDeviceConfig* Sound);
	HRESULT ConnectVoice(void* Window, UBOOL InPushToTalk, DWORD Threshold, const plat::dplay::SoundDeviceConfig* Sound);
	// An empty list means every player (the single target 0).
	HRESULT SetTargets(const DWORD* Ids, DWORD Count);
	HRESULT StartTransmit();
	HRESULT StopTransmit();
	HRESULT Mute();
	HRESULT Unmute();
	HRESULT SetVoiceMode(UBOOL InPushToTalk, DWORD Threshold);
	HRESULT TestAudioSetup(void* Window, UBOOL AllowWizard);
	void ReleaseVoice();

	UBOOL IsPushToTalk() const { return PushToTalk; }
	UBOOL IsHostingVoice() const { return HostingVoice; }
	UBOOL IsVoiceConnected() const { return VoiceConnected; }
	// The voice objects exist (a voice session is hosted or being joined).
	UBOOL HasVoice() const { return VoiceClient || VoiceServer; }
	UBOOL IsTransmitMuted() const { return TransmitMuted; }
	const std::vector<DWORD>& GetTargets() const { return Targets; }
	INT GetRecording() const { return Recording; }
	DWORD GetLastPeakLevel() const { return LastPeakLevel; }

protected:
	HRESULT CopyMessage(DWORD Id, const void* Message, std::unique_ptr<FDPlayMessageCopy>& Copy) override;
	HRESULT HandleMessage(FDPlayMessageCopy& Message) override;

private:
	plat::dplay::ClientConfig MakeClientConfig(UBOOL InPushToTalk, DWORD Threshold) const;

	plat::dplay::IVoiceServer* VoiceServer = nullptr;
	plat::dplay::IVoiceClient* VoiceClient = nullptr;
	UBOOL PushToTalk = 0;
	UBOOL HostingVoice = 0;
	UBOOL VoiceConnected = 0;
	UBOOL TransmitMuted = 0;
	std::vector<DWORD> Targets;
	INT Recording = 0;
	DWORD LastPeakLevel = 0;
};

// The one voice manager of the process.
PCVoiceManager* CreateVoiceManager(plat::dplay::IFactory& Factory);
PCVoiceManager* GetVoiceManager();
void DestroyVoiceManager();
