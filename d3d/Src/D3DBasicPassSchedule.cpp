#include "d3d/D3DBasicPassSchedule.h"

namespace
{
	using namespace d3dpass;

	struct FListState
	{
		const std::vector<FScheduledLight>* Lights = nullptr;
		INT Source = 0;
		std::vector<UBOOL> Marked;
		void Reset(const std::vector<FScheduledLight>* InLights, INT InSource)
		{
			Lights = InLights;
			Source = InSource;
			Marked.assign(InLights ? InLights->size() : 0, 0);
		}
		INT Num() const { return static_cast<INT>(Marked.size()); }
		// Lights the shaders cannot take count as drawn from the start.
		void MarkUnusable()
		{
			for (INT i = 0; i < Num(); ++i)
				if (!(*Lights)[i].Usable) Marked[i] = 1;
		}
		UBOOL HasLeft(INT DeferredOnly) const
		{
			for (INT i = 0; i < Num(); ++i)
				if (!Marked[i] && (DeferredOnly < 0 || (*Lights)[i].AlphaShadowed == (DeferredOnly != 0))) return 1;
			return 0;
		}
		// A list the pass is done with, whatever it still holds.
		void Finish() { Reset(nullptr, Source); }
	};

	// The first list, or the second when the first is empty (the second then empty).
	void PickLists(const std::vector<FScheduledLight>(&Lists)[2], FListState& A, FListState& B)
	{
		if (Lists[0].empty())
		{
			A.Reset(&Lists[1], 1);
			B.Reset(nullptr, 0);
		}
		else
		{
			A.Reset(&Lists[0], 0);
			B.Reset(&Lists[1], 1);
		}
		A.MarkUnusable();
		B.MarkUnusable();
	}
}

namespace d3dpass
{
	std::vector<FBasicPassStep> PlanBasicPasses(const FBasicPassInput& Input)
	{
		const FBasicPassFeatures& F = Input.Features;
		const UBOOL ShaderModel3 = Input.ShaderLevel >= 4;
		const UBOOL Character = F.VertexFormat == 2;
		FListState PointA, PointB, ProjectedA, ProjectedB;
		PickLists(Input.PointLists, PointA, PointB);
		PickLists(Input.ProjectedLists, ProjectedA, ProjectedB);
		FListState* Points[2] = { &PointA, &PointB };
		FListState* Projected[2] = { &ProjectedA, &ProjectedB };

		std::vector<FBasicPassStep> Plan;
		UBOOL Deferred = 0, DeferredSeen = 0, Drawn = 0, FirstTerms = Input.FirstPassTerms;
		for (;;)
		{
			FBasicPassStep Step;
			Step.Deferred = Deferred;
			INT Instructions = ShaderModel3 ? 0 : BaseInstructions(F);
			INT Count = 0;
			if (Character)
			{
				// Diffuse takes up to four lights of the first list, specular the first four of the second; both lists are then done.
				for (INT i = 0; i < PointA.Num() && static_cast<INT>(Step.PointLights.size()) < BASICPASS_MaxPointLights; ++i)
					if (!PointA.Marked[i]) Step.PointLights.push_back({ PointA.Source, i });
				if (!Step.PointLights.empty())
				{
					Step.CharacterDiffuse = 1;
					Count = 1;
					Instructions += F.WrapLighting ? 6 : 4;
				}
				PointA.Finish();
				if (PointB.Num() && F.SpecularLights)
				{
					const size_t Before = Step.PointLights.size();
					for (INT i = 0; i < PointB.Num() && static_cast<INT>(Step.PointLights.size() - Before) < BASICPASS_MaxPointLights; ++i)
						Step.PointLights.push_back({ PointB.Source, i });
					Step.CharacterSpecular = 1;
					Count = 2;
					Instructions += 11;
				}
				PointB.Finish();
			}
			else
			{
				const INT Max = ShaderModel3 ? BASICPASS_MaxPointLights : MaxPointLights(F, Input.ShaderLevel, Instructions);
				for (FListState* List : Points)
					for (INT i = 0; i < List->Num() && Count < Max; ++i)
						if (!List->Marked[i])
						{
							List->Marked[i] = 1;
							Step.PointLights.push_back({ List->Source, i });
							++Count;
						}
				Instructions += PointLightCost(F, Input.ShaderLevel) * Count;
			}

			const INT Limit = ShaderModel3 ? MaxProjectedLightsSM3(Character, Count) : MaxProjectedLightsSM2(F, Count, Step.CharacterSpecular, Instructions);
			for (FListState* List : Projected)
				for (INT i = 0; i < List->Num(); ++i)
				{
					const UBOOL Shadowed = (*List->Lights)[i].AlphaShadowed;
					// Every alpha-shadowed light met, taken or not, asks for the deferred phase.
					if (Shadowed) DeferredSeen = 1;
					if (List->Marked[i] || Shadowed != Deferred || static_cast<INT>(Step.ProjectedLights.size()) >= Limit) continue;
					List->Marked[i] = 1;
					Step.ProjectedLights.push_back({ List->Source, i });
				}

			const INT Phase = Deferred ? 1 : 0;
			const UBOOL Left = PointA.HasLeft(-1) || PointB.HasLeft(-1) || ProjectedA.HasLeft(Phase) || ProjectedB.HasLeft(Phase);
			const UBOOL TookLight = !Step.PointLights.empty() || !Step.ProjectedLights.empty();
			if (!Left && (Deferred || !DeferredSeen) && Input.SceneHDR)
				Step.WritesAlpha = 1;
			const UBOOL Skip = Input.LightsOnly ? !TookLight : !Step.WritesAlpha && !TookLight && !FirstTerms && Drawn;
			if (!Skip)
			{
				Plan.push_back(Step);
				FirstTerms = 0;
				if (!Deferred) Drawn = 1;
			}
			// A pass that could take none of the lights left would be followed by the same pass for ever.
			if (Left && TookLight) continue;
			if (!Deferred && DeferredSeen)
			{
				// The deferred phase walks again the projected lists the normal phase walked, whatever list it took them from.
				Deferred = 1;
				continue;
			}
			break;
		}
		return Plan;
	}
}
