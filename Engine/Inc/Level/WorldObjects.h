// Small object classes of the world package that carry only script members.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/Strings.h"

class UBspSurfProp : public UObject { DECLARE_CLASS(UBspSurfProp, UObject, 0, Engine) };
class UTesseraEnums : public UObject { DECLARE_CLASS(UTesseraEnums, UObject, 0, Engine) };
class UEAdInfoObject : public UObject
{
	DECLARE_CLASS(UEAdInfoObject, UObject, 0, Engine)
	FString AdText1;
	FString AdText2;
	INT AdValue = 0;
};
class UDecalTextureCollection : public UObject
{
	DECLARE_CLASS(UDecalTextureCollection, UObject, 0, Engine)
	TArray<UObject*> Textures;
};
