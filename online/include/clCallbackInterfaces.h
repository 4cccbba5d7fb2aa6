// The five callback interfaces through which the client library reports every
// answer and pushed event of the service. A program implements them (by
// deriving from the facade) or installs the function-pointer adapters. Every
// slot does nothing unless overridden; texts and blocks are valid only during
// the call.
#pragma once

#include "online/clCallbackSlots.h"

// The default slot ignores its arguments.
template <class... TArgs>
inline void KVIgnoreCallbackArgs(const TArgs&...)
{
}

#define KV_DECLARE_CALLBACK_SLOT(Name, Params, Args)                                                                 \
	virtual void Name Params { KVIgnoreCallbackArgs Args; }

class clLoginCallbacks
{
public:
	KV_LOGIN_CALLBACK_SLOTS(KV_DECLARE_CALLBACK_SLOT)

protected:
	~clLoginCallbacks() = default;
};

class clFriendsCallbacks
{
public:
	KV_FRIENDS_CALLBACK_SLOTS(KV_DECLARE_CALLBACK_SLOT)

protected:
	~clFriendsCallbacks() = default;
};

class clLobbyCallbacks
{
public:
	KV_LOBBY_CALLBACK_SLOTS(KV_DECLARE_CALLBACK_SLOT)

protected:
	~clLobbyCallbacks() = default;
};

class clPersistentCallbacks
{
public:
	KV_PERSISTENT_CALLBACK_SLOTS(KV_DECLARE_CALLBACK_SLOT)

protected:
	~clPersistentCallbacks() = default;
};

class clLadderQueryCallbacks
{
public:
	KV_LADDER_QUERY_CALLBACK_SLOTS(KV_DECLARE_CALLBACK_SLOT)

protected:
	~clLadderQueryCallbacks() = default;
};

#undef KV_DECLARE_CALLBACK_SLOT
