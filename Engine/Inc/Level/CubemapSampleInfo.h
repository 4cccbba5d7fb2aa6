// ACubemapSampleInfo: a placed point where an environment cube map of the level
// is taken. The scene finds the sample nearest to what it draws and leaves out
// the actors a sample names while the level is drawn from it.
#pragma once

#include "engine/Level/Info.h"

class UCubemap;

// Bits of ACubemapSampleInfo::SampleFlags.
enum ECubemapSampleFlags : DWORD
{
	// Faces go back to their former block format after a refresh.
	CSF_CompressFaces = 0x1,
	// The sample is left alone when the level's cube maps are refreshed.
	CSF_SkipRefresh = 0x2,
};

class ACubemapSampleInfo : public AInfo
{
	DECLARE_CLASS(ACubemapSampleInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// Nothing is refreshed without a cube map.
	UCubemap* Cubemap = nullptr;
	DWORD SampleFlags = 0;
	// Width and height of a face made for a missing one.
	INT FaceSize = 0;
	// Actors of these names are not drawn while the level is drawn from here.
	TArray<FName> HiddenActorNames;

	UBOOL IsHiddenFromSample(const AActor* Actor) const;
};
