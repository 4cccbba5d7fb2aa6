/*
 * Defines the materials built around other materials: combine has five slots, state three, depth
 * and thermal vision wrap one each, and volumetric has none. Each Layout() lists slot addresses,
 * and the operations generated by IMPLEMENT_GAME_SHADER_SLOTS work from that list. Flag, value and
 * pass calls go through the templates below, which differ in which sub-material decides. State
 * material passes follow the callback's MaterialState, while its queries try its slots in fixed
 * order. An FMaterialWalk has to admit a sub-material before it is called.
 */
#include "engine/Render/Materials/CompositeShaderMaterials.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/TexTransforms.h"

#include "core/Package/StaticClassRegistry.h"
#include "../RenderProperties.h"
#include "GameShaderImplement.h"

IMPLEMENT_CLASS(UGHX_combine_material)
IMPLEMENT_CLASS(UGHX_state_material)
IMPLEMENT_CLASS(UGHX_depth_material)
IMPLEMENT_CLASS(UGHX_thermalvision_material)
IMPLEMENT_CLASS(UGHX_volumetric_material)

IMPLEMENT_GAME_SHADER_SLOTS(UGHX_combine_material, RenderCombineMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_state_material, RenderStateMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_depth_material, RenderDepthMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_thermalvision_material, RenderThermalVisionMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_volumetric_material, RenderVolumetricMaterial)

namespace
{
	// Joined with & rather than &&, so every accessor is installed even if an earlier call returns
	// 0. The calls run during static initialisation.
	const UBOOL InstalledCompositeShaders =
		appInstallStaticClassAccessor(TEXT("UGHX_combine_material"), &UGHX_combine_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_state_material"), &UGHX_state_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_depth_material"), &UGHX_depth_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_thermalvision_material"), &UGHX_thermalvision_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_volumetric_material"), &UGHX_volumetric_material::StaticClass);

	// Names pair by index with a layout's Listed slots, so combine and state each show one slot
	// though they hold more.
	FSlotNameList GCombineNames("Materials[0]");
	FSlotNameList GStateNames("Default");
	FSlotNameList GDepthNames("OriginalMaterial");
	FSlotNameList GCompositeZeroNames("0");

	// True when a set sub-material, tried in order, answers true.
	template <class TQuery> UBOOL AnySubMaterial(const FSlotSet& Subs, TQuery Query)
	{
		// Stops at the first true answer, so later sub-materials are not called at all; a query
		// that must reach all of them has to return 0. Enter is the only check before Query uses
		// M, so it has to turn empty slots away.
		for (INT i = 0; i < Subs.Num; ++i)
		{
			UMaterial* M = appSlotMaterial(Subs.Items[i]);
			FMaterialWalk Walk;
			if (Walk.Enter(M) && Query(M)) return 1;
		}
		return 0;
	}

	// The first set sub-material's answer, or Otherwise.
	template <class TResult, class TQuery> TResult FirstSubMaterial(const FSlotSet& Subs, TQuery Query, TResult Otherwise)
	{
		// The first filled slot settles it, even when its answer is 0 or the walk refuses it;
		// later slots are not tried. TResult comes from Otherwise alone, so its type matters:
		// passing 0 instead of 0.0f would cut an answer of 0.5 to 0.
		for (INT i = 0; i < Subs.Num; ++i)
			if (UMaterial* M = appSlotMaterial(Subs.Items[i]))
			{
				FMaterialWalk Walk;
				return Walk.Enter(M) ? Query(M) : Otherwise;
			}
		return Otherwise;
	}

	// The first non-zero answer of the set sub-materials.
	template <class TQuery> INT FirstNonZero(const FSlotSet& Subs, TQuery Query)
	{
		// Unlike FirstSubMaterial, a zero answer or a refused walk moves on to the next slot:
		// answers 0, 4, 7 give 4. Walk is declared inside the loop so that each sub-material's
		// walk ends before the next begins.
		for (INT i = 0; i < Subs.Num; ++i)
		{
			UMaterial* M = appSlotMaterial(Subs.Items[i]);
			FMaterialWalk Walk;
			if (!Walk.Enter(M)) continue;
			if (const INT Answer = Query(M)) return Answer;
		}
		return 0;
	}

	FSlotSet CombineSlots(UGHX_combine_material* C)
	{
		// The order is the priority, with slot 0 tried first. The five entries are written out, so
		// a change to COMBINE_SLOTS needs one here too.
		return {&C->Materials[0], &C->Materials[1], &C->Materials[2], &C->Materials[3], &C->Materials[4]};
	}

	FSlotSet StateSlots(UGHX_state_material* S) { return {&S->Default, &S->State1, &S->State2}; }
}

#define ANY_SUB_MATERIAL(TClass, Slots, Query) \
	UBOOL TClass::Query() { return AnySubMaterial(Slots(this), [](UMaterial* M) { return M->Query(); }); }

// --- Combine -------------------------------------------------------------------------------

void UGHX_combine_material::StaticConstructor() { RENDER_OBJECTS(Materials, UMaterial, COMBINE_SLOTS); }

FGameShaderLayout UGHX_combine_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Combine material");
	L.Names = &GCombineNames;
	L.First = &Materials[0];
	// Only the first sub-material counts for sizes; every one is collected.
	L.Sizes = {&Materials[0]};
	L.Listed = {&Materials[0]};
	// All five slots are collected and marked through, so textures under slots 1 to 4 are reached
	// although only slot 0 is listed.
	L.Collected = L.MarksThrough = CombineSlots(this);
	L.Guarded = {&Materials[0]};
	return L;
}

ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag2)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag3)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag4)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag5)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag6)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag7)
ANY_SUB_MATERIAL(UGHX_combine_material, CombineSlots, RenderFlag8)

INT UGHX_combine_material::RenderValue1()
{
	return FirstNonZero(CombineSlots(this), [](UMaterial* M) { return M->RenderValue1(); });
}

UBOOL UGHX_combine_material::QueryTargetFlag(FRenderInterface* RI)
{
	return FirstNonZero(CombineSlots(this), [RI](UMaterial* M) { return M->QueryTargetFlag(RI); });
}

UBOOL UGHX_combine_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	return AnySubMaterial(CombineSlots(this), [&](UMaterial* M) { return M->SetSecondaryPass(RI, Callback); });
}

void UGHX_combine_material::SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Returning 0 keeps AnySubMaterial going, so every sub-material the walk admits gets the call.
	AnySubMaterial(CombineSlots(this), [&](UMaterial* M) {
		M->SetTertiaryPass(RI, Callback);
		return 0;
	});
}

UBOOL UGHX_combine_material::PrepareAuxTexture(FAuxTextureRecord& Out)
{
	// A sub-material that answers 0 may still have changed Out: PrepareAux clears the low two flag
	// bits even without a transform. The next one then works on that record.
	return AnySubMaterial(CombineSlots(this), [&](UMaterial* M) { return M->PrepareAuxTexture(Out); });
}

void UGHX_combine_material::Validate()
{
	if (!gameshader::InEditor()) return;
	AnySubMaterial(CombineSlots(this), [](UMaterial* M) {
		M->Validate();
		return 0;
	});
}

// --- State ---------------------------------------------------------------------------------

void UGHX_state_material::StaticConstructor()
{
	RENDER_OBJECT(State2, UMaterial);
	RENDER_OBJECT(State1, UMaterial);
	RENDER_OBJECT(Default, UMaterial);
}

FGameShaderLayout UGHX_state_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("State material");
	L.Names = &GStateNames;
	L.First = &Default;
	L.Sizes = {&Default};
	L.Listed = {&Default};
	L.Collected = L.MarksThrough = StateSlots(this);
	L.Guarded = {&Default};
	return L;
}

ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag2)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag3)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag4)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag5)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag6)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag7)
ANY_SUB_MATERIAL(UGHX_state_material, StateSlots, RenderFlag8)

INT UGHX_state_material::RenderValue1()
{
	return FirstSubMaterial(StateSlots(this), [](UMaterial* M) { return M->RenderValue1(); }, 0);
}

FLOAT UGHX_state_material::RenderScalar1()
{
	return FirstSubMaterial(StateSlots(this), [](UMaterial* M) { return M->RenderScalar1(); }, 0.0f);
}

UBOOL UGHX_state_material::QueryTargetFlag(FRenderInterface* RI)
{
	return FirstNonZero(StateSlots(this), [RI](UMaterial* M) { return M->QueryTargetFlag(RI); });
}

UMaterial* UGHX_state_material::GetStateMaterial(const FMaterialPassCallback* Callback)
{
	// No callback counts as state 0. States 1 and 2 fall back to Default when their slot is empty,
	// but any other state gives null even with Default set: state 2 with State2 empty yields
	// Default, state 3 yields nothing and both passes are skipped.
	const INT State = Callback ? Callback->MaterialState : 0;
	switch (State)
	{
	case 0:
		return appSlotMaterial(&Default);
	case 1:
		return appSlotMaterial(&State1) ? appSlotMaterial(&State1) : appSlotMaterial(&Default);
	case 2:
		return appSlotMaterial(&State2) ? appSlotMaterial(&State2) : appSlotMaterial(&Default);
	default:
		return nullptr;
	}
}

UBOOL UGHX_state_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	UMaterial* M = GetStateMaterial(Callback);
	FMaterialWalk Walk;
	return Walk.Enter(M) ? M->SetSecondaryPass(RI, Callback) : 0;
}

void UGHX_state_material::SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	UMaterial* M = GetStateMaterial(Callback);
	FMaterialWalk Walk;
	if (Walk.Enter(M)) M->SetTertiaryPass(RI, Callback);
}

UBOOL UGHX_state_material::PrepareAuxTexture(FAuxTextureRecord& Out)
{
	// No callback is passed here to tell the state, so the first filled slot in the order Default,
	// State1, State2 answers, whatever state is being drawn.
	return FirstSubMaterial(StateSlots(this), [&](UMaterial* M) { return M->PrepareAuxTexture(Out); }, UBOOL(0));
}

// --- Depth, thermal vision, volumetric -------------------------------------------------------

void UGHX_depth_material::StaticConstructor() { RENDER_OBJECT(OriginalMaterial, UMaterial); }

FGameShaderLayout UGHX_depth_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Depth material");
	L.Names = &GDepthNames;
	L.First = &OriginalMaterial;
	L.Sizes = L.Listed = L.MarksThrough = L.Guarded = {&OriginalMaterial};
	return L;
}

void UGHX_thermalvision_material::StaticConstructor()
{
	RENDER_INT(ThermalFlags);
	RENDER_INTS(ThermalPair, 2);
	RENDER_FLOAT(ThermalValue2);
	RENDER_FLOAT(ThermalValue);
	RENDER_OBJECT(WrappedMaterial, UMaterial);
}

FGameShaderLayout UGHX_thermalvision_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Thermalvision material");
	L.Names = &GCompositeZeroNames;
	// The wrapped material is reached by marking and unmarking alone; this layout names no slot
	// for sizes or for the slot list.
	L.MarksThrough = {&WrappedMaterial};
	return L;
}

void UGHX_volumetric_material::StaticConstructor()
{
	RENDER_BYTE(VolumeSaturation);
	RENDER_BYTE(VolumeHue);
	RENDER_BYTE(VolumeBrightness);
}

FGameShaderLayout UGHX_volumetric_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Volumetric material");
	L.Names = &GCompositeZeroNames;
	return L;
}
