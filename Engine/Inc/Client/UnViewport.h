// A viewport of the client: one window of the game with its input object and
// its render device. The client (its outer) creates and owns it.
#pragma once

#include "engine/Client/UnPlayer.h"

class UClient;
class URenderDevice;

class UViewport : public UPlayer
{
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient, Engine)

	// Set on the viewport that has the focus.
	UBOOL Current = 0;
	// The viewport's input object (key bindings, time demos), or none.
	UObject* Input = nullptr;
	URenderDevice* RenderDevice = nullptr;

	UClient* GetClient() const;
	// The window of the platform, or none while the viewport has none.
	virtual void* GetWindow() { return nullptr; }
	virtual void ShowWindow() {}
	virtual void DestroyWindow() {}

	void Serialize(FArchive& Ar) override;
};
