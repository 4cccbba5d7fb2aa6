// UETrainingData: a text, a number and a block of bytes that the NPCs'
// script keeps for itself; native code only makes and frees it.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"

class UETrainingData : public UObject
{
	DECLARE_CLASS(UETrainingData, UObject, CLASS_Config, Tessera)

public:
	FString Text;
	INT Value = 0;
	TArray<BYTE> Data;
};
