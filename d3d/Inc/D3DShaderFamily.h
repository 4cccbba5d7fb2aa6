// A shader family: on shader-model-2 adapters, which have no boolean
// switches, one pixel program per switch combination is assembled from
// fragments (each taken when the mask's bits under its Mask equal its Value)
// and cached by mask in a hash of chains. A program the device refuses is
// cached as none and never assembled again.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

#include <vector>

struct FD3DShaderFragment
{
	DWORD Mask = 0;
	DWORD Value = 0;
	std::vector<DWORD> Tokens;
};

// Bucket counts by size class.
INT appShaderFamilyBuckets(INT SizeClass);
// Bit i set when Values[i] is not 0 (at most 32 values).
DWORD appPackBools(const INT* Values, INT Count);
// The bucket hash of a switch mask.
DWORD appShaderMaskHash(DWORD Mask);
// Fragment tokens made from GLSL text: the first fragment carries the ps_2_0
// version token and the last the end token.
std::vector<DWORD> appMakeShaderFragment(const char* Glsl, UBOOL First, UBOOL Last);

class FD3DShaderFamily
{
public:
	FD3DShaderFamily(const char* InName, INT SizeClass, std::vector<FD3DShaderFragment> InFragments, UBOOL InUsePS2x);
	~FD3DShaderFamily();
	FD3DShaderFamily(const FD3DShaderFamily&) = delete;
	FD3DShaderFamily& operator=(const FD3DShaderFamily&) = delete;

	d3d9::IDirect3DPixelShader9* GetPermutation(d3d9::IDirect3DDevice9* Device, DWORD Mask);
	// Releases every cached program.
	void Empty();

	const char* GetName() const { return Name; }
	DWORD GetUsedBits() const { return UsedBits; }
	INT GetEntryCount() const { return EntryCount; }
	INT GetBucketCount() const { return static_cast<INT>(Buckets.size()); }

	// The longest program an assembly may make, in tokens.
	static constexpr INT MaxTokens = 16384 / 4;

private:
	struct FEntry
	{
		d3d9::IDirect3DPixelShader9* Shader;
		DWORD Mask;
		FEntry* Next;
	};
	const char* Name;
	UBOOL UsePS2x;
	std::vector<FD3DShaderFragment> Fragments;
	std::vector<FEntry*> Buckets;
	DWORD UsedBits = 0;
	INT EntryCount = 0;
};
