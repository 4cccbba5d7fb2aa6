/*
 * Stores a player's name and numbered integer results, and turns them into a data list and back.
 * FieldMask records which fields are set, and the values travel without their ids, so Serialize
 * and Deserialize must agree on the item order and on the mask.
 */
#include "online/clPlayerResults.h"

#include "ServiceBody.h"
#include "online/KVDebug.h"
#include "online/clDataList.h"

void clPlayerResults::SetName(const char* InName) { KVCopyTextCut(Name, sizeof(Name), InName); }

void clPlayerResults::SetField(uint32_t FieldId, int32_t Value)
{
	if (FieldId > HighestField)
		HighestField = FieldId;
	const uint32_t Bit = 1u << (FieldId % 32);
	// A field set again replaces its value without being counted twice. Field 5 uses bit 0x20.
	if (!(FieldMask & Bit))
		++FieldCount;
	FieldMask |= Bit;
	Values[FieldId] = Value;
}

clDataList& clPlayerResults::Serialize(clDataList& List) const
{
	List.Clear();
	List.AddString(Name);
	List.AddInt(HighestField);
	List.AddInt(FieldCount);
	List.AddInt(FieldMask);
	clDataList Numbers;
	for (const auto& [Field, Value] : Values)
		Numbers.AddInt(Value);
	List.AddList(Numbers);
	return List;
}

void clPlayerResults::Deserialize(const clDataList& List)
{
	Values.clear();
	// A longer name is cut to the field, as SetName would.
	KVReadTextCut(List, 0, Name, sizeof(Name));
	List.GetInt(HighestField, 1);
	List.GetInt(FieldCount, 2);
	List.GetInt(FieldMask, 3);
	const clDataList* Numbers = nullptr;
	const bool HasNumbers = List.GetList(Numbers, 4);
	uint32_t Next = 0;
	// Hands the numbers out by ascending mask bit: with mask 0x12 the first belongs to field 1 and
	// the second to field 4. A missing number becomes 0.
	for (uint32_t Bit = 0; Bit < 32; ++Bit)
	{
		if (!(FieldMask & (1u << Bit)))
			continue;
		int32_t Value = 0;
		if (HasNumbers)
			Numbers->GetInt(Value, Next);
		++Next;
		Values[Bit] = Value;
	}
}

// Returns 0 when nothing compared differs, otherwise a sum of bits: 5 means that the highest field
// and the mask differ. Names are not compared.
uint32_t clPlayerResults::Compare(const clPlayerResults& Other) const
{
	uint32_t Differences = 0;
	if (HighestField != Other.HighestField)
		Differences |= 1;
	if (FieldCount != Other.FieldCount)
		Differences |= 2;
	if (FieldMask != Other.FieldMask)
		Differences |= 4;
	for (auto A = Values.begin(), B = Other.Values.begin(); A != Values.end() && B != Other.Values.end(); ++A, ++B)
		if (A->second != B->second)
		{
			Differences |= 8;
			break;
		}
	return Differences;
}

void clPlayerResults::Dump() const
{
	KVDebugPrint("_____________\n");
	KVDebugPrint("Player Name: %s\n", Name);
	KVDebugPrint("Max Field ID: %d\n", static_cast<int>(HighestField));
	KVDebugPrint("Nb Fields Set: %d\n", static_cast<int>(FieldCount));
	KVDebugPrint("Field Mask: %x\n", FieldMask);
	for (const auto& [Field, Value] : Values)
		KVDebugPrint("\t%d\t%d\n", static_cast<int>(Field), static_cast<int>(Value));
}
