// Creating the Direct3D-shaped layer: which backend draws (the recording
// device that keeps everything on the processor, or OpenGL 3.3 for real
// pixels), the adapter the device pretends to be, and failures a test wants.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <string>
#include <vector>

namespace d3d9
{
	enum class Backend
	{
		Recording,
		OpenGL,
	};

	// The environment variable GH_RENDER_BACKEND ("recording" or "opengl")
	// wins over the ini value; an empty or unknown text gives the default.
	Backend ChooseBackend(const std::string& IniValue, Backend Default);
	const char* BackendName(Backend Which);

	struct FormatSupport
	{
		uint32_t Usage;
		D3DRESOURCETYPE Type;
		D3DFORMAT Format;
	};

	// What the adapter answers to identification, capability, mode and
	// format queries.
	struct AdapterProfile
	{
		D3DADAPTER_IDENTIFIER9 Identifier{};
		D3DCAPS9 Caps{};
		std::vector<D3DDISPLAYMODE> Modes;
		D3DDISPLAYMODE DesktopMode{};
		std::vector<FormatSupport> Formats;
		std::vector<D3DMULTISAMPLE_TYPE> MultiSampleTypes;
		uint32_t NonMaskableQualityLevels = 0;
		uint32_t VideoMemoryBytes = 256u << 20;

		// Shader model 3.0 with 16-bit float targets, filtering and blending.
		static AdapterProfile ShaderModel3();
		// Shader model 2.0 with the given pixel-shader instruction slots.
		static AdapterProfile ShaderModel2(int InstructionSlots);
		// Shader model 1.1, no floating-point targets.
		static AdapterProfile ShaderModel1();

		bool Supports(uint32_t Usage, D3DRESOURCETYPE Type, D3DFORMAT Format) const;
	};

	// Failures injected by a test; counts are consumed as calls happen.
	struct FailurePlan
	{
		int FailCreateDevice = 0;
		int FailReset = 0;
		int FailLocks = 0;
		int FailCreateQuery = 0;
		int FailCreateResource = 0;
		// Every issued event query answers S_FALSE this many times first.
		int QueryNotReadyPolls = 0;
		// The device is lost at this present (1 = the first); 0 = never.
		int LoseAtPresent = 0;
		// While lost, this many cooperative-level tests answer DEVICELOST
		// before the device may be reset.
		int LostTests = 1;
	};

	struct Direct3DOptions
	{
		Backend Use = Backend::Recording;
		AdapterProfile Adapter = AdapterProfile::ShaderModel3();
		FailurePlan Failures;
		// Keep the ordered call log and a state snapshot per draw.
		bool RecordCalls = true;
		bool RecordDraws = true;
	};

	// Creates the Direct3D object with the backend chosen from the
	// environment (recording by default); null for another SDK version.
	IDirect3D9* Direct3DCreate9(uint32_t SDKVersion);
	IDirect3D9* CreateDirect3D(const Direct3DOptions& Options);

	// Whether the OpenGL backend can make a context here; Why says what
	// failed when it cannot.
	bool OpenGLAvailable(std::string* Why);

	// Whether the device's presents reach the window it was made for (an
	// OpenGL context on that window); WhyNot says why they do not.
	bool PresentsToWindow(IDirect3DDevice9* Device, std::string* WhyNot);
}
