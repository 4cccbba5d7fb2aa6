/*
 * Applies the client's gamma settings as a hardware ramp and sets texture filtering on the
 * samplers. UpdateGamma compares the client's values with the last ones applied and calls SetGamma
 * on a difference; ResetGamma makes that comparison fail the next time.
 */
#include "d3d/D3DRenderDevice.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/SafeArith.h"

#include <cmath>
#include <cstring>

using namespace d3d9;

_WORD appD3DGammaRampValue(INT Index, FLOAT Gamma, FLOAT Brightness, FLOAT Contrast)
{
	// A gamma of 0 would divide by zero.
	const DOUBLE G = Gamma < 0.01f ? 0.01 : Gamma;
	// Gamma 1 with brightness and contrast 0.5 gives a straight line from 0 to 65535. Contrast 1
	// gives -16384 at index 0 and about 81918 at 255, hence the clamp below.
	const DOUBLE V = std::pow(Index / 255.0, 1.0 / G) * (Contrast + 0.5) * 65535.0 + (Brightness - 0.5) * 32768.0 - Contrast * 32768.0 + 16384.0;
	const INT Rounded = appRoundToInt(V);
	return static_cast<_WORD>(Rounded < 0 ? 0 : (Rounded > 65535 ? 65535 : Rounded));
}

void UD3DRenderDevice::SetGamma(UViewport* Viewport)
{
	if (!Direct3DDevice || !(DeviceCaps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) || !Viewport) return;
	UClient* Client = Viewport->GetClient();
	if (!Client) return;
	D3DGAMMARAMP Ramp{};
	for (INT i = 0; i < 256; ++i)
		Ramp.red[i] = Ramp.green[i] = Ramp.blue[i] = appD3DGammaRampValue(i, Client->Gamma, Client->Brightness, Client->Contrast);
	Direct3DDevice->SetGammaRamp(0, D3DSGR_CALIBRATE, &Ramp);
	// Remembered only after the ramp is set, so an early return leaves UpdateGamma to try again.
	LastGamma = Client->Gamma;
	LastBrightness = Client->Brightness;
	LastContrast = Client->Contrast;
}

void UD3DRenderDevice::ResetGamma()
{
	if (!Direct3DDevice || !(DeviceCaps.Caps2 & D3DCAPS2_FULLSCREENGAMMA)) return;
	D3DGAMMARAMP Ramp{};
	for (INT i = 0; i < 256; ++i) Ramp.red[i] = Ramp.green[i] = Ramp.blue[i] = static_cast<_WORD>(i * 256);
	Direct3DDevice->SetGammaRamp(0, D3DSGR_CALIBRATE, &Ramp);
	// Ordinary settings differ from -1, so the next UpdateGamma applies the client's ramp again.
	LastGamma = LastBrightness = LastContrast = -1.0f;
}

void UD3DRenderDevice::UpdateGamma()
{
	// The engine's interface passes no viewport: the gamma of the locked one,
	// else of the first viewport that drew.
	UViewport* Viewport = LockedViewport ? LockedViewport : GammaViewport;
	if (!Viewport || !Viewport->GetClient()) return;
	const UClient* Client = Viewport->GetClient();
	if (Client->Gamma != LastGamma || Client->Brightness != LastBrightness || Client->Contrast != LastContrast)
		SetGamma(Viewport);
}

void UD3DRenderDevice::SetAnisotropy(INT Level)
{
	if (Level > MaxAnisotropy) Level = MaxAnisotropy;
	Anisotropy = Level;
	TextureMinFilter = Level > 1 && SupportsAnisotropicMin ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
	TextureMagFilter = Level > 1 && SupportsAnisotropicMag ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
	if (!Direct3DDevice) return;
	// Without anisotropy the negative bias picks sharper mip levels.
	const FLOAT Bias = Level > 1 ? 0.0f : -0.5f;
	DWORD BiasBits;
	// The sampler state takes a DWORD holding the float's bits, not its converted value.
	std::memcpy(&BiasBits, &Bias, sizeof(BiasBits));
	const INT Samplers = MaxShaderLevel < 2 ? 4 : 16;
	for (INT s = 0; s < Samplers; ++s)
	{
		Direct3DDevice->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, Level < 1 ? 1 : Level);
		Direct3DDevice->SetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, BiasBits);
	}
}

void UD3DRenderDevice::SetTrilinear(BYTE Value)
{
	// Stored before the device test, so the choice is kept without a device.
	TrilinearFiltering = Value;
	if (!Direct3DDevice) return;
	const INT Samplers = MaxShaderLevel < 2 ? 4 : 16;
	for (INT s = 0; s < Samplers; ++s)
		Direct3DDevice->SetSamplerState(s, D3DSAMP_MIPFILTER, Value ? D3DTEXF_LINEAR : D3DTEXF_POINT);
}
