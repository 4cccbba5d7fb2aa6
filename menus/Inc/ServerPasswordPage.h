#pragma once
// The password of a protected online match ("P_EnterServerPassword"), asked
// by the online lobby before it joins: the entered text (letters upper-cased,
// at most fifteen characters) or the cancellation.
#include "menus/MenuHooks.h"
#include "menus/MenuPage.h"

#include <string>

class CServerPasswordPage : public CMenuPage, public IMenuTextHook
{
public:
	static constexpr size_t PasswordLimit = 15;

	using CMenuPage::CMenuPage;
	~CServerPasswordPage() override;

	bool FindControls() override;
	void OnInitDone() override;
	bool ReleasePage() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnTypedCharacter(INT Character) override;

	// The stored password into Out of Size bytes, terminated.
	void GetPassword(char* Out, size_t Size) const;
	// What is typed now, shown masked.
	const std::u16string& GetTypedText() const { return Typed; }
	// The typed text stored as the password: letters a to z as capitals.
	void StorePassword();
	void Wipe();

	char Password[PasswordLimit + 1] = {};
	bool bCancelled = false;

private:
	std::u16string Typed;
};
