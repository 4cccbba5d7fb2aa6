// What a test can see of a device of this layer: the ordered call log with
// stable object ids, the shadow of every state the device holds, a snapshot
// per draw (with the bytes its buffers held then), live objects with their
// reference counts, and the switches that lose the device or inject failures.
#pragma once

#include "platform/d3d9/Direct3D.h"

#include <memory>
#include <string>
#include <vector>

namespace d3d9
{
	constexpr uint32_t MaxSamplers = 16;
	constexpr uint32_t MaxStages = 8;
	constexpr uint32_t MaxStreams = 16;
	constexpr uint32_t MaxRenderTargets = 4;
	constexpr uint32_t VertexConstantCount = 256;
	constexpr uint32_t PixelConstantCount = 224;
	constexpr uint32_t BoolConstantCount = 16;

	struct StreamBinding
	{
		uint32_t Buffer = 0;
		uint32_t Offset = 0;
		uint32_t Stride = 0;
	};

	// Bound objects appear by id (0 = none).
	struct DeviceState
	{
		uint32_t RenderStates[D3DRS_COUNT] = {};
		uint32_t SamplerStates[MaxSamplers][D3DSAMP_COUNT] = {};
		uint32_t StageStates[MaxStages][D3DTSS_COUNT] = {};
		uint32_t Textures[MaxSamplers] = {};
		StreamBinding Streams[MaxStreams];
		uint32_t Indices = 0;
		uint32_t VertexShader = 0;
		uint32_t PixelShader = 0;
		uint32_t Declaration = 0;
		uint32_t RenderTargets[MaxRenderTargets] = {};
		uint32_t DepthStencil = 0;
		D3DVIEWPORT9 Viewport{};
		RECT Scissor{};
		float VertexConstants[VertexConstantCount][4] = {};
		float PixelConstants[PixelConstantCount][4] = {};
		int32_t VertexBools[BoolConstantCount] = {};
		int32_t PixelBools[BoolConstantCount] = {};
		D3DGAMMARAMP Gamma{};
	};

	struct DrawRecord
	{
		bool Indexed = false;
		D3DPRIMITIVETYPE Type = D3DPT_TRIANGLELIST;
		int32_t BaseVertexIndex = 0;
		uint32_t MinVertexIndex = 0;
		uint32_t NumVertices = 0;
		// The start vertex of a plain draw, the start index of an indexed one.
		uint32_t Start = 0;
		uint32_t PrimitiveCount = 0;
		DeviceState State;
		// The storage each bound buffer had at the draw; a later DISCARD lock
		// gets new storage and leaves these as they were.
		std::shared_ptr<const std::vector<uint8_t>> StreamBytes[MaxStreams];
		std::shared_ptr<const std::vector<uint8_t>> IndexBytes;
		// The elements of the bound declaration, which say where each stream's vertices keep what.
		std::vector<D3DVERTEXELEMENT9> Elements;
	};

	struct LiveObject
	{
		uint32_t Id = 0;
		std::string Kind;
		uint32_t References = 0;
	};

	class Device;

	class DeviceObserver
	{
	public:
		// Valid() is false when the device is not one of this layer.
		explicit DeviceObserver(IDirect3DDevice9* Target);

		bool Valid() const { return Target != nullptr; }
		Backend Which() const;

		const std::vector<std::string>& Calls() const;
		void ClearCalls();
		const std::vector<DrawRecord>& Draws() const;
		void ClearDraws();
		const DeviceState& State() const;
		// Starts or stops keeping the call log and the draw snapshots from the next call on.
		void SetRecording(bool Calls, bool Draws);

		uint32_t IdOf(IUnknown* Object) const;
		// The text of the live vertex program with this id (empty for another object or none).
		std::string VertexProgramSource(uint32_t Id) const;
		// The same of a pixel program.
		std::string PixelProgramSource(uint32_t Id) const;
		// The first level of the live flat texture with this id, its rows packed one after the other;
		// false for another object, none, or a texture whose level the processor side does not hold.
		bool TextureTopLevel(uint32_t Id, D3DFORMAT& Format, uint32_t& Width, uint32_t& Height, std::vector<uint8_t>& Bytes) const;
		// Objects the caller still holds references to (device-owned
		// surfaces appear only while the caller holds one).
		std::vector<LiveObject> LiveObjects() const;

		void LoseDevice();
		FailurePlan& Failures();
		uint32_t Presents() const;

	private:
		Device* Target;
	};
}
