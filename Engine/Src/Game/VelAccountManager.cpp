#include "engine/Game/VelAccountManager.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Folders.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstddef>

IMPLEMENT_CLASS(UVelAccountManager)

namespace
{
	const UBOOL Installed = appInstallStaticClassAccessor(TEXT("UVelAccountManager"), &UVelAccountManager::StaticClass);

	// Only 7-bit characters survive: the high bit of every byte is dropped.
	TArray<BYTE> SevenBitBytes(const TCHAR* Text)
	{
		TArray<BYTE> Bytes;
		for (const TCHAR* C = Text ? Text : TEXT(""); *C; ++C) Bytes.AddItem(static_cast<BYTE>(*C & 0x7F));
		return Bytes;
	}

	// ARCFOUR in place: the standard key schedule, no keystream bytes dropped.
	void Rc4(BYTE* Data, INT Count, const TArray<BYTE>& Key)
	{
		BYTE State[256];
		for (INT i = 0; i < 256; ++i) State[i] = static_cast<BYTE>(i);
		if (Key.Num() > 0)
			for (INT i = 0, j = 0; i < 256; ++i)
			{
				j = (j + State[i] + Key(i % Key.Num())) & 0xFF;
				const BYTE T = State[i];
				State[i] = State[j];
				State[j] = T;
			}
		for (INT n = 0, i = 0, j = 0; n < Count; ++n)
		{
			i = (i + 1) & 0xFF;
			j = (j + State[i]) & 0xFF;
			const BYTE T = State[i];
			State[i] = State[j];
			State[j] = T;
			Data[n] ^= State[(State[i] + State[j]) & 0xFF];
		}
	}

	void CopyCut(TCHAR* Dest, INT Size, const FString& Text)
	{
		appStrncpy(Dest, *Text, Size);
		Dest[Size - 1] = 0;
	}
}

void UVelAccountManager::StaticConstructor()
{
	UClass* C = GetClass();
	// The entry's members, registered last first: a structure prepends each one.
	UStruct* Entry = static_cast<UStruct*>(ConstructObject(UStruct::StaticClass(), C, FName(TEXT("AccountEntry")), OF_Public));
	appRegisterNativeProperty<UBoolProperty>(Entry, TEXT("bRememberPassword"), static_cast<INT>(offsetof(FAccountEntry, bRememberPassword)), TEXT(""), CPF_Config);
	UArrayProperty* Bytes = appRegisterNativeProperty<UArrayProperty>(Entry, TEXT("EncodedPassword"),
		static_cast<INT>(offsetof(FAccountEntry, EncodedPassword)), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UByteProperty>(Bytes, TEXT("EncodedPasswordElement"), 0, TEXT(""), CPF_Config);
	appRegisterNativeProperty<UStrProperty>(Entry, TEXT("AccountName"), static_cast<INT>(offsetof(FAccountEntry, AccountName)), TEXT(""), CPF_Config);
	FArchive Ar;
	Entry->LayoutProperties(Ar, 0);
	Entry->PropertiesSize = static_cast<INT>(sizeof(FAccountEntry));

	UArrayProperty* List = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Accounts"), CPP_PROPERTY_OFFSET(Accounts), TEXT("Accounts"), CPF_Config);
	appRegisterStructProperty(List, TEXT("AccountsElement"), 0, Entry, TEXT(""), CPF_Config);
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("bStoredFlag"), CPP_PROPERTY_OFFSET(bStoredFlag), TEXT("Accounts"), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("AutoLoginAccount"), CPP_PROPERTY_OFFSET(AutoLoginAccount), TEXT("Accounts"), CPF_Config);
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("bAutoLogin"), CPP_PROPERTY_OFFSET(bAutoLogin), TEXT("Accounts"), CPF_Config);
}

TArray<BYTE> UVelAccountManager::EncodeAccountText(const TCHAR* Text, const TCHAR* Key, TArray<BYTE>& Bytes)
{
	const INT First = Bytes.Num();
	const TArray<BYTE> Plain = SevenBitBytes(Text);
	for (INT i = 0; i < Plain.Num(); ++i) Bytes.AddItem(Plain(i));
	Rc4(Bytes.GetData() + First, Plain.Num(), SevenBitBytes(Key));
	return Bytes;
}

FString UVelAccountManager::DecodeAccountText(const TArray<BYTE>& Bytes, const TCHAR* Key)
{
	TArray<BYTE> Copy(Bytes);
	Rc4(Copy.GetData(), Copy.Num(), SevenBitBytes(Key));
	FString Text;
	for (INT i = 0; i < Copy.Num(); ++i) Text += FString::FromChar(static_cast<TCHAR>(Copy(i)));
	return Text;
}

INT UVelAccountManager::GetAutoLoginAccount() const
{
	// An index beyond the list (an edited file) logs nobody in.
	return bAutoLogin && IsValidIndex(AutoLoginAccount) ? AutoLoginAccount : -1;
}

FString UVelAccountManager::GetAutoLoginAccountName() const
{
	const INT Index = GetAutoLoginAccount();
	// A stored index beyond the list (an edited file) names no account.
	return IsValidIndex(Index) ? Accounts(Index).AccountName : FString();
}

UBOOL UVelAccountManager::IsPasswordRemembered(INT Index) const
{
	return IsValidIndex(Index) && Accounts(Index).bRememberPassword;
}

FString UVelAccountManager::GetAccountName(INT Index) const
{
	return IsValidIndex(Index) ? Accounts(Index).AccountName : FString();
}

INT UVelAccountManager::FindAccount(const TCHAR* Name) const
{
	if (!Name || !*Name) return -1;
	for (INT i = 0; i < Accounts.Num(); ++i)
		if (appStrcmp(*Accounts(i).AccountName, Name) == 0) return i;
	return -1;
}

FString UVelAccountManager::RememberedPassword(const FAccountEntry& Entry) const
{
	return Entry.bRememberPassword ? DecodeAccountText(Entry.EncodedPassword, AccountCipherKey) : FString();
}

UBOOL UVelAccountManager::GetAccount(INT Index, TCHAR (&Name)[NameBufferSize], TCHAR (&Password)[PasswordBufferSize]) const
{
	if (!IsValidIndex(Index) || Accounts(Index).AccountName.IsEmpty()) return 0;
	CopyCut(Name, NameBufferSize, Accounts(Index).AccountName);
	CopyCut(Password, PasswordBufferSize, RememberedPassword(Accounts(Index)));
	return 1;
}

UBOOL UVelAccountManager::GetPasswordByName(const TCHAR* Name, TCHAR (&Password)[PasswordBufferSize], INT& OutIndex) const
{
	for (OutIndex = 0; OutIndex < Accounts.Num(); ++OutIndex)
		if (Name && appStrcmp(*Accounts(OutIndex).AccountName, Name) == 0)
		{
			CopyCut(Password, PasswordBufferSize, RememberedPassword(Accounts(OutIndex)));
			return 1;
		}
	return 0;
}

FString UVelAccountManager::GetPassword(INT Index) const
{
	return IsValidIndex(Index) ? RememberedPassword(Accounts(Index)) : FString();
}

void UVelAccountManager::Encode(FAccountEntry& Entry, const TCHAR* Password) const
{
	Entry.EncodedPassword.Empty();
	EncodeAccountText(Entry.bRememberPassword ? Password : TEXT("none"), AccountCipherKey, Entry.EncodedPassword);
}

void UVelAccountManager::AddAccount(const TCHAR* Name, const TCHAR* Password, UBOOL RememberPassword, UBOOL MakeAutomatic)
{
	if (!Name || !*Name) return;
	INT Index = 0;
	while (Index < Accounts.Num() && appStricmp(*Accounts(Index).AccountName, Name) != 0) ++Index;
	if (Index == Accounts.Num()) Accounts.AddZeroed();
	FAccountEntry& Entry = Accounts(Index);
	Entry.AccountName = Name;
	Entry.bRememberPassword = RememberPassword ? 1 : 0;
	Encode(Entry, Password ? Password : TEXT(""));
	if (MakeAutomatic || !bAutoLogin || Index == AutoLoginAccount)
	{
		bAutoLogin = MakeAutomatic ? 1 : 0;
		AutoLoginAccount = Index;
	}
	Save();
}

UBOOL UVelAccountManager::SetPassword(INT Index, const TCHAR* Password)
{
	if (!IsValidIndex(Index)) return 0;
	Encode(Accounts(Index), Password ? Password : TEXT(""));
	Save();
	return 1;
}

void UVelAccountManager::RemoveAccount(INT Index)
{
	// An index outside the list would remove nothing it could name.
	if (!IsValidIndex(Index)) return;
	if (Index == AutoLoginAccount)
	{
		bAutoLogin = 0;
		AutoLoginAccount = -1;
	}
	else if (AutoLoginAccount > Index)
		--AutoLoginAccount;
	Accounts.Remove(Index);
	Save();
}

void UVelAccountManager::Save()
{
	SaveConfig(CPF_Config);
	TCHAR Folder[1024] = {};
	if (appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder)))
		plat::FsSetOwnerOnly(*FString::Printf(TEXT("%s\\%s.ini"), Folder, StaticConfigName()));
}

void UVelAccountManager::SetStoredFlag(UBOOL Value)
{
	bStoredFlag = Value ? 1 : 0;
	Save();
}
