/*
 * Gives each registered texture Count interchangeable copies and swaps them by rewriting the
 * owner's own pointer, so code that reads the field needs no knowledge of the rotation. Rotate
 * moves all entries to the same index, and Show does the pointer and surface swap. The fields are
 * held by address, so they must stay valid until Unregister or the destructor has put the first
 * texture back.
 */
#include "d3d/D3DAFRTargets.h"

#include "D3DRelease.h"

using namespace d3d9;

FD3DAFRTargetSet::~FD3DAFRTargetSet()
{
	for (FEntry& Entry : Entries)
	{
		// The owner gets its own texture back before the copies go; otherwise its field would keep
		// a released one.
		Show(Entry, 0);
		ReleaseCopies(Entry);
	}
}

void FD3DAFRTargetSet::Register(IDirect3DTexture9** TextureField, IDirect3DSurface9** SurfaceField)
{
	if (!TextureField || !*TextureField || Count < 2) return;
	for (const FEntry& Entry : Entries)
		if (Entry.TextureField == TextureField) return;
	IDirect3DTexture9* Texture = *TextureField;
	D3DSURFACE_DESC Desc{};
	if (Failed(Texture->GetLevelDesc(0, &Desc))) return;
	FEntry Entry{ TextureField, SurfaceField, std::vector<IDirect3DTexture9*>(static_cast<size_t>(Count), nullptr) };
	// Copy 0 is the owner's texture, held without an added reference.
	Entry.Copies[0] = Texture;
	const uint32_t Levels = Texture->GetLevelCount();
	for (INT i = 1; i < Count; ++i)
		if (Failed(Device->CreateTexture(Desc.Width, Desc.Height, Levels, Desc.Usage, Desc.Format, Desc.Pool, &Entry.Copies[static_cast<size_t>(i)], nullptr)))
			Entry.Copies[static_cast<size_t>(i)] = nullptr;
	Entries.push_back(Entry);
	// A target registered mid-cycle shows the copy of the current frame.
	Show(Entries.back(), Current);
}

void FD3DAFRTargetSet::Unregister(IDirect3DTexture9** TextureField)
{
	for (size_t i = 0; i < Entries.size(); ++i)
		if (Entries[i].TextureField == TextureField)
		{
			Show(Entries[i], 0);
			ReleaseCopies(Entries[i]);
			Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
}

void FD3DAFRTargetSet::Rotate()
{
	if (Count < 2) return;
	// With Count 3, Current runs 0, 1, 2, 0.
	Current = (Current + 1) % Count;
	for (FEntry& Entry : Entries) Show(Entry, Current);
}

void FD3DAFRTargetSet::Show(FEntry& Entry, INT Index)
{
	IDirect3DTexture9* Texture = Entry.Copies[static_cast<size_t>(Index)];
	// A copy that could not be made leaves the registered texture in place.
	if (!Texture) Texture = Entry.Copies[0];
	if (*Entry.TextureField == Texture) return;
	*Entry.TextureField = Texture;
	if (Entry.SurfaceField)
	{
		// GetSurfaceLevel adds a reference, so the previous surface's is given up first.
		appD3DRelease(*Entry.SurfaceField);
		if (Failed(Texture->GetSurfaceLevel(0, Entry.SurfaceField))) *Entry.SurfaceField = nullptr;
	}
}

void FD3DAFRTargetSet::ReleaseCopies(FEntry& Entry)
{
	// Starts at 1 because copy 0 remains the owner's to release.
	for (size_t i = 1; i < Entry.Copies.size(); ++i) appD3DRelease(Entry.Copies[i]);
}
