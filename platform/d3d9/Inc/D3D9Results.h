// Result codes of the Direct3D-shaped layer: zero and positive values are
// success (S_FALSE, 1, means "not yet" for queries), negative values failure.
#pragma once

#include <cstdint>

namespace d3d9
{
	// Must stay a signed 32-bit type: Succeeded and Failed read the sign, which is the top bit of
	// the code.
	typedef int32_t HRESULT;

	constexpr HRESULT D3D_OK = 0;
	constexpr HRESULT S_OK = 0;
	constexpr HRESULT S_FALSE = 1;

	// Turns a 32-bit pattern with the top bit set into a negative number, so 0x80004005 becomes
	// -2147467259. A pattern below 0x80000000 would stay positive and pass as a success.
	constexpr HRESULT MakeError(uint32_t Code) { return static_cast<HRESULT>(Code); }

	constexpr HRESULT E_FAIL = MakeError(0x80004005u);
	constexpr HRESULT E_NOINTERFACE = MakeError(0x80004002u);
	constexpr HRESULT E_OUTOFMEMORY = MakeError(0x8007000Eu);
	constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeError(0x88760818u);
	constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeError(0x88760827u);
	constexpr HRESULT D3DERR_NOTFOUND = MakeError(0x88760866u);
	constexpr HRESULT D3DERR_MOREDATA = MakeError(0x88760867u);
	constexpr HRESULT D3DERR_DEVICELOST = MakeError(0x88760868u);
	constexpr HRESULT D3DERR_DEVICENOTRESET = MakeError(0x88760869u);
	constexpr HRESULT D3DERR_NOTAVAILABLE = MakeError(0x8876086Au);
	constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeError(0x8876017Cu);
	constexpr HRESULT D3DERR_INVALIDDEVICE = MakeError(0x8876086Bu);
	constexpr HRESULT D3DERR_INVALIDCALL = MakeError(0x8876086Cu);
	constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeError(0x8876021Cu);
	constexpr HRESULT D3DXERR_INVALIDDATA = MakeError(0x88760B59u);

	// S_FALSE passes this test too, so a caller that must tell a finished query from a pending one
	// has to compare with S_OK.
	constexpr bool Succeeded(HRESULT Result) { return Result >= 0; }
	constexpr bool Failed(HRESULT Result) { return Result < 0; }
}
