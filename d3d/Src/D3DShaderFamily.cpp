/*
 * Builds pixel shaders on demand and keeps them: GetPermutation joins the token fragments that fit
 * a switch mask, creates the shader and files it in a hash bucket, where later calls with the same
 * mask find it. The family holds its reference to a shader until Empty, which the destructor also
 * calls, releases it.
 */
#include "d3d/D3DShaderFamily.h"

#include "platform/d3d9/ShaderBlob.h"

using namespace d3d9;

namespace
{
	constexpr DWORD Ps20 = 0xFFFF0200u, Ps2x = 0xFFFF0201u;
	constexpr DWORD FamilyRole = 300;
}

INT appShaderFamilyBuckets(INT SizeClass)
{
	static const INT Sizes[17] = { 1, 2, 3, 5, 7, 11, 17, 29, 47, 89, 173, 317, 593, 997, 1777, 2939, 4721 };
	return Sizes[SizeClass < 0 ? 0 : (SizeClass > 16 ? 16 : SizeClass)];
}

// Any nonzero value counts as on: { 1, 0, 5 } packs to 1 | 4 = 5. Entries past the 32nd are
// ignored.
DWORD appPackBools(const INT* Values, INT Count)
{
	DWORD Mask = 0;
	for (INT i = 0; i < Count && i < 32; ++i)
		if (Values[i]) Mask |= 1u << i;
	return Mask;
}

DWORD appShaderMaskHash(DWORD Mask)
{
	// Unsigned arithmetic: the products wrap at 32 bits.
	DWORD H = Mask ^ 0x8A97u;
	H = H * 33u + Mask;
	H ^= 0x8A97u;
	H = H * 33u + Mask;
	H ^= 0x8A97u;
	return H * 33u;
}

std::vector<DWORD> appMakeShaderFragment(const char* Glsl, UBOOL First, UBOOL Last)
{
	const std::vector<uint32_t> Blob = MakeShaderBlob(false, FamilyRole, Glsl ? Glsl : "");
	std::vector<DWORD> Out;
	if (First) Out.push_back(Ps20);
	// The blob's first and last words are dropped, so that joined fragments carry only the version
	// from First and the end token from Last.
	Out.insert(Out.end(), Blob.begin() + 1, Blob.end() - 1);
	if (Last) Out.push_back(ShaderEndToken);
	return Out;
}

FD3DShaderFamily::FD3DShaderFamily(const char* InName, INT SizeClass, std::vector<FD3DShaderFragment> InFragments, UBOOL InUsePS2x)
	: Name(InName), UsePS2x(InUsePS2x), Fragments(std::move(InFragments)), Buckets(appShaderFamilyBuckets(SizeClass), nullptr)
{
	for (const FD3DShaderFragment& F : Fragments) UsedBits |= F.Mask;
}

FD3DShaderFamily::~FD3DShaderFamily()
{
	Empty();
}

void FD3DShaderFamily::Empty()
{
	for (FEntry*& Head : Buckets)
		while (Head)
		{
			FEntry* Next = Head->Next;
			if (Head->Shader) Head->Shader->Release();
			delete Head;
			Head = Next;
		}
	EntryCount = 0;
}

IDirect3DPixelShader9* FD3DShaderFamily::GetPermutation(IDirect3DDevice9* Device, DWORD Mask)
{
	// Switches no fragment reads are dropped first, so masks that differ only in those share one
	// shader.
	Mask &= UsedBits;
	const DWORD Bucket = appShaderMaskHash(Mask) % static_cast<DWORD>(Buckets.size());
	for (FEntry* E = Buckets[Bucket]; E; E = E->Next)
		if (E->Mask == Mask) return E->Shader;
	std::vector<DWORD> Program;
	UBOOL TooLong = 0;
	for (const FD3DShaderFragment& F : Fragments)
		if ((Mask & F.Mask) == F.Value)
		{
			// The assembly buffer is bounded: a longer program is refused, not overrun.
			if (Program.size() + F.Tokens.size() > static_cast<size_t>(MaxTokens))
			{
				TooLong = 1;
				break;
			}
			Program.insert(Program.end(), F.Tokens.begin(), F.Tokens.end());
		}
	if (!Program.empty() && Program[0] == Ps20 && UsePS2x) Program[0] = Ps2x;
	IDirect3DPixelShader9* Shader = nullptr;
	// A program without its end token would be read past its end.
	if (TooLong || Program.empty() || Program.back() != ShaderEndToken || !Device || Failed(Device->CreatePixelShader(Program.data(), &Shader))) Shader = nullptr;
	// A failed build is stored as null too, so the same mask is not built again until Empty clears
	// the buckets.
	Buckets[Bucket] = new FEntry{ Shader, Mask, Buckets[Bucket] };
	++EntryCount;
	return Shader;
}
