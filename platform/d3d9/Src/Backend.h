// A drawing backend behind the device: it mirrors the processor-side
// resources, draws with the device's current state and hands render-target
// pixels back when the processor reads them.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

namespace d3d9
{
	class Device;
	class SurfaceObject;
	class QueryObject;

	struct DrawCall
	{
		bool Indexed = false;
		D3DPRIMITIVETYPE Type = D3DPT_TRIANGLELIST;
		int32_t BaseVertexIndex = 0;
		uint32_t Start = 0;
		uint32_t VertexCount = 0;   // vertices (plain) or indices (indexed) to draw
	};

	class RenderBackend
	{
	public:
		virtual ~RenderBackend() = default;
		// Makes the backend's context the current one before its objects change.
		virtual void Activate() = 0;
		// Called after the device's back buffer exists and after each reset.
		virtual bool Start(Device& Owner) = 0;
		virtual void Clear(Device& Owner, uint32_t Count, const D3DRECT* Rects, uint32_t Flags, D3DCOLOR Color, float Z, uint32_t Stencil) = 0;
		virtual void Draw(Device& Owner, const DrawCall& Call) = 0;
		// Both surfaces are render targets or render-target textures.
		virtual bool Blit(Device& Owner, SurfaceObject& Source, const RECT& SourceRect, SurfaceObject& Destination, const RECT& DestRect, D3DTEXTUREFILTERTYPE Filter) = 0;
		// Copies the backend's newer pixels into the surface's bytes.
		virtual void Fetch(Device& Owner, SurfaceObject& Surface) = 0;
		// DestWindow: the game window's id of the SDL window layer, or none.
		virtual void Present(Device& Owner, void* DestWindow) = 0;
		// Whether presents reach a window (false: frames stay in offscreen targets).
		virtual bool ShowsWindow() const { return false; }
		virtual void IssueEvent(Device& Owner, QueryObject& Query) = 0;
		virtual bool EventDone(Device& Owner, QueryObject& Query, bool Flush) = 0;
	};
}
