// The alternate-frame target set of a device with more than one GPU: each
// registered render target gets a copy per GPU, and every present moves the
// device's texture (and surface) field on to the next copy, so that no GPU
// reads a target another one is still drawing.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

#include <vector>

class FD3DAFRTargetSet
{
public:
	FD3DAFRTargetSet(d3d9::IDirect3DDevice9* InDevice, INT InCount) : Device(InDevice), Count(InCount < 1 ? 1 : InCount) {}
	// Every field gets its own texture back; the copies go.
	~FD3DAFRTargetSet();
	FD3DAFRTargetSet(const FD3DAFRTargetSet&) = delete;
	FD3DAFRTargetSet& operator=(const FD3DAFRTargetSet&) = delete;

	// The texture in *TextureField (and its level 0 in *SurfaceField, when given) takes part from now on.
	void Register(d3d9::IDirect3DTexture9** TextureField, d3d9::IDirect3DSurface9** SurfaceField);
	// Puts the registered texture back in its field and releases its copies; nothing for a field never registered.
	void Unregister(d3d9::IDirect3DTexture9** TextureField);
	void Rotate();

	INT GetCount() const { return Count; }
	INT GetCurrent() const { return Current; }
	INT CountEntries() const { return static_cast<INT>(Entries.size()); }

private:
	struct FEntry
	{
		d3d9::IDirect3DTexture9** TextureField;
		d3d9::IDirect3DSurface9** SurfaceField;
		std::vector<d3d9::IDirect3DTexture9*> Copies;
	};
	static void Show(FEntry& Entry, INT Index);
	static void ReleaseCopies(FEntry& Entry);

	d3d9::IDirect3DDevice9* Device;
	INT Count;
	INT Current = 0;
	std::vector<FEntry> Entries;
};
