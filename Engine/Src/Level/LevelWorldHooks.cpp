// How the world's geometry sees the actors of a level: an owner's collision
// cylinder, a brush's pivot and frame, its materials, and the brush model a
// brush actor is given.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/World/WorldHooks.h"

namespace
{
	class FLevelWorldHooks : public FWorldHooks
	{
	public:
		UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) override
		{
			if (!Owner || Owner->IsPendingDestroy()) return 0;
			Out.Location = Owner->Location;
			Out.CollisionRadius = Owner->CollisionRadius;
			Out.CollisionHeight = Owner->CollisionHeight;
			Out.PrePivot = Owner->PrePivot;
			Out.HasFrame = Owner->IsBrush();
			if (Out.HasFrame) Out.LocalToWorld = Owner->GetLocalToWorldCoords();
			Out.SkinCount = Owner->SectionMaterials.Num();
			Out.Skins = Out.SkinCount ? Owner->SectionMaterials.GetData() : nullptr;
			Out.FirstMaterial = Out.SkinCount ? Owner->SectionMaterials(0) : nullptr;
			return 1;
		}

		void AttachBrushModel(AActor* Brush, UModel* Model) override
		{
			if (!Brush) return;
			Brush->Brush = Model;
			if (ABrush* AsBrush = Cast<ABrush>(Brush)) AsBrush->InitPosRotScale();
		}
	};

	FLevelWorldHooks GLevelWorldHooks;
}

void appInstallLevelWorldHooks()
{
	if (!appGetWorldHooks()) appSetWorldHooks(&GLevelWorldHooks);
}
