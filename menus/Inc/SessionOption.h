#pragma once
// A co-operative session's settings shown as rows of two columns, a name and a
// value: each row opens the option popup to pick or type its value, reads it
// from the bridge's session record and writes it into the values its list
// turns into a session record. A row made for a search filter also offers
// "All" and accepts an empty text.
#include "menus/OptionCallback.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

namespace GameNet {
struct FNetSessionInfo;
}
class FProfile;
class CSessionOptionContainer;

// What the rows save of a session before their list makes a record of it.
struct FSessionOptionValues
{
	enum { NAME_CHARS = 20, PASSWORD_CHARS = 16 };
	TCHAR ServerName[NAME_CHARS] = {};
	TCHAR Password[PASSWORD_CHARS] = {};
	INT Private = 0;
	INT Mission = -1;
	INT Difficulty = 0;
	INT Mode = 0;
	// No row sets it: a session is made without friendly fire unless asked.
	INT FriendlyFire = 0;
};

// The current profile as the rows see it: its name and its record.
struct FSessionOptionProfile
{
	FString Name;
	const FProfile* Record = nullptr;
};

class COptionRow : public IOptionCallback
{
public:
	explicit COptionRow(bool bInAnyAllowed) : bAnyAllowed(bInAnyAllowed) {}
	~COptionRow() override = default;
	COptionRow(const COptionRow&) = delete;
	COptionRow& operator=(const COptionRow&) = delete;

	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void OnOptionCancel(int16_t, int32_t, const FString&) override {}
	bool IsEmptyValueAllowed() const override { return bAnyAllowed; }

	virtual void Activate() = 0;
	virtual void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) { (void)Info; }
	virtual void ApplyProfile(const FSessionOptionProfile& Profile) = 0;
	virtual bool WriteToValues(FSessionOptionValues& Values) const { (void)Values; return false; }
	virtual FString GetTitle() const = 0;
	virtual FString GetValueText() const = 0;

	const bool bAnyAllowed;
	// Set when the row is added to its container.
	CSessionOptionContainer* Container = nullptr;

protected:
	void TellContainer();
	bool ShowPopup(const TArray<FString>& Items, INT Selected);
	void ShowTextPopup(const FString& Text, INT MaxLength, bool bMasked = false);
	void LockInput(bool Locked);
};

class CSessionOptionServerName : public COptionRow
{
public:
	// The name a session gets when the profile has none.
	static constexpr const TCHAR* DefaultName = TEXT("GLASSHOLLOW");
	enum { MAX_TYPED = 19 };
	explicit CSessionOptionServerName(bool bInAnyAllowed);
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void OnOptionCancel(int16_t Index, int32_t Value, const FString& Text) override;
	void Activate() override;
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) override;
	void ApplyProfile(const FSessionOptionProfile& Profile) override;
	bool WriteToValues(FSessionOptionValues& Values) const override;
	FString GetTitle() const override;
	FString GetValueText() const override { return FString(Name); }

	TCHAR Name[FSessionOptionValues::NAME_CHARS] = {};
};

class CSessionOptionServerPassword : public COptionRow
{
public:
	enum { MAX_TYPED = 15 };
	explicit CSessionOptionServerPassword(bool bInAnyAllowed);
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void OnOptionCancel(int16_t Index, int32_t Value, const FString& Text) override;
	void Activate() override;
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) override;
	void ApplyProfile(const FSessionOptionProfile&) override {}
	bool WriteToValues(FSessionOptionValues& Values) const override;
	FString GetTitle() const override;
	// A mask of the password's length: the list never shows the password itself.
	FString GetValueText() const override;

	TCHAR Password[FSessionOptionValues::PASSWORD_CHARS] = {};
};

class CSessionOptionMap : public COptionRow
{
public:
	explicit CSessionOptionMap(bool bInAnyAllowed);
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void Activate() override;
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) override;
	void ApplyProfile(const FSessionOptionProfile& Profile) override;
	bool WriteToValues(FSessionOptionValues& Values) const override;
	FString GetTitle() const override;
	FString GetValueText() const override;

	TArray<INT> Maps;
	INT Index = 0;
	INT Mode = 0;
	// The profile last applied, for the mode row's refreshes.
	FSessionOptionProfile Profile;
};

class CSessionOptionMode : public COptionRow
{
public:
	explicit CSessionOptionMode(bool bInAnyAllowed);
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void Activate() override;
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) override;
	void ApplyProfile(const FSessionOptionProfile& Profile) override;
	bool WriteToValues(FSessionOptionValues& Values) const override;
	FString GetTitle() const override;
	FString GetValueText() const override;
	// The values the popup offers, in its order.
	TArray<INT> OfferedValues() const;

	INT Value;
	CSessionOptionMap* MapRow = nullptr;

private:
	void RefreshMaps();
	FSessionOptionProfile Profile;
};

class CSessionOptionDifficulty : public COptionRow
{
public:
	explicit CSessionOptionDifficulty(bool bInAnyAllowed);
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
	void Activate() override;
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info) override;
	void ApplyProfile(const FSessionOptionProfile&) override {}
	bool WriteToValues(FSessionOptionValues& Values) const override;
	FString GetTitle() const override;
	FString GetValueText() const override;
	INT Lowest() const { return bAnyAllowed ? 0 : 1; }

	INT Value;
};
