#pragma once
// The hooks a page sets on its menus manager to hear input before the pages do.
#include "core/Base/CoreTypes.h"

// A page that captures raw keys (a key-binding page waiting for a key).
class IMenuKeyHook
{
public:
	virtual ~IMenuKeyHook() = default;
	// True takes the key: the pages never see it.
	virtual bool OnHookedKey(INT Key, INT Action, FLOAT Delta) = 0;
};

// A page a name is typed into: it hears every typed character while it is the hook.
class IMenuTextHook
{
public:
	virtual ~IMenuTextHook() = default;
	virtual void OnTypedCharacter(INT Character) = 0;
};
