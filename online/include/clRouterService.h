// What the router's services of the client core share: the borrowed router
// connection and reply queue, the current reply taken from that queue, the
// reply convention (a success or failure message naming the request it
// answers, a failure carrying a 32-bit code), and the callbacks object, owned
// while it is the service's default adapter.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class CConnection;
class CCurMessage;
class CMsgQueue;
class clDataList;

class clRouterService : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clRouterService() = default;
	clRouterService(const clRouterService&) = delete;
	clRouterService& operator=(const clRouterService&) = delete;

	// False when a connection is attached already.
	bool Attach(CConnection* InConnection, CMsgQueue* InQueue);
	bool Detach();
	bool IsAttached() const { return Connection != nullptr; }
	CConnection* GetConnection() const { return Connection; }
	const CCurMessage* GetCurrentReply() const { return Current; }

protected:
	~clRouterService();

	// Drops the current reply and takes the next one for the type (0xFFFF
	// takes nothing).
	void TakeReply(uint16_t Type);
	// The result character ('&' or 39) and, for a failure, its code.
	bool ReadResult(uint16_t Type, uint32_t& Result, uint32_t& Error) const;
	// The current reply is a push of exactly this type.
	bool IsPush(uint8_t Type) const;
	const clDataList* ReplyBody() const;
	// The list in item 1 of the current reply, or null.
	const clDataList* ReplyData() const;

	// Requests go to the router module; both report whether a connection was attached.
	bool SendPlain(uint8_t Type, const clDataList& Body);
	bool SendEnciphered(uint8_t Type, const clDataList& Body);
	// A plain request whose body is one text (null sends the empty text).
	bool SendPlainText(uint8_t Type, const char* Text);

	CCurMessage* Current = nullptr;
	CConnection* Connection = nullptr;
	CMsgQueue* Queue = nullptr;
};

// The callbacks object of a service: the default adapter until a program
// installs its own object, which the service never deletes.
template <class TInterface, class TAdapter>
class clServiceCallbacks
{
public:
	clServiceCallbacks() : Adapter(new TAdapter), Callbacks(Adapter) {}
	~clServiceCallbacks() { delete Adapter; }
	clServiceCallbacks(const clServiceCallbacks&) = delete;
	clServiceCallbacks& operator=(const clServiceCallbacks&) = delete;

	void Install(TInterface* External)
	{
		delete Adapter;
		Adapter = nullptr;
		Installed = true;
		Callbacks = External;
	}
	// Null once a program's object is installed.
	TAdapter* GetAdapter() const { return Adapter; }
	TInterface* Get() const { return Callbacks; }
	bool IsInstalled() const { return Installed; }

private:
	TAdapter* Adapter;
	TInterface* Callbacks;
	bool Installed = false;
};

// One setter per slot: it reaches the default adapter only while the service
// still holds it.
#define KV_SERVICE_SLOT_SETTER(Adapter, Name, Params, Args)                                                          \
	bool Set##Name(Adapter::Name##Function Function)                                                                  \
	{                                                                                                                 \
		if (Adapter* Default = Callbacks.GetAdapter())                                                                \
			Default->Set##Name(Function);                                                                             \
		return true;                                                                                                  \
	}

enum : uint8_t
{
	KVRESULT_SUCCESS = 38,
	KVRESULT_FAIL = 39,
};
