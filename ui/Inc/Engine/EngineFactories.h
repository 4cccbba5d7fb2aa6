#pragma once
// The engine's host factories: its materials, its PushPage and PopPage
// actions (which address the page stack of the local player whose viewport
// is current) and the library's own byte reader over engine files.
#include "ui/Action.h"
#include "ui/DefaultFactories.h"

namespace tarsk {

class InstanceFactoryVortan : public DefaultInstanceFactory {
public:
	TARSK_ALLOCATED
	Material* CreateMaterial() override;
};

// Pushes the linked page on the current player's stack unless it is already
// on top, always with priority 0, and focuses its first control either way.
class PushPageActionVortan : public PushPageAction {
public:
	void Execute() override;
};
static_assert(sizeof(PushPageActionVortan) == sizeof(PushPageAction), "the engine's action shares its pool's records");

// Pops the topmost page of priority 0 or less of the current player's stack.
class PopPageActionVortan : public PopPageAction {
public:
	void Execute() override;
};
static_assert(sizeof(PopPageActionVortan) == sizeof(PopPageAction), "the engine's action shares its pool's records");

class ActionFactoryVortan : public DefaultActionFactory {
public:
	TARSK_ALLOCATED
	Action* CreatePushPage() override { return new PushPageActionVortan; }
	Action* CreatePopPage() override { return new PopPageActionVortan; }
};

class StreamFactoryVortan : public StreamFactory {
public:
	TARSK_ALLOCATED
	BinaryInputStream* CreateStream() override;
};

} // namespace tarsk
