/*
 * Reads a running device's logs, state and live objects, and steers its recording, planned
 * failures and loss. The constructor casts the interface to a Device, and the methods then work on
 * that device's own fields. Logs and state come back as references that follow later calls, while
 * program sources, texture bytes and the object list are copies.
 */
#include "platform/d3d9/DeviceObserver.h"

#include "Device.h"
#include "FormatLayout.h"

#include <cstring>

namespace d3d9
{
	DeviceObserver::DeviceObserver(IDirect3DDevice9* Device_) : Target(Device_ ? dynamic_cast<Device*>(Device_) : nullptr) {}

	Backend DeviceObserver::Which() const { return Target->Options.Use; }
	const std::vector<std::string>& DeviceObserver::Calls() const { return Target->CallLog; }
	void DeviceObserver::ClearCalls() { Target->CallLog.clear(); }
	const std::vector<DrawRecord>& DeviceObserver::Draws() const { return Target->DrawLog; }
	void DeviceObserver::ClearDraws() { Target->DrawLog.clear(); }
	const DeviceState& DeviceObserver::State() const { return Target->State; }
	// Takes effect from the next call that tests the options; entries already logged stay until
	// cleared.
	void DeviceObserver::SetRecording(bool Calls, bool Draws)
	{
		Target->Options.RecordCalls = Calls;
		Target->Options.RecordDraws = Draws;
	}
	uint32_t DeviceObserver::IdOf(IUnknown* Object) const { return Target->IdOf(Object); }
	std::string DeviceObserver::VertexProgramSource(uint32_t Id) const
	{
		const auto Found = Target->Live.find(Id);
		// An unknown id and an id of another kind of object both end as null here, and so as an
		// empty string.
		const auto* Shader = Found != Target->Live.end() ? dynamic_cast<const VertexShaderObject*>(Found->second) : nullptr;
		return Shader ? Shader->Program.Source : std::string();
	}
	std::string DeviceObserver::PixelProgramSource(uint32_t Id) const
	{
		const auto Found = Target->Live.find(Id);
		const auto* Shader = Found != Target->Live.end() ? dynamic_cast<const PixelShaderObject*>(Found->second) : nullptr;
		return Shader ? Shader->Program.Source : std::string();
	}
	// Copies level 0 with its row padding removed. The outputs are written only once the checks
	// have passed, so a false result leaves them as they were.
	bool DeviceObserver::TextureTopLevel(uint32_t Id, D3DFORMAT& Format, uint32_t& Width, uint32_t& Height, std::vector<uint8_t>& Bytes) const
	{
		const auto Found = Target->Live.find(Id);
		auto* Texture = Found != Target->Live.end() ? dynamic_cast<TextureObject*>(Found->second) : nullptr;
		if (!Texture || Texture->Levels == 0)
			return false;
		const Image& Top = Texture->LevelImage(0, 0);
		const FormatLayout Layout = LayoutOf(Top.Format);
		const uint32_t Row = Layout.BytesPerBlock * Top.Width;
		// Block-compressed formats are refused because the copy works on single-texel rows. The
		// 64-bit product keeps a large pitch times height from wrapping and passing the size test.
		if (!Layout.Known || Layout.BlockSize != 1 || Row == 0 || Top.Pitch < Row || uint64_t(Top.Pitch) * Top.Height > Top.Bytes.size())
			return false;
		Format = Top.Format;
		Width = Top.Width;
		Height = Top.Height;
		Bytes.resize(size_t(Row) * Top.Height);
		// Source rows are Pitch apart, output rows Row apart: with 3 texels of 4 bytes and a pitch
		// of 16, the second row moves from offset 16 to 12.
		for (uint32_t Y = 0; Y < Top.Height; ++Y)
			std::memcpy(Bytes.data() + size_t(Y) * Row, Top.Bytes.data() + size_t(Y) * Top.Pitch, Row);
		return true;
	}
	void DeviceObserver::LoseDevice() { Target->LoseNow(); }
	FailurePlan& DeviceObserver::Failures() { return Target->Options.Failures; }
	uint32_t DeviceObserver::Presents() const { return Target->PresentCount; }

	std::vector<LiveObject> DeviceObserver::LiveObjects() const
	{
		std::vector<LiveObject> Out;
		for (const auto& [Id, Object] : Target->Live)
			if (!Object->Container && Object->PublicRefs > 0)
				Out.push_back({ Id, Object->Kind, Object->PublicRefs });
		return Out;
	}
}
