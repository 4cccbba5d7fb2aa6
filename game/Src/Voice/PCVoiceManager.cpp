/*
 * Adds DirectPlay voice chat to the session manager: a voice client, and on the host a voice
 * server as well, both attached to the peer. Their messages share the session's handler and queue;
 * the overrides here deal with the voice ids and leave the rest to the base class. HostVoice
 * starts the server and joins it through ConnectVoice, whose outcome arrives later as a message.
 * The target list is shared by the calls that set targets, transmit and unmute.
 */
#include "game/Voice/PCVoiceManager.h"

using namespace plat::dplay;

namespace
{
	PCVoiceManager* GVoiceManager = nullptr;

}

PCVoiceManager* CreateVoiceManager(IFactory& Factory)
{
	// Once a manager exists, Factory is ignored and the same manager is returned.
	if (!GVoiceManager) GVoiceManager = new PCVoiceManager(Factory);
	return GVoiceManager;
}

PCVoiceManager* GetVoiceManager()
{
	return GVoiceManager;
}

void DestroyVoiceManager()
{
	delete GVoiceManager;
	// Cleared so that the next CreateVoiceManager builds a new manager and does not return the
	// deleted one.
	GVoiceManager = nullptr;
}

PCVoiceManager::PCVoiceManager(IFactory& InFactory)
	: DirectPlayManager(InFactory)
{
}

PCVoiceManager::~PCVoiceManager()
{
	// The base destructor reaches only its own Close, so voice has to be released here, while
	// these members still exist.
	PCVoiceManager::Close();
}

void PCVoiceManager::Close()
{
	// Voice goes first: the client and server were initialised with the peer that the base call
	// releases.
	ReleaseVoice();
	DirectPlayManager::Close();
}

ClientConfig PCVoiceManager::MakeClientConfig(UBOOL InPushToTalk, DWORD Threshold) const
{
	ClientConfig Config;
	Config.Flags = InPushToTalk ? 0x8 : 0xC;
	Config.RecordVolume = 1;
	Config.PlaybackVolume = 0;
	// Push to talk ignores the caller's Threshold and uses a fixed value.
	Config.Threshold = InPushToTalk ? 0xFFFFFFFEu : Threshold;
	Config.NotifyPeriod = 20;
	return Config;
}

HRESULT PCVoiceManager::HostVoice(void* Window, UBOOL InPushToTalk, DWORD Threshold, const GUID& Compression,
	const SoundDeviceConfig* Sound)
{
	if (!Peer) return Fail;
	HRESULT Result = Ok;
	VoiceServer = CreateObject<IVoiceServer>(CLSID_DirectPlayVoiceServer, IID_IDirectPlayVoiceServer, Result);
	if (!VoiceServer) return Result;
	Result = VoiceServer->Initialize(Peer, &DirectPlayManager::MessageHandler, this);
	// A server that was already initialised counts as success, so the session is still started.
	if (Result == VoiceAlreadyInitialised) Result = Ok;
	if (!Failed(Result))
	{
		SessionDesc Desc;
		Desc.Compression = Compression;
		Result = VoiceServer->StartSession(Desc);
	}
	// The host is also a client of its own voice session. On failure ConnectVoice has already
	// released the server too, and the release below then finds nothing to do.
	if (!Failed(Result)) Result = ConnectVoice(Window, InPushToTalk, Threshold, Sound);
	if (Failed(Result))
	{
		ReleaseVoice();
		return Result;
	}
	HostingVoice = 1;
	return Ok;
}

HRESULT PCVoiceManager::ConnectVoice(void* Window, UBOOL InPushToTalk, DWORD Threshold, const SoundDeviceConfig* Sound)
{
	if (!Peer) return Fail;
	HRESULT Result = Ok;
	VoiceClient = CreateObject<IVoiceClient>(CLSID_DirectPlayVoiceClient, IID_IDirectPlayVoiceClient, Result);
	if (!VoiceClient)
	{
		// HostVoice may have made a server before calling, so even without a client there can be
		// something to release.
		ReleaseVoice();
		return Result;
	}
	Result = VoiceClient->Initialize(Peer, &DirectPlayManager::MessageHandler, this);
	if (!Failed(Result))
	{
		// Filled in only when the caller gives no sound settings; with Sound set, Window is not
		// used.
		SoundDeviceConfig Default;
		if (!Sound)
		{
			Default.Flags = 3;
			Default.Playback = VoicePlaybackDefault;
			Default.Capture = VoiceCaptureDefault;
			Default.Window = Window;
		}
		Result = VoiceClient->Connect(Sound ? *Sound : Default, MakeClientConfig(InPushToTalk, Threshold), 0);
	}
	if (Failed(Result))
	{
		ReleaseVoice();
		return Result;
	}
	// Recorded only once nothing more can fail, as ReleaseVoice would reset it. The connecting
	// state ends when DVMSG_CONNECTRESULT is handled.
	PushToTalk = InPushToTalk;
	State = STATE_VoiceConnecting;
	return Ok;
}

HRESULT PCVoiceManager::SetTargets(const DWORD* Ids, DWORD Count)
{
	Targets.assign(Ids, Ids + (Ids ? Count : 0));
	// A null or empty list becomes the single target 0, so Targets is never empty after this call.
	if (Targets.empty()) Targets.push_back(0);
	// With push to talk the list is only stored, and StartTransmit applies it later. Without a
	// client it is stored as well.
	if (PushToTalk || !VoiceClient) return Ok;
	return VoiceClient->SetTransmitTargets(Targets.data(), (uint32_t)Targets.size());
}

HRESULT PCVoiceManager::StartTransmit()
{
	if (TransmitMuted || !VoiceClient) return Ok;
	return VoiceClient->SetTransmitTargets(Targets.data(), (uint32_t)Targets.size());
}

HRESULT PCVoiceManager::StopTransmit()
{
	// An empty target list stops the sending, while Targets keeps the ids for the next start.
	return VoiceClient ? VoiceClient->SetTransmitTargets(nullptr, 0) : Ok;
}

HRESULT PCVoiceManager::Mute()
{
	// The flag outlasts this call: until Unmute, StartTransmit returns Ok without sending.
	TransmitMuted = 1;
	return StopTransmit();
}

HRESULT PCVoiceManager::Unmute()
{
	TransmitMuted = 0;
	return VoiceClient ? VoiceClient->SetTransmitTargets(Targets.data(), (uint32_t)Targets.size()) : Ok;
}

HRESULT PCVoiceManager::SetVoiceMode(UBOOL InPushToTalk, DWORD Threshold)
{
	if (!VoiceClient) return Fail;
	const HRESULT Result = VoiceClient->SetClientConfig(MakeClientConfig(InPushToTalk, Threshold));
	PushToTalk = InPushToTalk;
	// Push to talk begins silent, with no targets until StartTransmit.
	if (PushToTalk) StopTransmit();
	return Result;
}

HRESULT PCVoiceManager::TestAudioSetup(void* Window, UBOOL AllowWizard)
{
	HRESULT Result = Ok;
	IVoiceTest* Test = CreateObject<IVoiceTest>(CLSID_DirectPlayVoiceTest, IID_IDirectPlayVoiceTest, Result);
	if (!Test) return Result;
	Result = Test->CheckAudioSetup(VoicePlaybackDefault, VoiceCaptureDefault, nullptr, 2);
	// Made only if the first check asks for setup and the caller allows the wizard; its result
	// then replaces the first. With the wizard refused, the caller gets VoiceRunSetup back.
	if (Result == VoiceRunSetup && AllowWizard) Result = Test->CheckAudioSetup(VoicePlaybackDefault, VoiceCaptureDefault, Window, 16);
	Test->Release();
	return Result;
}

// Copes with a half-finished setup and with repeated calls, since each object is tested and then
// cleared. It waits for the peer's threads, so it must not be called with QueueLock held.
void PCVoiceManager::ReleaseVoice()
{
	// The client leaves before the server stops, so a host's own client is not left in a stopped
	// session.
	if (VoiceClient)
	{
		VoiceClient->Disconnect(1);
		VoiceClient->Release();
		VoiceClient = nullptr;
	}
	if (VoiceServer)
	{
		VoiceServer->StopSession(8);
		VoiceServer->Release();
		VoiceServer = nullptr;
	}
	// The targets do not carry over to the next voice session; SetTargets has to be called again.
	Targets.clear();
	PushToTalk = 0;
	HostingVoice = 0;
	VoiceConnected = 0;
	TransmitMuted = 0;
}

HRESULT PCVoiceManager::CopyMessage(DWORD Id, const void* Message, std::unique_ptr<FDPlayMessageCopy>& Copy)
{
	if (Id < DVMSG_CREATEVOICEPLAYER || Id > DVMSG_LOCALHOSTSETUP) return DirectPlayManager::CopyMessage(Id, Message, Copy);
	Copy = std::make_unique<FDPlayMessageCopy>();
	Copy->Id = Id;
	// 15 has no message; focus changes carry nothing.
	if (!Message || Id == 15 || Id == DVMSG_LOSTFOCUS || Id == DVMSG_GAINFOCUS) return Ok;
	switch (Id)
	{
	case DVMSG_CREATEVOICEPLAYER:
	case DVMSG_DELETEVOICEPLAYER:
	case DVMSG_PLAYERVOICESTART:
	case DVMSG_PLAYERVOICESTOP:
	{
		const auto* M = static_cast<const VoicePlayer*>(Message);
		Copy->VoiceId = M->Id;
		Copy->Flags = M->Flags;
		return Ok;
	}
	case DVMSG_SESSIONLOST:
	case DVMSG_CONNECTRESULT:
	case DVMSG_DISCONNECTRESULT:
		Copy->Result = static_cast<const VoiceResult*>(Message)->Result;
		return Ok;
	case DVMSG_RECORDSTART:
	case DVMSG_RECORDSTOP:
	case DVMSG_INPUTLEVEL:
	case DVMSG_OUTPUTLEVEL:
	case DVMSG_PLAYEROUTPUTLEVEL:
	{
		// These five messages are all read through VoiceLevel, so that struct has to fit each of
		// them.
		const auto* M = static_cast<const VoiceLevel*>(Message);
		Copy->Level = M->PeakLevel;
		Copy->Volume = M->Volume;
		Copy->VoiceId = M->Id;
		return Ok;
	}
	// Other ids in the voice range are queued with the id alone.
	default: return Ok;
	}
}

HRESULT PCVoiceManager::HandleMessage(FDPlayMessageCopy& M)
{
	switch (M.Id)
	{
	case DVMSG_CREATEVOICEPLAYER: ForEachListener([&](FVoiceChatListener& L) { L.OnVoicePlayerCreated(M.VoiceId, M.Flags); }); return Ok;
	case DVMSG_DELETEVOICEPLAYER: ForEachListener([&](FVoiceChatListener& L) { L.OnVoicePlayerDeleted(M.VoiceId); }); return Ok;
	case DVMSG_SESSIONLOST:
		// Released before the listeners hear of it, so a listener that starts voice again from its
		// callback does not have that undone.
		ReleaseVoice();
		ForEachListener([&](FVoiceChatListener& L) { L.OnVoiceSessionLost(M.Result); });
		return Ok;
	case DVMSG_PLAYERVOICESTART: ForEachListener([&](FVoiceChatListener& L) { L.OnPlayerVoiceStart(M.VoiceId); }); return Ok;
	case DVMSG_PLAYERVOICESTOP: ForEachListener([&](FVoiceChatListener& L) { L.OnPlayerVoiceStop(M.VoiceId); }); return Ok;
	case DVMSG_RECORDSTART:
		Recording = 1;
		LastPeakLevel = M.Level;
		ForEachListener([&](FVoiceChatListener& L) { L.OnRecordStart(M.Level); });
		return Ok;
	case DVMSG_RECORDSTOP:
		Recording = 0;
		LastPeakLevel = M.Level;
		ForEachListener([&](FVoiceChatListener& L) { L.OnRecordStop(M.Level); });
		return Ok;
	case DVMSG_CONNECTRESULT:
		if (Failed(M.Result))
		{
			// Called before the flags are cleared, so HostingVoice still has its old value during
			// the callback.
			ForEachListener([&](FVoiceChatListener& L) { L.OnVoiceConnectFailed(M.Result); });
			VoiceConnected = 0;
			HostingVoice = 0;
		}
		else
		{
			VoiceConnected = 1;
			ForEachListener([](FVoiceChatListener& L) { L.OnVoiceConnected(); });
		}
		State = STATE_Idle;
		return Ok;
	case DVMSG_INPUTLEVEL:
		// A level report counts as a sign of recording, so the flag is set even if no start
		// message was handled.
		Recording = 1;
		LastPeakLevel = M.Level;
		ForEachListener([&](FVoiceChatListener& L) { L.OnInputLevel(M.Level, M.Volume); });
		return Ok;
	case DVMSG_OUTPUTLEVEL: ForEachListener([&](FVoiceChatListener& L) { L.OnOutputLevel(M.Level, M.Volume); }); return Ok;
	// Nothing to do, but without this case the base class would return Fail for the id.
	case DVMSG_SETTARGETS: return Ok;
	case DVMSG_PLAYEROUTPUTLEVEL: ForEachListener([&](FVoiceChatListener& L) { L.OnPlayerOutputLevel(M.VoiceId, M.Level); }); return Ok;
	case DVMSG_LOSTFOCUS: ForEachListener([](FVoiceChatListener& L) { L.OnLostFocus(); }); return Ok;
	case DVMSG_GAINFOCUS: ForEachListener([](FVoiceChatListener& L) { L.OnGainFocus(); }); return Ok;
	default: return DirectPlayManager::HandleMessage(M);
	}
}
