#include "platform/d3d9/DeviceObserver.h"

#include "Device.h"

namespace d3d9
{
	DeviceObserver::DeviceObserver(IDirect3DDevice9* Device_) : Target(Device_ ? dynamic_cast<Device*>(Device_) : nullptr) {}

	Backend DeviceObserver::Which() const { return Target->Options.Use; }
	const std::vector<std::string>& DeviceObserver::Calls() const { return Target->CallLog; }
	void DeviceObserver::ClearCalls() { Target->CallLog.clear(); }
	const std::vector<DrawRecord>& DeviceObserver::Draws() const { return Target->DrawLog; }
	void DeviceObserver::ClearDraws() { Target->DrawLog.clear(); }
	const DeviceState& DeviceObserver::State() const { return Target->State; }
	void DeviceObserver::SetRecording(bool Calls, bool Draws)
	{
		Target->Options.RecordCalls = Calls;
		Target->Options.RecordDraws = Draws;
	}
	uint32_t DeviceObserver::IdOf(IUnknown* Object) const { return Target->IdOf(Object); }
	std::string DeviceObserver::VertexProgramSource(uint32_t Id) const
	{
		const auto Found = Target->Live.find(Id);
		const auto* Shader = Found != Target->Live.end() ? dynamic_cast<const VertexShaderObject*>(Found->second) : nullptr;
		return Shader ? Shader->Program.Source : std::string();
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
