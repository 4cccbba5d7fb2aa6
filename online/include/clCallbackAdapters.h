// Default callback objects of the client core's services: each slot calls a
// plain function set for it (no adapter pointer is passed), and does nothing
// while none is set. A service owns its adapter until a program installs its
// own callbacks object.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clCallbackInterfaces.h"

#define KV_ADAPTER_SLOT(Name, Params, Args)                                                                          \
public:                                                                                                              \
	using Name##Function = void(*) Params;                                                                            \
	void Name Params override                                                                                         \
	{                                                                                                                 \
		if (Name##Fn)                                                                                                 \
			Name##Fn Args;                                                                                            \
	}                                                                                                                 \
	void Set##Name(Name##Function Function) { Name##Fn = Function; }                                               \
                                                                                                                     \
private:                                                                                                             \
	Name##Function Name##Fn = nullptr;

#define KV_DEFINE_CALLBACK_ADAPTER(Adapter, Interface, Slots)                                                        \
	class Adapter : public Interface, public clExtalloc_Override_Baseclass                                            \
	{                                                                                                                 \
		Slots(KV_ADAPTER_SLOT)                                                                                        \
	};

KV_DEFINE_CALLBACK_ADAPTER(clLoginCB, clLoginCallbacks, KV_LOGIN_CALLBACK_SLOTS)
KV_DEFINE_CALLBACK_ADAPTER(clFriendsCB, clFriendsCallbacks, KV_FRIENDS_CALLBACK_SLOTS)
KV_DEFINE_CALLBACK_ADAPTER(clLobbyCB, clLobbyCallbacks, KV_LOBBY_CALLBACK_SLOTS)
KV_DEFINE_CALLBACK_ADAPTER(clPersistentCB, clPersistentCallbacks, KV_PERSISTENT_CALLBACK_SLOTS)
KV_DEFINE_CALLBACK_ADAPTER(clLadderQueryCB, clLadderQueryCallbacks, KV_LADDER_QUERY_CALLBACK_SLOTS)

#undef KV_DEFINE_CALLBACK_ADAPTER
#undef KV_ADAPTER_SLOT
