/*
 * Works out fade volumes between two levels and the attenuation that occluding materials cause.
 * The material table is replaced as a whole under a mutex that the lookups take too.
 * SND_fn_vApplyOcclusion keeps the last block and its result in the caller's cache and
 * recalculates when the blocks count as different.
 */
#include "sound/SndFade.h"

#include "SndArith.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
std::mutex GMaterialsMutex;
std::vector<SndOcclusionMaterialRecord> GMaterials;

bool FindMaterial(uint32_t Id, float& Attenuation)
{
	std::lock_guard<std::mutex> Guard(GMaterialsMutex);
	for (const SndOcclusionMaterialRecord& M : GMaterials)
		if (M.Id == Id)
		{
			Attenuation = M.Attenuation;
			return true;
		}
	return false;
}
} // namespace

// The mix is made on linear amplitudes, not on decibels. A falling fade reads the curve at one
// minus Position, so it mirrors a rising one.
SndReal SND_fn_rFadeInterpolate(SndReal Position, int32_t Curve, SndReal Start, SndReal End)
{
	if (Start == End)
		return Start;
	const SndReal LinStart = SND_fn_rDbToLin(Start), LinEnd = SND_fn_rDbToLin(End);
	SndReal Amplitude;
	if (Start < End)
	{
		const SndReal F = SND_fn_rDbToLin(SND_fn_rFadeCurveDb(Position, Curve));
		Amplitude = appWrapAdd(LinStart, SND_fn_rMulRealRealSnd(F, appWrapSub(LinEnd, LinStart)));
	}
	else
	{
		const SndReal F = SND_fn_rDbToLin(SND_fn_rFadeCurveDb(appWrapSub(SND_C_REAL_ONE, Position), Curve));
		Amplitude = appWrapAdd(LinEnd, SND_fn_rMulRealRealSnd(F, appWrapSub(LinStart, LinEnd)));
	}
	Amplitude = Amplitude < 0 ? 0 : (Amplitude > SND_C_REAL_ONE ? SND_C_REAL_ONE : Amplitude);
	return SND_fn_rPercentToDb(appWrapMul(Amplitude, 100));
}

bool SND_fn_bSetOcclusionMaterials(const SndOcclusionMaterialRecord* Materials, uint32_t Count)
{
	std::lock_guard<std::mutex> Guard(GMaterialsMutex);
	// A null pointer gives an empty range whatever Count says, which clears the table.
	GMaterials.assign(Materials, Materials + (Materials ? Count : 0));
	return true;
}

float SND_fn_fOcclusionAttenuation(const SndOcclusionBlock* Block)
{
	if (!Block)
		return 0.0f;
	float Total = 0.0f;
	// Counts come from outside: never past the block's own arrays.
	const uint32_t Paths = Block->PathCount < SND_C_OCCLUSION_PATHS ? Block->PathCount : SND_C_OCCLUSION_PATHS;
	for (uint32_t p = 0; p < Paths; ++p)
	{
		const SndOcclusionPath& Path = Block->Paths[p];
		const uint32_t Count = Path.MaterialCount < SND_C_OCCLUSION_MATERIALS ? Path.MaterialCount : SND_C_OCCLUSION_MATERIALS;
		float Sum = 0.0f;
		for (uint32_t i = 0; i < Count; ++i)
		{
			// Id 0 marks an unused slot.
			if (Path.Materials[i].Id == 0)
				continue;
			float Attenuation = 0.0f;
			if (!FindMaterial(Path.Materials[i].Id, Attenuation))
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid occlusion material Id.");
				// One unknown material gives up the whole sum, including paths already added and
				// the direct obstruction.
				return 0.0f;
			}
			Sum += Path.Materials[i].Amount * Attenuation;
		}
		Total += Sum * Path.Weight;
	}
	// Obstruction 0 gives index 127, 0.5 gives 63 and 1 gives -1, which is taken as the minimum
	// volume below.
	const float Open = (1.0f - Block->DirectObstruction) * 128.0f - 1.0f;
	const int32_t Index = static_cast<int32_t>(appTruncToInt(Open));
	// The shift by 9 spreads the index over the 16.16 range: 127 becomes 65024, just under 65536,
	// which is one.
	const SndReal Direct = Index < 0 ? SND_C_MIN_VOLUME : SND_fn_rFadeCurveDb(appShl(Index, 9), SND_C_FADE_LINEAR);
	Total += static_cast<float>(Direct) / 65536.0f;
	// Written as a negated comparison so that a NaN also ends at -96.
	if (!(Total > -96.0f))
		return -96.0f;
	return Total > 0.0f ? 0.0f : Total;
}

bool SND_fn_bOcclusionDiffers(const SndOcclusionBlock* Cached, const SndOcclusionBlock* Block)
{
	// The contents of the paths are not compared, so a block with any path counts as different;
	// the cached result is reused only for blocks without paths.
	return Cached->PathCount != Block->PathCount || !(Cached->DirectObstruction == Block->DirectObstruction) ||
		Block->PathCount != 0;
}

bool SND_fn_bOcclusionEquals(const SndOcclusionBlock* A, const SndOcclusionBlock* B) { return !SND_fn_bOcclusionDiffers(A, B); }

void SND_fn_vApplyOcclusion(SndOcclusionCache* Cache, SndParameters* Params)
{
	if (Params->Flags & SND_C_PARAM_NOT_3D)
		return;
	if (SND_fn_bOcclusionDiffers(&Cache->Block, &Params->Occlusion))
	{
		Cache->Attenuation = appTruncToInt(static_cast<double>(SND_fn_fOcclusionAttenuation(&Params->Occlusion)) * 65536.0);
		std::memcpy(&Cache->Block, &Params->Occlusion, sizeof(SndOcclusionBlock));
	}
	Params->Volume = appWrapAdd(Params->Volume, Cache->Attenuation);
}
