// The online-service accounts remembered on this machine: names, whether each
// password is kept (enciphered), and which account logs in by itself. The
// list is the object's configuration, stored in "VelAccounts.ini" in the
// user's data folder and saved after every change.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnProperty.h"

struct FAccountEntry
{
	FString AccountName;
	TArray<BYTE> EncodedPassword;
	UBOOL bRememberPassword = 0;
};

class UVelAccountManager : public UObject
{
	DECLARE_CLASS(UVelAccountManager, UObject, CLASS_Config, Engine)

	enum { NameBufferSize = 16, PasswordBufferSize = 17 };

	UBOOL bAutoLogin = 0;
	// Kept while automatic login is off, so turning it back on knows the account.
	INT AutoLoginAccount = -1;
	UBOOL bStoredFlag = 0;
	TArray<FAccountEntry> Accounts;
	// Passwords stored under one key read back only with it; files of older
	// installations were written with this one. A constant, not a member: the
	// object's data is copied from its class defaults byte for byte.
	static constexpr const TCHAR* AccountCipherKey = TEXT("QuarnelTiffbrook");

	static const TCHAR* StaticConfigName() { return TEXT("VelAccounts"); }
	void StaticConstructor();

	INT GetNumAccounts() const { return Accounts.Num(); }
	INT GetAutoLoginAccount() const;
	FString GetAutoLoginAccountName() const;
	UBOOL IsPasswordRemembered(INT Index) const;
	FString GetAccountName(INT Index) const;
	// Exact, case-sensitive; -1 for an empty or unknown name.
	INT FindAccount(const TCHAR* Name) const;
	UBOOL GetAccount(INT Index, TCHAR (&Name)[NameBufferSize], TCHAR (&Password)[PasswordBufferSize]) const;
	UBOOL GetPasswordByName(const TCHAR* Name, TCHAR (&Password)[PasswordBufferSize], INT& OutIndex) const;
	FString GetPassword(INT Index) const;
	void AddAccount(const TCHAR* Name, const TCHAR* Password, UBOOL RememberPassword, UBOOL MakeAutomatic);
	UBOOL SetPassword(INT Index, const TCHAR* Password);
	void RemoveAccount(INT Index);
	UBOOL GetStoredFlag() const { return bStoredFlag; }
	void SetStoredFlag(UBOOL Value);

	// RC4 over the text's 7-bit characters, appended to Bytes; returns a copy.
	static TArray<BYTE> EncodeAccountText(const TCHAR* Text, const TCHAR* Key, TArray<BYTE>& Bytes);
	static FString DecodeAccountText(const TArray<BYTE>& Bytes, const TCHAR* Key);

private:
	UBOOL IsValidIndex(INT Index) const { return Index >= 0 && Index < Accounts.Num(); }
	// The password of a remembered entry, else empty (never the stored "none").
	FString RememberedPassword(const FAccountEntry& Entry) const;
	void Encode(FAccountEntry& Entry, const TCHAR* Password) const;
	// Saved whole (the configuration's atomic write); the file holds passwords, so only its owner reads it.
	void Save();
};
