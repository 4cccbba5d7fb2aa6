/*
 * Gives outside code a view into a Device through its interface pointer: the constructor casts
 * down once, and the methods then read or change the device's own fields, so results returned by
 * reference follow later calls.
 */
#include "platform/d3d9/DeviceInspector.h"

#include "Device.h"

namespace d3d9
{
	// The cast gives null for a null pointer or another implementation's device; the methods need
	// a non-null Target.
	DeviceInspector::DeviceInspector(IDirect3DDevice9* Device_) : Target(Device_ ? dynamic_cast<Device*>(Device_) : nullptr) {}

	Backend DeviceInspector::Which() const { return Target->Options.Use; }
	const std::vector<std::string>& DeviceInspector::Calls() const { return Target->CallLog; }
	void DeviceInspector::ClearCalls() { Target->CallLog.clear(); }
	const std::vector<DrawRecord>& DeviceInspector::Draws() const { return Target->DrawLog; }
	void DeviceInspector::ClearDraws() { Target->DrawLog.clear(); }
	const DeviceState& DeviceInspector::State() const { return Target->State; }
	uint32_t DeviceInspector::IdOf(IUnknown* Object) const { return Target->IdOf(Object); }
	void DeviceInspector::LoseDevice() { Target->LoseNow(); }
	FailurePlan& DeviceInspector::Failures() { return Target->Options.Failures; }
	uint32_t DeviceInspector::Presents() const { return Target->PresentCount; }

	std::vector<LiveObject> DeviceInspector::LiveObjects() const
	{
		std::vector<LiveObject> Out;
		// Objects inside a container or without public references are left out.
		for (const auto& [Id, Object] : Target->Live)
			if (!Object->Container && Object->PublicRefs > 0)
				Out.push_back({ Id, Object->Kind, Object->PublicRefs });
		return Out;
	}
}
