// A DirectPlay whose objects record what they are asked and answer as the
// test sets them to, and whose message handler the test calls as the
// peer's threads would.
#pragma once

#include "core/Base/CoreTypes.h"
#include "platform/dplay/DirectPlay.h"

#include <string>
#include <vector>

namespace voicetest
{
using namespace plat::dplay;

// The objects made by Create hold a reference back to this factory and write what they are told
// into its fields, where the test reads it. The factory must therefore outlive them.
struct FFakeDirectPlay : IFactory
{
	struct Address : IAddress
	{
		FFakeDirectPlay& D;
		explicit Address(FFakeDirectPlay& In) : D(In) {}
		// There is no reference count: the first Release destroys the object, so it may be
		// released only once.
		uint32_t Release() override { delete this; return 0; }
		HRESULT SetSP(const GUID&) override { return Ok; }
		HRESULT AddComponent(const char16_t* Name, const void* Data, uint32_t, uint32_t Type) override
		{
			if (Type == 1) D.Components.push_back(std::u16string(Name) + u"=" + static_cast<const char16_t*>(Data));
			return Ok;
		}
	};
	struct Peer : IPeer
	{
		FFakeDirectPlay& D;
		explicit Peer(FFakeDirectPlay& In) : D(In) {}
		uint32_t Release() override { delete this; return 0; }
		// Keeps the handler for Deliver; nothing is called from here.
		HRESULT Initialize(void* Context, MessageHandler Handler, uint32_t) override
		{
			D.Context = Context;
			D.Handler = Handler;
			return Ok;
		}
		HRESULT Host(const ApplicationDesc& Desc, IAddress* const*, uint32_t) override
		{
			// Recorded before the result is returned, so a refused attempt leaves its player count
			// too.
			D.HostedPlayers = Desc.MaxPlayers;
			return D.HostResult;
		}
		// Only hands out handle 77 and reports success. No completion follows by itself; the test
		// delivers it with the same handle. EnumHosts does likewise with 78.
		HRESULT Connect(const ApplicationDesc&, IAddress*, IAddress*, const void*, uint32_t, DPNHANDLE* Async) override
		{
			*Async = 77;
			return Ok;
		}
		HRESULT EnumHosts(const GUID&, IAddress*, IAddress*, uint32_t, DPNHANDLE* Async) override
		{
			*Async = 78;
			return Ok;
		}
		HRESULT CancelAsyncOperation(DPNHANDLE) override { return Ok; }
		HRESULT TerminateSession() override { D.Calls.push_back("Terminate"); return Ok; }
		HRESULT Close() override { D.Calls.push_back("Close"); return Ok; }
	};
	struct Server : IVoiceServer
	{
		FFakeDirectPlay& D;
		explicit Server(FFakeDirectPlay& In) : D(In) {}
		uint32_t Release() override { delete this; return 0; }
		// Answers with a code other than Ok, and hosting voice still has to go on to StartSession.
		HRESULT Initialize(IPeer*, MessageHandler, void*) override { return VoiceAlreadyInitialised; }
		HRESULT StartSession(const SessionDesc&) override { D.Calls.push_back("StartSession"); return Ok; }
		HRESULT StopSession(uint32_t) override { D.Calls.push_back("StopSession"); return Ok; }
	};
	struct Client : IVoiceClient
	{
		FFakeDirectPlay& D;
		explicit Client(FFakeDirectPlay& In) : D(In) {}
		uint32_t Release() override { delete this; return 0; }
		HRESULT Initialize(IPeer*, MessageHandler, void*) override { return Ok; }
		HRESULT Connect(const SoundDeviceConfig& Sound, const ClientConfig& Config, uint32_t) override
		{
			D.Sound = Sound;
			D.Config = Config;
			return D.VoiceConnectResult;
		}
		HRESULT Disconnect(uint32_t) override { D.Calls.push_back("Disconnect"); return Ok; }
		// Copies the list, as the caller's array need not outlive the call. A count of 0 is
		// recorded as an empty list, so silencing the client can be seen.
		HRESULT SetTransmitTargets(const DVID* Targets, uint32_t Count) override
		{
			D.Transmits.push_back(std::vector<DWORD>(Targets, Targets + Count));
			return Ok;
		}
		// Shares its field with Connect, so Config holds whichever configuration came last.
		HRESULT SetClientConfig(const ClientConfig& Config) override
		{
			D.Config = Config;
			return Ok;
		}
	};
	HRESULT Create(const GUID& Class, const GUID&, IUnknown** Out) override
	{
		// The new object belongs to the caller, who frees it with Release. An unknown class leaves
		// Out untouched and fails.
		if (Class == CLSID_DirectPlay8Peer) *Out = new Peer(*this);
		else if (Class == CLSID_DirectPlay8Address) *Out = new Address(*this);
		else if (Class == CLSID_DirectPlayVoiceServer) *Out = new Server(*this);
		else if (Class == CLSID_DirectPlayVoiceClient) *Out = new Client(*this);
		else return Fail;
		return Ok;
	}
	// Runs the handler on the calling thread and returns its answer. A peer must have been
	// initialised first, since Handler is null until then.
	HRESULT Deliver(DWORD Id, void* Message) { return Handler(Context, Id, Message); }

	void* Context = nullptr;
	MessageHandler Handler = nullptr;
	HRESULT HostResult = Ok;
	HRESULT VoiceConnectResult = Ok;
	DWORD HostedPlayers = 0;
	SoundDeviceConfig Sound;
	ClientConfig Config;
	std::vector<std::u16string> Components;
	// One list for the peer, server and client, so the order of calls across them can be checked.
	std::vector<std::string> Calls;
	std::vector<std::vector<DWORD>> Transmits;
};
}
