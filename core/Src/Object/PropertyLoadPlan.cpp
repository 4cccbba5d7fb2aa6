// The tagged stream's load plan of a structure: made once per chain, so that
// each tag of each object finds its property by the stored name's index and
// reads its value by its kind without asking the property.
#include "Object/PropertyLoadPlan.h"

#include "core/Object/PropertyTag.h"
#include "core/Object/UnPropertyKinds.h"

#include <cstdlib>

namespace
{
	// Only exact kinds: a subclass may read its values its own way.
	EPlannedRead PlannedReadOf(UProperty* P)
	{
		const UClass* Class = P->GetClass();
		if (Class == UIntProperty::StaticClass() || Class == UFloatProperty::StaticClass()) return PLANNED_Copy4;
		if (Class == UByteProperty::StaticClass()) return PLANNED_Byte;
		if (Class == UBoolProperty::StaticClass()) return PLANNED_Bool;
		if (Class == UNameProperty::StaticClass()) return PLANNED_Name;
		if (Class == UObjectProperty::StaticClass()) return PLANNED_Object;
		if (Class == UStrProperty::StaticClass()) return PLANNED_Str;
		return PLANNED_General;
	}
}

FPropertyLoadPlan* appBuildPropertyLoadPlan(UStruct* Struct)
{
	appFreePropertyLoadPlan(Struct->LoadPlan);
	Struct->LoadPlan = nullptr;
	INT Count = 0;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout) ++Count;
	FPropertyLoadPlan* Plan = static_cast<FPropertyLoadPlan*>(std::calloc(1, sizeof(FPropertyLoadPlan)));
	FPlannedProperty* Properties = static_cast<FPlannedProperty*>(std::calloc(Count ? Count : 1, sizeof(FPlannedProperty)));
	if (!Plan || !Properties)
	{
		std::free(Plan);
		std::free(Properties);
		return nullptr;
	}
	Plan->Head = Struct->PropertyLink;
	Plan->Layouts = GPropertyLayouts;
	Plan->Removals = GObjectTableRemovals;
	Plan->Properties = Properties;
	Plan->First = FPlannedLink{ nullptr, NAME_None };
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
	{
		// A tag's type has four bits: a kind of another number never matches one.
		const BYTE TagType = P->GetTagType();
		const EPlannedRead Read = TagType <= PROPTAG_TYPE_MASK ? PlannedReadOf(P) : PLANNED_General;
		Properties[Plan->PropertyCount++] = FPlannedProperty{ P, TagType, Read, nullptr, static_cast<BYTE>(TagType & PROPTAG_TYPE_MASK), 1, FPlannedLink{ nullptr, NAME_None } };
	}
	// A step for each property and the end: a stream whose tags repeat a
	// property is recorded as far as its first repeat at most.
	Plan->Steps = static_cast<FPlannedStep*>(std::calloc(static_cast<size_t>(Count) + 1, sizeof(FPlannedStep)));
	Plan->StepRoom = Plan->Steps ? Count + 1 : 0;
	// Without room for a pattern the steps are only taken one by one.
	Plan->Fused = static_cast<FFusedTags*>(std::calloc(1, sizeof(FFusedTags)));
	Plan->FusedSteps = static_cast<FFusedStep*>(std::calloc(static_cast<size_t>(Count) + 1, sizeof(FFusedStep)));
	Struct->LoadPlan = Plan;
	return Plan;
}

DWORD GPropertyLoadPlansFreed = 0;

void appFreePropertyLoadPlan(FPropertyLoadPlan* Plan)
{
	if (!Plan) return;
	++GPropertyLoadPlansFreed;
	std::free(Plan->Properties);
	std::free(Plan->NameSlots);
	std::free(Plan->Steps);
	std::free(Plan->Fused);
	std::free(Plan->FusedSteps);
	std::free(Plan);
}

const FPlannedProperty* FPropertyLoadPlan::Resolve(INT TableIndex, FName Name)
{
	// The first property of the chain with the name, as a search of the chain
	// finds it; none for the name that ends a stream.
	const FPlannedProperty* Found = nullptr;
	for (INT i = 0; i < PropertyCount && !Found && Name != FName(NAME_None); ++i)
		if (Properties[i].Property->GetFName() == Name)
			Found = &Properties[i];
	if (TableIndex >= 0 && TableIndex < MAX_NAME_SLOTS)
	{
		if (TableIndex >= NameSlotCount)
		{
			// Room for twice the index, so that slots grow a few times at most.
			const INT Grown = TableIndex * 2 + 8 < MAX_NAME_SLOTS ? TableIndex * 2 + 8 : MAX_NAME_SLOTS;
			FNameSlot* Slots = static_cast<FNameSlot*>(std::realloc(NameSlots, sizeof(FNameSlot) * static_cast<size_t>(Grown)));
			if (Slots)
			{
				for (INT i = NameSlotCount; i < Grown; ++i) Slots[i] = FNameSlot{ UNRESOLVED, nullptr };
				NameSlots = Slots;
				NameSlotCount = Grown;
			}
		}
		if (TableIndex < NameSlotCount)
			NameSlots[TableIndex] = FNameSlot{ Name.GetIndex(), Found };
	}
	return Found;
}

void UStruct::FreeLoadPlan()
{
	appFreePropertyLoadPlan(LoadPlan);
	LoadPlan = nullptr;
}
